// The "LC1" lines of the three Prosoft writers over fixed rows and fixed lookup answers, byte for
// byte against the golden files, and the values the record has no room for.
#include "prosoft_test_support.h"

namespace {

using namespace Prosoft;

MovRow credit(const char *valor, const char *reduzida, const char *analitica)
{
    MovRow r;
    r.tp = QStringLiteral("C");
    r.valor = QString::fromLatin1(valor);
    r.cdCntRed = QString::fromLatin1(reduzida);
    r.cntReduzida = r.cdCntRed;
    r.cdCnt = QString::fromLatin1(analitica);
    r.cntContabil = r.cdCnt;
    r.hist = QStringLiteral("VENDA A VISTA");
    return r;
}

MovRow debit(const char *valor, const char *reduzida, const char *analitica)
{
    MovRow r;
    r.tp = QStringLiteral("D");
    r.valor = QString::fromLatin1(valor);
    r.cdCntRedDebito = QString::fromLatin1(reduzida);
    r.cntReduzida = r.cdCntRedDebito;
    r.cntContabil = QString::fromLatin1(analitica);
    r.hist = QStringLiteral("VENDA A VISTA");
    return r;
}

MovRow withOrigin(MovRow r, const char *origem)
{
    r.orig = QString::fromLatin1(origem);
    return r;
}

MovRow stock(MovRow r, int movimento, const char *nrDoc)
{
    r.movimento = movimento;
    r.nrDoc = QString::fromLatin1(nrDoc);
    r.orig = QStringLiteral("NAT MOV 0-ESTOQUE");
    return r;
}

MovRow withCentre(MovRow r, const char *conta, const char *valor)
{
    r.cntCentro = QString::fromLatin1(conta);
    r.vlrCentro = QString::fromLatin1(valor);
    return r;
}

MovRow withHistory(MovRow r, const QString &hist)
{
    r.hist = hist;
    return r;
}

struct EntryCase {
    const char *name;
    QList<MovRow> rows;
    bool reduzida;
    const char *golden;
};

class EntryLines : public ::testing::TestWithParam<EntryCase> {};

// Pass 1's writer over the examples: each debit row one line against the credit remembered.
TEST_P(EntryLines, MatchTheGoldenLines)
{
    const EntryCase &c = GetParam();
    FixedLookups lookups;
    lookups.invoices.insert(QStringLiteral("1234"), {true, false, QStringLiteral("12.345.678/0001-95")});
    lookups.invoices.insert(QStringLiteral("77"), {true, true, QStringLiteral("98.765.432/0001-10")});
    expectGolden(runProsoftWriter(GravarLancamentosProsoft, c.rows, c.reduzida, lookups).bytes,
                 QString::fromLatin1(c.golden));
}

const QString kLongHistory = QStringLiteral("HISTORICO LONGO ").repeated(13).left(200);

INSTANTIATE_TEST_SUITE_P(
    Prosoft, EntryLines,
    ::testing::Values(
        // 100.00 credit then its debit: one line, "100.00" after ten blanks in 117-132.
        EntryCase{"CreditThenDebit", {credit("100", "2001", "2.1.01.001"), debit("100", "1011", "1.1.02.001")}, true,
                  "prosoft_credit_then_debit.txt"},
        // One credit, two debits: both lines credit the same account.
        EntryCase{"OneCreditTwoDebits",
                  {credit("300", "3001", "3.1.01.001"), debit("100", "1002", "1.1.01.002"),
                   debit("200", "1031", "1.1.03.002")},
                  true, "prosoft_one_credit_two_debits.txt"},
        // The ICMS debit takes the latest ICMS credit though a general credit came after it; a
        // debit before any credit writes a blank credit account and cost centre.
        EntryCase{"TaxCategoriesAndDebitFirst",
                  {debit("5", "1002", "1.1.01.002"),
                   withOrigin(credit("18", "2101", "2.1.03.001"), "NAT MOV 2-ICMS RECUPERAR"),
                   credit("100", "3001", "3.1.01.001"),
                   withOrigin(debit("18", "1101", "1.1.05.001"), "NAT MOV 2-ICMS RECUPERAR"),
                   debit("100", "1002", "1.1.01.002")},
                  true, "prosoft_tax_categories.txt"},
        // Kind 14 writes the counterparty in 74-87, kind 13 in 98-111; "1234-1" is invoice 1234;
        // a nature with the flag set writes none.
        EntryCase{"StockCounterparty",
                  {stock(credit("50", "1031", "1.1.04.001"), 14, "1234-1"),
                   stock(debit("50", "4001", "4.1.01.001"), 14, "1234-1"),
                   stock(credit("60", "4001", "4.1.01.001"), 13, "1234"),
                   stock(debit("60", "1031", "1.1.04.001"), 13, "1234"),
                   stock(credit("70", "4001", "4.1.01.001"), 13, "77"),
                   stock(debit("70", "1031", "1.1.04.001"), 13, "77")},
                  true, "prosoft_stock_counterparty.txt"},
        // A 200-character history is cut to 120; an empty one ends the line at column 132; the
        // cost centre is written only with an amount above 0.
        EntryCase{"HistoryAndCostCentre",
                  {withCentre(credit("10", "3001", "3.1.01.001"), "123", "0"),
                   withHistory(withCentre(debit("10", "1002", "1.1.01.002"), "45", "10"), kLongHistory),
                   withHistory(withCentre(debit("10", "1002", "1.1.01.002"), "45", "0"), QString())},
                  true, "prosoft_history_cost_centre.txt"},
        // Not ticked: the last five characters of the analytic accounts.
        EntryCase{"AnalyticAccounts", {credit("100", "2001", "2.1.01.0007"), debit("100", "1011", "1.1.2.01.0003")},
                  false, "prosoft_analytic_accounts.txt"}),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

// The linked account of a stock row replaces its own reduced account when the link is found;
// rows without an account or an item, and other kinds, look nothing up.
TEST(ProsoftEntryLookups, LinkedAccountsAndInvoiceNumbers)
{
    FixedLookups lookups;
    lookups.links.insert(QStringLiteral("D/1"), QStringLiteral("4002"));
    lookups.links.insert(QStringLiteral("C/11"), QStringLiteral("3102"));
    MovRow c = stock(credit("10", "3101", "3.1.02.001"), 13, "12A4");
    c.codVinc = 11;
    MovRow d = stock(debit("10", "4001", "4.1.01.001"), 13, "12A4");
    d.codVinc = 1;
    MovRow other = debit("10", "4001", "4.1.01.001");
    other.codVinc = 1;
    MovRow noAccount = stock(debit("10", "4001", ""), 14, "");
    noAccount.codVinc = 1;
    const WriterResult result = runProsoftWriter(GravarLancamentosProsoft, {c, d, other, noAccount}, true, lookups);
    const QList<QByteArray> lines = result.bytes.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].mid(68, 5), "04002");
    EXPECT_EQ(lines[0].mid(92, 5), "03102");
    EXPECT_EQ(lines[1].mid(68, 5), "04001");
    EXPECT_EQ(lines[2].mid(68, 5), "04001");
    // "12A4" is no invoice number: no statement, no code.
    EXPECT_EQ(lookups.calls, (QStringList{QStringLiteral("link C 1 11"), QStringLiteral("link D 1 1")}));
    EXPECT_EQ(result.datas, QStringList{QStringLiteral("05/03/2026")});
    EXPECT_EQ(result.filiais, QStringList{QStringLiteral("1")});
}

