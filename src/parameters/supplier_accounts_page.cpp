/*
 * Runs the "Fornecedores" page of the parameters window: it builds the "Individual" and "Por tipo
 * de fornecedor" sub-pages, connects their controls and hands the work to the supplier routines.
 * Leaving TXT_CD_FORN or picking in the search runs lookupSupplier, and showLookup copies the
 * result into the boxes, into lookedUpRows and into mNovaContaFornecedor. "Listar fornecedores"
 * fills mArrFornecedores and listedRows through ListaFornecedores and enables "Gravar" and
 * "Aplicar" only when rows came back. Both save buttons emit saveRequested; runSaveRoutine and
 * resetAfterSave then act on the sub-page index that currentSubPage reports.
 */
#include "parameters/supplier_accounts_page.h"

#include "common/widgets/user_action.h"
#include "parameters/ctb_conf_widgets.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "lookup/lookup_setups.h"
#include "parameters/party_page_parts.h"
#include "platform/core/window_thread.h"
#include "platform/ui/list_box.h"
#include "platform/ui/text_input.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// mArrFornecedores is bound once, through arrayOf(array), and every grid call on the page reads
// and writes that same array.
SupplierAccountsPage::SupplierAccountsPage(QWidget *parent, bool ownKeyPreview, GridArray *array)
    : PartyAccountsPage(parent), mArrFornecedores(arrayOf(array))
{
    setObjectName(QStringLiteral("SupplierAccountsPage"));
    // PesquisaFornecedor hands its pick back through gPesqRetorno1, which cmd_pesq_forn_Click
    // reads once this call returns.
    searchSupplier = [] { PesquisaFornecedor(false, false, QString()); };
    clock = [] { return QTime::currentTime(); };

    SSTab_forn = new QTabWidget(this);
    SSTab_forn->setObjectName(QStringLiteral("SSTab_forn"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(SSTab_forn);

    // Sub-page "Individual".
    auto *single = new QWidget(SSTab_forn);
    auto *singleGrid = new QGridLayout(single);
    singleGrid->addWidget(new QLabel(QStringLiteral("Contas de passivo"), single), 0, 0, 1, 2);
    int row = 1;
    // The member is taken by reference to its pointer, so the control built from each pair lands
    // in that member; the later uses of TXT_CD_FORN, LBL_CID_FORN and the rest depend on it.
    auto named = [](auto *&member, const char *name) { return PartyControl{member, QString::fromLatin1(name)}; };
    // The returned group box parents the hidden flag below; the trailing cmd_gravar_forn_cnt pair
    // is the individual save button connected further down.
    QGroupBox *accounts = addPartySingleRows(
        single, singleGrid, row,
        {QStringLiteral("Fornecedor"), named(TXT_CD_FORN, "TXT_CD_FORN"), named(cmd_pesq_forn, "cmd_pesq_forn"),
         {named(LBL_NOME_FORN, "LBL_NOME_FORN"), named(LBL_NOME_FANT_FORN, "LBL_NOME_FANT_FORN"),
          named(LBL_CNPJ_FORN, "LBL_CNPJ_FORN"), named(LBL_INSC_EST_FORN, "LBL_INSC_EST_FORN"),
          named(LBL_END_FORN, "LBL_END_FORN"), named(LBL_CID_FORN, "LBL_CID_FORN")},
         named(TXT_CONTA_CONTABIL_FORN, "TXT_CONTA_CONTABIL_FORN"), named(TXT_CONTA_REDUZIDA_FORN, "TXT_CONTA_REDUZIDA_FORN"),
         11, named(cmd_gravar_forn_cnt, "cmd_gravar_forn_cnt")});
    // The partner-code flag: read and saved with the accounts, never shown.
    ChkCodTerceiroArqTextoForInd = new QCheckBox(QStringLiteral("Não enviar Codigo de Terceiro arquivo texto"), accounts);
    ChkCodTerceiroArqTextoForInd->setObjectName(QStringLiteral("ChkCodTerceiroArqTextoForInd"));
    ChkCodTerceiroArqTextoForInd->setVisible(false);
    singleGrid->setRowStretch(row, 1);
    SSTab_forn->addTab(single, QStringLiteral("Individual"));

    // Sub-page "Por tipo de fornecedor".
    auto *byType = new QWidget(SSTab_forn);
    auto *byTypeLayout = new QHBoxLayout(byType);
    auto *types = new QVBoxLayout;
    types->addWidget(new QLabel(QStringLiteral("Classificações fluxo de caixa"), byType));
    CHK_TODOS_TP_FORN = new QCheckBox(QStringLiteral("Selecionar todas"), byType);
    CHK_TODOS_TP_FORN->setObjectName(QStringLiteral("CHK_TODOS_TP_FORN"));
    LST_TP_FORN = new ListBox(byType, ListBox::Style::CheckBox);
    LST_TP_FORN->setObjectName(QStringLiteral("LST_TP_FORN"));
    CHK_FornSemConta = new QCheckBox(QStringLiteral("Somente fornecedores sem conta contábil"), byType);
    CHK_FornSemConta->setObjectName(QStringLiteral("CHK_FornSemConta"));
    CHK_EXCEL = new QCheckBox(QStringLiteral("Exporta lista de fornecedor para o excel"), byType);
    CHK_EXCEL->setObjectName(QStringLiteral("CHK_EXCEL"));
    CMD_ListaForn = partyButton(byType, QStringLiteral("CMD_ListaForn"), QStringLiteral("&Listar fornecedores"));
    types->addWidget(CHK_TODOS_TP_FORN);
    types->addWidget(LST_TP_FORN, 1);
    types->addWidget(CHK_FornSemConta);
    types->addWidget(CHK_EXCEL);
    types->addWidget(CMD_ListaForn);
    byTypeLayout->addLayout(types);
    auto *right = new QVBoxLayout;
    auto *apply = new QHBoxLayout;
    TXT_NR_CNT_RED_FORN = partyBox(byType, QStringLiteral("TXT_NR_CNT_RED_FORN"), 11);
    TXT_NR_CNT_FORN = partyBox(byType, QStringLiteral("TXT_NR_CNT_FORN"), 10);
    CMD_FornAplicar = partyButton(byType, QStringLiteral("CMD_FornAplicar"), QStringLiteral("&Aplicar"),
                                  QStringLiteral("Replicar a conta para todos os fornecedores"));
    apply->addWidget(new QLabel(QStringLiteral("Reduzida:"), byType));
    apply->addWidget(TXT_NR_CNT_RED_FORN);
    apply->addWidget(new QLabel(QStringLiteral("Contábil:"), byType));
    apply->addWidget(TXT_NR_CNT_FORN);
    apply->addWidget(CMD_FornAplicar);
    apply->addStretch();
    right->addLayout(apply);
    TDBGForn = new EditableArrayGrid(byType);
    TDBGForn->setObjectName(QStringLiteral("TDBGForn"));
    TDBGForn->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Nome fornecedor"),
                                  QStringLiteral("Reduzida"), QStringLiteral("Conta Analítica")});
    ctbconf::limitAccountColumns(*TDBGForn->grid());
    right->addWidget(TDBGForn, 1);
    auto *bottom = new QHBoxLayout;
    ProgressBar3 = new QProgressBar(byType);
    ProgressBar3->setObjectName(QStringLiteral("ProgressBar3"));
    TXT_TOT_FORN = partyBox(byType, QStringLiteral("TXT_TOT_FORN"), 0, true);
    TXT_TOT_FORN->setReadOnly(true);
    CMD_GravaForn = partyButton(byType, QStringLiteral("CMD_GravaForn"), QStringLiteral("&Gravar"),
                                QStringLiteral("Salva os Dados Atuais"));
    CmdCopiarForn = partyButton(byType, QStringLiteral("CmdCopiarForn"), QStringLiteral("Cop&iar"));
    bottom->addWidget(ProgressBar3, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Total de fornecedores:"), byType));
    bottom->addWidget(TXT_TOT_FORN);
    bottom->addWidget(CmdCopiarForn);
    bottom->addWidget(CMD_GravaForn);
    right->addLayout(bottom);
    byTypeLayout->addLayout(right, 1);
    SSTab_forn->addTab(byType, QStringLiteral("Por tipo de fornecedor"));
    // The list by supplier type is the page shown; the window's reset leaves it so.
    SSTab_forn->setCurrentIndex(1);

    qint16 columns = 0;
    // The grid opens with kPartyGridRowsAtOpening empty rows; limpar makes the same call, so a
    // reset restores this shape.
    InicializaArrayGrid(*TDBGForn, mArrFornecedores, kPartyGridRowsAtOpening, columns, -1);

    // The event filter selects a box's text when it gains focus and, for TXT_CD_FORN, runs the
    // look-up when it loses focus.
    for (QLineEdit *box : {TXT_CD_FORN, TXT_CONTA_CONTABIL_FORN, TXT_CONTA_REDUZIDA_FORN}) {
        box->installEventFilter(this);
        selectTextOnEntry(box);
    }
    // The supplier's reduced account box takes any key: letters are refused before the save.
    connectAction(cmd_gravar_forn_cnt, this, [this] {
        if (ctbconf::reducedBoxAccepted(TXT_CONTA_REDUZIDA_FORN, QStringLiteral("Reduzida")))
            Q_EMIT saveRequested();
    });
    connectAction(CMD_GravaForn, this, [this] {
        Q_EMIT saveRequested();
        // The save has ended, whatever became of it: one that stopped half-way (a row refused, the
        // link lost) leaves no progress on the bar either.
        ProgressBar3->setValue(0);
    });
    connectAction(CMD_ListaForn, this, [this] { CMD_ListaForn_Click(); });
    connectAction(CMD_FornAplicar, this, [this] { CMD_FornAplicar_Click(); });
    connectAction(cmd_pesq_forn, this, [this] { cmd_pesq_forn_Click(); });
    // Unticking "Selecionar todas" also unticks every type, not only the ones it ticked.
    connect(CHK_TODOS_TP_FORN, &QCheckBox::toggled, this, [this](bool ticked) { MarcaTodosLista(*LST_TP_FORN, ticked); });
    // The copy runs inside runPageHandler, like the page's other handlers.
    connectAction(CmdCopiarForn, this,
            [this] { runPageHandler([&] { CopiaTDBGridParaMemoria(*TDBGForn, mArrFornecedores, false); }); });
    // Only a page standing alone previews its own keys; inside the window the window calls
    // previewKey.
    if (ownKeyPreview)
        installOwnKeyPreview();
}

void SupplierAccountsPage::limpar()
{
    // Each item shows its code padded to four digits: code 7 gives "0007 - " and the description,
    // since RIGHT keeps the last four of "00007". A code of 12345 would show as "2345", while the
    // item's data keeps the full CD_TP_FORN.
    CarregaListaSQL(*LST_TP_FORN, QStringLiteral("PG_TP_FORN"),
                    QStringLiteral("(RIGHT('0000' + CONVERT(VARCHAR(6),CD_TP_FORN),4) + ' - ' + DS_TP)  DS_TP"),
                    QStringLiteral("CD_TP_FORN"), QStringLiteral("CD_EMP = %1").arg(gCdEmp), QStringLiteral("DS_TP"));
    CHK_TODOS_TP_FORN->setChecked(false);
    CHK_FornSemConta->setChecked(false);
    CHK_EXCEL->setChecked(false);
    TXT_CD_FORN->clear();
    clearLookupBoxes();
    // Forgets the last looked-up account row, so nothing of a supplier shown before the reset is
    // kept.
    lookedUpRows = LoadedRows();
    TXT_NR_CNT_FORN->clear();
    TXT_NR_CNT_RED_FORN->clear();
    TXT_TOT_FORN->clear();
    ProgressBar3->setValue(0);
    // Both grid buttons stay off until a list finds rows.
    CMD_GravaForn->setEnabled(false);
    CMD_FornAplicar->setEnabled(false);
    qint16 columns = 0;
    InicializaArrayGrid(*TDBGForn, mArrFornecedores, kPartyGridRowsAtOpening, columns, -1);
}

// Also forgets listedRows, so a later grid save has no earlier list to compare against.
void SupplierAccountsPage::clearGrid()
{
    mArrFornecedores.clear();
    listedRows = LoadedRows();
    TDBGForn->grid()->refresh();
}

int SupplierAccountsPage::currentSubPage() const
{
    return SSTab_forn->currentIndex();
}

// subPage 0 is "Individual"; any other index saves the grid.
bool SupplierAccountsPage::runSaveRoutine(int subPage)
{
    // The boxes are read on the window's thread; the statements run where the save runs.
    if (subPage == 0) {
        IndividualAccount entry;
        onWindowThread([&] {
            // mNovaContaFornecedor, set by showLookup, tells the save that the supplier had no
            // account row when it was looked up.
            entry = {TXT_CD_FORN->text(), TXT_CONTA_CONTABIL_FORN->text(), TXT_CONTA_REDUZIDA_FORN->text(),
                     mNovaContaFornecedor, ChkCodTerceiroArqTextoForInd->isChecked()};
        });
        return GravaContaFornecedorIndividual(entry);
    }
    // Commits the cell still being edited into mArrFornecedores, otherwise the save would read the
    // value from before the edit.
    ConfirmaEdicaoGrid(*TDBGForn);
    // GravaContasFornecedores gives -1 when every row was written, so any nonzero result counts as
    // saved; failures arrive as raised errors, not as 0.
    return GravaContasFornecedores(mArrFornecedores, ProgressBar3) != 0;
}

void SupplierAccountsPage::resetAfterSave(int subPage)
{
    if (subPage == 0) {
        // The code box names no supplier now: nothing of the one saved (its city neither) stays.
        TXT_CD_FORN->setText(QStringLiteral("0"));
        showLookupLabels({LBL_NOME_FORN, LBL_NOME_FANT_FORN, LBL_CNPJ_FORN, LBL_INSC_EST_FORN, LBL_END_FORN, LBL_CID_FORN},
                         PartyLookup());
        TXT_CONTA_CONTABIL_FORN->clear();
        TXT_CONTA_REDUZIDA_FORN->clear();
        return;
    }
    TXT_NR_CNT_FORN->clear();
    TXT_NR_CNT_RED_FORN->clear();
    clearAllGrids();
    // After a grid save the page turns to sub-page 0, "Individual", with every type unticked and
    // the total at "0".
    SSTab_forn->setCurrentIndex(0);
    CMD_GravaForn->setEnabled(false);
    CMD_FornAplicar->setEnabled(false);
    ProgressBar3->setValue(0);
    CHK_TODOS_TP_FORN->setChecked(false);
    MarcaTodosLista(*LST_TP_FORN, false);
    TXT_TOT_FORN->setText(QStringLiteral("0"));
}

void SupplierAccountsPage::previewKey(QWidget *target, qint16 &keyAscii)
{
    // The account boxes of this page take any key.
    if (target == TXT_CD_FORN)
        ValidaTeclaNumerica(keyAscii, 0);
}

bool SupplierAccountsPage::eventFilter(QObject *watched, QEvent *event)
{
    // A box that receives focus from another control has its text selected; the look-up runs only
    // while TXT_CD_FORN is enabled and hands the focus to a control. The event then goes on to the
    // base filter.
    if (gotFocusFromControl(event))
        SelecionaTexto(static_cast<QWidget *>(watched));
    else if (watched == TXT_CD_FORN && TXT_CD_FORN->isEnabled() && lostFocusToControl(event))
        TXT_CD_FORN_LostFocus();
    return QWidget::eventFilter(watched, event);
}

QList<qint32> SupplierAccountsPage::tickedTypes() const
{
    QList<qint32> types;
    for (int i = 0; i < LST_TP_FORN->listCount(); ++i)
        if (LST_TP_FORN->selected(i))
            types << LST_TP_FORN->itemData(i);
    return types;
}

void SupplierAccountsPage::clearLookupBoxes()
{
    // An empty PartyLookup blanks all six labels, and the hidden flag is unticked with the
    // accounts.
    showLookupLabels({LBL_NOME_FORN, LBL_NOME_FANT_FORN, LBL_CNPJ_FORN, LBL_INSC_EST_FORN, LBL_END_FORN, LBL_CID_FORN},
                     PartyLookup());
    TXT_CONTA_CONTABIL_FORN->clear();
    TXT_CONTA_REDUZIDA_FORN->clear();
    ChkCodTerceiroArqTextoForInd->setChecked(false);
}

void SupplierAccountsPage::showLookup(const PartyLookup &found)
{
    // The box always takes the look-up's text, even when the look-up was skipped.
    TXT_CD_FORN->setText(found.boxText);
    if (found.outcome == PartyLookup::Outcome::Skipped)
        return;
    // What the boxes now show of the party's account row (nothing when it was not found).
    lookedUpRows = found.accountRows;
    clearLookupBoxes();
    showLookupLabels({LBL_NOME_FORN, LBL_NOME_FANT_FORN, LBL_CNPJ_FORN, LBL_INSC_EST_FORN, LBL_END_FORN, LBL_CID_FORN},
                     found);
    // Only a supplier that was found fills the accounts and the flag; any other outcome leaves
    // them empty, after the labels show what the look-up returned.
    if (found.outcome != PartyLookup::Outcome::Found)
        return;
    // True when the supplier has no account row yet.
    mNovaContaFornecedor = !found.hasAccountRow;
    TXT_CONTA_CONTABIL_FORN->setText(found.analytic);
    TXT_CONTA_REDUZIDA_FORN->setText(found.reduced);
    ChkCodTerceiroArqTextoForInd->setChecked(found.noPartnerCode);
    SetaFoco(TXT_CONTA_CONTABIL_FORN);
}

void SupplierAccountsPage::TXT_CD_FORN_LostFocus()
{
    runPageHandler([&] { showLookup(lookupSupplier(TXT_CD_FORN->text())); });
}

void SupplierAccountsPage::cmd_pesq_forn_Click()
{
    runPageHandler([&] {
        // Clearing the global first means a search closed without a pick gives an empty code
        // rather than one left over from an earlier search.
        gPesqRetorno1 = QVariant();
        searchSupplier();
        const QString code = gPesqRetorno1.toString().trimmed();
        if (code.isEmpty()) {
            clearLookupBoxes();
            MsgRegistroNaoLocalizado();
            return;
        }
        TXT_CD_FORN->setText(code);
        showLookup(lookupSupplier(code));
    });
}

void SupplierAccountsPage::CMD_ListaForn_Click()
{
    runPageHandler([&] {
        SupplierListResult listed;
        {
            // The busy work ends with this scope, before the focus is set below.
            PageBusy busy(this, windowBusy);
            TXT_TOT_FORN->setText(QStringLiteral("0"));
            ProgressBar3->setValue(0);
            CMD_GravaForn->setEnabled(false);
            CMD_FornAplicar->setEnabled(false);
            const QList<qint32> types = tickedTypes();
            // With no type ticked the grid is left alone, and ListaFornecedores only shows its
            // message.
            if (!types.isEmpty())
                clearAllGrids();
            listed = ListaFornecedores(types, CHK_FornSemConta->isChecked(), CHK_EXCEL->isChecked(), clock(),
                                       *TDBGForn->grid(), mArrFornecedores, ProgressBar3, &listedRows);
            // The total and the commit of the edit run only when a list was asked for; with a
            // workbook the count still shows the rows written.
            if (!types.isEmpty()) {
                TXT_TOT_FORN->setText(partyCountText(listed.count));
                ConfirmaEdicaoGrid(*TDBGForn);
            }
            // Only a list that returned rows enables "Gravar" and "Aplicar"; an empty list leaves
            // both off, as set above.
            if (listed.found) {
                CMD_GravaForn->setEnabled(true);
                CMD_FornAplicar->setEnabled(true);
                TDBGForn->grid()->refresh();
            }
        }
        if (tickedTypes().isEmpty())
            SetaFoco(LST_TP_FORN);
    });
}

void SupplierAccountsPage::CMD_FornAplicar_Click()
{
    // The reduced account is checked before any busy work starts, so a refused value leaves the
    // grid untouched.
    if (!ctbconf::reducedBoxAccepted(TXT_NR_CNT_RED_FORN, QStringLiteral("Reduzida")))
        return;
    runPageHandler([&] {
        PageBusy busy(this, windowBusy);
        ConfirmaEdicaoGrid(*TDBGForn);
        // Writes the reduced and analytic accounts into every row of the array, with the bar
        // following the rows; the grid shows them only after the refresh.
        applyAccountToRows(mArrFornecedores, TXT_NR_CNT_RED_FORN->text(), TXT_NR_CNT_FORN->text(), ProgressBar3);
        TDBGForn->grid()->refresh();
    });
}

LoadedRows SupplierAccountsPage::individualRows() const
{
    // Reads the account row of the supplier named by the code box anew on every call.
    return supplierAccountRow(TXT_CD_FORN->text());
}
