// Pages "Clientes" and "Fornecedores" inside the parameters window on the demo suite, headless:
// what the window's reset leaves on them, a client type listed, applied and saved through the
// window's save road (every grid of the window emptied after it) and refused when another clerk
// gave a listed client an account since the list, "&Limpar" emptying their grids,
// the supplier workbook, and a supplier's flag kept by its individual save.
#include "window_fixture.h"

#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "suite/demo_parties_rows.h"
#include "file_size_limit.h"
#include "other_clerk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace paramtest {

using PartyPagesInWindow = ParametersWindowOnDemo;

// A click on a tab of `tabs`, as a clerk changes page.
void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

TEST_P(PartyPagesInWindow, ClientTypeIsListedAppliedAndSavedThroughTheWindow)
{
    CTB_CONF *w = open();
    ClientAccountsPage *page = w->pageClientes;
    EXPECT_EQ(page->CboTipoCliente->currentText(), QStringLiteral("0 - NORMAL"));
    EXPECT_TRUE(page->ChkClientesSemConta->isChecked());
    EXPECT_FALSE(page->CmdGravarClientes->isEnabled());
    EXPECT_EQ(w->TDBGClientes, page->TDBGClientes);
    EXPECT_EQ(&page->mArrClientes, &w->mArrClientes) << "one array, sized and emptied by the window";
    EXPECT_EQ(w->mArrClientes.rowCount(), 50);

    w->SSTab1->setCurrentIndex(ParameterPage::Clientes);
    page->SSTabCliente->setCurrentIndex(1);
    clickButton(page->CmdListarClientes);
    const QStringList listed = column(w->mArrClientes, 1);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(page->TXT_TOT_CLI->text(), QString::number(listed.size()));
    EXPECT_TRUE(w->isEnabled());
    page->TXT_NR_CNT_RED_CLIENTE->setText(QStringLiteral("1021"));
    page->TXT_NR_CNT_CLIENTE->setText(QStringLiteral("11301"));
    clickButton(page->CmdCntClienteAplicar);

    boxes.clear();
    clickButton(page->CmdGravarClientes);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_TRUE(errors.isEmpty());
    for (const QString &code : listed)
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1"
                                        " AND CD_CLI = %1 AND TP_CNT_CTB = 0")
                             .arg(code.toInt())),
                  QStringLiteral("11301|1021"))
            << code.toStdString();
    EXPECT_EQ(page->currentSubPage(), 0);
    EXPECT_TRUE(column(w->mArrClientes, 1).isEmpty());
    EXPECT_FALSE(page->CmdGravarClientes->isEnabled());

    // "&Limpar" of page 1 empties these grids too.
    w->SSTab1->setCurrentIndex(ParameterPage::Clientes);
    page->SSTabCliente->setCurrentIndex(1);
    page->CboTipoCliente->setCurrentIndex(ClientType::Todos);
    clickButton(page->CmdListarClientes);
    ASSERT_FALSE(column(w->mArrClientes, 1).isEmpty());
    w->SSTab1->setCurrentIndex(ParameterPage::Filiais);
    clickButton(w->CMD_LIMPAR_FILIAIS);
    EXPECT_TRUE(column(w->mArrClientes, 1).isEmpty());
}

