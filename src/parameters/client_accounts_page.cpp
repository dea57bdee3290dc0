/*
 * Builds page "Clientes" and hands its events to the rules of client_accounts. On sub-page 0, a
 * client is looked up when the code box loses focus or a search returns a code. The page then
 * fills the labels and both account boxes, and mNovaContaCliente records whether the account row
 * was missing. On sub-page 1, the clients of a type are listed into mArrClientes, one account can
 * be applied to every row, and the grid is saved. Both save buttons only call saveRequested; the
 * window's save road then calls runSaveRoutine and resetAfterSave with currentSubPage.
 */
#include "parameters/client_accounts_page.h"

#include "common/widgets/user_action.h"
#include "parameters/ctb_conf_widgets.h"
#include "common/globals.h"
#include "common/widgets/grid_routines.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "lookup/lookup_setups.h"
#include "parameters/party_page_parts.h"
#include "platform/core/window_thread.h"
#include "platform/ui/text_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// mArrClientes is bound once here, to the window's array when one is passed or else to the page's
// own (arrayOf), and it can't be rebound afterwards.
ClientAccountsPage::ClientAccountsPage(QWidget *parent, bool ownKeyPreview, GridArray *array)
    : PartyAccountsPage(parent), mArrClientes(arrayOf(array))
{
    setObjectName(QStringLiteral("ClientAccountsPage"));
    // The search's pick comes back through gPesqRetorno1, which CMD_LISTA_CLIENTE_Click clears
    // before the call and reads after it.
    searchClient = [] { PesquisaCliente(0, 0, QString()); };

    SSTabCliente = new QTabWidget(this);
    SSTabCliente->setObjectName(QStringLiteral("SSTabCliente"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(SSTabCliente);

    // Sub-page "Cliente individual".
    auto *single = new QWidget(SSTabCliente);
    auto *singleGrid = new QGridLayout(single);
    int row = 0;
    // Each member is passed as a reference to its pointer, so addPartySingleRows can set it. The
    // boxes and labels used further down get their widgets in that call.
    auto named = [](auto *&member, const char *name) { return PartyControl{member, QString::fromLatin1(name)}; };
    addPartySingleRows(single, singleGrid, row,
                       {QStringLiteral("Cliente"), named(TXT_CD_CLIENTE, "TXT_CD_CLIENTE"),
                        named(CMD_LISTA_CLIENTE, "CMD_LISTA_CLIENTE"),
                        {named(LBL_NOME_CLIENTE, "LBL_NOME_CLIENTE"), named(LBL_NOME_FANT_CLIENTE, "LBL_NOME_FANT_CLIENTE"),
                         named(LBL_CNPJ_CLI, "LBL_CNPJ_CLI"), named(LBL_INSC_EST_CLI, "LBL_INSC_EST_CLI"),
                         named(LBL_END_CLI, "LBL_END_CLI"), named(LBL_CID_CLI, "LBL_CID_CLI")},
                        named(TXT_CONTA_CONTABIL_CLIENTE, "TXT_CONTA_CONTABIL_CLIENTE"),
                        named(TXT_CONTA_REDUZIDA_CLIENTE, "TXT_CONTA_REDUZIDA_CLIENTE"), 5,
                        named(cmd_gravar_clientes_cnt, "cmd_gravar_clientes_cnt")});
    auto *note = new QLabel(QStringLiteral("Relacionar apenas para clientes que possui emissão de duplicatas, não há "
                                           "necessidade de nova vinculação para os clientes que representam os "
                                           "convênios e as Administradoras de cartão"),
                            single);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    singleGrid->addWidget(note, row++, 0, 1, 2);
    singleGrid->setRowStretch(row, 1);
    SSTabCliente->addTab(single, QStringLiteral("Cliente individual"));

    // Sub-page "Por tipo de cliente".
    auto *byType = new QWidget(SSTabCliente);
    auto *byTypeLayout = new QVBoxLayout(byType);
    auto *filters = new QHBoxLayout;
    CboTipoCliente = new QComboBox(byType);
    CboTipoCliente->setObjectName(QStringLiteral("CboTipoCliente"));
    ChkClientesSemConta = new QCheckBox(QStringLiteral("Somente clientes sem conta contábil"), byType);
    ChkClientesSemConta->setObjectName(QStringLiteral("ChkClientesSemConta"));
    CmdListarClientes = partyButton(byType, QStringLiteral("CmdListarClientes"), QStringLiteral("&Listar clientes"));
    filters->addWidget(CboTipoCliente);
    filters->addWidget(ChkClientesSemConta);
    filters->addWidget(CmdListarClientes);
    filters->addStretch();
    byTypeLayout->addLayout(filters);
    auto *apply = new QHBoxLayout;
    TXT_NR_CNT_RED_CLIENTE = partyBox(byType, QStringLiteral("TXT_NR_CNT_RED_CLIENTE"), 6);
    TXT_NR_CNT_CLIENTE = partyBox(byType, QStringLiteral("TXT_NR_CNT_CLIENTE"), 10);
    CmdCntClienteAplicar = partyButton(byType, QStringLiteral("CmdCntClienteAplicar"), QStringLiteral("&Aplicar"),
                                       QStringLiteral("Replicar a conta para todos os clientes"));
    apply->addWidget(new QLabel(QStringLiteral("Reduzida:"), byType));
    apply->addWidget(TXT_NR_CNT_RED_CLIENTE);
    apply->addWidget(new QLabel(QStringLiteral("Contábil:"), byType));
    apply->addWidget(TXT_NR_CNT_CLIENTE);
    apply->addWidget(CmdCntClienteAplicar);
    apply->addStretch();
    byTypeLayout->addLayout(apply);
    TDBGClientes = new EditableArrayGrid(byType);
    TDBGClientes->setObjectName(QStringLiteral("TDBGClientes"));
    TDBGClientes->grid()->setColumns({QStringLiteral("Código"), QStringLiteral("Nome cliente"),
                                      QStringLiteral("Reduzida"), QStringLiteral("Conta Analítica")});
    ctbconf::limitAccountColumns(*TDBGClientes->grid());
    byTypeLayout->addWidget(TDBGClientes, 1);
    auto *bottom = new QHBoxLayout;
    ProgressBar2 = new QProgressBar(byType);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    TXT_TOT_CLI = partyBox(byType, QStringLiteral("TXT_TOT_CLI"), 0, true);
    TXT_TOT_CLI->setReadOnly(true);
    CmdGravarClientes = partyButton(byType, QStringLiteral("CmdGravarClientes"), QStringLiteral("&Gravar"),
                                    QStringLiteral("Salva os Dados Atuais"));
    CmdCopiarTpCliente = partyButton(byType, QStringLiteral("CmdCopiarTpCliente"), QStringLiteral("Cop&iar"));
    bottom->addWidget(ProgressBar2, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Total de clientes:"), byType));
    bottom->addWidget(TXT_TOT_CLI);
    bottom->addWidget(CmdCopiarTpCliente);
    bottom->addWidget(CmdGravarClientes);
    byTypeLayout->addLayout(bottom);
    SSTabCliente->addTab(byType, QStringLiteral("Por tipo de cliente"));

    qint16 columns = 0;
    // The grid starts with the usual opening row count, the same as limpar gives it.
    InicializaArrayGrid(*TDBGClientes, mArrClientes, kPartyGridRowsAtOpening, columns, -1);

    // The filter gives these boxes select-on-focus and lets leaving the code box run the look-up;
    // previewKey restricts their keys.
    for (QLineEdit *box : {TXT_CD_CLIENTE, TXT_CONTA_CONTABIL_CLIENTE, TXT_CONTA_REDUZIDA_CLIENTE,
                           TXT_NR_CNT_CLIENTE, TXT_NR_CNT_RED_CLIENTE}) {
        box->installEventFilter(this);
        selectTextOnEntry(box);
    }
    // Neither save button saves by itself. Which routine runs is decided later by the sub-page
    // showing when the road runs it.
    connectAction(cmd_gravar_clientes_cnt, this, &ClientAccountsPage::saveRequested);
    connectAction(CmdGravarClientes, this, &ClientAccountsPage::saveRequested);
    connectAction(CmdListarClientes, this, [this] { CmdListarClientes_Click(); });
    connectAction(CmdCntClienteAplicar, this, [this] { CmdCntClienteAplicar_Click(); });
    connectAction(CMD_LISTA_CLIENTE, this, [this] { CMD_LISTA_CLIENTE_Click(); });
    connectAction(CmdCopiarTpCliente, this,
            [this] { runPageHandler([&] { CopiaTDBGridParaMemoria(*TDBGClientes, mArrClientes, false); }); });
    // When the window previews keys instead, it is the window that must call previewKey.
    if (ownKeyPreview)
        installOwnKeyPreview();
}

void ClientAccountsPage::limpar()
{
    // The combo is refilled on every reset, so its indexes always match the type numbers
    // clientListStatement expects.
    CboTipoCliente->clear();
    CboTipoCliente->addItems(clientTypeTexts());
    CboTipoCliente->setCurrentIndex(0);
    ChkClientesSemConta->setChecked(true);
    TXT_CD_CLIENTE->clear();
    clearLookupBoxes();
    lookedUpRows = LoadedRows();
    TXT_NR_CNT_CLIENTE->clear();
    TXT_NR_CNT_RED_CLIENTE->clear();
    ProgressBar2->setValue(0);
    // Save and Apply stay disabled until a list has filled the grid, so a grid that was never
    // listed can't be saved.
    CmdGravarClientes->setEnabled(false);
    CmdCntClienteAplicar->setEnabled(false);
    qint16 columns = 0;
    InicializaArrayGrid(*TDBGClientes, mArrClientes, kPartyGridRowsAtOpening, columns, -1);
    // The window opens on the list by client type, with no client counted yet.
    SSTabCliente->setCurrentIndex(1);
    TXT_TOT_CLI->setText(QStringLiteral("0"));
}

void ClientAccountsPage::clearGrid()
{
    // listedRows is emptied together with the array, so a later grid save never compares against
    // rows of a list no longer shown.
    mArrClientes.clear();
    listedRows = LoadedRows();
    TDBGClientes->grid()->refresh();
}

int ClientAccountsPage::currentSubPage() const
{
    return SSTabCliente->currentIndex();
}

bool ClientAccountsPage::runSaveRoutine(int subPage)
{
    // The boxes are read on the window's thread; the statements run where the save runs.
    if (subPage == 0) {
        IndividualAccount entry;
        onWindowThread([&] {
            entry = {TXT_CD_CLIENTE->text(), TXT_CONTA_CONTABIL_CLIENTE->text(), TXT_CONTA_REDUZIDA_CLIENTE->text(),
                     mNovaContaCliente};
        });
        return GravaContaClienteIndividual(entry);
    }
    // Commits a cell still being edited, so the typed value is in mArrClientes before the save
    // reads it.
    ConfirmaEdicaoGrid(*TDBGClientes);
    return GravaContasClientes(mArrClientes) != 0;
}

void ClientAccountsPage::resetAfterSave(int subPage)
{
    if (subPage == 0) {
        // The code box names no client now: nothing of the one saved (its city neither) stays.
        TXT_CD_CLIENTE->setText(QStringLiteral("0"));
        clearLookupBoxes();
        return;
    }
    // After a grid save the grid is emptied and the page returns to "Cliente individual". Save and
    // Apply stay off until the next list.
    TXT_NR_CNT_CLIENTE->clear();
    TXT_NR_CNT_RED_CLIENTE->clear();
    clearAllGrids();
    SSTabCliente->setCurrentIndex(0);
    CmdGravarClientes->setEnabled(false);
    CmdCntClienteAplicar->setEnabled(false);
}

void ClientAccountsPage::previewKey(QWidget *target, qint16 &keyAscii)
{
    // Keys aimed at any other widget pass unchanged.
    if (target == TXT_CD_CLIENTE)
        ValidaTeclaNumerica(keyAscii, 0);
    else if (target == TXT_CONTA_CONTABIL_CLIENTE || target == TXT_CONTA_REDUZIDA_CLIENTE
             || target == TXT_NR_CNT_CLIENTE || target == TXT_NR_CNT_RED_CLIENTE)
        ValidaTeclaNumerica(keyAscii, 1);
}

bool ClientAccountsPage::eventFilter(QObject *watched, QEvent *event)
{
    // The look-up runs only while the code box is enabled and focus moves on to another control.
    if (gotFocusFromControl(event))
        SelecionaTexto(static_cast<QWidget *>(watched));
    else if (watched == TXT_CD_CLIENTE && TXT_CD_CLIENTE->isEnabled() && lostFocusToControl(event))
        TXT_CD_CLIENTE_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void ClientAccountsPage::clearLookupBoxes()
{
    showLookupLabels({LBL_NOME_CLIENTE, LBL_NOME_FANT_CLIENTE, LBL_CNPJ_CLI, LBL_INSC_EST_CLI, LBL_END_CLI, LBL_CID_CLI},
                     PartyLookup());
    TXT_CONTA_CONTABIL_CLIENTE->clear();
    TXT_CONTA_REDUZIDA_CLIENTE->clear();
}

void ClientAccountsPage::showLookup(const PartyLookup &found)
{
    TXT_CD_CLIENTE->setText(found.boxText);
    // A skipped look-up only sets the code box text: lookedUpRows, the labels and the account
    // boxes keep what they held.
    if (found.outcome == PartyLookup::Outcome::Skipped)
        return;
    // What the boxes now show of the party's account row (nothing when it was not found).
    lookedUpRows = found.accountRows;
    clearLookupBoxes();
    showLookupLabels({LBL_NOME_CLIENTE, LBL_NOME_FANT_CLIENTE, LBL_CNPJ_CLI, LBL_INSC_EST_CLI, LBL_END_CLI, LBL_CID_CLI},
                     found);
    // For a code with no client, the labels are already empty and the focus returns to the code
    // box. Outcomes other than Found end here without filling the accounts.
    if (found.outcome == PartyLookup::Outcome::NotFound) {
        SetaFoco(TXT_CD_CLIENTE);
        return;
    }
    if (found.outcome != PartyLookup::Outcome::Found)
        return;
    // Becomes the entry's last field in runSaveRoutine, telling the individual save whether the
    // client had no kind-0 row when looked up.
    mNovaContaCliente = !found.hasAccountRow;
    TXT_CONTA_CONTABIL_CLIENTE->setText(found.analytic);
    TXT_CONTA_REDUZIDA_CLIENTE->setText(found.reduced);
    SetaFoco(TXT_CONTA_CONTABIL_CLIENTE);
}

void ClientAccountsPage::TXT_CD_CLIENTE_LostFocus()
{
    runPageHandler([&] { showLookup(lookupClient(TXT_CD_CLIENTE->text())); });
}

void ClientAccountsPage::CMD_LISTA_CLIENTE_Click()
{
    runPageHandler([&] {
        // Cleared first, so a search that stores nothing reads as an empty code instead of the
        // previous pick.
        gPesqRetorno1 = QVariant();
        searchClient();
        const QString code = gPesqRetorno1.toString().trimmed();
        // With no pick, the name and account boxes are emptied but the code box keeps its text.
        if (code.isEmpty()) {
            LBL_NOME_CLIENTE->clear();
            LBL_NOME_FANT_CLIENTE->clear();
            TXT_CONTA_CONTABIL_CLIENTE->clear();
            TXT_CONTA_REDUZIDA_CLIENTE->clear();
            MsgRegistroNaoLocalizado();
            return;
        }
        TXT_CD_CLIENTE->setText(code);
        showLookup(lookupClient(code));
    });
}

void ClientAccountsPage::CmdListarClientes_Click()
{
    runPageHandler([&] {
        PageBusy busy(this, windowBusy);
        // The count, progress and buttons are reset before listing, so a list that raises leaves
        // Save and Apply disabled.
        TXT_TOT_CLI->setText(QStringLiteral("0"));
        ProgressBar2->setValue(0);
        CmdGravarClientes->setEnabled(false);
        CmdCntClienteAplicar->setEnabled(false);
        clearAllGrids();
        // The type index and the "without account" tick go straight to the statement. listedRows
        // receives the stored rows the later grid save compares against.
        const int count = ListaClientes(CboTipoCliente->currentIndex(), ChkClientesSemConta->isChecked(),
                                        *TDBGClientes->grid(), mArrClientes, ProgressBar2, &listedRows);
        TXT_TOT_CLI->setText(partyCountText(count));
        ConfirmaEdicaoGrid(*TDBGClientes);
        // Enabled whatever the count, including 0 after a failed read.
        CmdGravarClientes->setEnabled(true);
        CmdCntClienteAplicar->setEnabled(true);
        TDBGClientes->grid()->refresh();
    });
}

void ClientAccountsPage::CmdCntClienteAplicar_Click()
{
    runPageHandler([&] {
        PageBusy busy(this, windowBusy);
        // An edit in progress is committed first, so applying the account doesn't lose the cell
        // being typed.
        ConfirmaEdicaoGrid(*TDBGClientes);
        // Writes the reduced and analytic accounts typed above into every row of mArrClientes,
        // then the grid is refreshed to show them.
        applyAccountToRows(mArrClientes, TXT_NR_CNT_RED_CLIENTE->text(), TXT_NR_CNT_CLIENTE->text(), ProgressBar2);
        TDBGClientes->grid()->refresh();
    });
}

LoadedRows ClientAccountsPage::individualRows() const
{
    // Reads the kind-0 row of the client the code box names when called, through clientAccountRow.
    // This is not the copy kept in lookedUpRows.
    return clientAccountRow(TXT_CD_CLIENTE->text());
}
