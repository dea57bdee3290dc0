/*
 * Runs the text from buildSearchStatement on an in-memory SQLite database, after rewrittenText
 * turns it into the SQLite dialect, and checks which rows come back, in what order, and how
 * buildReviewTable and reviewCells present them. SetUp creates the tables the statement joins and
 * looks up, and seeds six movement rows. Each test calls run with a SearchSelection from selection
 * and optional FilterBoxes. TearDown drops the named connection, so the next test starts from an
 * empty database.
 */
#include "export/review_fill.h"
#include "export/search_statement.h"
#include "export_test_rows.h"
#include "platform/db/sql_dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// The search statement run on an embedded database through the execution-time rewriting: a
// branch linked to two economic groups is read once, and the rows come back in kind and entry
// order with the fields the grid reads.
class SearchOnSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A named connection keeps this fixture off the default connection. SetUp adds it again
        // for each test because TearDown removes it.
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("search_on_sqlite"));
        mDb.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(mDb.open());
        // Seed data: branch 1 has kind 2 entry 1 as a 100.1 debit and a 100.1 credit, plus kind 4
        // entry 9, a 30.1 credit. Branch 2 has entry 2 (0.2, in March), entry 3 (April) and entry
        // 4 (value 0). Two rate rows and QT_PARC 3 for title 777 make entry 1 an installment
        // title.
        const QStringList ddl = {
            "CREATE TABLE PRC_FILIAL (CD_EMP INT, CD_FILIAL INT, NM_FANT VARCHAR(60))",
            "CREATE TABLE PRC_GRP_ECON_PRC_FILIAL (CD_EMP INT, CD_FILIAL INT, CD_GRP_ECON INT)",
            "CREATE TABLE PG_DESP_RAT_PG_CRED (CD_EMP INT, CD_FILIAL INT, NR_DP VARCHAR(30))",
            "CREATE TABLE V_PG_CRED_NR_PARC (CD_EMP INT, CD_FILIAL INT, NR_DP VARCHAR(30), ANO INT, QT_PARC INT)",
            "CREATE TABLE CTB_EXP_MOV (CD_EMP INT, CD_FILIAL INT, CD_FILIAL_EXPORT INT, CD_FILIAL_CONTAB INT,"
            " CD_GRP_ECON INT, FILIAL_MTZ_GRP_ECON INT, CD_MOVIMENTO INT, MOVIMENTO VARCHAR(200), CD_LANC INT,"
            " TP_TRANSA VARCHAR(1), OPERACAO VARCHAR(200), OPERACAO_DEBITO VARCHAR(200), CD_CNT VARCHAR(200),"
            " CD_CNT_DEBITO VARCHAR(100), CD_CNT_RED VARCHAR(200), CD_CNT_RED_DEBITO VARCHAR(200), DT_MOV TEXT,"
            " HIST VARCHAR(300), VLR_LANC NUMERIC, DS_CENTRO_CUSTO VARCHAR(200), CNT_CENTRO_CUSTO VARCHAR(20),"
            " VLR_CENTRO_CUSTO NUMERIC, RATEIO_CENTRO_CUSTO INT, CD_CENTRO_CTB_REDU INT, ORIG_CONTA VARCHAR(100),"
            " COD_CONTA INT, NM_PROCEDURE VARCHAR(80), NR_DOC VARCHAR(30), NR_DP VARCHAR(30), ANO INT,"
            " CD_BC_LANC INT, DT_GERACAO VARCHAR(13), TIPO_LANCTO VARCHAR(1), CD_EVENTO INT, COD_INTERNO INT,"
            " LOTE INT, NM_PROJETO VARCHAR(50))",
            "INSERT INTO PRC_FILIAL VALUES (1, 1, 'LOJA 1'), (1, 2, 'LOJA 2')",
            // Branch 1 belongs to groups 1 and 2.
            "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 1), (1, 1, 2), (1, 2, 1)",
            "INSERT INTO PG_DESP_RAT_PG_CRED VALUES (1, 1, '777'), (1, 1, '777')",
            "INSERT INTO V_PG_CRED_NR_PARC VALUES (1, 1, '777', 2026, 3)",
            "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA,"
            " OPERACAO, OPERACAO_DEBITO, CD_CNT, CD_CNT_DEBITO, CD_CNT_RED, DT_MOV, HIST, VLR_LANC, NR_DOC, NR_DP, ANO,"
            " CD_BC_LANC) VALUES"
            " (1, 1, 1, 4, 'RECBTO DIVERSOS - CARTAO', 9, 'C', 'OP C', 'OP D', '1.1', '2.2', '11', '2026-03-02',"
            "  'CARTAO', 30.1, NULL, NULL, NULL, 55),"
            " (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 1, 'D', 'OP C', 'OP D', '1.1', '2.2', NULL, '2026-03-01',"
            "  'VENDA' || char(9) || 'X', 100.1, 'NF1', 'PG777', 2026, NULL),"
            " (1, 1, 1, 2, 'MOVIMENTO DE VENDAS', 1, 'C', 'OP C', 'OP D', '1.1', '2.2', NULL, '2026-03-01',"
            "  'VENDA', 100.1, 'NF1', 'PG777', 2026, NULL),"
            " (1, 2, 2, 2, 'MOVIMENTO DE VENDAS', 2, 'C', 'OP C', 'OP D', NULL, NULL, NULL, '2026-03-01',"
            "  NULL, 0.2, '', NULL, NULL, NULL),"
            " (1, 2, 2, 2, 'MOVIMENTO DE VENDAS', 3, 'C', 'OP C', 'OP D', NULL, NULL, NULL, '2026-04-01',"
            "  NULL, 9, '', NULL, NULL, NULL),"
            " (1, 2, 2, 2, 'MOVIMENTO DE VENDAS', 4, 'C', 'OP C', 'OP D', NULL, NULL, NULL, '2026-03-01',"
            "  NULL, 0, '', NULL, NULL, NULL)",
        };
        for (const QString &s : ddl) {
            QSqlQuery q(mDb);
            ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString() << "\n" << s.toStdString();
        }
    }
    void TearDown() override
    {
        mDb.close();
        // The handle is reset before removeDatabase because Qt warns, and treats the connection as
        // still in use, while a QSqlDatabase still refers to it.
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("search_on_sqlite"));
    }

    QList<SearchRow> run(const SearchSelection &selection, const FilterBoxes &boxes = {})
    {
        // The statement is built in its source dialect, with ISNULL, OUTER APPLY and similar; only
        // the rewritten text is executed.
        const SearchStatement st = buildSearchStatement(selection, boxes);
        EXPECT_TRUE(st.ok());
        QSqlQuery q(mDb);
        q.setForwardOnly(true);
        const QString sql = rewrittenText(st.text, SqlDialect::Sqlite);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        QList<SearchRow> rows;
        while (q.next()) {
            // Each row must carry exactly SearchField::Count columns, since the tests and
            // reviewCells read values by SearchField index.
            EXPECT_EQ(q.record().count(), SearchField::Count);
            SearchRow r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            rows << r;
        }
        return rows;
    }

    QSqlDatabase mDb;
};