// ---- payments and receipts -------------------------------------------------------------------

MovRow payment(const char *tp, const char *valor, const char *reduzida, const char *analitica, const char *origem,
               const QString &hist)
{
    MovRow r;
    r.movimento = 16;
    r.tp = QString::fromLatin1(tp);
    r.valor = QString::fromLatin1(valor);
    r.cntReduzida = QString::fromLatin1(reduzida);
    r.cntContabil = QString::fromLatin1(analitica);
    r.orig = QString::fromLatin1(origem);
    r.hist = hist;
    r.nrDoc = QStringLiteral("5551");
    return r;
}

QList<MovRow> supplierPayment()
{
    return {payment("C", "1000", "1011", "1.1.02.001", "CNT BANC", QStringLiteral("PAGTO FORNECEDOR NF 5551")),
            payment("D", "1000", "2001", "2.1.01.001", "FORNECEDOR", QStringLiteral("PAGAMENTO NF 5551")),
            payment("C", "50", "3201", "3.2.01.001", "DESCONTO", QStringLiteral("DESCONTOS OBTIDOS NF 5551")),
            payment("D", "10", "4101", "4.1.03.001", "JUROS", QStringLiteral("JUROS S/ DUPL. 5551")),
            payment("D", "3.5", "4102", "4.1.03.002", "TARIFA", QStringLiteral("DESPESAS BANCARIAS TED")),
            payment("D", "2", "4103", "4.1.03.003", "TARIFA", QStringLiteral("despesas bancarias doc"))};
}

