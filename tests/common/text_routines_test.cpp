/*
 * Tests the shared text, check-digit, key-filter, focus, waiting and hourglass routines.
 * Table-driven parameterized suites fix each routine's input-to-output mapping, and each case's
 * name becomes the test name. The widget fixtures build a small window of named line edits and
 * drive it with simulated key and mouse clicks. The check-digit fixture writes a small suite
 * SQLite file and an ini file that ConectaBanco reads, so the company setting reaches the check
 * routines through the global gConexao, which TearDown closes and resets.
 */
#include "common/connection.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/widgets/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/text/win1252.h"
#include "platform/ui/key_preview.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// ---- text routines ----------------------------------------------------------------------------

struct TextCase {
    // The instantiation's lambda returns this name as the test's suffix, so googletest requires it
    // to be unique and made only of letters, digits and underscores.
    const char *name;
    QString input;
    QString expected;
};

class RetiraCaracteresEspeciaisTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(RetiraCaracteresEspeciaisTable, ReplacesOnlyTheTable)
{
    // RetiraCaracteresEspeciais returns a new string and its result is compared directly; the
    // table below fixes which characters are mapped, blanked, dropped or left alone.
    EXPECT_EQ(RetiraCaracteresEspeciais(GetParam().input), GetParam().expected);
}

