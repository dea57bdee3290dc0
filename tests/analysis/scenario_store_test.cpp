// The scenario store through the dynamic-report window, on a suite database: saving with its
// name prompt and questions, listing with owner and time, opening (the stored layout over the
// data in the grid, completed from the definitions), corrupted layouts, deleting from the list's
// menu, names that are SQL text, two connections saving one name, and a long layout through the
// data source. The same bodies run on SQLite and, in the PostgreSQL program, on PostgreSQL.
#include "analysis/cubo_apresentacao.h"
#include "analysis/recordset_source.h"
#include "analysis/scenario_store.h"
#include "dynamic_report_fixture.h"
#include "platform/pivot/pivot_layout_json.h"
#include "platform/ui/input_box.h"
#include "suite_database_fixture.h"
#include "user_input.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QGroupBox>
#include <QLabel>
#include <QRandomGenerator>
#include <deque>

namespace {

const QString kForm = QStringLiteral("CTB_EXP_MOV");

QStringList gridCells(const Pivot::Cube &cube)
{
    QStringList out;
    for (int r = 0; r < cube.rowCount(); ++r)
        for (int c = 0; c < cube.columnCount(); ++c)
            out << cube.cellText(r, c);
    return out;
}

class ScenarioStoreWindow : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Regional::setCurrent(RegionalSettings::brazilian());
        exec("INSERT INTO GLB_USU (CD_USU, NM_USU, STS_USU) VALUES (7, 'ANA', 1)");
        exec("INSERT INTO GLB_USU (CD_USU, NM_USU, STS_USU) VALUES (2, 'BRUNO', 1)");
        MDI_MENU::unload();
        mPreviousInput = setInputBoxHandler([this](const InputBoxRequest &request) {
            prompts << request;
            if (answers.empty())
                return QString();
            const QString answer = answers.front();
            answers.pop_front();
            return answer;
        });
        mPreviousMenu = setPopupMenuHandler([this](QWidget *, const QPoint &, const QList<PopupMenuItem> &items) {
            menus << items;
            return menuAnswer;
        });
        rs = demoMovement();
        gCamposCubo = DemoPivot::definitions();
        w = CUBOAPRESENTACAO::showWindow();
        w->CarregaApresentacao(kForm, &rs, QStringLiteral("Movimento"), QStringLiteral("Março"));
        ASSERT_TRUE(errorDialogs.isEmpty());
        boxes.clear();
    }

    void TearDown() override
    {
        setPopupMenuHandler(mPreviousMenu);
        setInputBoxHandler(mPreviousInput);
        MDI_MENU::unload();
        gCamposCubo.clear();
        SuiteDatabaseTest::TearDown();
    }

    Pivot::Cube &cube() { return w->cube(); }

    // Saves with the prompt answered by `names` in turn.
    void save(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            answers.push_back(QString::fromUtf8(n));
        w->SalvaCenario();
    }

    // Rows of the table as "form|name|user" in name order.
    QString stored()
    {
        return rowsOf("SELECT NM_FRM, NM_CENARIO, CD_USU FROM GLB_CONSULTA_DINAMICA_CENARIOS ORDER BY NM_FRM, NM_CENARIO");
    }

    QStringList listed()
    {
        QStringList out;
        const FlexGridModel *list = w->Grid_Cenarios->grid();
        for (int r = 1; r < list->rows(); ++r)
            out << list->textMatrix(r, 0) + QLatin1Char('|') + list->textMatrix(r, 1);
        return out;
    }

    // The list's row of the scenario; 0 (its header) when it is not listed.
    int listedRow(const QString &name)
    {
        FlexGridModel *list = w->Grid_Cenarios->grid();
        for (int r = 1; r < list->rows(); ++r)
            if (list->textMatrix(r, 0) == name)
                return r;
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return 0;
    }

    // The scenario panel opened as its toolbar button opens it (at the test screen's size that
    // button lies behind the toolbar's "»").
    void openPanel()
    {
        if (!w->FRM_CENARIOS->isVisible()) {
            w->FRM_CENARIOS->show();
            w->FRM_CENARIOS->raise();
        }
    }

    // A double click on the scenario's row in the opened panel.
    void openListed(const QString &name)
    {
        w->ListaCenarios();
        openPanel();
        doubleClickGridCell(w->Grid_Cenarios, listedRow(name));
    }

    // A right click on the scenario's row in the opened panel.
    void rightClickListed(const QString &name)
    {
        openPanel();
        rightClickGridCell(w->Grid_Cenarios, listedRow(name));
    }

    // A scenario row of another user (or of this one) written straight into the table.
    void insertRow(const QString &form, const QString &name, qint32 user, const QByteArray &layout)
    {
        insertScenario(*gConexao, form, name, user, layout);
    }

    // The stored layout of a cube of the demo definitions with `change` applied.
    QByteArray layoutWith(const std::function<void(Pivot::Cube &)> &change, QList<CampoCubo> table = DemoPivot::definitions())
    {
        Pivot::Cube other;
        declareTable(other, table, DeclarationStyle::Load);
        other.open(RecordsetCubeSource(rs));
        change(other);
        return Pivot::writeLayout(other);
    }

    QDateTime serverNow()
    {
        return gConexao->openRecordset(QStringLiteral("SELECT GETDATE()")).value(0).toDateTime();
    }

    CUBOAPRESENTACAO *w = nullptr;
    Recordset rs;
    std::deque<QString> answers;
    QList<InputBoxRequest> prompts;
    QList<QList<PopupMenuItem>> menus;
    int menuAnswer = 0;

