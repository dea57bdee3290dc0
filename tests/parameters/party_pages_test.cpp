// The client and supplier pages standing alone, headless, through their controls' object names:
// the state after the reset, the boxes' keys, the look-ups on leaving the code boxes, the search
// buttons, the lists, the apply buttons and the saves through the save road.
#include "client_supplier_fixture.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/list_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>

namespace paramtest {

// The save road of a page shown alone.
template <typename Page>
class PageSaveHost : public ParameterSaveHost {
public:
    PageSaveHost(Page &page, int index) : mPage(page), mIndex(index)
    {
        // The connection's context is the page, so it goes away with the page. The host must be
        // alive whenever the page emits saveRequested.
        QObject::connect(&page, &Page::saveRequested, &page, [this] { GravaParametrosAba(*this); });
    }
    // The page index is fixed at construction. There are never any branches, any branch codes
    // handed back are dropped, and every save is allowed.
    int currentPage() const override { return mIndex; }
    int currentSubPage() const override { return mPage.currentSubPage(); }
    QStringList selectedBranchCodes() const override { return {}; }
    void setBranchCodes(const QStringList &) override {}
    bool saveAllowed() override { return true; }
    // The road's page index and second-pass flag are dropped; only the sub-page reaches the page's
    // routine.
    bool runSaveRoutine(int, int subPage, bool) override { return mPage.runSaveRoutine(subPage); }
    void resetPageAfterSave(int, int subPage) override { mPage.resetAfterSave(subPage); }
    // Busy disables the whole page, so the later isEnabled checks show it was enabled again.
    void setBusy(bool busy) override { mPage.setEnabled(!busy); }
    // What the page's save writes, as the window hands it to the road.
    LoadedRows loadedRows(int) const override { return mPage.savedRows(); }
    // Rows the road hands back are stored on the page, which supplies them through savedRows on
    // the next save.
    void keepLoadedRows(int, const LoadedRows &rows) override { mPage.keepSavedRows(rows); }

private:
    Page &mPage;
    int mIndex;
};

class PartyPages : public ClientSupplierOnDatabase {
protected:
    template <typename Page>
    void show(Page &page)
    {
        // limpar is the reset under test; the page must be active so that focus moves and key
        // clicks reach its boxes. Messages from the reset are cleared so that the tests only see
        // their own.
        page.limpar();
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        boxes.clear();
    }

    // Types into a box that gets the focus, then moves the focus to `next`.
    static void typeInto(QLineEdit *box, const QString &text, QWidget *next = nullptr)
    {
        // Select-all makes the typed text replace the old text. Keys are sent one at a time so
        // that the box's key filter can drop them. Moving the focus to `next` is what sets off the
        // look-up on leaving a code box.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        if (next)
            next->setFocus();
    }

