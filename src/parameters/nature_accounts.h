#pragma once
// The page "Natureza de movimentação" without a widget: the accounts of each movement nature and
// account type (GLB_MOV_OP_CNT_CTB) and the per-branch replacement items of a nature's plan items
// (GLB_MOV_OP_CNT_CTB_PRC_FILIAL, the frame "De Para de contas Contábeis por Filial").
//
// The page's controls are kept in NaturePage, which the window mirrors; the routines act on it as
// the handlers act on the controls.
#include "parameters/loaded_rows.h"

#include <QString>
#include <functional>

// ---- nature list -------------------------------------------------------------------------------

enum class NatureFilter { Active, ActiveWithoutRow, ActiveLinkedToPlan };

// The list's statement parts (tables, condition) for CarregaListaSQL: item text DS_MOV_OP, item
// data CD_MOV_OP, no order.
struct NatureListQuery {
    QString tables;
    QString condition;
};
NatureListQuery natureListQuery(NatureFilter filter);

// The filter a click on a filter box asks for: its own state alone decides.
NatureFilter natureFilterAfterClick(NatureFilter boxFilter, bool ticked);

// ---- the page ----------------------------------------------------------------------------------

enum class NatureSide { Debit, Credit };

struct NaturePage {
    QString description;      // TxtDsMovimentacaoContabil
    QString debitAccount;     // TXT_NR_CONTA_MOV_OP_DEB
    QString creditAccount;    // TXT_NR_CONTA_MOV_OP_CRED
    QString debitReduced;     // TXT_NR_CONTA_RED_MOV_OP_DEB
    QString creditReduced;    // TXT_NR_CONTA_RED_MOV_OP_CRED
    QString natureLabel;      // LBL_DS_MOV_OP
    QString debitItemLabel = QStringLiteral("Cod.Conta:");   // LBL_CNT_DEB
    QString creditItemLabel = QStringLiteral("Cod.Conta:");  // LBL_CNT_CRED
    bool debitWarning = false;   // LBL_VINC_PLANO_DEB shown
    bool creditWarning = false;  // LBL_VINC_PLANO_CRED shown
    QString debitItem;        // bound value of CboPlanoContasDeb; empty: no item chosen
    QString creditItem;       // bound value of CboPlanoContasCred
    bool useBranchCentre = false;     // ChkUtilizarCentroCustoVinculadoFilial
    bool creditCentre = false;        // ChkAplicarCentroCustoCredito
    bool debitCentre = false;         // ChkAplicarCentroCustoDebito
    bool creditCentreEnabled = true;
    bool debitCentreEnabled = true;
    bool noCounterpartCode = false;   // ChkCodTerceiroArqTexto (never shown)
};

// Sets a cost-centre flag; a change of state runs its reaction: the partner is enabled exactly
// when this flag is off and is switched off (running its own reaction), and a flag switched on
// switches "Utilizar centro de custo vinculado a filial" on.
void setCentreFlag(NaturePage &page, NatureSide side, bool ticked);

// Loads nature `nature` and its row of account type `type` into the page. A failed read leaves the
// page emptied and gives false. `loaded`, when given, receives that row as stored just before the
// page's read, for the save to compare (its lock: every row of the nature, whose flag the save may
// write); it stays empty when the read failed.
bool CarregaContasNatureza(NaturePage &page, qint32 nature, int type, LoadedRows *loaded = nullptr);

// The apply of one side: the chosen plan item's analytic code, reduced number and code.
void aplicaContaPlano(NaturePage &page, NatureSide side);
// A click on a plan combo: empties the side's boxes, then applies.
void clicaComboPlano(NaturePage &page, NatureSide side);

