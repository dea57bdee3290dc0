/*
 * Formats Prosoft LC1 lines and writes the pass of miscellaneous entries. PassOutput holds the
 * file, the run and the lookups of a pass. For each source row a writer calls record, builds an
 * Lc1Line and hands it to writeLine, which numbers the line and lays out its fixed-width fields.
 * GravarLancamentosProsoft reads rows in the order given and carries the last debit and credit
 * accounts seen. It writes only on debit rows, pairing each one with the credit values carried
 * from earlier rows. A value that does not fit its field raises FieldTooWide with the 1-based row
 * and the field name.
 */
#include "layouts/prosoft_record.h"

#include "export/accounting_text.h"
#include "common/text_routines.h"
#include "platform/db/recordset.h"

namespace Prosoft {

namespace {

const QString kEstoque = QStringLiteral("NAT MOV 0-ESTOQUE");
const QString kIcms = QStringLiteral("NAT MOV 2-ICMS RECUPERAR");
const QString kPis = QStringLiteral("NAT MOV 3-PIS RECUPERAR");
const QString kCofins = QStringLiteral("NAT MOV 5-COFINS RECUPERAR");

// A stock movement: incoming (13) or outgoing (14) goods.
bool isStock(qint64 movimento)
{
    return movimento == 13 || movimento == 14;
}


} // namespace

QString accountField(const QString &account, bool reduced, int row, const char *field)
{
    // A reduced account must fit in five characters after zeroPattern. An analytic account is
    // never refused; it keeps only its last five characters.
    const QString formatted = FieldFormat::zeroPattern(account, 5);
    if (reduced && formatted.size() > 5)
        throw FieldTooWide{row, QString::fromUtf8(field), account};
    return formatted.right(5);
}

QString costCentreField(Money amount, const QString &account, int row, const char *field)
{
    // A cost centre is written only for a positive amount. At zero or below, the field is empty
    // and the code is not checked.
    if (!amount.isPositive())
        return QString();
    const QString formatted = FieldFormat::zeroPattern(account, 5);
    if (formatted.size() > 5)
        throw FieldTooWide{row, QString::fromUtf8(field), account};
    return formatted;
}

QString amountField(Money amount)
{
    // Uses a point as the decimal separator and no digit grouping.
    return FieldFormat::twoDecimalsUngrouped(amount, QLatin1Char('.'));
}

QString historyField(const QString &hist)
{
    // Special characters are removed first, then the text is cut to 120 characters. It is appended
    // without padding, so it ends each line.
    return RetiraCaracteresEspeciaisContabil(hist).left(120);
}

PassOutput::PassOutput(ExportBytes &file, const LayoutRun &run, Lookups &lookups)
    : mFile(file), mRun(run), mLookups(lookups)
{
}

void PassOutput::writeLine(const Lc1Line &line, int row)
{
    // The limit is checked before counting, so the line that would pass kMaxLines is refused with
    // the number it would have carried.
    if (mCounter >= kMaxLines)
        throw FieldTooWide{row, QStringLiteral("sequência"), QString::number(mCounter + 1)};
    // The counter is written twice on each line, after LC1 and again after the blank block, both
    // times as five digits.
    ++mCounter;
    const QDate d = line.date;
    mFile.appendLatin1("LC1");
    mFile.appendInteger(mCounter, 5);
    mFile.appendLatin1("   1");
    // A null date leaves eight blanks so the later fields keep their columns.
    if (d.isValid()) {
        mFile.appendInteger(d.day(), 2);
        mFile.appendInteger(d.month(), 2);
        mFile.appendInteger(d.year(), 4);
    } else {
        FieldFormat::appendBlanks(mFile, 8);
    }
    FieldFormat::appendBlanks(mFile, 10);
    mFile.appendInteger(mCounter, 5);
    FieldFormat::appendBlanks(mFile, 33);
    putLeft(mFile, line.debitAccount, 5, row, "conta débito");
    putLeft(mFile, line.debitParty, 14, row, "terceiro débito");
    putLeft(mFile, line.debitCostCentre, 5, row, "centro de custo débito");
    putLeft(mFile, line.creditAccount, 5, row, "conta crédito");
    putLeft(mFile, line.creditParty, 14, row, "terceiro crédito");
    putLeft(mFile, line.creditCostCentre, 5, row, "centro de custo crédito");
    putRight(mFile, amountField(line.amount), 16, row, "valor");
    mFile.append(line.history);
    mFile.endLine();
}

void PassOutput::record(const QDate &date, qint64 filial)
{
    // Rows come by date: the text of a date is made once per run of equal dates.
    if (!mHasDate || date != mLastDate) {
        // mHasDate makes the first row record its date even when it equals the default mLastDate.
        // The branch is recorded on every row.
        mRecorder.addDate(date.toString(QStringLiteral("dd/MM/yyyy")), {mRun.datasExportadas});
        mLastDate = date;
        mHasDate = true;
    }
    mRecorder.addBranch(filial, {mRun.filiaisExportadas});
}

void PassOutput::progress(int value, int maximum)
{
    // Progress and status are optional callbacks of the run; an unset one is skipped.
    if (mRun.progress)
        mRun.progress(value, maximum);
}

void PassOutput::status(const QString &caption)
{
    if (mRun.status)
        mRun.status(caption);
}

// ---- pass 1 ----------------------------------------------------------------------------------

namespace {

// Positions of the names given to SearchColumns in GravarLancamentosProsoft; both lists must stay
// in the same order.
enum EntryColumn {
    E_CD_FILIAL, E_DT_MOV, E_CD_MOVIMENTO, E_NR_DOC, E_VLR_LANC, E_TP_TRANSA, E_HIST, E_CNT_CONTABIL,
    E_CNT_REDUZIDA, E_CD_CNT, E_CD_CNT_RED, E_CD_CNT_RED_DEBITO, E_CNT_CENTRO_CUSTO, E_VLR_CENTRO_CUSTO,
    E_ORIG_CONTA, E_COD_VINC_ANT,
};

// The counterparty code of a stock row's invoice: empty when the document is no number, the
// invoice is not found or its nature writes none; more than 14 digits are refused.
QString invoicePartyCode(Lookups &lookups, int movimento, qint64 filial, const QString &nrDoc, const QDate &data,
                         int row)
{
    const QString numero = invoiceNumber(nrDoc);
    // Only a number reaches the statement: any other document has no invoice to look up.
    if (!FieldFormat::isDigitsOnly(numero))
        return QString();
    const InvoiceParty party = lookups.invoice(movimento, filial, numero, data);
    if (!party.found || party.semCodigo)
        return QString();
    // The code is the party's CGC/CPF after SoNumeros, and it must fit the 14-character party
    // field.
    const QString code = SoNumeros(party.cgcCpf);
    if (code.size() > 14)
        throw FieldTooWide{row, QStringLiteral("terceiro"), code};
    return code;
}

} // namespace

void GravarLancamentosProsoft(const Recordset &rs, PassOutput &out)
{
    const SearchColumns c(rs, {"CD_FILIAL", "DT_MOV", "CD_MOVIMENTO", "NR_DOC", "VLR_LANC", "TP_TRANSA", "HIST",
                               "CNT_CONTABIL", "CNT_REDUZIDA", "CD_CNT", "CD_CNT_RED", "CD_CNT_RED_DEBITO",
                               "CNT_CENTRO_CUSTO", "VLR_CENTRO_CUSTO", "ORIG_CONTA", "COD_VINC_ANT"});
    // Read once, this decides for every line whether reduced or analytic accounts are written, and
    // whether a too-wide account is refused.
    const bool reduzida = out.contaReduzida();
    Lookups &lookups = out.lookups();

    // Carried from row to row, across documents, dates and branches.
    QString debitoReduzida, debitoAnalitica, debitoCentro;
    QString creditoGeral, creditoIcms, creditoPis, creditoCofins, creditoAnalitica, creditoCentro;
    // Returns a reference to the credit slot for an origin. ICMS, PIS and COFINS each have their
    // own slot, and any other origin shares creditoGeral, so assigning through the result updates
    // that slot.
    const auto categoryOf = [&](const QString &origem) -> QString & {
        if (origem == kIcms)
            return creditoIcms;
        if (origem == kPis)
            return creditoPis;
        if (origem == kCofins)
            return creditoCofins;
        return creditoGeral;
    };
    const auto isTax = [](const QString &origem) { return origem == kIcms || origem == kPis || origem == kCofins; };

    const int rows = rs.recordCount();
    for (int r = 0; r < rows; ++r) {
        // 1-based row number, used only in FieldTooWide.
        const int row = r + 1;
        const QDate data = c.date(r, E_DT_MOV);
        const qint64 filial = c.integer(r, E_CD_FILIAL);
        const int movimento = int(c.integer(r, E_CD_MOVIMENTO));
        // Every row is recorded, credit or debit, even though only debit rows write a line.
        out.record(data, filial);
        const QString historico = historyField(c.text(r, E_HIST));
        const QString contabil = c.text(r, E_CNT_CONTABIL);
        const QString origem = c.text(r, E_ORIG_CONTA);
        const QString centro = costCentreField(c.money(r, E_VLR_CENTRO_CUSTO), c.text(r, E_CNT_CENTRO_CUSTO), row,
                                               "centro de custo");
        // The linked account of a stock row's item, when the row has an account and an item.
        const auto linked = [&](bool debito) -> QString {
            // A row without an account skips the link even when it is a stock row, so the lookup
            // does not run.
            if (!isStock(movimento) || contabil.isEmpty() || c.isNull(r, E_COD_VINC_ANT))
                return QString();
            return lookups.linkedAccount(debito, filial, c.integer(r, E_COD_VINC_ANT));
        };

        const bool debito = c.text(r, E_TP_TRANSA) == QLatin1String("D");
        if (debito) {
            const QString vinculada = linked(true);
            // An empty linked account falls back to the row's own CD_CNT_RED_DEBITO.
            debitoReduzida = vinculada.isEmpty() ? c.text(r, E_CD_CNT_RED_DEBITO) : vinculada;
            debitoAnalitica = contabil;
            debitoCentro = centro;
        } else {
            // A stock credit always sets the general slot, and a tax origin also sets its tax
            // slot. A non-stock tax credit leaves the general slot as it was.
            if (isStock(movimento)) {
                const QString vinculada = linked(false);
                creditoGeral = vinculada.isEmpty() ? c.text(r, E_CD_CNT_RED) : vinculada;
                if (isTax(origem))
                    categoryOf(origem) = c.text(r, E_CNT_REDUZIDA);
            } else if (isTax(origem)) {
                categoryOf(origem) = c.text(r, E_CNT_REDUZIDA);
            } else {
                creditoGeral = c.text(r, E_CD_CNT_RED);
            }
            creditoAnalitica = c.text(r, E_CD_CNT);
            creditoCentro = centro;
        }

        // Lines are written only here, and a debit row takes the credit slot of its own origin.
        // For example, a credit ICMS row stores its reduced account in creditoIcms. A later debit
        // ICMS row then writes that account as the credit account when reduced accounts are used.
        if (debito) {
            QString terceiro;
            // The invoice party is looked up only for the stock nature on a stock row.
            if (origem == kEstoque && isStock(movimento))
                terceiro = invoicePartyCode(lookups, movimento, filial, c.text(r, E_NR_DOC), data, row);
            Lc1Line line;
            line.date = data;
            line.debitAccount = accountField(reduzida ? debitoReduzida : debitoAnalitica, reduzida, row, "conta débito");
            line.creditAccount
                = accountField(reduzida ? categoryOf(origem) : creditoAnalitica, reduzida, row, "conta crédito");
            // Outgoing goods (14) put the party on the debit side, incoming goods (13) on the
            // credit side.
            line.debitParty = movimento == 14 ? terceiro : QString();
            line.creditParty = movimento == 13 ? terceiro : QString();
            line.debitCostCentre = debitoCentro;
            line.creditCostCentre = creditoCentro;
            line.amount = c.money(r, E_VLR_LANC);
            line.history = historico;
            out.writeLine(line, row);
        }
        out.progress(r + 1, rows);
    }
}

} // namespace Prosoft
