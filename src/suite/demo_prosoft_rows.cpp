/*
 * Adjusts the demo movement and adds the side rows the accounting export reads. ProsoftRows holds
 * the connection, a seeded random stream and the first failure text. run calls its steps in a
 * fixed order, and every step after shapeMovement draws from the same stream, so reordering the
 * steps changes the drawn rows for a given seed. Once a failure is recorded, exec and insert run
 * nothing more and run returns that text. column still runs its query and keeps only the first
 * error.
 */
#include "suite/demo_prosoft_rows.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <random>

namespace {

using namespace DemoProsoft;

class ProsoftRows {
public:
    // The stream depends only on seed. The constant sets it apart from the seed's plain value.
    ProsoftRows(QSqlDatabase &db, quint64 seed) : mDb(db), mRandom(seed ^ 0x50F7C0DE2026ull) {}

    QString run()
    {
        // This step must come first: it uses no random draws, and the later steps read tables it
        // does not touch.
        shapeMovement();
        natures();
        links();
        invoiceParties();
        settlements();
        return mFailure;
    }

private:
    // Both bounds are inclusive.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }

    // Returns the first column of every row as a 64-bit integer. On failure it returns an empty
    // list, so the callers' loops add no rows.
    QList<qint64> column(const QString &sql)
    {
        QList<qint64> out;
        QSqlQuery query(mDb);
        if (!query.exec(sql)) {
            fail(query);
            return out;
        }
        while (query.next())
            out << query.value(0).toLongLong();
        return out;
    }

    // Only the first error is kept, and later errors are dropped.
    void fail(const QSqlQuery &query)
    {
        if (mFailure.isEmpty())
            mFailure = query.lastError().text();
    }

    // Inserts the rows a few hundred at a time.
    void insert(const char *table, const char *columns, const QStringList &rows)
    {
        // Runs chunks of 400 rows, so 900 rows become chunks of 400, 400 and 100. An empty list or
        // an earlier failure runs nothing.
        for (qsizetype first = 0; first < rows.size() && mFailure.isEmpty(); first += 400) {
            QSqlQuery query(mDb);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                    .arg(QString::fromLatin1(table), QString::fromLatin1(columns),
                                         rows.mid(first, 400).join(QLatin1Char(',')));
            if (!query.exec(sql))
                fail(query);
        }
    }

    void exec(const QString &sql)
    {
        QSqlQuery query(mDb);
        // Once any failure is recorded, later statements are skipped.
        if (mFailure.isEmpty() && !query.exec(sql))
            fail(query);
    }

