// The form registry on a suite database (GLB_FRMS rows across loads) and the main frame's list
// of open windows.
#include "common/date_literals.h"
#include "common/date_validation.h"
#include "common/widgets/form_registry.h"
#include "suite_database_fixture.h"

#include <QTreeWidget>
#include <QWidget>

namespace {

// One load of a window: its name, caption, suffix and kind, and what the registry holds after it.
struct Load {
    // objectName and caption are set on a fresh QWidget before registration. sufixo and generico
    // go straight to RegistraFormulario. For a generic window the registered NM_FRM is the object
    // name, an underscore and the suffix in capitals: GLB_COMUM with abc gives GLB_COMUM_ABC.
    const char *objectName;
    const char *caption;
    const char *sufixo;
    bool generico;
    const char *lastStatement;  // the last statement run: "SELECT" (lookup only), "INSERT" or "UPDATE"
    const char *rowAfter;       // CD_FRM|NM_FRM|DS_CAPTION|TP_FRM|QT_ACESSOS of the window's row
};

// The loads of a case run in order against the same table, so each later load finds the row the
// first one wrote.
struct RegistrationCase {
    const char *name;
    std::vector<Load> loads;
};

// Parameterised by backend; each test program instantiates it for one backend only.
class FormRegistry : public SuiteDatabaseTest {};

// The server date in ISO form, which is how rowsOf reports DT_ULT_ALT, so the two compare as text.
QString dataServidorIso()
{
    return dataServidor().toString(QStringLiteral("yyyy-MM-dd"));
}

// Each case starts from rows with codes 4 and 9, so a new row gets the highest code plus one: 9 +
// 1 = 10. Captions are stored trimmed and in capitals, and QT_ACESSOS stays 1 on every load shown.
// "Parâmetros " is stored as PARÂMETROS, which never equals the raw caption, so each load updates
// again. A case-only difference in the name or caption ("ctb_conf", "PARÂMETROS") still just
// reads.
const RegistrationCase kRegistrationCases[] = {
    {"FirstLoadInsertsWithTheNextFreeCode",
     {{"CTB_EXP_LANCTO_CONT", "Contabilidade - Exportar movimento contábil", "", false, "INSERT",
       "10|CTB_EXP_LANCTO_CONT|CONTABILIDADE - EXPORTAR MOVIMENTO CONTÁBIL|0|1"}}},
    {"UnchangedCaptionOnlyReads",
     {{"CTB_CONF", "Parâmetros", "", false, "INSERT", "10|CTB_CONF|PARÂMETROS|0|1"},
      {"CTB_CONF", "Parâmetros", "", false, "SELECT", "10|CTB_CONF|PARÂMETROS|0|1"}}},
    {"CaptionDifferingOnlyInCaseIsNotUpdated",
     {{"CTB_CONF", "Parâmetros", "", false, "INSERT", "10|CTB_CONF|PARÂMETROS|0|1"},
      {"ctb_conf", "PARÂMETROS", "", false, "SELECT", "10|CTB_CONF|PARÂMETROS|0|1"}}},
    {"ChangedCaptionIsUpdatedInCapitals",
     {{"CTB_CONF", "Parâmetros", "", false, "INSERT", "10|CTB_CONF|PARÂMETROS|0|1"},
      {"CTB_CONF", "Parâmetros novos", "", false, "UPDATE", "10|CTB_CONF|PARÂMETROS NOVOS|0|1"}}},
    {"TrailingBlankUpdatesTheSameTextOnEveryLoad",
     {{"CTB_CONF", "Parâmetros ", "", false, "INSERT", "10|CTB_CONF|PARÂMETROS|0|1"},
      {"CTB_CONF", "Parâmetros ", "", false, "UPDATE", "10|CTB_CONF|PARÂMETROS|0|1"},
      {"CTB_CONF", "Parâmetros ", "", false, "UPDATE", "10|CTB_CONF|PARÂMETROS|0|1"}}},
    {"GenericWindowRegistersUnderItsSuffix",
     {{"GLB_COMUM", "Cadastro", "abc", true, "INSERT", "10|GLB_COMUM_ABC|CADASTRO|1|1"}}},
    {"ApostropheInCaptionIsStoredNotBreakingTheStatement",
     {{"CTB_CONF", "Contas d'água", "", false, "INSERT", "10|CTB_CONF|CONTAS D'ÁGUA|0|1"},
      {"CTB_CONF", "Contas d'água", "", false, "SELECT", "10|CTB_CONF|CONTAS D'ÁGUA|0|1"}}},
};

// The cases run in one test, each under its own trace, and each resets GLB_FRMS first.
TEST_P(FormRegistry, RegistrationAcrossLoads)
{
    for (const RegistrationCase &c : kRegistrationCases) {
        SCOPED_TRACE(c.name);
        // Two unrelated rows are seeded so the next free code is 10 and so the checks below can
        // show they are left alone.
        exec("DELETE FROM GLB_FRMS");
        exec("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM, DS_CAPTION, TP_FRM, QT_ACESSOS, DT_ULT_ALT) "
             "VALUES (4, 'OUTRA', 'X', 0, 3, '2020-01-02')");
        exec("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM, DS_CAPTION, TP_FRM, QT_ACESSOS, DT_ULT_ALT) "
             "VALUES (9, 'MAIS_UMA', 'Y', 0, 1, '2020-01-02')");
        for (const Load &load : c.loads) {
            QWidget window;
            window.setObjectName(QString::fromUtf8(load.objectName));
            window.setWindowTitle(QString::fromUtf8(load.caption));
            // gSQL holds the text of the last statement run. Clearing it first makes the prefix
            // check see only this load's statement.
            gSQL.clear();
            RegistraFormulario(&window, QString::fromUtf8(load.sufixo), load.generico);
            EXPECT_TRUE(gSQL.startsWith(QString::fromUtf8(load.lastStatement), Qt::CaseInsensitive))
                << gSQL.toStdString();
            // The row is looked up by the name field of the expected row, not by objectName, so
            // generic windows are found under their suffixed name.
            const QString name = QString::fromUtf8(load.rowAfter).section(QLatin1Char('|'), 1, 1);
            EXPECT_EQ(rowsOf("SELECT CD_FRM, NM_FRM, DS_CAPTION, TP_FRM, QT_ACESSOS FROM GLB_FRMS WHERE NM_FRM = '"
                             + name + "'"),
                      QString::fromUtf8(load.rowAfter));
        }
        // The other rows are untouched; the new row carries the server's date of its creation.
        EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_FRMS"), QStringLiteral("3"));
        // Only the window's own row, code 10, is expected to carry the server's current date.
        EXPECT_EQ(rowsOf("SELECT DT_ULT_ALT FROM GLB_FRMS WHERE CD_FRM = 10"),
                  dataServidorIso());
        // Row 4 keeps its count of 3, so registration does not touch the access count of other
        // windows.
        EXPECT_EQ(rowsOf("SELECT QT_ACESSOS FROM GLB_FRMS WHERE CD_FRM = 4"), QStringLiteral("3"));
    }
    // Error dialogs from all cases accumulate, so a single check covers every load.
    EXPECT_TRUE(errorDialogs.isEmpty());
}

// The table starts empty in this test, so the first free code is 1. The caption's leading and
// trailing blanks are dropped and it is put in capitals. The date literal from FormataDataSQL is
// also expected in capitals.
TEST_P(FormRegistry, InsertStatementIsWrittenInCapitalsWithTheServerDate)
{
    QWidget window;
    window.setObjectName(QStringLiteral("CTB_EXP_LANCTO_CONT"));
    window.setWindowTitle(QStringLiteral("  Exportar movimento  "));
    RegistraFormulario(&window, QString(), false);
    EXPECT_EQ(gSQL, QStringLiteral("INSERT INTO GLB_FRMS(CD_FRM,NM_FRM,DS_CAPTION,TP_FRM,QT_ACESSOS,DT_ULT_ALT) VALUES "
                                   "(1,'CTB_EXP_LANCTO_CONT','EXPORTAR MOVIMENTO',0,1,")
                        + FormataDataSQL().toUpper() + QStringLiteral(")"));
}

// A lookup that failed must not be taken for "no row yet": with the link lost under the
// connection, the registry is left as it was instead of getting a second row for the window.
TEST_P(FormRegistry, FailedLookupWritesNothing)
{
    // Without the unique name index, a second CTB_CONF row could be inserted, so a wrong insert
    // would show in the count below.
    exec("DROP INDEX IX_GLB_FRMS_NOME");  // a suite database without the unique name index
    exec("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM, DS_CAPTION, TP_FRM, QT_ACESSOS) VALUES (3, 'CTB_CONF', 'P', 0, 1)");
    QWidget window;
    window.setObjectName(QStringLiteral("CTB_CONF"));
    window.setWindowTitle(QStringLiteral("P"));
    // With the link dropped, the lookup fails rather than returning no row.
    dropLink();
    RegistraFormulario(&window, QString(), false);
    // On PostgreSQL the connection is pointed at the test's own schema again before the count is
    // read.
    if (postgres())
        dbtest::useOwnSchema(*gConexao);
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_FRMS WHERE NM_FRM = 'CTB_CONF'"), QStringLiteral("1"));

    // A lookup that fails with an error (shown through the error dialog) writes nothing either.
    exec("DROP TABLE GLB_FRMS");
    // The recreated table lacks the caption and type columns, so the lookup fails with a database
    // error instead of finding no row.
    exec("CREATE TABLE GLB_FRMS (CD_FRM INT, NM_FRM VARCHAR(100))");  // without the columns the lookup reads
    RegistraFormulario(&window, QString(), false);
    EXPECT_EQ(errorDialogs.size(), 1);
    // The recreated table started empty, so a count of 0 shows that no INSERT followed the failed
    // lookup.
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_FRMS"), QStringLiteral("0"));
}

// The PostgreSQL test program includes this file with QUENDRAL_SUITE_TESTS_ON_POSTGRES defined.
#ifndef QUENDRAL_SUITE_TESTS_ON_POSTGRES
INSTANTIATE_TEST_SUITE_P(OnSqlite, FormRegistry, ::testing::Values(TestBackend::Sqlite), testBackendName);
#else
INSTANTIATE_TEST_SUITE_P(OnPostgres, FormRegistry, ::testing::Values(TestBackend::Postgres), testBackendName);
#endif

#ifndef QUENDRAL_SUITE_TESTS_ON_POSTGRES
// ---- the open-window list ----------------------------------------------------------------

struct ListStep {
    // legenda is used by Add and Remove. nomeForm is the key for Add and the searched marker text
    // for Find.
    enum Kind { Add, Remove, Find } kind;
    const char *legenda;
    const char *nomeForm;  // Add: the key; Find: the searched text
    bool found;            // Find: expected answer
};

struct ListCase {
    const char *name;
    std::vector<ListStep> steps;
    const char *entries;  // key:text:marker of each entry, joined by ";"
    const char *current;  // key of the selected entry (nullptr: not looked at)
};

// Builds key:text:marker for each top-level item, taking the key from chaveFormAberto. It also
// checks that each item's column-0 tooltip repeats its text.
QString entriesOf(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        out << chaveFormAberto(item) + QLatin1Char(':') + item->text(0) + QLatin1Char(':') + item->text(1);
        EXPECT_EQ(item->toolTip(0), item->text(0));
    }
    return out.join(QLatin1Char(';'));
}

