// The registration window GLB_COMUM: its parameter text and copy text without a database, and its
// operations on the SQLite demo suite.
#include "glb_comum_cases.h"

#include "components/glb_comum_rules.h"
#include "platform/db/lock_wait.h"
#include "sqlite_write_hold.h"
#include "platform/ui/flex_grid.h"

namespace glbcomum {

// Only SQLite is instantiated here, because the first test locks the database file itself through
// a second connection.
INSTANTIATE_TEST_SUITE_P(Sqlite, GlbComumOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

// Another program writing the database file while a record is saved: the save waits for it, the
// window painting meanwhile, and goes through once it ends; a writer that outlasts the writers'
// bound leaves nothing saved, the clerk told in the clerk's words and the boxes as typed.
TEST_P(GlbComumOnDatabase, AnotherWriterOfTheFileIsWaitedForABoundedTime)
{
    GLB_COMUM *w = open(bancos());
    ASSERT_NE(w, nullptr);
    // On SQLite the fixture connects to a fresh copy of the template file, so locks taken on this
    // file touch no other test.
    const QString file = gConexao->target().database;
    {
        // A second connection on the same file opens a write transaction, so the save below has to
        // wait until it lets go.
        SqliteWriteHold other(file, QStringLiteral("BEGIN IMMEDIATE"), QString(), 800);
        ASSERT_TRUE(other.held());
        saveNew(w, QStringLiteral("0"), QStringLiteral("Banco Novo"));
        EXPECT_TRUE(other.released()) << "the save did not wait for the other writer";
    }
    // Typing 0 leaves the code to the save, which gives 105 on the demo rows; the description is
    // stored upper-cased.
    EXPECT_EQ(rows("SELECT DS_BANCO FROM BC_BANCO WHERE CD_BANCO = 105"), QStringLiteral("BANCO NOVO"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->modoAcao(), 1);

    // A shorter bound on waiting for writers, so that this hold, given no end, outlasts it; the
    // old bound is put back after the block.
    const int previous = setWriterLockWait(1000);
    // Emptied so the last box read after the block comes from this failed save; value() on an
    // empty list gives an empty string and the check fails cleanly.
    boxes.clear();
    {
        SqliteWriteHold other(file, QStringLiteral("BEGIN IMMEDIATE"), QString());
        ASSERT_TRUE(other.held());
        w->Acao_momento();
        w->MSK_CD->setText(QStringLiteral("0"));
        w->TXT_DS->setText(QStringLiteral("Banco Outro"));
        const QString typed = w->TXT_DS->text();
        w->Acao_momento();
        // The failed save must leave the description box as typed, neither cleared nor
        // upper-cased.
        EXPECT_EQ(w->TXT_DS->text(), typed);
    }
    setWriterLockWait(previous);
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), msgDadosEmUsoPorOutroUsuario());
    EXPECT_TRUE(errors.isEmpty());
    // The failed save must not leave a transaction open on the connection.
    EXPECT_FALSE(gConexao->inTransaction());
    // Nothing above 105 means the second record was not written.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM BC_BANCO WHERE CD_BANCO > 105"), QStringLiteral("0"));
}

struct ParameterCase {
    const char *name;
    const char *text;
    // The number of the RunTimeError the text must raise; the remaining fields are the values
    // expected when it is accepted.
    qint32 error = 0; // 0: accepted
    bool keepCase = false;
    bool extras = false;
    quint8 noCompany = 0;
};

class ParameterText : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterText, IsReadItemByItem)
{
    const ParameterCase &c = GetParam();
    ComumParametros p;
    // Set beforehand so that TenItems proves a missing eleventh item resets it to false.
    p.mManterCaixa = true;
    try {
        aplicaParametrosComum(QString::fromUtf8(c.text), p);
        // ASSERT stops here when a text expected to fail was accepted.
        ASSERT_EQ(c.error, 0) << "accepted";
        EXPECT_EQ(p.mManterCaixa, c.keepCase);
        EXPECT_EQ(p.mCamposExtras, c.extras);
        EXPECT_EQ(p.mSemEmpresa, c.noCompany);
        EXPECT_EQ(p.mTabela, QStringLiteral("BC_BANCO"));
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), c.error);
    }
}