private:
    InputBoxHandler mPreviousInput;
    PopupMenuHandler mPreviousMenu;
};

TEST_P(ScenarioStoreWindow, SavesTrimmedUpperCaseNamesListedWithOwnerAndServerTime)
{
    save({"   "});
    EXPECT_EQ(stored(), "");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].prompt, "Digite um nome para o novo cenário");
    EXPECT_EQ(prompts[0].title, "Cenário");
    EXPECT_EQ(prompts[0].defaultText, "");
    EXPECT_FALSE(w->button("cmd_abre_cenario")->isEnabled());

    save({" vendas "});
    EXPECT_EQ(stored(), "CTB_EXP_MOV|VENDAS|7");
    EXPECT_EQ(w->members().mCenarioAtual, "VENDAS");
    EXPECT_EQ(w->LBL_CENARIO->text(), "Cenário: PADRÃO"); // saving leaves the label
    EXPECT_EQ(listed(), QStringList{"VENDAS|ANA"});
    EXPECT_TRUE(w->button("cmd_abre_cenario")->isEnabled());
    EXPECT_EQ(gSQL, ScenarioSql::list());

    // The creation time is the server's, with its time of day.
    const QDateTime created = gConexao->openRecordset(QStringLiteral("SELECT DT_CAD FROM GLB_CONSULTA_DINAMICA_CENARIOS")).value(0).toDateTime();
    EXPECT_LE(std::abs(created.secsTo(serverNow())), 5) << created.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(w->Grid_Cenarios->grid()->textMatrix(1, 2), created.toString("dd/MM/yyyy HH:mm"));
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(ScenarioStoreWindow, AnExistingNameIsAskedAgainButAnotherCallersNameIsFree)
{
    insertRow(kForm, "VENDAS", 2, "{}");
    insertRow("OUTRA_JANELA", "MENSAL", 7, "{}");
    save({"vendas", " Mensal"});
    EXPECT_EQ(boxes.texts(), QStringList{"Cenário já existente. Por favor, escolha outro nome."});
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(stored(), "CTB_EXP_MOV|MENSAL|7;CTB_EXP_MOV|VENDAS|2;OUTRA_JANELA|MENSAL|7");
    EXPECT_EQ(w->members().mCenarioAtual, "MENSAL");

    // The owner answers No, gives a taken name, then gives up: nothing is saved.
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::No);
    save({"VENDAS", ""});
    EXPECT_EQ(boxes.texts(), (QStringList{"Deseja substituir o cenário atual?",
                                          "Cenário já existente. Por favor, escolha outro nome."}));
    EXPECT_EQ(stored(), "CTB_EXP_MOV|MENSAL|7;CTB_EXP_MOV|VENDAS|2;OUTRA_JANELA|MENSAL|7");
    EXPECT_EQ(w->members().mCenarioAtual, "MENSAL");
}