    static QString cell(const GridArray &grid, int row, int col) { return gridValueText(grid.value(row, col)); }
};

TEST_P(PartyPages, ClientPageLooksUpTypesAndSavesOneClient)
{
    ClientAccountsPage page;
    PageSaveHost host(page, ParameterPage::Clientes);
    show(page);
    // The page opens on the list by type; the user turns to "Cliente individual".
    EXPECT_EQ(page.SSTabCliente->currentIndex(), 1);
    // Clicks the centre of the first tab on the tab bar, which is the user's path, instead of
    // calling setCurrentIndex.
    QTest::mouseClick(page.SSTabCliente->tabBar(), Qt::LeftButton, {}, page.SSTabCliente->tabBar()->tabRect(0).center());
    ASSERT_EQ(page.SSTabCliente->currentIndex(), 0);
    EXPECT_EQ(page.CboTipoCliente->count(), 8);
    EXPECT_EQ(page.CboTipoCliente->currentText(), QStringLiteral("0 - NORMAL"));
    EXPECT_EQ(page.CboTipoCliente->itemText(7), QStringLiteral("7 - TODOS"));
    EXPECT_TRUE(page.ChkClientesSemConta->isChecked());
    EXPECT_FALSE(page.CmdGravarClientes->isEnabled());
    EXPECT_FALSE(page.CmdCntClienteAplicar->isEnabled());
    EXPECT_EQ(page.mArrClientes.rowCount(), 50);

    // The code box takes digits, comma and point; the account boxes digits only.
    typeInto(page.TXT_CD_CLIENTE, QStringLiteral("1a3"), page.TXT_CONTA_REDUZIDA_CLIENTE);
    // The letter is dropped: "1a3" becomes 13, which looks up that client.
    EXPECT_EQ(page.TXT_CD_CLIENTE->text(), QStringLiteral("13"));
    EXPECT_EQ(page.LBL_NOME_CLIENTE->text(), QStringLiteral("DANIEL CONVENIADO"));
    EXPECT_EQ(page.LBL_CID_CLI->text(), QStringLiteral("PORTO ALEGRE - RS"));
    EXPECT_TRUE(page.mNovaContaCliente) << "only a commission row";
    // A found client moves the focus to the account box, so the focus is not where typeInto put
    // it.
    EXPECT_TRUE(page.TXT_CONTA_CONTABIL_CLIENTE->hasFocus());
    typeInto(page.TXT_CONTA_CONTABIL_CLIENTE, QStringLiteral("1.1.03.9x"));
    typeInto(page.TXT_CONTA_REDUZIDA_CLIENTE, QStringLiteral("10,29"));
    EXPECT_EQ(page.TXT_CONTA_CONTABIL_CLIENTE->text(), QStringLiteral("11039"));
    EXPECT_EQ(page.TXT_CONTA_REDUZIDA_CLIENTE->text(), QStringLiteral("1029"));

    QTest::mouseClick(page.cmd_gravar_clientes_cnt, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    // Kind 0 is inserted from the boxes; the client's existing commission row (kind 1, 4.1|41) is
    // left as it was.
    EXPECT_EQ(rowsOf("SELECT * FROM RC_CLI_CNT_CTB WHERE CD_CLI = 13 ORDER BY TP_CNT_CTB"),
              QStringLiteral("1|13|0|11039|1029;1|13|1|4.1|41"));
    EXPECT_EQ(page.TXT_CD_CLIENTE->text(), QStringLiteral("0"));
    // Nothing of the saved client stays beside the code that names none.
    for (QLabel *label : {page.LBL_NOME_CLIENTE, page.LBL_NOME_FANT_CLIENTE, page.LBL_CNPJ_CLI, page.LBL_INSC_EST_CLI,
                          page.LBL_END_CLI, page.LBL_CID_CLI})
        EXPECT_TRUE(label->text().isEmpty()) << qPrintable(label->objectName());
    EXPECT_TRUE(page.TXT_CONTA_CONTABIL_CLIENTE->text().isEmpty());

    // Not found: the message, the box emptied and focused again.
    boxes.clear();
    typeInto(page.TXT_CD_CLIENTE, QStringLiteral("19"), page.TXT_CONTA_CONTABIL_CLIENTE);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_TRUE(page.TXT_CD_CLIENTE->text().isEmpty());
    EXPECT_TRUE(page.TXT_CD_CLIENTE->hasFocus());

    // The search button: a picked client is looked up, none empties the boxes.
    page.searchClient = [] { gPesqRetorno1 = 16; };
    QTest::mouseClick(page.CMD_LISTA_CLIENTE, Qt::LeftButton);
    EXPECT_EQ(page.LBL_NOME_CLIENTE->text(), QStringLiteral("GABRIEL ADM"));
    EXPECT_EQ(page.TXT_CONTA_REDUZIDA_CLIENTE->text(), QStringLiteral("1022"));
    boxes.clear();
    page.searchClient = [] {};
    QTest::mouseClick(page.CMD_LISTA_CLIENTE, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_TRUE(page.LBL_NOME_CLIENTE->text().isEmpty());
    EXPECT_TRUE(page.TXT_CONTA_REDUZIDA_CLIENTE->text().isEmpty());
}

TEST_P(PartyPages, ClientTypeListIsAppliedAndSavedWhole)
{
    ClientAccountsPage page;
    PageSaveHost host(page, ParameterPage::Clientes);
    show(page);
    page.SSTabCliente->setCurrentIndex(1);
    page.CboTipoCliente->setCurrentIndex(ClientType::Todos);
    page.ChkClientesSemConta->setChecked(false);
    QTest::mouseClick(page.CmdListarClientes, Qt::LeftButton);
    EXPECT_EQ(page.TXT_TOT_CLI->text(), QStringLiteral("10"));
    // Ten clients are listed; the grid is redimensioned to 20 rows.
    EXPECT_EQ(page.mArrClientes.rowCount(), 20);
    EXPECT_EQ(cell(page.mArrClientes, 1, 1), QStringLiteral("000010"));
    EXPECT_TRUE(page.CmdGravarClientes->isEnabled());
    EXPECT_TRUE(page.isEnabled());

    typeInto(page.TXT_NR_CNT_RED_CLIENTE, QStringLiteral("77"));
    typeInto(page.TXT_NR_CNT_CLIENTE, QStringLiteral("123"));
    QTest::mouseClick(page.CmdCntClienteAplicar, Qt::LeftButton);
    // Apply writes the two boxes into columns 3 and 4 of every listed row; row 10 is the last one
    // and row 11 stays empty.
    EXPECT_EQ(cell(page.mArrClientes, 10, 3), QStringLiteral("77"));
    EXPECT_EQ(cell(page.mArrClientes, 10, 4), QStringLiteral("123"));
    EXPECT_TRUE(page.mArrClientes.isEmpty(11, 3)) << "nothing below the list";

    QTest::mouseClick(page.CmdGravarClientes, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND TP_CNT_CTB = 0 AND CD_CTB_CNT_RED = 77"),
              QStringLiteral("10"));
    // Only kind 0 is written by this save; client 16's commission row keeps 4013.
    EXPECT_EQ(rowsOf("SELECT CD_CTB_CNT_RED FROM RC_CLI_CNT_CTB WHERE CD_CLI = 16 AND TP_CNT_CTB = 1"), QStringLiteral("4013"));
    // After the save the page goes back to sub-page 0, with the grid emptied, the save button
    // disabled and the box cleared.
    EXPECT_EQ(page.currentSubPage(), 0);
    EXPECT_TRUE(page.mArrClientes.isEmpty(1, 1));
    EXPECT_FALSE(page.CmdGravarClientes->isEnabled());
    EXPECT_TRUE(page.TXT_NR_CNT_CLIENTE->text().isEmpty());
}

TEST_P(PartyPages, SupplierPageListsTicksLooksUpAndSaves)
{
    SupplierAccountsPage page;
    PageSaveHost host(page, ParameterPage::Fornecedores);
    show(page);
    ASSERT_EQ(page.LST_TP_FORN->listCount(), 3);
    // The order names the texts' own column, so the four-digit codes lead.
    EXPECT_EQ(page.LST_TP_FORN->entryText(2), QStringLiteral("0003 - ENERGIA"));
    // Entry 1's data is its type code, 2.
    EXPECT_EQ(page.LST_TP_FORN->itemData(1), 2);
    EXPECT_TRUE(page.tickedTypes().isEmpty());
    EXPECT_FALSE(page.CMD_GravaForn->isEnabled());
    // The individual flag box starts hidden.
    EXPECT_FALSE(page.ChkCodTerceiroArqTextoForInd->isVisibleTo(&page));

    // No type: the message, the focus on the list, the buttons still disabled.
    page.SSTab_forn->setCurrentIndex(1);
    QTest::mouseClick(page.CMD_ListaForn, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Selecione pelo menos um tipo de fornecedor.")});
    EXPECT_TRUE(page.LST_TP_FORN->hasFocus());
    EXPECT_FALSE(page.CMD_GravaForn->isEnabled());

    page.CHK_TODOS_TP_FORN->setChecked(true);
    EXPECT_EQ(page.tickedTypes(), (QList<qint32>{1, 2, 3}));
    QTest::mouseClick(page.CMD_ListaForn, Qt::LeftButton);
    EXPECT_EQ(page.TXT_TOT_FORN->text(), QStringLiteral("5"));
    EXPECT_TRUE(page.CMD_GravaForn->isEnabled());
    EXPECT_TRUE(page.CMD_FornAplicar->isEnabled());
    // The supplier boxes take any key (typed letters arrive in capitals).
    typeInto(page.TXT_NR_CNT_RED_FORN, QStringLiteral("12"));
    typeInto(page.TXT_NR_CNT_FORN, QStringLiteral("2.1.1a"));
    QTest::mouseClick(page.CMD_FornAplicar, Qt::LeftButton);
    EXPECT_EQ(cell(page.mArrFornecedores, 5, 3), QStringLiteral("12"));
    // "2.1.1a" keeps its points and reaches the grid as "2.1.1A".
    EXPECT_EQ(cell(page.mArrFornecedores, 5, 4), QStringLiteral("2.1.1A"));
    EXPECT_TRUE(page.mArrFornecedores.isEmpty(6, 3));

    QTest::mouseClick(page.CMD_GravaForn, Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));
    // The whole-list save keeps supplier 2's stored flag of 1, and every other supplier gets 0.
    EXPECT_EQ(rowsOf("SELECT CD_FORN, CD_CTB_CNT_RED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM PG_FORN_CNT_CTB"
                     " WHERE CD_EMP = 1 ORDER BY CD_FORN"),
              QStringLiteral("1|12|0;2|12|1;3|12|0;4|12|0;5|12|0"));
    EXPECT_EQ(page.currentSubPage(), 0);
    EXPECT_TRUE(page.tickedTypes().isEmpty());
    EXPECT_FALSE(page.CHK_TODOS_TP_FORN->isChecked());
    EXPECT_EQ(page.TXT_TOT_FORN->text(), QStringLiteral("0"));

    // The look-up carries the stored flag to the individual save; an inactive supplier is not found.
    typeInto(page.TXT_CD_FORN, QStringLiteral("2"), page.TXT_CONTA_REDUZIDA_FORN);
    EXPECT_EQ(page.LBL_END_FORN->text(), QStringLiteral("AV 2 - BAIRRO 2"));
    EXPECT_TRUE(page.ChkCodTerceiroArqTextoForInd->isChecked());
    // The look-up found an existing account row for supplier 2, so the individual save updates it
    // instead of inserting.
    EXPECT_FALSE(page.mNovaContaFornecedor);
    boxes.clear();
    typeInto(page.TXT_CD_FORN, QStringLiteral("3"), page.TXT_CONTA_REDUZIDA_FORN);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Registro solicitado não localizado.")});
    EXPECT_TRUE(page.TXT_CD_FORN->text().isEmpty());
    // A failed look-up also clears the flag box.
    EXPECT_FALSE(page.ChkCodTerceiroArqTextoForInd->isChecked());
}

TEST_P(PartyPages, SupplierWorkbookLeavesTheGridEmptyAndTheButtonsOn)
{
    SupplierAccountsPage page;
    // No save host is made, because this test never saves.
    show(page);
    // The clock is fixed at 08:07:06, which gives the file name its "080706" suffix.
    page.clock = [] { return QTime(8, 7, 6); };
    page.SSTab_forn->setCurrentIndex(1);
    page.LST_TP_FORN->setSelected(0, true);
    page.CHK_EXCEL->setChecked(true);
    QTest::mouseClick(page.CMD_ListaForn, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Arquivo gerado com sucesso. C:\\Fornecedores\\Cad_Forn_Conta_contabil080706.xlsx")});
    EXPECT_TRUE(QFileInfo::exists(env.driveC() + QStringLiteral("/Fornecedores/Cad_Forn_Conta_contabil080706.xlsx")));
    // Type 1 alone lists three suppliers; with the workbook ticked they go into the file instead
    // of the grid.
    EXPECT_EQ(page.TXT_TOT_FORN->text(), QStringLiteral("3"));
    EXPECT_TRUE(page.mArrFornecedores.isEmpty(1, 1));
    EXPECT_TRUE(page.CMD_GravaForn->isEnabled());
}

// Instantiated for SQLite only.
INSTANTIATE_TEST_SUITE_P(Sqlite, PartyPages, ::testing::Values(TestBackend::Sqlite), testBackendName);

} // namespace paramtest
