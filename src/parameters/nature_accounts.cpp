/*
 * Loads, checks and saves the accounts of one movement nature and account type, and the per-branch
 * replacement items of its plan items, by acting on the NaturePage and NatureLinkFrame structs
 * that mirror the window's controls. CarregaContasNatureza fills the page from GLB_MOV_OP and
 * GLB_MOV_OP_CNT_CTB and can also read the LoadedRows that the save road compares and locks.
 * aplicaContaPlano and mostraItemVinculo fill the page's boxes and labels from the working
 * company's plan item in GLB_DESP_REC. Both writes delete the old row and insert a new one through
 * the shared gArrCampos/gArrValores lists, whose positions must match. linkClickWrite decides
 * whether a click on the link box saves or deletes the row that natureLinkRows locks.
 */
#include "parameters/nature_accounts.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "parameters/parameter_statements.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"

#include <optional>

namespace {

// The nature's own row (GLB_MOV_OP), which every write of its accounts and links locks first: a
// nature without an account row yet has nothing else to lock.
LoadedRows::Also natureRowLockedFirst(qint32 nature)
{
    // The condition picks the single row of this nature: for nature 7 it reads "CD_MOV_OP = 7".
    return {QStringLiteral("GLB_MOV_OP"), QStringLiteral("CD_MOV_OP = %1").arg(nature), QStringLiteral("CD_MOV_OP")};
}

const QString kNatureTable = QStringLiteral("GLB_MOV_OP_CNT_CTB");
const QString kLinkTable = QStringLiteral("GLB_MOV_OP_CNT_CTB_PRC_FILIAL");
// The two captions differ only by the space after the period. A load shows the first and an apply
// shows the second, so a label's caption shows whether its value came from the stored row or from
// a fresh apply.
const QString kLoadedItemCaption = QStringLiteral("Cod. Conta:");
const QString kAppliedItemCaption = QStringLiteral("Cod.Conta:");

// A field as text, NULL as an empty text.
QString text(const Recordset &rs, const QString &name)
{
    return rs.field(name).textOrEmpty();
}

// A whole-number field, NULL (or anything that is no number) as 0.
qint64 number(const Recordset &rs, const QString &name)
{
    const QVariant value = rs.value(name);
    return value.isNull() ? 0 : value.toLongLong();
}

// A box that may be empty: empty stays empty (the insert leaves the column out), anything else
// must be a whole number.
QString optionalNumber(const QString &box)
{
    // A box holding only spaces counts as empty. Any other text goes through checkedWholeNumber,
    // which raises instead of returning when the text is not a whole number.
    return box.trimmed().isEmpty() ? QString() : checkedWholeNumber(box);
}

QString flag(bool on)
{
    // Flags are stored as the text 1 or 0 among the insert values.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString natureCondition(qint32 nature, int type)
{
    // Both values are integers, so they go in as plain numbers: nature 7 and type 2 give
    // "CD_MOV_OP = 7 AND TIPO_CONTA = 2".
    return QStringLiteral("CD_MOV_OP = %1 AND TIPO_CONTA = %2").arg(nature).arg(type);
}

// The text of a replacement item's value as a number in plain decimal form; a text that is no
// whole number is shown as it stands.
QString plainNumber(const QString &value)
{
    const QString trimmed = value.trimmed();
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    // "0042" gives "42". "1.1.01" is not a whole number, so it comes back as it stands.
    return ok ? QString::number(whole) : trimmed;
}

// The analytic account (NR_CNT), reduced number (CD_CNT_CTB_RED) and code (CD_DESP_REC) of one
// plan row.
struct PlanItem {
    QString account;
    QString reduced;
    QString code;
};

// The working company's plan item `code`; nothing when there is none or the read failed.
std::optional<PlanItem> readPlanItem(const QString &code)
{
    Recordset rs;
    const QString condition =
        QStringLiteral("CD_EMP = %1 AND CD_DESP_REC = %2").arg(gCdEmp).arg(checkedWholeNumber(code));
    if (!AbreRecordset(rs, QStringLiteral("GLB_DESP_REC"), QStringLiteral("NR_CNT, CD_CNT_CTB_RED, CD_DESP_REC"), condition,
                       QString(), false, false, QString(), false))
        return std::nullopt;
    return PlanItem{text(rs, QStringLiteral("NR_CNT")), text(rs, QStringLiteral("CD_CNT_CTB_RED")),
                    text(rs, QStringLiteral("CD_DESP_REC"))};
}

} // namespace

// ---- nature list -----------------------------------------------------------------------------------

NatureListQuery natureListQuery(NatureFilter filter)
{
    NatureListQuery query;
    query.tables = QStringLiteral("GLB_MOV_OP");
    // Only natures with STS_MOV = 0 are listed. The Active filter adds nothing more.
    query.condition = QStringLiteral("GLB_MOV_OP.STS_MOV = 0");
    const QString rows = QStringLiteral("SELECT 1 FROM GLB_MOV_OP_CNT_CTB WHERE GLB_MOV_OP_CNT_CTB.CD_MOV_OP = GLB_MOV_OP.CD_MOV_OP");
    // ActiveWithoutRow keeps natures that have no account row of any type. ActiveLinkedToPlan
    // keeps natures with at least one row whose credit or debit plan item is above zero.
    if (filter == NatureFilter::ActiveWithoutRow)
        query.condition += QStringLiteral(" AND NOT EXISTS (") + rows + QStringLiteral(")");
    else if (filter == NatureFilter::ActiveLinkedToPlan)
        query.condition += QStringLiteral(" AND EXISTS (") + rows
                           + QStringLiteral(" AND (GLB_MOV_OP_CNT_CTB.CD_CTA_CRED > 0 OR GLB_MOV_OP_CNT_CTB.CD_CTA_DEB > 0))");
    return query;
}

NatureFilter natureFilterAfterClick(NatureFilter boxFilter, bool ticked)
{
    // Unticking any filter box goes back to Active, whichever box it was.
    return ticked ? boxFilter : NatureFilter::Active;
}

// ---- the page ------------------------------------------------------------------------------------

void setCentreFlag(NaturePage &page, NatureSide side, bool ticked)
{
    bool &self = side == NatureSide::Credit ? page.creditCentre : page.debitCentre;
    // An unchanged state returns at once. This stops the recursion, because the partner's call
    // with false ends as soon as the partner is already off.
    if (self == ticked)
        return;
    self = ticked;
    const NatureSide partner = side == NatureSide::Credit ? NatureSide::Debit : NatureSide::Credit;
    (partner == NatureSide::Credit ? page.creditCentreEnabled : page.debitCentreEnabled) = !ticked;
    // Trace of ticking credit while debit is on: credit turns on and debit is disabled. The debit
    // call turns debit off and enables credit. It then calls back with credit false, which turns
    // credit off and enables debit again. Both end off and enabled, so the check below leaves
    // useBranchCentre alone.
    setCentreFlag(page, partner, false);
    // The partner's reaction may have switched this flag off again.
    if (self)
        page.useBranchCentre = true;
}

bool CarregaContasNatureza(NaturePage &page, qint32 nature, int type, LoadedRows *loaded)
{
    // The output is reset first, so any early false return leaves it empty.
    if (loaded)
        *loaded = LoadedRows();
    // The page is emptied before any read, so a failure leaves the page empty. useBranchCentre is
    // cleared first; the two calls below pass false, so they never set it again.
    page.description.clear();
    page.creditAccount.clear();
    page.debitAccount.clear();
    page.creditReduced.clear();
    page.debitReduced.clear();
    page.natureLabel.clear();
    page.debitItem.clear();
    page.creditItem.clear();
    page.debitItemLabel = kLoadedItemCaption;
    page.creditItemLabel = kLoadedItemCaption;
    page.debitWarning = false;
    page.creditWarning = false;
    page.useBranchCentre = false;
    setCentreFlag(page, NatureSide::Credit, false);
    setCentreFlag(page, NatureSide::Debit, false);

    // Read before the page's row: another clerk's save between the two reads makes the save refuse.
    LoadedRows rows;
    // The lock condition covers every account type of the nature, ordered by TIPO_CONTA, together
    // with the nature's own row. The save's flag update writes all of those rows.
    if (loaded) {
        rows.tables = rows.lockTable = kNatureTable;
        rows.fields = QStringLiteral("CD_CTB_CNT_DEB, CD_CTB_CNT_RED_DEB, CD_CTB_CNT_CRED, CD_CTB_CNT_RED_CRED,"
                                     " DS_MOV_OP_CONTABIL, FLAG_USAR_CENTRO_CUSTO_FILIAL,"
                                     " FLAG_APLICAR_CENTRO_CUSTO_CREDITO, FLAG_APLICAR_CENTRO_CUSTO_DEBITO, CD_CTA_DEB,"
                                     " CD_CTA_CRED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT");
        rows.condition = natureCondition(nature, type);
        rows.lockCondition = QStringLiteral("CD_MOV_OP = %1").arg(nature);
        rows.lockOrder = QStringLiteral("TIPO_CONTA");
        rows.alsoLocked << natureRowLockedFirst(nature);
        if (!readLoadedRows(rows))
            return false;
    }
    Recordset rs;
    // The label is filled only when the nature row is found. Nature 42 gives "00042 - " followed
    // by its description; rightJustified pads and does not cut, so 123456 stays whole.
    if (AbreRecordset(rs, QStringLiteral("GLB_MOV_OP"), QStringLiteral("CD_MOV_OP, DS_MOV_OP"),
                      QStringLiteral("CD_MOV_OP = %1").arg(nature), QString(), false, false, QString(), false))
        page.natureLabel = QString::number(nature).rightJustified(5, QLatin1Char('0')) + QStringLiteral(" - ")
                           + text(rs, QStringLiteral("DS_MOV_OP"));
    if (!AbreRecordset(rs, kNatureTable, QStringLiteral("*"), natureCondition(nature, type), QString(), false, false,
                       QString(), false)) {
        // A failed open returns false. "No row" is not a failure: the page stays empty, the result
        // is true and the rows read above are still handed back.
        if (lastRecordsetOpenFailed())
            return false;
        if (loaded)
            *loaded = rows;
        return true;
    }
    // The rows are handed over only after the page's own read has succeeded.
    if (loaded)
        *loaded = rows;
    page.description = text(rs, QStringLiteral("DS_MOV_OP_CONTABIL"));
    page.creditAccount = text(rs, QStringLiteral("CD_CTB_CNT_CRED"));
    page.debitAccount = text(rs, QStringLiteral("CD_CTB_CNT_DEB"));
    page.creditReduced = text(rs, QStringLiteral("CD_CTB_CNT_RED_CRED"));
    page.debitReduced = text(rs, QStringLiteral("CD_CTB_CNT_RED_DEB"));
    page.useBranchCentre = number(rs, QStringLiteral("FLAG_USAR_CENTRO_CUSTO_FILIAL")) != 0;
    setCentreFlag(page, NatureSide::Credit, number(rs, QStringLiteral("FLAG_APLICAR_CENTRO_CUSTO_CREDITO")) != 0);
    setCentreFlag(page, NatureSide::Debit, number(rs, QStringLiteral("FLAG_APLICAR_CENTRO_CUSTO_DEBITO")) != 0);
    page.noCounterpartCode = number(rs, QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")) != 0;
    const qint64 debit = number(rs, QStringLiteral("CD_CTA_DEB"));
    const qint64 credit = number(rs, QStringLiteral("CD_CTA_CRED"));
    // An item of 0 (or NULL) shows the warning and leaves the item empty under the loaded caption.
    // Item 315 gives the item "315" and the label "Cod. Conta:315", with no space because the
    // caption ends in a colon.
    if (debit == 0) {
        page.debitWarning = true;
    } else {
        page.debitItem = QString::number(debit);
        page.debitItemLabel = kLoadedItemCaption + page.debitItem;
    }
    if (credit == 0) {
        page.creditWarning = true;
    } else {
        page.creditItem = QString::number(credit);
        page.creditItemLabel = kLoadedItemCaption + page.creditItem;
    }
    return true;
}

void aplicaContaPlano(NaturePage &page, NatureSide side)
{
    const bool debit = side == NatureSide::Debit;
    const QString item = debit ? page.debitItem : page.creditItem;
    // With no item chosen the label is left as it was.
    if (item.trimmed().isEmpty())
        return;
    QString &label = debit ? page.debitItemLabel : page.creditItemLabel;
    // The caption is reset before the read, so a failed read shows a bare "Cod.Conta:" while the
    // account boxes keep their old text. A found code 315 gives "Cod.Conta: 315".
    label = kAppliedItemCaption;
    const std::optional<PlanItem> found = readPlanItem(item);
    if (!found)
        return;
    (debit ? page.debitAccount : page.creditAccount) = found->account;
    (debit ? page.debitReduced : page.creditReduced) = found->reduced;
    label = kAppliedItemCaption + QStringLiteral(" ") + found->code;
}

void clicaComboPlano(NaturePage &page, NatureSide side)
{
    // The side's boxes are emptied first, so when the plan item is not found they stay empty
    // instead of showing the previous item's accounts.
    if (side == NatureSide::Debit) {
        page.debitAccount.clear();
        page.debitReduced.clear();
    } else {
        page.creditAccount.clear();
        page.creditReduced.clear();
    }
    aplicaContaPlano(page, side);
}

QString msgNaturezaSemDescricao()
{
    return QStringLiteral("Informe a descrição da natureza de movimentação para a contabilidade.");
}

QString msgSelecioneContaContabil()
{
    return QStringLiteral("Selecione uma Conta Contábil!");
}

QString msgSelecioneFilialVinculo()
{
    return QStringLiteral("Selecione a Filial ou desmarque a opção Gravar Vínculo!");
}

NatureCheck validaNaturezaMov(const NaturePage &page, bool natureSelected, int vinculoPorFilial, bool saveLinkTicked,
                              bool linkBranchChosen)
{
    // The checks run in this order and stop at the first failure. A missing nature raises an error
    // instead of returning a result.
    if (page.description.trimmed().isEmpty()) {
        MsgAdvertencia(msgNaturezaSemDescricao());
        return NatureCheck::NoDescription;
    }
    if (!natureSelected)
        throw RunTimeError(ERRO_DADOS_USUARIO, QStringLiteral("Parametrização de contas contábeis"),
                           QStringLiteral("Escolha uma natureza de movimentação."));
    if (page.debitItem.trimmed().isEmpty() && page.creditItem.trimmed().isEmpty()) {
        MsgInformacao(msgSelecioneContaContabil());
        return NatureCheck::NoItem;
    }
    // The branch is required only in per-branch mode (vinculoPorFilial 1) and only when the link
    // box is ticked.
    if (vinculoPorFilial == 1 && saveLinkTicked && !linkBranchChosen) {
        MsgInconsistencia(msgSelecioneFilialVinculo());
        return NatureCheck::NoLinkBranch;
    }
    return NatureCheck::Passed;
}

qint16 GravaContasNaturezaMov(const NaturePage &page, qint32 nature, int type, int vinculoPorFilial)
{
    // Every number is checked before the first statement.
    const QString natureCode = checkedWholeNumber(QString::number(nature));
    const QString typeCode = checkedWholeNumber(QString::number(type));
    const QString debitReduced = optionalNumber(page.debitReduced);
    const QString creditReduced = optionalNumber(page.creditReduced);
    const QString debitItem = optionalNumber(page.debitItem);
    const QString creditItem = optionalNumber(page.creditItem);
    const QString condition = natureCondition(nature, type);

    // The row being replaced keeps its counterpart-code flag (nothing on this page sets it while
    // the per-branch mode is off). The read raises on failure: a failure taken for "no row" would
    // reset the flag all the same.
    gSQL = QStringLiteral("SELECT FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM GLB_MOV_OP_CNT_CTB WHERE ") + condition;
    // This stays empty when there is no row or the stored flag is NULL. An empty value makes the
    // insert leave the column out.
    QString storedFlag;
    {
        Recordset rs = gConexao->openRecordset(gSQL);
        if (!rs.eof() && !rs.isNull(0))
            storedFlag = QString::number(rs.value(0).toLongLong());
    }

    qint16 removed = 0;
    // The row of this nature and type is deleted and then inserted again. Any step that reports
    // failure makes the save return 0.
    if (!ExcluiRegistro(kNatureTable, condition, removed, false))
        return 0;
    // There are thirteen column names here and thirteen values below, paired by position, so both
    // lists must change together.
    gArrCampos = QStringList{QStringLiteral("CD_MOV_OP"),
                             QStringLiteral("CD_CTB_CNT_DEB"),
                             QStringLiteral("CD_CTB_CNT_RED_DEB"),
                             QStringLiteral("CD_CTB_CNT_CRED"),
                             QStringLiteral("CD_CTB_CNT_RED_CRED"),
                             QStringLiteral("TIPO_CONTA"),
                             QStringLiteral("DS_MOV_OP_CONTABIL"),
                             QStringLiteral("FLAG_USAR_CENTRO_CUSTO_FILIAL"),
                             QStringLiteral("FLAG_APLICAR_CENTRO_CUSTO_CREDITO"),
                             QStringLiteral("FLAG_APLICAR_CENTRO_CUSTO_DEBITO"),
                             QStringLiteral("CD_CTA_DEB"),
                             QStringLiteral("CD_CTA_CRED"),
                             QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")};
    gArrValores = QStringList{natureCode,
                              sqlTextLiteral(page.debitAccount.trimmed()),
                              debitReduced,
                              sqlTextLiteral(page.creditAccount.trimmed()),
                              creditReduced,
                              typeCode,
                              sqlTextLiteral(page.description.trimmed()),
                              flag(page.useBranchCentre),
                              flag(page.creditCentre),
                              flag(page.debitCentre),
                              debitItem,
                              creditItem,
                              storedFlag};
    if (!IncluiRegistro(kNatureTable, gArrCampos, gArrValores, false, false, QString()))
        return 0;
    // In per-branch mode the page's flag is written over the copy kept above, and on every account
    // type of the nature, since the condition names only CD_MOV_OP. This is why the load locks all
    // of the nature's rows.
    if (vinculoPorFilial == 1) {
        qint32 changed = 0;
        if (!AlteraRegistro(kNatureTable, {QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")},
                            {flag(page.noCounterpartCode)}, QStringLiteral("CD_MOV_OP = ") + natureCode, changed, false,
                            false))
            return 0;
    }
    // -1 means the row was written; 0 means some step reported failure.
    return -1;
}

void limpaContasNaturezaAposGravar(NaturePage &page)
{
    // Unlike the load, this keeps the chosen items, their labels, the warnings and the nature
    // label.
    page.description.clear();
    page.debitAccount.clear();
    page.creditAccount.clear();
    page.debitReduced.clear();
    page.creditReduced.clear();
    page.useBranchCentre = false;
    setCentreFlag(page, NatureSide::Credit, false);
    setCentreFlag(page, NatureSide::Debit, false);
}

// ---- per-branch replacement items ---------------------------------------------------------------

QString linkBoxCaption(const NatureLinkFrame &frame)
{
    return frame.deleteMode ? QStringLiteral("Excluir Vínculo") : QStringLiteral("Gravar Vínculo");
}

void LimpaVinculoFilialNatureza(NatureLinkFrame &frame)
{
    // The empty captions spell "Contabil: " without the accent, like the struct defaults. The
    // filled labels use "Contábil: ".
    frame.debitAccountLabel = QStringLiteral("Contabil: ");
    frame.creditAccountLabel = QStringLiteral("Contabil: ");
    frame.debitReducedLabel = QStringLiteral("Reduzida: ");
    frame.creditReducedLabel = QStringLiteral("Reduzida: ");
    frame.debitCodeLabel = QStringLiteral("Cod.Conta: ");
    frame.creditCodeLabel = QStringLiteral("Cod.Conta: ");
    frame.creditReplacement.clear();
    frame.debitReplacement.clear();
}

bool CarregaVinculoFilialNatureza(NatureLinkFrame &frame, qint32 nature, int type)
{
    // A missing branch stops here before the frame is touched.
    if (frame.branch.trimmed().isEmpty()) {
        MsgInconsistencia(QStringLiteral("Selecione a Filial!"));
        return false;
    }
    // The frame is emptied and put back in save mode before the read, so "no link" leaves it ready
    // for "Gravar Vínculo".
    LimpaVinculoFilialNatureza(frame);
    frame.deleteMode = false;
    // The inner join on the credit replacement means a link whose credit item has no plan row is
    // not found. The left join lets the debit side be missing.
    const QString tables = QStringLiteral(
        "GLB_MOV_OP_CNT_CTB_PRC_FILIAL L INNER JOIN GLB_DESP_REC C ON C.CD_DESP_REC = L.CD_CTA_CRED_VINC"
        " LEFT JOIN GLB_DESP_REC D ON D.CD_DESP_REC = L.CD_CTA_DEB_VINC");
    const QString fields = QStringLiteral(
        "C.NR_CNT AS NR_CNT_CRED, C.CD_CNT_CTB_RED AS RED_CRED, C.CD_DESP_REC AS CD_CRED, D.NR_CNT AS NR_CNT_DEB,"
        " D.CD_CNT_CTB_RED AS RED_DEB, D.CD_DESP_REC AS CD_DEB");
    const QString condition = QStringLiteral("L.CD_MOV_OP = %1 AND L.TIPO_CONTA = %2 AND L.CD_FILIAL = %3")
                                  .arg(nature)
                                  .arg(type)
                                  .arg(checkedWholeNumber(frame.branch));
    Recordset rs;
    // When no row is found (or the read fails), the result is still true and the frame stays in
    // save mode.
    if (!AbreRecordset(rs, tables, fields, condition, QString(), false, false, QString(), true))
        return true;
    // A found link switches the box to "Excluir Vínculo" and clears its tick, so the user's next
    // tick asks for the delete.
    frame.deleteMode = true;
    frame.ticked = false;
    frame.creditAccountLabel = QStringLiteral("Contábil: ") + text(rs, QStringLiteral("NR_CNT_CRED"));
    frame.creditReducedLabel = QStringLiteral("Reduzida: ") + text(rs, QStringLiteral("RED_CRED"));
    frame.creditCodeLabel = QStringLiteral("Cod.Conta: ") + text(rs, QStringLiteral("CD_CRED"));
    frame.creditReplacement = text(rs, QStringLiteral("CD_CRED"));
    // The debit labels are filled only when the left join matched a debit item. Otherwise they
    // keep the empty captions set above.
    if (!rs.isNull(QStringLiteral("CD_DEB"))) {
        frame.debitAccountLabel = QStringLiteral("Contábil: ") + text(rs, QStringLiteral("NR_CNT_DEB"));
        frame.debitReducedLabel = QStringLiteral("Reduzida: ") + text(rs, QStringLiteral("RED_DEB"));
        frame.debitCodeLabel = QStringLiteral("Cod.Conta: ") + text(rs, QStringLiteral("CD_DEB"));
        frame.debitReplacement = text(rs, QStringLiteral("CD_DEB"));
    }
    return true;
}

void mostraItemVinculo(NatureLinkFrame &frame, NatureSide side)
{
    const bool debit = side == NatureSide::Debit;
    // Only the debit side first sets its account label to this combined caption, so an empty item
    // or a failed read leaves that caption. The credit labels keep their earlier text.
    if (debit)
        frame.debitAccountLabel = QStringLiteral("Contábil:        Red.:  ");
    const QString item = debit ? frame.debitReplacement : frame.creditReplacement;
    if (item.trimmed().isEmpty())
        return;
    const std::optional<PlanItem> found = readPlanItem(item);
    if (!found)
        return;
    (debit ? frame.debitAccountLabel : frame.creditAccountLabel) = QStringLiteral("Contábil: ") + plainNumber(found->account);
    (debit ? frame.debitReducedLabel : frame.creditReducedLabel) = QStringLiteral("Reduzida: ") + plainNumber(found->reduced);
    (debit ? frame.debitCodeLabel : frame.creditCodeLabel) = QStringLiteral("Cod.Conta: ") + plainNumber(found->code);
}

qint16 GravaVinculoFilialNatureza(const NatureLinkFrame &frame, const NaturePage &page, qint32 nature, int type)
{
    // An unticked box writes nothing and counts as done.
    if (!frame.ticked)
        return -1;
    // The link row stores both of the page's plan items, so each side must be chosen.
    if (page.debitItem.trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Informe a conta contábil a Débito/Despesas."));
        return 0;
    }
    if (page.creditItem.trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Informe a conta contábil a Crédito/Receitas."));
        return 0;
    }
    // All values are built and checked before the delete, so a bad number raises before any
    // statement runs. The branch comes from linkBranch, not from the combo.
    const QString branch = checkedWholeNumber(QString::number(frame.linkBranch));
    // The order follows the column list below: nature, branch, type, debit item, credit item,
    // debit replacement, credit replacement. An empty replacement leaves its column out.
    const QStringList values{QString::number(nature),          branch,
                             QString::number(type),            checkedWholeNumber(page.debitItem),
                             checkedWholeNumber(page.creditItem), optionalNumber(frame.debitReplacement),
                             optionalNumber(frame.creditReplacement)};
    qint16 removed = 0;
    // This removes the nature, type and branch row before inserting the new one.
    if (!ExcluiRegistro(kLinkTable, natureCondition(nature, type) + QStringLiteral(" AND CD_FILIAL = ") + branch, removed,
                        false))
        return 0;
    gArrCampos = QStringList{QStringLiteral("CD_MOV_OP"),   QStringLiteral("CD_FILIAL"),       QStringLiteral("TIPO_CONTA"),
                             QStringLiteral("CD_CTA_DEB"),  QStringLiteral("CD_CTA_CRED"),     QStringLiteral("CD_CTA_DEB_VINC"),
                             QStringLiteral("CD_CTA_CRED_VINC")};
    gArrValores = values;
    return IncluiRegistro(kLinkTable, gArrCampos, gArrValores, false, false, QString()) ? -1 : 0;
}

LinkClick linkClickWrite(const NatureLinkFrame &frame)
{
    // Save mode saves only when ticked. Delete mode deletes whenever a branch is chosen, whatever
    // the tick.
    if (!frame.deleteMode)
        return frame.ticked ? LinkClick::Save : LinkClick::Nothing;
    return frame.branch.trimmed().isEmpty() ? LinkClick::Nothing : LinkClick::Delete;
}

LoadedRows natureLinkRows(qint32 nature, int type, qint16 linkBranch)
{
    // Nature 7, type 2 and branch 3 give "CD_MOV_OP = 7 AND TIPO_CONTA = 2 AND CD_FILIAL = 3". The
    // nature's row is locked as well, as in the load.
    LoadedRows rows =
        rowsToLock(kLinkTable, natureCondition(nature, type) + QStringLiteral(" AND CD_FILIAL = %1").arg(linkBranch));
    rows.alsoLocked << natureRowLockedFirst(nature);
    return rows;
}

bool ExcluiVinculoFilialNatureza(const NatureLinkFrame &frame, qint32 nature, int type)
{
    qint16 removed = 0;
    // The branch is linkBranch, the same value natureLinkRows locks.
    const QString condition = natureCondition(nature, type) + QStringLiteral(" AND CD_FILIAL = ")
                              + checkedWholeNumber(QString::number(frame.linkBranch));
    return ExcluiRegistro(kLinkTable, condition, removed, false);
}

void vinculoExcluido(NatureLinkFrame &frame)
{
    LimpaVinculoFilialNatureza(frame);
    frame.deleteMode = false;
    frame.ticked = false;
}