TEST_P(ScenarioStoreWindow, TheOwnerOverwritesOrSavesANewScenario)
{
    save({"mensal"});
    const QString before = rowsOf("SELECT CD_USU, DT_CAD FROM GLB_CONSULTA_DINAMICA_CENARIOS");
    const QByteArray firstLayout = scenarioLayout(*gConexao, kForm, "MENSAL");

    // Yes: the layout on screen replaces the stored one; owner and creation time stay.
    cube().exchangeAxes();
    boxes.answerNext(MessageBoxAnswer::Yes);
    w->SalvaCenario();
    EXPECT_EQ(boxes.texts(), QStringList{"Deseja substituir o cenário atual?"});
    EXPECT_EQ(boxes.shown().first().defaultButton, 0);
    EXPECT_EQ(rowsOf("SELECT CD_USU, DT_CAD FROM GLB_CONSULTA_DINAMICA_CENARIOS"), before);
    EXPECT_EQ(gSQL, ScenarioSql::list());
    EXPECT_NE(scenarioLayout(*gConexao, kForm, "MENSAL"), firstLayout);
    EXPECT_EQ(scenarioLayout(*gConexao, kForm, "MENSAL"), w->layoutBytes());

    // No: a new name is asked for and becomes the current scenario.
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::No);
    save({"trimestral"});
    EXPECT_EQ(stored(), "CTB_EXP_MOV|MENSAL|7;CTB_EXP_MOV|TRIMESTRAL|7");
    EXPECT_EQ(w->members().mCenarioAtual, "TRIMESTRAL");
}

TEST_P(ScenarioStoreWindow, AnotherUsersScenarioIsSavedOnlyAsANewOne)
{
    insertRow(kForm, "DELE", 2, layoutWith([](Pivot::Cube &) {}));
    openListed("DELE");
    ASSERT_EQ(w->members().mCenarioAtual, "DELE");
    boxes.clear();

    boxes.answerNext(MessageBoxAnswer::No);
    w->SalvaCenario();
    EXPECT_EQ(boxes.texts(), QStringList{"Este cenário não pode ser alterado porque pertence a outro usuário.\r\n"
                                         "Deseja Criar um cenário novo?"});
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(stored(), "CTB_EXP_MOV|DELE|2");

    boxes.answerNext(MessageBoxAnswer::Yes);
    save({"meu"});
    EXPECT_EQ(stored(), "CTB_EXP_MOV|DELE|2;CTB_EXP_MOV|MEU|7");
}

TEST_P(ScenarioStoreWindow, ACurrentScenarioDeletedMeanwhileIsSavedUnderANewName)
{
    save({"mensal"});
    exec("DELETE FROM GLB_CONSULTA_DINAMICA_CENARIOS");
    boxes.clear();
    save({"novo"});
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(stored(), "CTB_EXP_MOV|NOVO|7");

    // Overwriting a row that has gone stores nothing.
    PresentationMembers members;
    members.mNomeFormChamador = kForm;
    members.mCenarioAtual = "SUMIU";
    bool listedAgain = false;
    const ::ScenarioWindow gone{&members, [] { return QByteArray("{}"); }, [&] { listedAgain = true; }};
    boxes.clear();
    EXPECT_FALSE(GravaCenario(gone, false, "SUMIU"));
    EXPECT_EQ(boxes.texts(), QStringList{"Erro ao gravar cenário."});
    EXPECT_FALSE(listedAgain);
    EXPECT_EQ(stored(), "CTB_EXP_MOV|NOVO|7");
}

