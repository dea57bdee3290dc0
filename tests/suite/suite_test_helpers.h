#pragma once
// Helpers shared by the suite's SQLite and PostgreSQL tests: a dump of a table's rows in a form
// that reads the same on both back ends, and the generation procedure called on either.
#include "suite/suite_procedures.h"
#include "suite/suite_schema.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace suitetest {

// "SELECT" text of every column of `table` in a neutral form: dates as 'yyyy-mm-dd' texts and
// money as whole cents, so that the rows compare equal across back ends.
inline QString neutralSelect(const QString &table, const QStringList &skip = {})
{
    for (const SuiteTableInfo &info : suiteTables()) {
        if (info.name != table)
            continue;
        QStringList columns;
        for (const SuiteColumnInfo &column : info.columns) {
            if (skip.contains(column.name))
                continue;
            if (column.type == QLatin1String("date"))
                columns << QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(column.name);
            else if (column.type == QLatin1String("money") || column.type.startsWith(QLatin1String("num")))
                columns << QStringLiteral("CAST(ROUND(%1 * 100) AS BIGINT)").arg(column.name);
            else
                columns << column.name;
        }
        return QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
    }
    return QString();
}

// Rows as texts "v1|v2|...", NULL as "<null>", in the order of `orderBy`.
inline QStringList dump(QSqlDatabase &db, const QString &select, const QString &orderBy = QString())
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QStringList rows;
    if (!query.exec(orderBy.isEmpty() ? select : select + QStringLiteral(" ORDER BY ") + orderBy)) {
        rows << QStringLiteral("ERROR: ") + query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant value = query.value(i);
            values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline qint64 count(QSqlDatabase &db, const QString &select)
{
    QSqlQuery query(db);
    if (!query.exec(select) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Runs P_EXP_CTB_EXP_MOV_PROC_ALL on either back end; false with the database's text in `error`.
inline bool generate(QSqlDatabase &db, int company, const QString &branches, const QDate &start, const QDate &end,
                     QString *error = nullptr)
{
    if (suiteDialectOf(db) == SuiteDialect::Sqlite) {
        try {
            runExpCtbExpMovProcAll(db, company, branches, start, end);
            return true;
        } catch (const std::exception &e) {
            if (error)
                *error = QString::fromUtf8(e.what());
            return false;
        }
    }
    // CALL cannot be prepared through the PostgreSQL driver: the text goes as a literal.
    QString text = branches;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    QSqlQuery query(db);
    const QString call = QStringLiteral("CALL P_EXP_CTB_EXP_MOV_PROC_ALL(%1, '%2', DATE '%3', DATE '%4')")
                             .arg(company)
                             .arg(text, start.toString(Qt::ISODate), end.toString(Qt::ISODate));
    if (query.exec(call))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace suitetest
