#include "suite/demo_setup.h"

#include <QFile>

bool createDemoDatabase(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    return true;
}