// The checks of the "&Gravar" button before the save road, in order.
enum class NatureCheck { Passed, NoDescription, NoItem, NoLinkBranch };
QString msgNaturezaSemDescricao();
QString msgSelecioneContaContabil();
QString msgSelecioneFilialVinculo();
// Shows the first failure's message (the second raises error 9999 "Escolha uma natureza de
// movimentação." with the source "Parametrização de contas contábeis"). `saveLinkTicked` is the
// link box ticked under "Gravar Vínculo".
NatureCheck validaNaturezaMov(const NaturePage &page, bool natureSelected, int vinculoPorFilial, bool saveLinkTicked,
                              bool linkBranchChosen);

// The save of the nature's row, inside the save road's transaction: the row of the nature and type
// replaced, keeping the stored counterpart-code flag of the row it replaces. -1 when written.
// Raises errors: a reduced box that is not a whole number raises error 13 before any statement.
qint16 GravaContasNaturezaMov(const NaturePage &page, qint32 nature, int type, int vinculoPorFilial);

// What the save road does to the page between the nature save and the link save.
void limpaContasNaturezaAposGravar(NaturePage &page);

// ---- per-branch replacement items --------------------------------------------------------------

struct NatureLinkFrame {
    QString debitAccountLabel = QStringLiteral("Contabil: ");    // LBL_DEPARA_DEB_CTB
    QString debitReducedLabel = QStringLiteral("Reduzida: ");    // LBL_DEPARA_DEB_RED
    QString debitCodeLabel = QStringLiteral("Cod.Conta: ");      // LBL_DEPARA_DEB_CNT
    QString creditAccountLabel = QStringLiteral("Contabil: ");   // LBL_DEPARA_CRED_CTB
    QString creditReducedLabel = QStringLiteral("Reduzida: ");   // LBL_DEPARA_CRED_RED
    QString creditCodeLabel = QStringLiteral("Cod.Conta: ");     // LBL_DEPARA_CRED_CNT
    QString debitReplacement;    // bound value of CboContasDebDePara
    QString creditReplacement;   // bound value of CboContasCredDePara
    bool deleteMode = false;     // ChkVincFilial's caption: "Excluir Vínculo" (else "Gravar Vínculo")
    bool ticked = false;         // ChkVincFilial
    QString branch;              // CBO_FILIAL's chosen branch code; empty: none
    qint16 linkBranch = 0;       // mCdFilialVinculo
};

QString linkBoxCaption(const NatureLinkFrame &frame);

void LimpaVinculoFilialNatureza(NatureLinkFrame &frame);
// Loads the link of the nature, type and chosen branch. False when no branch is chosen (after
// "Selecione a Filial!").
bool CarregaVinculoFilialNatureza(NatureLinkFrame &frame, qint32 nature, int type);
// A click on a replacement combo: the chosen item's accounts in the labels.
void mostraItemVinculo(NatureLinkFrame &frame, NatureSide side);
// The link save: -1 with the box unticked (nothing written) or when written, 0 after a message.
// Raises errors.
qint16 GravaVinculoFilialNatureza(const NatureLinkFrame &frame, const NaturePage &page, qint32 nature, int type);
// What the user's click on the link box (which has already changed its tick) writes: nothing (the
// box unticked under "Gravar Vínculo", or no branch chosen under "Excluir Vínculo"), the link's
// save or its delete. Both run on the window's save road (ParameterWrite::NatureLinkSave,
// NatureLinkDelete), which locks the link's row (natureLinkRows) first.
enum class LinkClick { Nothing, Save, Delete };
LinkClick linkClickWrite(const NatureLinkFrame &frame);
// The link row of the nature, type and branch: what the link's save and delete write.
LoadedRows natureLinkRows(qint32 nature, int type, qint16 linkBranch);
// The link's delete inside the save road's transaction: true when the statement ran.
bool ExcluiVinculoFilialNatureza(const NatureLinkFrame &frame, qint32 nature, int type);
// The frame after a committed delete: emptied, back to "Gravar Vínculo", unticked.
void vinculoExcluido(NatureLinkFrame &frame);