// Two clerks: this one listed the clients without an account and applied one to them all; the
// other gave one of them an account meanwhile. "Gravar" keeps the other clerk's account, writes
// none of this clerk's and says why.
TEST_P(PartyPagesInWindow, AClientGridSaveKeepsTheAccountAnotherClerkGaveSinceTheList)
{
    CTB_CONF *w = open();
    ClientAccountsPage *page = w->pageClientes;
    clickTab(w->SSTab1, ParameterPage::Clientes);
    clickTab(page->SSTabCliente, 1);
    ASSERT_EQ(w->SSTab1->currentIndex(), int(ParameterPage::Clientes));
    ASSERT_EQ(page->SSTabCliente->currentIndex(), 1);
    ASSERT_TRUE(page->ChkClientesSemConta->isChecked());
    clickButton(page->CmdListarClientes);
    const QStringList listed = column(w->mArrClientes, 1);
    ASSERT_FALSE(listed.isEmpty());
    page->TXT_NR_CNT_RED_CLIENTE->setText(QStringLiteral("1021"));
    page->TXT_NR_CNT_CLIENTE->setText(QStringLiteral("11301"));
    clickButton(page->CmdCntClienteAplicar);
    const QString accounts = QStringLiteral("SELECT CD_CLI, CD_CTB_CNT, CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1"
                                            " AND TP_CNT_CTB = 0 ORDER BY CD_CLI");

    OtherClerk(gConexao->target(), QString())
        .save({QStringLiteral("INSERT INTO RC_CLI_CNT_CTB (CD_EMP, CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED)"
                              " VALUES (1, %1, 0, '7.7.7', 777)")
                   .arg(listed.first().toInt())});
    const QString others = rowsOf(accounts);

    boxes.clear();
    clickButton(page->CmdGravarClientes);
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Deseja Salvar o Registro Atual?"), msgAlteradoPorOutroUsuario()}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(rowsOf(accounts), others);
    EXPECT_FALSE(gConexao->inTransaction());
    // What the clerk applied is still on the screen.
    EXPECT_EQ(column(w->mArrClientes, 1), listed);
}

TEST_P(PartyPagesInWindow, SupplierWorkbookAndFlagThroughTheWindow)
{
    CTB_CONF *w = open();
    SupplierAccountsPage *page = w->pageFornecedores;
    EXPECT_EQ(page->LST_TP_FORN->listCount(), 5) << "the demo's five supplier types";
    EXPECT_FALSE(page->CHK_EXCEL->isChecked());

    showTabOf(page->CMD_ListaForn); // a click on the page's tab and on its list's tab
    page->clock = [] { return QTime(14, 5, 9); };
    page->CHK_TODOS_TP_FORN->setChecked(true);
    page->CHK_EXCEL->setChecked(true);
    boxes.clear();
    clickButton(page->CMD_ListaForn);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Arquivo gerado com sucesso. C:\\Fornecedores\\Cad_Forn_Conta_contabil140509.xlsx")});
    EXPECT_TRUE(QFileInfo::exists(env.driveC() + QStringLiteral("/Fornecedores/Cad_Forn_Conta_contabil140509.xlsx")));
    EXPECT_TRUE(column(w->mArrFornecedores, 1).isEmpty());
    EXPECT_TRUE(page->CMD_GravaForn->isEnabled());

    // The individual save keeps the supplier's own flag: a click on the page's tab.
    showTabOf(page->TXT_CD_FORN);
    // The supplier's code typed, then Tab to the next box.
    QTest::mouseClick(page->TXT_CD_FORN, Qt::LeftButton);
    ASSERT_TRUE(page->TXT_CD_FORN->hasFocus());
    page->TXT_CD_FORN->setText(QString::number(DemoParties::kFlaggedPayableSupplier));
    pressKey(Qt::Key_Tab);
    EXPECT_FALSE(page->TXT_CD_FORN->hasFocus());
    EXPECT_TRUE(page->ChkCodTerceiroArqTextoForInd->isChecked());
    EXPECT_FALSE(page->mNovaContaFornecedor);
    page->TXT_CONTA_CONTABIL_FORN->setText(QStringLiteral("2.1.01.009"));
    page->TXT_CONTA_REDUZIDA_FORN->setText(QStringLiteral("2009"));
    boxes.clear();
    clickButton(page->cmd_gravar_forn_cnt);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_CTB_CNT, CD_CTB_CNT_RED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT"
                                    " FROM PG_FORN_CNT_CTB WHERE CD_EMP = 1 AND CD_FORN = %1")
                         .arg(DemoParties::kFlaggedPayableSupplier)),
              QStringLiteral("2.1.01.009|2009|1"));
    EXPECT_EQ(page->TXT_CD_FORN->text(), QStringLiteral("0"));
    // Nothing of the saved supplier stays beside the code that names none.
    for (QLabel *label : {page->LBL_NOME_FORN, page->LBL_NOME_FANT_FORN, page->LBL_CNPJ_FORN, page->LBL_INSC_EST_FORN,
                          page->LBL_END_FORN, page->LBL_CID_FORN})
        EXPECT_TRUE(label->text().isEmpty()) << qPrintable(label->objectName());
}