// Column 1 holds the caption framed by three asterisks, and Find matches that marker regardless of
// case ("***um***" finds "***Um***"). Remove matches the whole caption and takes out only the
// first equal entry. Adding a key already listed is ignored.
const ListCase kListCases[] = {
    {"AddListsAndSelects", {{ListStep::Add, "Parâmetros", "CTB_CONF", false}}, "CTB_CONF:Parâmetros:***Parâmetros***",
     "CTB_CONF"},
    {"DuplicateKeyLeavesTheListAsItWas",
     {{ListStep::Add, "Um", "CTB_CONF", false}, {ListStep::Add, "Outro", "CTB_CONF", false}},
     "CTB_CONF:Um:***Um***", "CTB_CONF"},
    {"RemoveTakesTheEntryOut",
     {{ListStep::Add, "Um", "A", false}, {ListStep::Add, "Dois", "B", false}, {ListStep::Remove, "Um", "", false}},
     "B:Dois:***Dois***", nullptr},
    {"RemovingAnUnlistedCaptionChangesNothing",
     {{ListStep::Add, "Um", "A", false}, {ListStep::Remove, "Dois", "", false}}, "A:Um:***Um***", "A"},
    {"SameCaptionTwiceRemovesTheFirst",
     {{ListStep::Add, "Igual", "A", false}, {ListStep::Add, "Igual", "B", false}, {ListStep::Remove, "Igual", "", false}},
     "B:Igual:***Igual***", nullptr},
    {"CaptionThatOnlyBeginsTheSameIsNotRemoved",
     {{ListStep::Add, "Contas a pagar", "A", false}, {ListStep::Remove, "Contas", "", false}},
     "A:Contas a pagar:***Contas a pagar***", "A"},
    {"FindSelectsTheMatchingEntry",
     {{ListStep::Add, "Um", "A", false}, {ListStep::Add, "Dois", "B", false}, {ListStep::Find, "", "***Um***", true},
      {ListStep::Find, "", "***um***", true}, {ListStep::Find, "", "***Tres***", false}},
     "A:Um:***Um***;B:Dois:***Dois***", "A"},
};