TitleData supplierTitle(bool semCodigo)
{
    TitleData t;
    t.found = true;
    t.semCodigo = semCodigo;
    t.cgcCpf = QStringLiteral("12.345.678/0001-95");
    t.desconto = Money::fromInvariantText(QStringLiteral("50")).value();
    t.juros = Money::fromInvariantText(QStringLiteral("10")).value();
    return t;
}

struct PaymentCase {
    const char *name;
    bool semCodigo;
    bool reduzida;
    const char *golden;
};

class PaymentLines : public ::testing::TestWithParam<PaymentCase> {};

// The bank's credit row sets the bank account and writes nothing; the supplier's line carries
// 1000 + 10 - 50; the discount line has the supplier in 74-87, the bank-charges line in 98-111
// (both blank with the supplier's flag set); lower-case bank-charges words are not bank charges.
TEST_P(PaymentLines, MatchTheGoldenLines)
{
    const PaymentCase &c = GetParam();
    FixedLookups lookups;
    lookups.titles.insert(QStringLiteral("5551"), supplierTitle(c.semCodigo));
    const WriterResult result = runProsoftWriter(GravarPagamentosProsoft, supplierPayment(), c.reduzida, lookups);
    expectGolden(result.bytes, QString::fromLatin1(c.golden));
    // One title lookup per row.
    EXPECT_EQ(lookups.calls.size(), 6);
    EXPECT_EQ(lookups.calls.first(), QStringLiteral("titulo 1 5551"));
}

INSTANTIATE_TEST_SUITE_P(Prosoft, PaymentLines,
                         ::testing::Values(PaymentCase{"Reduced", false, true, "prosoft_payments.txt"},
                                           PaymentCase{"SupplierFlagSet", true, true, "prosoft_payments_no_code.txt"},
                                           PaymentCase{"Analytic", false, false, "prosoft_payments_analytic.txt"}),
                         [](const ::testing::TestParamInfo<PaymentCase> &info) { return std::string(info.param.name); });

// A title that is not found: the supplier's line is not grossed up and carries no code.
TEST(ProsoftPayments, TitleNotFoundCountsAsZero)
{
    FixedLookups lookups;
    const WriterResult result = runProsoftWriter(GravarPagamentosProsoft, supplierPayment().mid(0, 2), true, lookups);
    ASSERT_EQ(result.bytes.count("\r\n"), 1);
    EXPECT_EQ(result.bytes.mid(73, 14), QByteArray(14, ' '));
    EXPECT_EQ(result.bytes.mid(116, 16), QByteArray("         1000.00"));
}

// A debit of 300.00 then credits of 100.00 and 200.00: two lines debiting the bank; a credit
// before any debit writes blank debit fields; no line carries a counterparty code.
TEST(ProsoftReceipts, LinesDebitTheLatestDebitRow)
{
    MovRow first = credit("40", "1203", "1.1.03.003");
    MovRow bank = debit("300", "1011", "1.1.02.001");
    bank.cntReduzida = QStringLiteral("1011");
    MovRow c1 = credit("100", "1201", "1.1.03.001");
    MovRow c2 = credit("200", "1202", "1.1.03.002");
    for (MovRow *r : {&first, &bank, &c1, &c2}) {
        r->movimento = 18;
        r->hist = QStringLiteral("RECBTO DUPLICATA 881");
    }
    c1.cntReduzida = QStringLiteral("1201");
    c2.cntReduzida = QStringLiteral("1202");
    first.cntReduzida = QStringLiteral("1203");
    FixedLookups lookups;
    expectGolden(runProsoftWriter(GravarRecebimentosProsoft, {first, bank, c1, c2}, true, lookups).bytes,
                 QStringLiteral("prosoft_receipts.txt"));
    EXPECT_TRUE(lookups.calls.isEmpty());
}