TEST_P(ScenarioStoreWindow, OpeningKeepsTheDataInTheStoredLayoutWithTheMissingDefinitionsAdded)
{
    // Stored from a table without the movement kind: branch on columns, side on rows.
    QList<CampoCubo> fewer = DemoPivot::definitions();
    fewer.removeAt(1);
    ASSERT_EQ(fewer[0].NomeCampo, "CD_FILIAL");
    insertRow(kForm, "POR FILIAL", 2, layoutWith(
                                          [](Pivot::Cube &c) {
                                              c.setPlacement(c.dimensionIndex("CD_FILIAL"), Pivot::Placement::Columns);
                                              c.setPlacement(c.dimensionIndex("TP_TRANSA"), Pivot::Placement::Rows);
                                          },
                                          fewer));
    const QString total = cube().cellText(cube().findRow({}), cube().findColumn({}, "VLR_LANC"));

    openListed("POR FILIAL");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("; ").toStdString();
    EXPECT_EQ(w->members().mCenarioAtual, "POR FILIAL");
    EXPECT_EQ(w->LBL_CENARIO->text(), "Cenário: POR FILIAL");
    EXPECT_FALSE(w->FRM_CENARIOS->isVisibleTo(w));
    EXPECT_TRUE(w->ContourCubeX1->isEnabled());
    // The stored layout over the same data.
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Columns).value(0), cube().dimensionIndex("CD_FILIAL"));
    EXPECT_EQ(cube().dimensionsIn(Pivot::Placement::Rows).value(0), cube().dimensionIndex("TP_TRANSA"));
    EXPECT_EQ(cube().cellText(cube().findRow({}), cube().findColumn({}, "VLR_LANC")), total);
    EXPECT_EQ(cube().cellText(cube().findRow({"D"}, true), cube().findColumn({"2"}, "VLR_LANC")).toStdString(), "3.100,54");
    // The definition the layout lacked was added from the window's table.
    ASSERT_GE(cube().dimensionIndex("CD_MOVIMENTO"), 0);
    EXPECT_EQ(cube().dimension(cube().dimensionIndex("CD_MOVIMENTO")).placement, Pivot::Placement::Rows);
    // The table now lists the cube's plain facts.
    QStringList table;
    for (const CampoCubo &c : w->members().mCamposCubo)
        table << c.Descricao;
    EXPECT_EQ(table.join(",").toStdString(), "VLR_LANC,Cbqtde_count,VLR_CENTRO_CUSTO,");
    EXPECT_EQ(w->members().mCabecalhoRelatorio, "Março");

    // Opening the current scenario only closes the panel.
    cube().exchangeAxes();
    const QStringList exchanged = gridCells(cube());
    openListed("POR FILIAL");
    EXPECT_EQ(gridCells(cube()), exchanged);
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(ScenarioStoreWindow, TheListAnswersTheMouseThroughItsView)
{
    insertRow(kForm, "POR LADO", 7, layoutWith([](Pivot::Cube &c) { c.exchangeAxes(); }));
    w->ListaCenarios();
    w->FRM_CENARIOS->show();
    w->FRM_CENARIOS->raise();
    QCoreApplication::processEvents();
    QTableView *view = w->Grid_Cenarios;
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->Grid_Cenarios->grid()->row(), 1);

    // The right button offers the row's delete; dismissing the menu deletes nothing.
    QContextMenuEvent right(QContextMenuEvent::Mouse, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &right);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].value(0).text, "Apagar cenário: POR LADO");
    EXPECT_EQ(stored(), "CTB_EXP_MOV|POR LADO|7");

    // A double click opens it and closes the panel.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->members().mCenarioAtual, "POR LADO");
    EXPECT_EQ(w->LBL_CENARIO->text(), "Cenário: POR LADO");
    EXPECT_FALSE(w->FRM_CENARIOS->isVisible());
    EXPECT_TRUE(cube().axesExchanged());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

struct CorruptLayoutCase {
    const char *name;
    std::function<QByteArray(const QByteArray &good)> spoil;
};

QByteArray replacedIn(QByteArray bytes, const char *from, const char *to)
{
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from;
    return bytes.replace(at, qsizetype(strlen(from)), to);
}