// Item nine must be a number from 0 to 255 (6 outside, 13 not a number), item ten is the extras
// flag and item eleven the keep-case flag; words and -1 count as booleans, and nine items give 9.
INSTANTIATE_TEST_SUITE_P(
    Items, ParameterText,
    ::testing::Values(ParameterCase{"TenItems", "banco,Bancos,o,BC_BANCO,CD_BANCO,####,DS_BANCO,,0,1", 0, false, true, 0},
                      ParameterCase{"ElevenItems", "banco,Bancos,o,BC_BANCO,CD_BANCO,####,DS_BANCO,,0,0,1", 0, true,
                                    false, 0},
                      ParameterCase{"BooleansInWords", "banco,Bancos,o,BC_BANCO,CD,####,DS,,255,True,false", 0, false,
                                    true, 255},
                      ParameterCase{"NegativeBooleanNumber", "banco,Bancos,o,BC_BANCO,CD,####,DS,,1,-1,0", 0, false,
                                    true, 1},
                      ParameterCase{"NineItems", "banco,Bancos,o,BC_BANCO,CD_BANCO,####,DS_BANCO,,0", 9, false, false, 0},
                      ParameterCase{"CompanyItemAbove255", "banco,Bancos,o,BC_BANCO,CD,####,DS,,256,0", 6, false, false, 0},
                      ParameterCase{"CompanyItemNegative", "banco,Bancos,o,BC_BANCO,CD,####,DS,,-1,0", 6, false, false, 0},
                      ParameterCase{"CompanyItemNotANumber", "banco,Bancos,o,BC_BANCO,CD,####,DS,,x,0", 13, false, false, 0},
                      ParameterCase{"BooleanNotABoolean", "banco,Bancos,o,BC_BANCO,CD,####,DS,,0,talvez", 13, false, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Items are applied in order until one is missing: the table and mask are set, the quote follows
// the text mask, and the description keeps its earlier value.
TEST(ParameterText, StopsAtTheFirstMissingItem)
{
    ComumParametros p;
    p.mCampoDescricao = QStringLiteral("ANTES");
    EXPECT_THROW(aplicaParametrosComum(QStringLiteral("a,b,o,T,CD,&&&"), p), RunTimeError);
    EXPECT_EQ(p.mTabela, QStringLiteral("T"));
    EXPECT_EQ(p.mMascaraCodigo, QStringLiteral("&&&"));
    EXPECT_EQ(p.mAspasCodigo, QStringLiteral("'"));
    EXPECT_EQ(p.mCampoDescricao, QStringLiteral("ANTES"));
}

TEST(GlbComumRules, CodesAreFormattedAndQuotedByTheirKind)
{
    ComumParametros numeric;
    aplicaParametrosComum(QStringLiteral("a,b,o,T,CD,####,DS,,0,0"), numeric);
    // The #### mask pads to four digits, but a longer code is kept whole.
    EXPECT_EQ(codigoFormatado(QVariant(qlonglong(7)), numeric), QStringLiteral("0007"));
    EXPECT_EQ(codigoFormatado(QVariant(qlonglong(12345)), numeric), QStringLiteral("12345")) << "padded, never cut";
    EXPECT_EQ(condicaoCodigo(numeric, QStringLiteral("007")), QStringLiteral("CD = 7"));
    // Company item 0 adds the company condition; with item 1 the condition is empty.
    EXPECT_EQ(condicaoEmpresa(numeric, 3), QStringLiteral("CD_EMP = 3 AND "));
    ComumParametros text;
    aplicaParametrosComum(QStringLiteral("a,b,o,T,CD,&&&,DS,,1,0"), text);
    // A text code is quoted, with its own quote doubled.
    EXPECT_EQ(condicaoCodigo(text, QStringLiteral("O'K")), QStringLiteral("CD = 'O''K'"));
    EXPECT_TRUE(condicaoEmpresa(text, 3).isEmpty());
    // # becomes 0, & becomes x, and any other character is escaped with a backslash.
    EXPECT_EQ(mascaraEntradaTexto(QStringLiteral("##&-&")), QStringLiteral("00x\\-x"));
}

TEST(GlbComumRules, CopyTextEndsEachRowWithCrLfLf)
{
    FlexGridModel grid;
    grid.setCols(2);
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("Código"));
    grid.setTextMatrix(0, 1, QStringLiteral("Descrição"));
    grid.setTextMatrix(1, 0, QStringLiteral("0001"));
    grid.setTextMatrix(1, 1, QStringLiteral("BANCO"));
    grid.setTextMatrix(2, 1, QStringLiteral("SEM CODIGO"));
    // The row with no code starts at its description, with no leading tab.
    EXPECT_EQ(textoCopiaComum(grid),
              QStringLiteral("Código\tDescrição\r\n\n0001\tBANCO\r\n\nSEM CODIGO\r\n\n"));
}

} // namespace glbcomum