    // The movement as the Prosoft writers read it: supplier payments whose bank side and supplier
    // side say so, with the histories that steer their lines (interest, bank charges, discounts,
    // one in lower case); stock movements by movement nature, their credits spread over stock and
    // the three recoverable taxes; client receipts of entry types 'X' (by duplicate) and 'T' (by
    // document), the bank on their debit side. Only histories of the standard form change.
    void shapeMovement()
    {
        // SUBSTR is 1-based, so "PAGTO NF 12 - FORNECEDOR" becomes "PAGTO FORNECEDOR NF 12 -
        // FORNECEDOR". The steering updates below match only this rewritten form, so this update
        // must run first.
        exec(QStringLiteral("UPDATE CTB_MOV_ORIGEM SET ORIG_CONTA_CRED = 'CNT BANC', ORIG_CONTA_DEB = 'FORNECEDOR',"
                            " HIST = 'PAGTO FORNECEDOR ' || SUBSTR(HIST, 7)"
                            " WHERE CD_MOVIMENTO = 16 AND HIST LIKE 'PAGTO NF % - FORNECEDOR'"));
        // A few payments, picked by their entry number, steered by their histories.
        const struct {
            int modulus;
            int rest;
            const char *hist;
            const char *credit;
            const char *debit;
        } steering[] = {
            {7, 3, "JUROS S/ DUPL. ", "CNT BANC", "JUROS"},
            {7, 5, "DESPESAS BANCARIAS ", "CNT BANC", "TARIFA"},
            {11, 8, "DESCONTOS OBTIDOS ", "DESCONTO", "FORNECEDOR"},
            {13, 9, "despesas bancarias ", "CNT BANC", "TARIFA"},
        };
        // Each rule swaps the 17-character prefix "PAGTO FORNECEDOR " for its own history. A row
        // that a rule has rewritten no longer matches the LIKE, so the first rule wins: entry 52
        // (52 mod 7 = 3 and 52 mod 11 = 8) becomes an interest payment.
        for (const auto &s : steering)
            exec(QStringLiteral("UPDATE CTB_MOV_ORIGEM SET HIST = '%1' || SUBSTR(HIST, 18), ORIG_CONTA_CRED = '%2',"
                                " ORIG_CONTA_DEB = '%3' WHERE CD_MOVIMENTO = 16 AND HIST LIKE 'PAGTO FORNECEDOR NF %'"
                                " AND CD_MOV_ORIGEM % %4 = %5")
                     .arg(QString::fromLatin1(s.hist), QString::fromLatin1(s.credit), QString::fromLatin1(s.debit))
                     .arg(s.modulus)
                     .arg(s.rest));
        // The credit side is chosen by the entry number mod 4. For example, 41 gives the ICMS
        // credit and 40 gives stock.
        exec(QStringLiteral("UPDATE CTB_MOV_ORIGEM SET ORIG_CONTA_DEB = 'NAT MOV 0-ESTOQUE',"
                            " ORIG_CONTA_CRED = CASE CD_MOV_ORIGEM % 4 WHEN 1 THEN 'NAT MOV 2-ICMS RECUPERAR'"
                            " WHEN 2 THEN 'NAT MOV 3-PIS RECUPERAR' WHEN 3 THEN 'NAT MOV 5-COFINS RECUPERAR'"
                            " ELSE 'NAT MOV 0-ESTOQUE' END WHERE CD_MOVIMENTO = 13"));
        exec(QStringLiteral("UPDATE CTB_MOV_ORIGEM SET ORIG_CONTA_DEB = 'NAT MOV 0-ESTOQUE' WHERE CD_MOVIMENTO = 14"));
        // Entry 9 becomes 'T' and entry 10 becomes 'X'.
        exec(QStringLiteral("UPDATE CTB_MOV_ORIGEM SET ORIG_CONTA_DEB = 'CNT BANC',"
                            " TIPO_LANCTO = CASE WHEN CD_MOV_ORIGEM % 3 = 0 THEN 'T' ELSE 'X' END WHERE CD_MOVIMENTO = 18"));
    }

    // Any nature without a type-0 row gets one with flag 0. Then every flag is reset, so only
    // kNatureWithoutCode carries 1, and only if that nature exists.
    void natures()
    {
        // Natures without an account row of type 0 get one, so every nature has its flag.
        const QList<qint64> mapped =
            column(QStringLiteral("SELECT CD_MOV_OP FROM GLB_MOV_OP_CNT_CTB WHERE TIPO_CONTA = 0 ORDER BY CD_MOV_OP"));
        QStringList rows;
        for (qint64 op : column(QStringLiteral("SELECT CD_MOV_OP FROM GLB_MOV_OP ORDER BY CD_MOV_OP")))
            if (!mapped.contains(op))
                rows << QStringLiteral("(%1,0,0)").arg(op);
        insert("GLB_MOV_OP_CNT_CTB", "CD_MOV_OP, TIPO_CONTA, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT", rows);
        exec(QStringLiteral("UPDATE GLB_MOV_OP_CNT_CTB SET FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT ="
                            " CASE WHEN CD_MOV_OP = %1 THEN 1 ELSE 0 END")
                 .arg(kNatureWithoutCode));
    }