TEST_P(ScenarioStoreWindow, CorruptedLayoutsGiveTheMessageAndLeaveTheGridUsable)
{
    const CorruptLayoutCase cases[] = {
        {"random bytes",
         [](const QByteArray &) {
             QByteArray b(300, '\0');
             QRandomGenerator gen(11);
             for (char &c : b)
                 c = char(gen.bounded(256));
             return b;
         }},
        {"truncated JSON", [](const QByteArray &good) { return good.left(good.size() - 40); }},
        {"another format name", [](const QByteArray &good) { return replacedIn(good, "quendral-pivot-layout", "outro"); }},
        {"a newer version", [](const QByteArray &good) { return replacedIn(good, "\"version\": 1", "\"version\": 9"); }},
        {"a column the data lacks",
         [](const QByteArray &good) { return replacedIn(good, "\"column\": \"TP_TRANSA\"", "\"column\": \"TP_OUTRO\""); }},
        {"a formula that no longer resolves",
         [](const QByteArray &good) { return replacedIn(good, "PercentsToTotal(VLR_LANC)", "PercentsToTotal(VLR_ANTIGO)"); }},
    };
    // A scenario that opened is current, and the grid shows it.
    const QByteArray good = layoutWith([](Pivot::Cube &c) { c.setTreeDisplay(true); });
    insertRow(kForm, "BOM", 7, good);
    openListed("BOM");
    ASSERT_EQ(w->members().mCenarioAtual, "BOM");
    for (const CorruptLayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM GLB_CONSULTA_DINAMICA_CENARIOS WHERE NM_CENARIO = 'RUIM'");
        insertRow(kForm, "RUIM", 7, c.spoil(good));
        const QStringList before = gridCells(cube());
        const QByteArray layoutBefore = w->layoutBytes();
        boxes.clear();
        openListed("RUIM");
        EXPECT_EQ(boxes.texts(), QStringList{"Houve alterações no layout do cenário selecionado!\r\n\r\n"
                                             "Exclua o cenário e recrie novamente."});
        EXPECT_EQ(w->members().mCenarioAtual, "BOM");
        EXPECT_EQ(w->LBL_CENARIO->text(), "Cenário: BOM");
        EXPECT_EQ(gridCells(cube()), before);
        EXPECT_EQ(w->layoutBytes(), layoutBefore);
        EXPECT_TRUE(w->isEnabled());
        // Still recomputing: an exchange changes the grid, a second one puts it back.
        cube().exchangeAxes();
        EXPECT_NE(gridCells(cube()), before);
        cube().exchangeAxes();
        EXPECT_EQ(gridCells(cube()), before);
    }
    // The owner's next save still asks about "BOM", the scenario that is current.
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::No);
    w->SalvaCenario();
    EXPECT_EQ(boxes.texts().value(0), "Deseja substituir o cenário atual?");
    EXPECT_EQ(scenarioLayout(*gConexao, kForm, "BOM"), good);
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(ScenarioStoreWindow, TheListsMenuDeletesExactlyTheChosenRow)
{
    // Names that are SQL text: saved, listed, opened and deleted like any other.
    const QStringList names{"O'BRIEN", "50% DO TOTAL", "X' OR '1'='1", "A'; DELETE FROM GLB_USU; --"};
    for (const QString &name : names) {
        if (!w->members().mCenarioAtual.isEmpty())
            boxes.answerNext(MessageBoxAnswer::No); // not over the current one
        save({name.toUtf8().constData()});
    }
    boxes.clear();
    insertRow("OUTRA_JANELA", "O'BRIEN", 7, "{}");
    insertRow(kForm, "X", 7, layoutWith([](Pivot::Cube &) {}));
    EXPECT_TRUE(errorDialogs.isEmpty());
    w->ListaCenarios();
    EXPECT_EQ(listed().size(), 5);

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        openListed(name);
        EXPECT_EQ(w->members().mCenarioAtual, name);
        EXPECT_TRUE(boxes.texts().isEmpty());
        menus.clear();
        menuAnswer = 1;
        rightClickListed(name);
        ASSERT_EQ(menus.size(), 1);
        ASSERT_EQ(menus[0].size(), 1);
        EXPECT_EQ(menus[0][0].text, QStringLiteral("Apagar cenário: ") + name);
        EXPECT_EQ(menus[0][0].command, 1);
        EXPECT_FALSE(listed().join(";").contains(name + "|"));
    }
    EXPECT_EQ(stored(), "CTB_EXP_MOV|X|7;OUTRA_JANELA|O'BRIEN|7");
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM GLB_USU"), "2");
    // Deleting the current scenario keeps its name as current.
    EXPECT_EQ(w->members().mCenarioAtual, names.last());

    // A left button or a menu dismissed deletes nothing.
    menus.clear();
    openPanel();
    clickGridCell(w->Grid_Cenarios, listedRow("X"));
    EXPECT_TRUE(menus.isEmpty());
    menuAnswer = 0;
    rightClickListed("X");
    EXPECT_EQ(menus.size(), 1);
    EXPECT_EQ(stored(), "CTB_EXP_MOV|X|7;OUTRA_JANELA|O'BRIEN|7");

    // After the last one goes the list is empty, the open button stays enabled, a right click
    // shows no menu and a double click only closes the panel.
    menuAnswer = 1;
    rightClickListed("X");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(w->Grid_Cenarios->grid()->rows(), 1);
    EXPECT_TRUE(w->button("cmd_abre_cenario")->isEnabled());
    menus.clear();
    openPanel();
    const QPoint blank(w->Grid_Cenarios->viewport()->width() / 2, w->Grid_Cenarios->viewport()->height() / 2);
    rightClickAt(w->Grid_Cenarios, blank);
    EXPECT_TRUE(menus.isEmpty());
    const QStringList before = gridCells(cube());
    QTest::mouseDClick(w->Grid_Cenarios->viewport(), Qt::LeftButton, {}, blank);
    EXPECT_EQ(gridCells(cube()), before);
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(gSQL, ScenarioSql::list());
}

