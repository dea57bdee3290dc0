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
#include <gtest/gtest.h>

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

// The cost-centre share views hold the rows of the joins they stand for: the payables' shares
// with their title, cost centre and expense item, the bank movements' with theirs.
inline const char kShareJoin[] = "SELECT T.CD_EMP, T.CD_FILIAL, T.DT_CAD, R.CD_DESP_REC, T.NR_NF, T.CD_FORN, T.NR_DP, T.ANO, T.CD_PG_CRED, T.PARC,"
    " R.CD_CENTRO_CTB, C.CD_CENTRO_CTB_REDU, C.DS_CENTRO_CTB, C.CNT_CENTRO_CTB, R.VLR_RAT_CENTRO_CUSTO, D.CD_CNT_CTB_RED"
    " FROM PG_DESP_RAT_CENTRO_CUSTO R INNER JOIN PG_CRED T ON T.CD_PG_CRED = R.CD_PG_CRED"
    " INNER JOIN CTB_CENTRO_CUSTO C ON C.CD_EMP = T.CD_EMP AND C.CD_CENTRO_CTB = R.CD_CENTRO_CTB"
    " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = T.CD_EMP AND D.CD_DESP_REC = R.CD_DESP_REC";
inline const char kBankShareJoin[] = "SELECT B.CD_BC_LANC, B.CD_CENTRO_CTB, C.CD_CENTRO_CTB_REDU, B.CD_DESP_REC, C.DS_CENTRO_CTB, C.CNT_CENTRO_CTB,"
    " B.VLR_DESP, D.CD_CNT_CTB_RED FROM BC_LANC_RAT_CENTRO_CUSTO B INNER JOIN BC_LANC L ON L.CD_BC_LANC = B.CD_BC_LANC"
    " INNER JOIN CTB_CENTRO_CUSTO C ON C.CD_EMP = L.CD_EMP AND C.CD_CENTRO_CTB = B.CD_CENTRO_CTB"
    " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = L.CD_EMP AND D.CD_DESP_REC = B.CD_DESP_REC";
inline const char kShareColumns[] = "CD_EMP, CD_FILIAL, DT_CAD, CD_DESP_REC, NR_NF, CD_FORN, NR_DP, ANO, CD_PG_CRED, PARC,"
                             " CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO, CD_CNT_CTB_RED";
inline const char kBankShareColumns[] = "CD_BC_LANC, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, CD_DESP_REC, DS_CENTRO_CTB, CNT_CENTRO_CTB,"
                                 " VLR_DESP, CD_CNT_CTB_RED";

// Each share view holds exactly the rows of its join (`bank` false: the payables' view only).
inline void expectShareViewsHoldTheirJoins(QSqlDatabase &db, bool bank = true)
{
    const auto same = [&](const char *view, const char *columns, const char *join) {
        const QString v = QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(columns), QString::fromLatin1(view));
        const QString j = QString::fromLatin1(join);
        EXPECT_GT(count(db, QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(v)), 0) << view;
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(v)), count(db, QStringLiteral("SELECT COUNT(*) FROM (%1) X").arg(j))) << view;
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) X").arg(v, j)), 0) << view;
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) X").arg(j, v)), 0) << view;
    };
    same("V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL", kShareColumns, kShareJoin);
    if (bank)
        same("V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL", kBankShareColumns, kBankShareJoin);
}

// The keys the program's statements assume: one lock row per company, branch and day, and one
// work-table row per entry and side.
inline void expectKeysRefuseASecondLockRowAndASecondSide(QSqlDatabase &db)
{
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO)"
                                          " VALUES (1, 4, '2026-03-31', 'N')")))
        << qPrintable(query.lastError().text());
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO)"
                                           " VALUES (1, 4, '2026-03-31', 'S')")));
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO)"
                                          " VALUES (1, 4, '2026-03-30', 'N')")));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE CD_FILIAL = 4 AND DT_EXPORT >= '2026-03-30'")), 2);
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO CTB_EXP_MOV (CD_LANC, TP_TRANSA) VALUES (999999, 'C')")));
    EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO CTB_EXP_MOV (CD_LANC, TP_TRANSA) VALUES (999999, 'D')")));
    EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO CTB_EXP_MOV (CD_LANC, TP_TRANSA) VALUES (999999, 'D')")));
}

} // namespace suitetest