// A supplier grid save that stops half-way (a row the server refuses, as a link lost during the
// save stops it) leaves no progress on the bar, as a save that went through leaves none.
TEST_P(PartyPagesInWindow, ASupplierSaveThatStopsHalfWayLeavesNoProgressBehind)
{
    CTB_CONF *w = open();
    showActive(w);
    SupplierAccountsPage *page = w->pageFornecedores;
    showTabOf(page->CMD_ListaForn);
    setCheckedByClick(page->CHK_TODOS_TP_FORN, true);
    if (page->CHK_FornSemConta->isChecked())
        setCheckedByClick(page->CHK_FornSemConta, false);
    clickButton(page->CMD_ListaForn);
    const QStringList listed = column(w->mArrFornecedores, 1);
    ASSERT_GE(listed.size(), 3);
    page->TXT_NR_CNT_RED_FORN->setText(QStringLiteral("2009"));
    page->TXT_NR_CNT_FORN->setText(QStringLiteral("21019"));
    clickButton(page->CMD_FornAplicar);
    ddl(QStringLiteral("CREATE TRIGGER recusa_um BEFORE INSERT ON PG_FORN_CNT_CTB WHEN NEW.CD_FORN = %1"
                       " BEGIN SELECT RAISE(ABORT, 'recusado'); END")
            .arg(listed.at(listed.size() - 1).toInt()));
    boxes.clear();
    errors.clear();
    clickButton(page->CMD_GravaForn);
    EXPECT_EQ(errors.size(), 1) << "the refused row goes to the error dialog";
    EXPECT_EQ(page->ProgressBar3->value(), 0);
    ddl(QStringLiteral("DROP TRIGGER recusa_um"));
}

// The supplier workbook that cannot be written, for causes that really fail here: the clerk reads
// which file and why, the library's own text only under the box's details, and no file is left.
TEST_P(PartyPagesInWindow, SupplierWorkbookThatCannotBeWrittenNamesTheFileAndTheCause)
{
    struct Cause {
        const char *name;
        void (*prepare)(const QString &driveC);
        const char *text;
        rlim_t sizeLimit = 0;
    };
    const Cause causes[] = {
        {"file in place of the folder",
         [](const QString &driveC) {
             QFile file(driveC + QStringLiteral("/Fornecedores"));
             file.open(QIODevice::WriteOnly);
         },
         "uma parte do caminho é um arquivo, não uma pasta"},
        {"workbook past the size a file may take",
         [](const QString &driveC) { QDir(driveC).mkpath(QStringLiteral("Fornecedores")); },
         "o arquivo passou do tamanho permitido", 2048},
    };

    CTB_CONF *w = open();
    SupplierAccountsPage *page = w->pageFornecedores;
    showTabOf(page->CMD_ListaForn);
    page->clock = [] { return QTime(14, 5, 9); };
    clickButton(page->CHK_TODOS_TP_FORN);
    clickButton(page->CHK_EXCEL);
    ASSERT_TRUE(page->CHK_TODOS_TP_FORN->isChecked());
    ASSERT_TRUE(page->CHK_EXCEL->isChecked());
    const QString folder = env.driveC() + QStringLiteral("/Fornecedores");
    for (const Cause &cause : causes) {
        SCOPED_TRACE(cause.name);
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        cause.prepare(env.driveC());
        boxes.clear();
        {
            std::optional<FileSizeLimit> limit;
            if (cause.sizeLimit)
                limit.emplace(cause.sizeLimit);
            clickButton(page->CMD_ListaForn);
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("A planilha de fornecedores não foi gerada.\r\n\r\nNão foi possível gravar o arquivo "
                                 "\"C:\\Fornecedores\\Cad_Forn_Conta_contabil140509.xlsx\": %1.")
                      .arg(QString::fromUtf8(cause.text)));
        EXPECT_FALSE(boxes.shown()[0].details.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Cad_Forn_Conta_contabil140509.xlsx")));
        if (QFileInfo(folder).isDir()) {
            EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        }
        EXPECT_TRUE(w->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, PartyPagesInWindow, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
