#include "suite/demo_setup.h"

#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"

#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

namespace {
const QString kConnection = QStringLiteral("quendral-demo-setup");
}

bool createDemoDatabase(const QString &path, QString *error)
{
    registerSuiteProcedures();
    // Built beside the final name and moved into place, so that a failed build leaves no half
    // database behind for the next start to find.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(building);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            // The month before the current one: a complete month of movement to export.
            DemoOptions options;
            options.month = QDate::currentDate().addMonths(-1);
            ok = createSuiteDatabase(db, options, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(kConnection);
    if (!ok) {
        QFile::remove(building);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(building, path)) {
        *error = QStringLiteral("Não foi possível criar %1.").arg(path);
        QFile::remove(building);
        return false;
    }
    return true;
}