    void links()
    {
        // A single row for kNatureWithoutCode at kLinkBranch links debit item 1 to 2 and credit
        // item 11 to 12.
        insert("GLB_MOV_OP_CNT_CTB_PRC_FILIAL",
               "CD_MOV_OP, TIPO_CONTA, CD_FILIAL, CD_CTA_DEB, CD_CTA_DEB_VINC, CD_CTA_CRED, CD_CTA_CRED_VINC",
               {QStringLiteral("(%1,0,%2,%3,%4,%5,%6)")
                    .arg(kNatureWithoutCode)
                    .arg(kLinkBranch)
                    .arg(kLinkedDebitItem)
                    .arg(kLinkedDebitTarget)
                    .arg(kLinkedCreditItem)
                    .arg(kLinkedCreditTarget)});
    }

    void invoiceParties()
    {
        const QList<qint64> suppliers = column(QStringLiteral("SELECT CD_FORN FROM PG_FORN WHERE CD_EMP = 1 ORDER BY CD_FORN"));
        const QList<qint64> clients = column(QStringLiteral("SELECT CD_CLI FROM RC_CLI WHERE CD_EMP = 1 ORDER BY CD_CLI"));
        // With no suppliers or no clients, nothing is written and nothing is drawn. An empty list
        // would also make the draw range 0 to -1.
        if (suppliers.isEmpty() || clients.isEmpty())
            return;
        QStringList rows;
        // Each incoming invoice gets a supplier drawn uniformly from the company's suppliers.
        for (qint64 nf : column(QStringLiteral("SELECT CD_NF FROM EST_NF_ENT ORDER BY CD_NF")))
            rows << QStringLiteral("(%1,%2)").arg(nf).arg(suppliers.at(between(0, int(suppliers.size()) - 1)));
        insert("EST_NF_ENT_FORN", "CD_NF, CD_FORN", rows);
        rows.clear();
        // For each outgoing invoice, the client is drawn first, then the nature:
        // kNatureWithoutCode about one time in ten, otherwise 2.
        for (qint64 nf : column(QStringLiteral("SELECT CD_NF FROM EST_NF_SAI ORDER BY CD_NF")))
            rows << QStringLiteral("(%1,%2,%3)")
                        .arg(nf)
                        .arg(clients.at(between(0, int(clients.size()) - 1)))
                        .arg(between(0, 9) == 0 ? kNatureWithoutCode : 2);
        insert("EST_NF_SAI_CLI", "CD_NF, CD_CLI, CD_MOV_OP", rows);
    }

    // About a third of the titles were settled with a discount, interest or other expenses.
    void settlements()
    {
        QStringList rows;
        for (qint64 title : column(QStringLiteral("SELECT CD_PG_CRED FROM PG_CRED ORDER BY CD_PG_CRED"))) {
            // About one title in three is kept.
            if (between(0, 2) != 0)
                continue;
            // Draws whole cents up to high and prints them with two decimals. For example, 1234
            // gives "12.34", so the caps are 20.00 for other expenses, 50.00 for the discount and
            // 15.00 for interest.
            const auto cents = [&](int high) { return QString::number(between(0, high) / 100.0, 'f', 2); };
            rows << QStringLiteral("(%1,%2,%3,%4)").arg(title).arg(cents(2000), cents(5000), cents(1500));
        }
        insert("PG_CRED_BAIXA", "CD_PG_CRED, VLR_DESP_OUTR, VLR_DESC, VLR_JUROS", rows);
    }

    // A reference: the connection must outlive the object, which holds here because the object is
    // a temporary inside writeDemoProsoftRows.
    QSqlDatabase &mDb;
    std::mt19937_64 mRandom;
    QString mFailure;
};

} // namespace

QString writeDemoProsoftRows(QSqlDatabase &db, quint64 seed)
{
    return ProsoftRows(db, seed).run();
}