SearchSelection selection(QList<qint32> branches, QList<qint32> kinds, qint32 group)
{
    SearchSelection s;
    s.filiais = std::move(branches);
    s.movimentos = std::move(kinds);
    // The dates are quoted SQL literals spliced into the BETWEEN as given, so the period runs from
    // 1 to 31 March 2026.
    s.dataInicialLiteral = QStringLiteral("'2026-03-01'");
    s.dataFinalLiteral = QStringLiteral("'2026-03-31'");
    s.cdGrpEcon = group;
    return s;
}

TEST_F(SearchOnSqlite, BranchInTwoGroupsIsReadOnce)
{
    // Group 1 links each branch once. Entry 3 (April) and entry 4 (value 0) drop out, leaving four
    // rows: entry 1's two sides, entry 2, then kind 4's entry 9.
    const QList<SearchRow> rows = run(selection({1, 2}, {2, 4}, 1));
    ASSERT_EQ(rows.size(), 4); // value 0 and April are left out
    QList<int> lanc;
    for (const SearchRow &r : rows)
        lanc << r[SearchField::CD_LANC].toInt();
    // The third row is entry 2, because the rows are ordered by kind and then by entry number.
    EXPECT_EQ(lanc.mid(0, 3).last(), 2); // kind 2 first, by entry number
    EXPECT_EQ(rows.last()[SearchField::CD_MOVIMENTO].toInt(), 4);

    const ReviewTable t = buildReviewTable(rows);
    // Credits are 100.1 + 0.2 + 30.1 = 130.40 and debits 100.10, so the difference is 30.30, all
    // in Brazilian decimal format.
    EXPECT_EQ(t.totalCreditoText, QStringLiteral("130,40"));
    EXPECT_EQ(t.totalDebitoText, QStringLiteral("100,10"));
    EXPECT_EQ(t.diferencaText, QStringLiteral("Diferença: 30,30"));

    // Without a chosen group the join keeps every link, and branch 1's rows come twice.
    EXPECT_EQ(run(selection({1, 2}, {2, 4}, 0)).size(), 7);
}