TEST_P(ScenarioStoreWindow, ADeleteThatFailsGoesToTheErrorDialog)
{
    save({"mensal"});
    w->ListaCenarios();
    openPanel();
    const int row = listedRow("MENSAL");
    dropLink();
    menuAnswer = 1;
    rightClickGridCell(w->Grid_Cenarios, row);
    ASSERT_FALSE(errorDialogs.isEmpty());
    EXPECT_EQ(errorDialogs.first().screenName, "CUBOAPRESENTACAO");
}

TEST_P(ScenarioStoreWindow, TwoConnectionsSavingOneNewNameStoreOneRowAndOneError)
{
    DbConnection other;
    other.open(postgres() ? dbtest::postgresTarget() : gConexao->target());
    if (postgres())
        dbtest::useOwnSchema(other);
    // Both looked the name up and found it free; the first insert wins.
    EXPECT_FALSE(scenarioOwner(other, kForm, "DUPLO").has_value());
    EXPECT_FALSE(scenarioOwner(*gConexao, kForm, "DUPLO").has_value());
    insertScenario(other, kForm, "DUPLO", 2, "{}");
    EXPECT_THROW(insertScenario(*gConexao, kForm, "DUPLO", 7, "{}"), RunTimeError);
    EXPECT_EQ(stored(), "CTB_EXP_MOV|DUPLO|2");
    EXPECT_EQ(gSQL, ScenarioSql::insert());
    other.close();
}

TEST_P(ScenarioStoreWindow, ALongLayoutComesBackWhole)
{
    // Far beyond what a driver's default limits for long values hold.
    QByteArray layout;
    for (int i = 0; layout.size() < 40000; ++i)
        layout += QByteArray::number(i) + " ";
    layout[7] = '\0';
    layout[8] = char(0xFF);
    insertRow(kForm, "LONGO", 7, layout);
    EXPECT_EQ(scenarioLayout(*gConexao, kForm, "LONGO"), layout);
    ASSERT_TRUE(updateScenario(*gConexao, kForm, "LONGO", layout + layout));
    EXPECT_EQ(scenarioLayout(*gConexao, kForm, "LONGO"), layout + layout);

    // A stored layout of the window itself, of more than 8 KB, opens again.
    for (int i = 0; i < 60; ++i)
        cube().addCalculatedFact(QStringLiteral("FATO_CALCULADO_DE_NOME_LONGO_%1").arg(i), "{VLR_LANC} * 2 + {Cbqtde_count}");
    save({"muitos fatos"});
    ASSERT_GT(scenarioLayout(*gConexao, kForm, "MUITOS FATOS").size(), 8192);
    gCamposCubo = w->members().mCamposCubo;
    w->CarregaApresentacao(kForm, &rs, "", "", "", "MUITOS FATOS");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("; ").toStdString();
    EXPECT_GE(cube().factIndex("FATO_CALCULADO_DE_NOME_LONGO_59"), 0);
}

#ifndef QUENDRAL_SCENARIO_TESTS_ON_POSTGRES
INSTANTIATE_TEST_SUITE_P(OnSqlite, ScenarioStoreWindow, ::testing::Values(TestBackend::Sqlite), testBackendName);
#else
INSTANTIATE_TEST_SUITE_P(OnPostgres, ScenarioStoreWindow, ::testing::Values(TestBackend::Postgres), testBackendName);
#endif

} // namespace
