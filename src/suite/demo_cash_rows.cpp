/*
 * Writes a fixed set of demo cash and operation-nature rows into the given database, with a seeded
 * random choice of cost centres. CashRows first queues every statement as text: the expense row,
 * then the closing items, the cash accounts and the natures. It then runs them in that order and
 * stops at the first failure. writeDemoCashRows returns an empty string on success. Otherwise it
 * returns the database error followed by the first 200 characters of the failing statement.
 */
#include "suite/demo_cash_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <random>

namespace {

using namespace DemoCash;

class CashRows {
public:
    // The engine is seeded from seed combined with a fixed constant. On a given standard library,
    // the same seed gives the same draws and so the same cost-centre rows.
    CashRows(QSqlDatabase &db, quint64 seed) : mDb(db), mRandom(seed ^ 0xCA5A1C105Eull) {}

    QString run()
    {
        // The plan's seventh expense, as the apportioned expenses use it.
        add("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC, DS_HIST,"
            " STS_CNT, LIB_BC, TP) VALUES (1, 7, 'FRETES', '4.1.01.007', 4011, 0, 'FRETES PAGOS', 0, 'S', 1)");
        closingItems();
        cashAccounts();
        natures();
        for (const QString &sql : std::as_const(mStatements)) {
            QSqlQuery query(mDb);
            if (!query.exec(sql))
                return query.lastError().text() + QLatin1Char('\n') + sql.left(200);
        }
        return QString();
    }

private:
    // Both ends are inclusive: between(0, 99) has 100 outcomes.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }
    void add(const char *sql) { mStatements << QString::fromUtf8(sql); }

    void closingItems()
    {
        const int items[] = {1, 2, 5, 7, 11, 12};
        QStringList enabled;
        for (int item : items)
            enabled << QStringLiteral("(1,%1)").arg(item);
        mStatements << QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC (CD_EMP, CD_DESP_REC) VALUES ") + enabled.join(',');
        // Cost centres that take entries (1 to 6) for some items of branches 1 to 3.
        QStringList centres;
        // Each of the 18 branch and item pairs is kept when a draw from 0 to 99 falls below 60,
        // which is 60 percent. Only a kept pair draws a centre from 1 to 6, so changing the order
        // or the bounds shifts every later draw.
        for (int branch = 1; branch <= 3; ++branch)
            for (int item : items)
                if (between(0, 99) < 60)
                    centres << QStringLiteral("(1,%1,%2,%3,1)").arg(item).arg(between(1, 6)).arg(branch);
        // With no pair kept the insert would have no values, so it is skipped.
        if (!centres.isEmpty())
            mStatements << QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO (CD_EMP, CD_DESP_REC,"
                                          " CD_CENTRO_CTB, CD_FILIAL, CD_USU) VALUES ")
                               + centres.join(',');
    }

    void cashAccounts()
    {
        QStringList rows;
        // Branches 1 to 6 each get item 11 with TP_LANC 0. One more branch gets item 12, and
        // branch 4 gets item 1 with TP_LANC 1.
        for (int branch = 1; branch <= 6; ++branch)
            rows << QStringLiteral("(1,%1,11,0)").arg(branch);
        rows << QStringLiteral("(1,%1,12,0)").arg(kBranchWithTwoCashItems);
        rows << QStringLiteral("(1,4,1,1)");
        mStatements << QStringLiteral("INSERT INTO PRC_FILIAL_GLB_DESP_REC_PARAM (CD_EMP, CD_FILIAL, CD_DESP_REC, TP_LANC)"
                                      " VALUES ")
                           + rows.join(',');
    }

    void natures()
    {
        struct Nature {
            int code;
            const char *description;
        };
        const Nature added[] = {{3, "COMPRA DE ATIVO IMOBILIZADO"}, {4, "VENDA A PRAZO"},
                                {5, "TRANSFERENCIA ENTRE FILIAIS"}, {6, "BONIFICACAO RECEBIDA"},
                                {7, "REMESSA PARA CONSERTO"},        {8, "RETORNO DE CONSERTO"},
                                {9, "PERDA E QUEBRA"},               {10, "USO E CONSUMO"}};
        QStringList rows;
        for (const Nature &n : added)
            rows << QStringLiteral("(%1,'%2',0,%1,0)").arg(n.code).arg(QString::fromLatin1(n.description));
        rows << QStringLiteral("(%1,'NATUREZA DESATIVADA',0,%1,1)").arg(kInactiveNature);
        mStatements << QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, TP_MOV_OP_TRANSA, TP_MOV, STS_MOV)"
                                      " VALUES ")
                           + rows.join(',');
        // Nature, type, debit analytic and reduced, credit analytic and reduced, description,
        // flags (branch centre, credit, debit), debit and credit items, counterpart flag.
        const QString columns = QStringLiteral(
            "INSERT INTO GLB_MOV_OP_CNT_CTB (CD_MOV_OP, TIPO_CONTA, CD_CTB_CNT_DEB, CD_CTB_CNT_RED_DEB, CD_CTB_CNT_CRED,"
            " CD_CTB_CNT_RED_CRED, DS_MOV_OP_CONTABIL, FLAG_USAR_CENTRO_CUSTO_FILIAL, FLAG_APLICAR_CENTRO_CUSTO_CREDITO,"
            " FLAG_APLICAR_CENTRO_CUSTO_DEBITO, CD_CTA_DEB, CD_CTA_CRED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT) VALUES ");
        // Natures 1 and 2 each get two rows that differ in TIPO_CONTA. The kNatureWithoutDebitItem
        // row leaves the debit analytic account empty and sets its reduced code and debit item to
        // NULL. The kNatureWithCounterpartFlag row is the only one with its last flag set to 1.
        const QStringList mapped{
            QStringLiteral("(1,0,'4.1.01.001',4001,'3.1.02.001',3101,'COMPRA PARA REVENDA',0,0,0,1,11,0)"),
            QStringLiteral("(1,1,'4.1.01.002',4002,'3.1.02.002',3102,'COMPRA - ESTOQUE',1,0,1,2,12,0)"),
            QStringLiteral("(2,0,'4.1.01.005',4005,'3.1.02.001',3101,'VENDA DE MERCADORIA',1,1,0,5,11,0)"),
            QStringLiteral("(2,2,'4.1.01.007',4011,'3.1.02.002',3102,'VENDA - FRETE',0,0,0,7,12,0)"),
            QStringLiteral("(%1,1,'',NULL,'3.1.02.002',3102,'IMOBILIZADO SEM DEBITO',0,0,0,NULL,12,0)")
                .arg(kNatureWithoutDebitItem),
            QStringLiteral("(%1,0,'4.1.01.001',4001,'3.1.02.001',3101,'VENDA A PRAZO PROSOFT',0,0,0,1,11,1)")
                .arg(kNatureWithCounterpartFlag),
            QStringLiteral("(11,0,'4.1.01.002',4002,'3.1.02.001',3101,'DEVOLUCAO DE VENDA',0,0,0,2,11,0)"),
        };
        mStatements << columns + mapped.join(',');
    }

    QSqlDatabase &mDb;
    std::mt19937_64 mRandom;
    QStringList mStatements;
};

} // namespace

QString writeDemoCashRows(QSqlDatabase &db, quint64 seed)
{
    // The builder lives only for this call, so each call queues and runs its statements afresh.
    return CashRows(db, seed).run();
}