TEST_F(SearchOnSqlite, FieldsAsTheGridReadsThem)
{
    // Group 2 links only branch 1, so just entry 1's debit and credit come back.
    const QList<SearchRow> rows = run(selection({1}, {2}, 2));
    ASSERT_EQ(rows.size(), 2);
    for (const SearchRow &r : rows) {
        const QStringList cells = reviewCells(r);
        const bool credit = cells[ReviewCol::Transa] == QLatin1String("C");
        EXPECT_EQ(cells[ReviewCol::Operacao], credit ? QStringLiteral("OP C") : QStringLiteral("OP D"));
        EXPECT_EQ(cells[ReviewCol::ContaContabil], credit ? QStringLiteral("1.1") : QStringLiteral("2.2"));
        // Both reduced-account columns are NULL in the seed, so both sides fall back to '0'.
        EXPECT_EQ(cells[ReviewCol::CntReduzida], QStringLiteral("0"));
        // The seeded debit history holds a tab, which the statement turns into a blank.
        EXPECT_FALSE(cells[ReviewCol::Historico].contains(QLatin1Char('\t')));
        EXPECT_EQ(cells[ReviewCol::DataMov], QStringLiteral("01/03/2026"));
        EXPECT_EQ(cells[ReviewCol::Valor], QStringLiteral("100,10"));
        // Title 'PG777' loses its first two characters to match '777'. That title has two rate
        // rows and three installments, and both counts above 1 give 1.
        EXPECT_EQ(cells[ReviewCol::TitParcelado], QStringLiteral("1"));
    }
    const QList<SearchRow> card = run(selection({1}, {4}, 1));
    ASSERT_EQ(card.size(), 1);
    // Entry 9 has no NR_DOC, so the document column falls back to its CD_BC_LANC, 55. With no
    // NR_DP it is not an installment title.
    EXPECT_EQ(reviewCells(card[0])[ReviewCol::NrDocumento], QStringLiteral("55"));
    EXPECT_EQ(reviewCells(card[0])[ReviewCol::TitParcelado], QStringLiteral("0"));
}

TEST_F(SearchOnSqlite, DocumentFilterMatchesExactly)
{
    // The fifth box is the document number. Only entry 1's two sides carry 'NF1'; branch 2's entry
    // has an empty one.
    const QList<SearchRow> rows = run(selection({1, 2}, {2}, 1), {0, "", "", "", "NF1"});
    EXPECT_EQ(rows.size(), 2);
    // The quote inside the text is doubled into the literal, so the whole text is compared as one
    // document number and matches no row.
    EXPECT_TRUE(run(selection({1, 2}, {2}, 1), {0, "", "", "", "NF1' OR '1'='1"}).isEmpty());
}

} // namespace