// Worked case: in "Joao, Nº 10 - Sé" the comma becomes a blank beside the existing one, "Nº"
// becomes "N" plus a blank, and " - " becomes three blanks. The output is "Joao  N  10   Se", with
// the same length as the input. Tab and the lone accents are dropped entirely, which shortens the
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, RetiraCaracteresEspeciaisTable,
    ::testing::Values(
        TextCase{"NameWithPunctuation", QStringLiteral("Ação São João, Nº 10 - Sé"),
                 QStringLiteral("Acao Sao Joao  N  10   Se")},
        TextCase{"TabAndAccentsAlonePulledOut", QStringLiteral("a\tb´c`d¨e"), QStringLiteral("abcde")},
        TextCase{"EverySymbolBecomesBlank", QStringLiteral("ªº°§&/\\*?:;-',.\"><|[]"), QString(21, QLatin1Char(' '))},
        TextCase{"LowerVowels", QStringLiteral("áãàâéêíõôóúç"), QStringLiteral("aaaaeeiooouc")},
        TextCase{"UpperVowels", QStringLiteral("ÁÃÂÀÉÊÍÕÔÓÚÇ"), QStringLiteral("AAAAEEIOOOUC")},
        TextCase{"EuroAndInvertedQuestionAreC", QStringLiteral("€¿"), QStringLiteral("CC")},
        TextCase{"OtherAccentsStay", QStringLiteral("èüñÈÜÑ@#!()"), QStringLiteral("èüñÈÜÑ@#!()")},
        TextCase{"Empty", QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

struct NameCase {
    const char *name;
    QString input;
    QString expected;
};

class FormataNomeProprioTable : public ::testing::TestWithParam<NameCase> {};

// FormataNomeProprio takes its argument by reference and also rewrites it. Each case checks both
// the returned proper-cased text and the rewritten argument.
TEST_P(FormataNomeProprioTable, ProperCaseAndRewrittenArgument)
{
    QString texto = GetParam().input;
    EXPECT_EQ(FormataNomeProprio(texto), GetParam().expected);
    // The argument is left lowercased with one blank appended, even when the input is empty. For
    // example, "DE PAULA" leaves "de paula " behind and an empty input leaves " ".
    EXPECT_EQ(texto, GetParam().input.toLower() + QLatin1Char(' '));
}

// The small words stay lowercase even as the first word ("de Paula"). A one-letter word that is
// not in the list, such as "x", is capitalised. Outer blanks are trimmed in the result, and blanks
// between words are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, FormataNomeProprioTable,
    ::testing::Values(
        NameCase{"SmallWordsStayLower", QStringLiteral("MARIA DA SILVA E SOUZA"), QStringLiteral("Maria da Silva e Souza")},
        NameCase{"SmallWordFirst", QStringLiteral("DE PAULA"), QStringLiteral("de Paula")},
        NameCase{"InnerBlanksKeptOuterTrimmed", QStringLiteral("  joão  silva "), QStringLiteral("João  Silva")},
        NameCase{"EverySmallWord", QStringLiteral("a e de da do das dos para x"),
                 QStringLiteral("a e de da do das dos para X")},
        NameCase{"AccentedInitial", QStringLiteral("ÉRICA ÁVILA"), QStringLiteral("Érica Ávila")},
        NameCase{"Empty", QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextRoutines, DigitsInAndOut)
{
    // SoNumeros keeps only the digits and RetiraNumeros keeps everything else, so together they
    // split "R$ 7,50" into "750" and "R$ ,".
    EXPECT_EQ(SoNumeros(QStringLiteral("R$ 7,50")), QStringLiteral("750"));
    EXPECT_EQ(RetiraNumeros(QStringLiteral("R$ 7,50")), QStringLiteral("R$ ,"));
    EXPECT_EQ(SoNumeros(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    // Only the digits 0 to 9 read as numbers on their own.
    EXPECT_EQ(SoNumeros(QStringLiteral("²½٣-+.,")), QString());
}

// The fields are QVariant so that a null text, search string or replacement can be passed, each of
// which must leave the text unchanged or empty rather than fail.
struct ReplaceCase {
    const char *name;
    QVariant texto, de, para;
    QString expected;
};

class SubstituiCaracteresTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SubstituiCaracteresTable, OverwritesInPlace)
{
    const ReplaceCase &c = GetParam();
    // The replacement overwrites the match in place and keeps the text's length. A shorter
    // replacement overwrites only its own length, so "ab"→"x" on "AbCab" gives "xbCxb" (the search
    // ignores case). A longer one is cut at the text's end, so "abcX" with "x"→"123" gives "abc1".
    EXPECT_EQ(SubstituiCaracteres(c.texto, c.de, c.para), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubstituiCaracteresTable,
    ::testing::Values(
        ReplaceCase{"MaskToFormat", QStringLiteral("##.###"), QStringLiteral("#"), QStringLiteral("0"),
                    QStringLiteral("00.000")},
        ReplaceCase{"CaseIgnoredLengthKept", QStringLiteral("AbCab"), QStringLiteral("ab"), QStringLiteral("x"),
                    QStringLiteral("xbCxb")},
        ReplaceCase{"LongerReplacementStopsAtEnd", QStringLiteral("abcX"), QStringLiteral("x"),
                    QStringLiteral("123"), QStringLiteral("abc1")},
        ReplaceCase{"NullTextGivesEmpty", QVariant(), QStringLiteral("#"), QStringLiteral("0"), QString()},
        ReplaceCase{"NullFromKeepsText", QStringLiteral("##"), QVariant(), QStringLiteral("0"), QStringLiteral("##")},
        ReplaceCase{"NullToKeepsText", QStringLiteral("##"), QStringLiteral("#"), QVariant(), QStringLiteral("##")},
        // Arguments no caller passes: they end instead of looping for ever.
        ReplaceCase{"ReplacementLeavesMatch", QStringLiteral("abab"), QStringLiteral("ab"), QStringLiteral("a"),
                    QStringLiteral("abab")},
        ReplaceCase{"EmptyFrom", QStringLiteral("abc"), QString(QLatin1String("")), QStringLiteral("x"),
                    QStringLiteral("abc")}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- CNPJ and CPF -----------------------------------------------------------------------------

struct CheckCase {
    // The number under test, raw or formatted.
    const char *name;
    QString number;
    // The block flag: -1 refuses a number of one repeated digit, 1 lets it through to the
    // check-digit test, and 0 is resolved from the company setting (see CheckDigitsWithSetting).
    qint16 bloqueiaZerado;
    // The result is text: "True" or "False", or an empty string when the digits cannot be read.
    QString expected;
};

class ValidaCNPJTable : public ::testing::TestWithParam<CheckCase> {
protected:
    // Records every message box the routines would show, so each table case can assert that none
    // appeared.
    ScriptedMessageBoxes boxes;
};

TEST_P(ValidaCNPJTable, ChecksDigits)
{
    const CheckCase &c = GetParam();
    QString cnpj = c.number;
    qint16 bloqueia = c.bloqueiaZerado;
    EXPECT_EQ(ValidaCNPJ(cnpj, bloqueia), c.expected);
    // ValidaCNPJ takes the number by reference and leaves only its digits in it, for formatted and
    // raw input alike.
    EXPECT_EQ(cnpj, SoNumeros(c.number));  // the caller's variable holds the digits
    // A nonzero block flag is not written back.
    EXPECT_EQ(bloqueia, c.bloqueiaZerado);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// "ZerosBlocked" and "ZerosPassWithoutBlock" use the same all-zero number and differ only in the
// flag. "ShortBlocked" has 13 digits and gives "False" under -1 without any error box.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidaCNPJTable,
    ::testing::Values(
        CheckCase{"FormattedValid", QStringLiteral("11.222.333/0001-81"), -1, QStringLiteral("True")},
        CheckCase{"DigitsValid", QStringLiteral("11444777000161"), -1, QStringLiteral("True")},
        CheckCase{"WrongSecondDigit", QStringLiteral("11.222.333/0001-82"), -1, QStringLiteral("False")},
        CheckCase{"WrongFirstDigit", QStringLiteral("11222333000191"), -1, QStringLiteral("False")},
        CheckCase{"ZerosBlocked", QStringLiteral("00000000000000"), -1, QStringLiteral("False")},
        CheckCase{"OnesBlocked", QStringLiteral("11111111111111"), -1, QStringLiteral("False")},
        CheckCase{"NinesBlocked", QStringLiteral("99999999999999"), -1, QStringLiteral("False")},
        CheckCase{"TwosFailOnDigits", QStringLiteral("22222222222222"), -1, QStringLiteral("False")},
        CheckCase{"ShortBlocked", QStringLiteral("1122233300018"), -1, QStringLiteral("False")},
        CheckCase{"ZerosPassWithoutBlock", QStringLiteral("00000000000000"), 1, QStringLiteral("True")}),
    [](const auto &info) { return std::string(info.param.name); });

// Reuses the CNPJ fixture, including its message-box recorder, under its own instantiation of CPF
// cases.
class ValidaCPFTable : public ValidaCNPJTable {};

TEST_P(ValidaCPFTable, ChecksDigits)
{
    const CheckCase &c = GetParam();
    // Held const: unlike the CNPJ check, this test does not expect the CPF argument to be
    // rewritten.
    const QString cpf = c.number;
    qint16 bloqueia = c.bloqueiaZerado;
    EXPECT_EQ(ValidaCPF(cpf, bloqueia), c.expected);
    EXPECT_EQ(bloqueia, c.bloqueiaZerado);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// "FormattedIsTooLong": with the block at -1, the 14-character formatted CPF gives "False"
// quietly. The same text with the block at 1 gives an error box instead (next test).
INSTANTIATE_TEST_SUITE_P(
    Table, ValidaCPFTable,
    ::testing::Values(
        CheckCase{"Valid", QStringLiteral("52998224725"), -1, QStringLiteral("True")},
        CheckCase{"ValidOtherNumber", QStringLiteral("11144477735"), -1, QStringLiteral("True")},
        CheckCase{"WrongDigits", QStringLiteral("52998224726"), -1, QStringLiteral("False")},
        CheckCase{"RepeatedTwosBlocked", QStringLiteral("22222222222"), -1, QStringLiteral("False")},
        CheckCase{"FormattedIsTooLong", QStringLiteral("529.982.247-25"), -1, QStringLiteral("False")},
        CheckCase{"ZerosPassWithoutBlock", QStringLiteral("00000000000"), 1, QStringLiteral("True")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CheckDigits, UnreadableDigitShowsErrorAndGivesEmptyText)
{
    ScriptedMessageBoxes boxes;
    // Without the block the digits are read at their places: a point is no digit.
    const QString cpf = QStringLiteral("529.982.247-25");
    qint16 bloqueia = 1;
    // With the block at 1 the formatted text is read digit by digit at fixed places. The point is
    // not a digit, so a Critical "Type mismatch" box is shown and the result is empty.
    EXPECT_EQ(ValidaCPF(cpf, bloqueia), QString());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Type mismatch"));

    QString cnpj = QStringLiteral("12.345");  // too few digits to read
    // Too few digits gives an Information box rather than a Critical one, and still an empty
    // result. The argument is nevertheless rewritten to its digits, "12345".
    EXPECT_EQ(ValidaCNPJ(cnpj, bloqueia), QString());
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].icon, MessageBoxIcon::Information);
    EXPECT_EQ(cnpj, QStringLiteral("12345"));
}

// The company setting completes a block of 0, read from a small suite database.
class CheckDigitsWithSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite file and the ini file both live under the environment's root, so each test
        // gets fresh copies.
        const QString suitePath = env.root() + QStringLiteral("/suite.sqlite");
        const QString name = QStringLiteral("text-routines-setup");
        {
            // This scope makes the QSqlDatabase and QSqlQuery copies die before removeDatabase,
            // since Qt expects no copy of a connection to be alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(suitePath);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Only the tables the check routines and the connection read are created, together
            // with company 1, which matches gCdEmp below.
            for (const char *sql : {"CREATE TABLE PRC_EMP (CD_EMP INTEGER, NM_FANT TEXT)",
                                    "CREATE TABLE PRC_EMP_CONFIG (CD_EMP INTEGER, CD_CHAVE TEXT, VALOR TEXT)",
                                    "CREATE TABLE GLB_FRMS (CD_FRM INTEGER, NM_FRM TEXT)",
                                    "CREATE TABLE GLB_CHAVE_FRM (CD_FRM INTEGER, CD_CHAVE TEXT, TIPO_PARAMETRO INTEGER)",
                                    "INSERT INTO PRC_EMP VALUES (1, 'Loja')"})
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        }
        QSqlDatabase::removeDatabase(name);
        QFile ini(env.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The ini file is written in Windows-1252 with CRLF line ends. Its "Arquivo Dados" entry
        // points the SQLITE connection at the suite file created above.
        ini.write(Win1252::encode(QStringLiteral("[Banco de Dados]\r\nNome=SQLITE\r\nServidor=localhost\r\n"
                                                 "Arquivo Dados=%1\r\nAmbiente=LOJA\r\nUser Name=q\r\nPassword=\r\n"
                                                 "Conexao=0\r\nAutentica Windows=0\r\nSecurity=0\r\n")
                                      .arg(suitePath)));
        ini.close();
        gCdEmp = 1;  // the working context the start window sets
        gCdFilial = 1;
        gCdUsuario = 1;
        gConexao = std::make_shared<DbConnection>();
        // ConectaBanco reads the ini file just written; the setting lookups in the tests then run
        // through this global connection.
        ASSERT_TRUE(ConectaBanco(*gConexao));
    }
    void TearDown() override
    {
        // Closing and resetting the global keeps later tests in the program from reaching this
        // fixture's file.
        if (gConexao)
            gConexao->close();
        gConexao.reset();
    }
    void setFlag(const QString &value)
    {
        QSqlQuery q(gConexao->database());
        // The setting row is keyed by company 1 and the flag name, and its value is placed into
        // the statement text.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PRC_EMP_CONFIG VALUES (1, "
                                          "'FLAG_BLOQUEIA_CADASTRO_CLIENTE_CPD_ZERADO', '%1')").arg(value)));
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
};

TEST_F(CheckDigitsWithSetting, AbsentSettingLetsZerosPass)
{
    QString cnpj = QStringLiteral("00.000.000/0000-00");
    // A block of 0 asks the routine to read the company setting. With no setting row, zeros pass
    // and the variable is left at 0.
    qint16 bloqueia = 0;
    EXPECT_EQ(ValidaCNPJ(cnpj, bloqueia), QStringLiteral("True"));
    EXPECT_EQ(bloqueia, 0);
    bloqueia = 0;
    EXPECT_EQ(ValidaCPF(QStringLiteral("00000000000"), bloqueia), QStringLiteral("True"));
    EXPECT_EQ(bloqueia, 0);
}

TEST_F(CheckDigitsWithSetting, SetSettingBlocksZerosAndIsWrittenBack)
{
    setFlag(QStringLiteral("1"));
    QString cnpj = QStringLiteral("00000000000000");
    qint16 bloqueia = 0;
    EXPECT_EQ(ValidaCNPJ(cnpj, bloqueia), QStringLiteral("False"));
    // The setting "1" turns the block into -1, and that value is written back to the caller's
    // variable.
    EXPECT_EQ(bloqueia, -1);
    // The variable is reset to 0 so that the CPF check reads the setting again rather than reusing
    // the -1 written back by the CNPJ check.
    bloqueia = 0;
    EXPECT_EQ(ValidaCPF(QStringLiteral("00000000000"), bloqueia), QStringLiteral("False"));
    EXPECT_EQ(bloqueia, -1);
}

// ---- key filters ------------------------------------------------------------------------------

TEST(KeyFilters, ValidaTeclaNumerica)
{
    // The filter refuses a key by setting it to 0, so a key "passes" when it comes back unchanged.
    auto pass = [](int key, qint16 soInteiro) {
        qint16 k = qint16(key);
        ValidaTeclaNumerica(k, soInteiro);
        return k == key;
    };
    for (char d = '0'; d <= '9'; ++d) {
        EXPECT_TRUE(pass(d, 0));
        EXPECT_TRUE(pass(d, 1));
    }
    EXPECT_TRUE(pass(8, 0));
    EXPECT_TRUE(pass(8, 1));
    // Comma and point pass only when integers are not required (0); both 1 and -1 refuse them, as
    // the next two lines show.
    EXPECT_TRUE(pass(',', 0));
    EXPECT_TRUE(pass('.', 0));
    EXPECT_FALSE(pass(',', 1));
    EXPECT_FALSE(pass('.', -1));
    EXPECT_FALSE(pass('a', 0));
    EXPECT_FALSE(pass('-', 0));
    // Enter (13) is refused like any other non-digit.
    EXPECT_FALSE(pass(13, 0));
    // An int overload of the filter exists as well, and it refuses by zeroing in the same way.
    int wide = 'x';
    ValidaTeclaNumerica(wide, 0);
    EXPECT_EQ(wide, 0);
}

TEST(KeyFilters, BloqueiaApostrofo)
{
    qint16 k = '\'';
    BloqueiaApostrofo(k);
    // The apostrophe is zeroed; the double quote is kept.
    EXPECT_EQ(k, 0);
    k = '"';
    BloqueiaApostrofo(k);
    EXPECT_EQ(k, '"');
}

struct CaseModeCase {
    const char *name;
    int typed;
    // 0 gives upper case, 1 gives lower case and 2 keeps the key as typed.
    qint16 caixa;
    int expected;
};

class TrataTeclaTable : public ::testing::TestWithParam<CaseModeCase> {};

TEST_P(TrataTeclaTable, CaseModes)
{
    qint16 k = qint16(GetParam().typed);
    TrataTeclaPressionada(k, GetParam().caixa);
    EXPECT_EQ(k, GetParam().expected);
}

// The codes are Latin-1: 0xE7 (ç) becomes 0xC7 (Ç) in upper mode. The micro sign 0xB5 stays as it
// is, and zero and backspace pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, TrataTeclaTable,
    ::testing::Values(CaseModeCase{"UpperLetter", 'a', 0, 'A'}, CaseModeCase{"UpperCedilla", 0xE7, 0, 0xC7},
                      CaseModeCase{"UpperTilde", 0xE3, 0, 0xC3}, CaseModeCase{"UpperKeepsDigit", '5', 0, '5'},
                      CaseModeCase{"LowerLetter", 'Q', 1, 'q'}, CaseModeCase{"LowerCedilla", 0xC7, 1, 0xE7},
                      CaseModeCase{"KeptAsTyped", 'a', 2, 'a'}, CaseModeCase{"KeptAsTypedUpper", 'A', 2, 'A'},
                      CaseModeCase{"MicroHasNoCapital", 0xB5, 0, 0xB5}, CaseModeCase{"ZeroPasses", 0, 0, 0},
                      CaseModeCase{"BackspacePasses", 8, 0, 8}),
    [](const auto &info) { return std::string(info.param.name); });

// Types text as key clicks; characters beyond ASCII go as key events carrying their text.
void typeText(QWidget *target, const QString &text)
{
    // ASCII goes through keyClick. Any other character is sent as a key event whose key code is
    // its uppercase code point and whose text is the character itself, which is the text the
    // filter acts on.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// A window of three boxes and a button, with the common key filter installed.
class KeyHandlingWindow : public ::testing::Test {
protected:
    // The window owns the three named edits through parenting. It must become active before focus
    // and key events reach the edits, hence the wait.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        for (const char *name : {"TXT_A", "TXT_B", "TXT_C"}) {
            auto *edit = new QLineEdit(window.get());
            edit->setObjectName(QString::fromLatin1(name));
            layout->addWidget(edit);
        }
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Looks up the edit by object name; the result is null for a name not created in SetUp.
    QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void typeInto(const char *name, const QString &text)
    {
        // Focus is set first because the simulated keys must land in the focused box for the
        // window's key handling to see them.
        box(name)->setFocus();
        typeText(box(name), text);
    }

    std::unique_ptr<QWidget> window;
};

TEST_F(KeyHandlingWindow, UpperCaseAsTyped)
{
    // Mode 0 upper-cases the accented letters too: "ação" comes out as "AÇÃO".
    installKeyHandling(window.get(), 0);
    typeInto("TXT_A", QStringLiteral("ação são joão 10"));
    EXPECT_EQ(box("TXT_A")->text(), QStringLiteral("AÇÃO SÃO JOÃO 10"));
}

TEST_F(KeyHandlingWindow, LowerCaseAndKeptModes)
{
    installKeyHandling(window.get(), 1);
    typeInto("TXT_A", QStringLiteral("AbÇ"));
    EXPECT_EQ(box("TXT_A")->text(), QStringLiteral("abç"));

    // A second window is built because the first already has mode 1 installed. Here the handling
    // is installed before the window is shown.
    auto window2 = std::make_unique<QWidget>();
    auto *edit = new QLineEdit(window2.get());
    installKeyHandling(window2.get(), 2);
    window2->show();
    window2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window2.get()));
    edit->setFocus();
    typeText(edit, QStringLiteral("AbÇ"));
    EXPECT_EQ(edit->text(), QStringLiteral("AbÇ"));
}

TEST_F(KeyHandlingWindow, EnterMovesToNextControlAndTypesNothing)
{
    installKeyHandling(window.get(), 0);
    int returns = 0;
    QObject::connect(box("TXT_A"), &QLineEdit::returnPressed, [&returns] { ++returns; });
    typeInto("TXT_A", QStringLiteral("x"));
    // Enter is turned into a posted Tab, so focus moves only once the event loop runs.
    // returnPressed never fires because the box never receives the Enter.
    QTest::keyClick(box("TXT_A"), Qt::Key_Return);
    QCoreApplication::processEvents();  // the posted Tab
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_B"));
    EXPECT_EQ(box("TXT_A")->text(), QStringLiteral("X"));
    EXPECT_EQ(returns, 0);
    QTest::keyClick(box("TXT_B"), Qt::Key_Enter);  // the keypad's Enter too
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_C"));
}

// A numeric box under the window's key handling: the filter sees typed characters only, so Enter
// and Tab leave the box, and its exit is seen for the keyboard and the mouse alike, not for a
// window taking the focus away.
TEST_F(KeyHandlingWindow, NumericBoxLetsEnterAndTabMoveOnAndItsExitIsSeen)
{
    QLineEdit *numeric = box("TXT_A");
    // The callback applies upper case to every target, and the numeric filter only to TXT_A.
    new KeyPreview(window.get(), [numeric](QWidget *target, qint16 &key) {
        TrataTeclaPressionada(key, 0);
        if (target == numeric)
            ValidaTeclaNumerica(key, 1);
    });
    struct ExitCounter : QObject {
        int exits = 0;
        // Returns false so the box still gets every event; the counter only observes the exits.
        bool eventFilter(QObject *, QEvent *event) override
        {
            exits += lostFocusToControl(event) ? 1 : 0;
            return false;
        }
    } counter;
    numeric->installEventFilter(&counter);

    numeric->setFocus();
    typeText(numeric, QStringLiteral("1a2"));
    QTest::keyClick(numeric, Qt::Key_Return);
    QCoreApplication::processEvents();  // the posted Tab
    typeText(QApplication::focusWidget(), QStringLiteral("9"));
    // The 'a' was refused, so the box holds "12", and the "9" typed after Enter went into TXT_B.
    EXPECT_EQ(numeric->text(), QStringLiteral("12"));
    EXPECT_EQ(box("TXT_B")->text(), QStringLiteral("9"));
    // The Enter exit counts 1, the Tab counts 2 and the mouse click into TXT_C counts 3.
    // Activating another window leaves the count at 3.
    EXPECT_EQ(counter.exits, 1);

    QTest::mouseClick(numeric, Qt::LeftButton);
    ASSERT_TRUE(numeric->hasFocus());
    QTest::keyClick(numeric, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_B"));
    EXPECT_EQ(counter.exits, 2);
    QTest::mouseClick(numeric, Qt::LeftButton);
    QTest::mouseClick(box("TXT_C"), Qt::LeftButton);
    EXPECT_EQ(counter.exits, 3);

    // Another window (a message box) taking the focus is no exit.
    QTest::mouseClick(numeric, Qt::LeftButton);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(counter.exits, 3);
}

TEST_F(KeyHandlingWindow, EnviaTeclaPostsToFocusedControl)
{
    box("TXT_B")->setFocus();
    // EnviaTecla posts a virtual key code to the focused control. Here 0x41 arrives as "a" and
    // 0x31 as "1"; processEvents then delivers them.
    EnviaTecla(0x41, -1);  // virtual key "A", no Shift
    EnviaTecla(0x31, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(box("TXT_B")->text(), QStringLiteral("a1"));
    // Virtual key 9 acts as Tab and moves focus to the next box.
    EnviaTecla(9, -1);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_C"));
}

// ---- focus and selection ----------------------------------------------------------------------

TEST_F(KeyHandlingWindow, SetaFocoOnlyWhenVisibleAndEnabled)
{
    box("TXT_A")->setFocus();
    box("TXT_B")->setEnabled(false);
    // A disabled or hidden target is ignored and focus stays where it was. A null target throws
    // RunTimeError instead.
    SetaFoco(box("TXT_B"));
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_A"));
    box("TXT_B")->setEnabled(true);
    box("TXT_B")->hide();
    SetaFoco(box("TXT_B"));
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_A"));
    SetaFoco(box("TXT_C"));
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_C"));
    EXPECT_THROW(SetaFoco(nullptr), RunTimeError);
}

TEST_F(KeyHandlingWindow, SetaFocoNotIntoDisabledContainer)
{
    auto *frame = new QWidget(window.get());
    auto *inner = new QLineEdit(frame);
    window->layout()->addWidget(frame);
    frame->show();
    box("TXT_A")->setFocus();
    // A disabled parent container blocks focus just as the control's own disabled state does.
    frame->setEnabled(false);
    SetaFoco(inner);
    EXPECT_EQ(QApplication::focusWidget(), box("TXT_A"));
    frame->setEnabled(true);
    SetaFoco(inner);
    EXPECT_EQ(QApplication::focusWidget(), inner);
}

TEST_F(KeyHandlingWindow, SelecionaTextoSelectsAllAndIgnoresOtherControls)
{
    box("TXT_A")->setText(QStringLiteral("12/05/2024"));
    box("TXT_A")->setCursorPosition(3);
    // The whole text is selected whatever the cursor position. Non-text controls and null are
    // accepted and ignored.
    SelecionaTexto(box("TXT_A"));
    EXPECT_EQ(box("TXT_A")->selectedText(), QStringLiteral("12/05/2024"));
    QPushButton button;
    EXPECT_NO_THROW(SelecionaTexto(&button));
    EXPECT_NO_THROW(SelecionaTexto(nullptr));
}

// ---- waiting and the hourglass ----------------------------------------------------------------

TEST(Aguarda, WaitsWhileWindowMessagesRun)
{
    bool ran = false;
    QTimer::singleShot(50, [&ran] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    // The argument is in seconds. The 2000 ms upper bound is loose to allow for slow machines; the
    // timer firing shows events ran during the wait.
    Aguarda(0.3f);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(ran);
    // No time to wait: it returns at once, before even a timer already due has run.
    bool due = false;
    QTimer::singleShot(0, [&due] { due = true; });
    clock.restart();
    // Zero and negative waits return without running the event loop, so the due timer runs only at
    // the explicit processEvents below.
    Aguarda(0);
    Aguarda(-1);
    EXPECT_FALSE(due);
    EXPECT_LT(clock.elapsed(), 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(due);
}

TEST(Hourglass, OneAbsoluteState)
{
    QWidget w;
    // Showing the hourglass twice (once for a widget, once globally) sets a single flag and is not
    // counted.
    MostraAmpulheta(&w);
    MostraAmpulheta();
    EXPECT_TRUE(hourglassShown());
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    RetiraAmpulheta(&w);  // one call takes it away however often it was shown
    EXPECT_FALSE(hourglassShown());
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    RetiraAmpulheta();
    EXPECT_FALSE(hourglassShown());
}

} // namespace