// Each case gets a fresh two-column list; column 1 receives the marker text.
TEST(OpenWindowList, AddRemoveAndFind)
{
    for (const ListCase &c : kListCases) {
        SCOPED_TRACE(c.name);
        QTreeWidget list;
        list.setColumnCount(2);
        for (const ListStep &step : c.steps) {
            switch (step.kind) {
            case ListStep::Add:
                AdicionaFormAberto(QString::fromUtf8(step.legenda), QString::fromUtf8(step.nomeForm), &list);
                break;
            case ListStep::Remove:
                RemoveFormAberto(QString::fromUtf8(step.legenda), &list);
                break;
            case ListStep::Find:
                EXPECT_EQ(LocalizaFormAberto(&list, QString::fromUtf8(step.nomeForm)), step.found) << step.nomeForm;
                break;
            }
        }
        EXPECT_EQ(entriesOf(list), QString::fromUtf8(c.entries));
        if (c.current) {
            EXPECT_EQ(chaveFormAberto(list.currentItem()), QString::fromUtf8(c.current));
        }
    }
}

// A null list is accepted by all three routines: adding and removing do nothing, and the search
// answers false.
TEST(OpenWindowList, NoListIsLeftAlone)
{
    AdicionaFormAberto(QStringLiteral("Um"), QStringLiteral("A"), nullptr);
    RemoveFormAberto(QStringLiteral("Um"), nullptr);
    EXPECT_FALSE(LocalizaFormAberto(nullptr, QStringLiteral("***Um***")));
}

#endif

} // namespace