// ---- values without room ----------------------------------------------------------------------

struct RefusalCase {
    const char *name;
    QList<MovRow> rows;
    const char *field;
    int row;
};

class ProsoftRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A value that would push the fields after it, or that the last-five rule would turn into another
// account, is refused naming the row and the field.
TEST_P(ProsoftRefusals, NameTheRowAndTheField)
{
    const RefusalCase &c = GetParam();
    FixedLookups lookups;
    lookups.invoices.insert(QStringLiteral("9"), {true, false, QStringLiteral("123.456.789.012.345-6")});
    try {
        runProsoftWriter(GravarLancamentosProsoft, c.rows, true, lookups);
        ADD_FAILURE() << "not refused";
    } catch (const FieldTooWide &refused) {
        EXPECT_EQ(refused.field, QString::fromUtf8(c.field));
        EXPECT_EQ(refused.row, c.row);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prosoft, ProsoftRefusals,
    ::testing::Values(
        RefusalCase{"ReducedAccountOfSixDigits", {credit("1", "3001", "3"), debit("1", "100234", "1")}, "conta débito", 2},
        RefusalCase{"CostCentreOfSixCharacters", {withCentre(debit("1", "1002", "1"), "123456", "1")}, "centro de custo", 1},
        RefusalCase{"CounterpartyOfFifteenDigits",
                    {stock(credit("1", "1", "1"), 13, "9"), stock(debit("1", "2", "2"), 13, "9")}, "terceiro", 2}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// More than 99,999 lines in a pass: the 100,000th is refused.
TEST(ProsoftRefusals, MoreLinesThanTheSequenceCounts)
{
    QList<MovRow> rows(kMaxLines + 1, debit("1", "1002", "1"));
    FixedLookups lookups;
    try {
        runProsoftWriter(GravarLancamentosProsoft, rows, true, lookups);
        ADD_FAILURE() << "not refused";
    } catch (const FieldTooWide &refused) {
        EXPECT_EQ(refused.row, kMaxLines + 1);
        EXPECT_EQ(refused.field, QStringLiteral("sequência"));
    }
}

// The record's field formats.
TEST(ProsoftFields, AccountsCostCentresAmounts)
{
    EXPECT_EQ(accountField(QStringLiteral("123"), true, 1, "c"), QStringLiteral("00123"));
    EXPECT_EQ(accountField(QStringLiteral("1.1.2.01.0003"), false, 1, "c"), QStringLiteral(".0003"));
    EXPECT_EQ(accountField(QStringLiteral("110201"), false, 1, "c"), QStringLiteral("10201"));
    EXPECT_EQ(accountField(QString(), true, 1, "c"), QString());
    EXPECT_THROW(accountField(QStringLiteral("123456"), true, 1, "c"), FieldTooWide);
    EXPECT_EQ(costCentreField(Money::fromInvariantText(QStringLiteral("0.01")).value(), QStringLiteral("45"), 1, "c"),
              QStringLiteral("00045"));
    EXPECT_EQ(costCentreField(Money(), QStringLiteral("45"), 1, "c"), QString());
    EXPECT_EQ(amountField(Money::fromInvariantText(QStringLiteral("1234.5")).value()), QStringLiteral("1234.50"));
    EXPECT_EQ(amountField(Money::fromInvariantText(QStringLiteral("1234567.005")).value()), QStringLiteral("1234567.01"));
    EXPECT_EQ(historyField(QStringLiteral("AÇÃO, 'X'")), QStringLiteral("ACAO  X "));
}

} // namespace
