#include "layouts/dominio_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

#include <string>
#include <vector>

namespace {

enum Col { TpTransa, CntReduzida, CntContabil, VlrLanc, Hist, TipoLancto, CdMovimento, DtMov, CdFilialContab,
           NmProcedure, CdGrpEcon, FilialMtz, CdLanc };

// The history: the accounting clean-up, and a ";" (which would add a field) as a blank.
const ExportByteMap &historyMap()
{
    static const ExportByteMap map = accountingTextMap({u';'});
    return map;
}

// A batch key, built as the bytes of its text: two keys are equal exactly when their texts are.
class BatchKey {
public:
    void clear() { mBytes.clear(); }
    // A whole number through the pattern "000" ("0000..." of `digits`).
    void number(qint64 value, int digits)
    {
        if (value < 0) {
            mBytes += '-';
            mBytes += std::to_string(-value);
            return;
        }
        const std::string text = std::to_string(value);
        if (int(text.size()) < digits)
            mBytes.append(size_t(digits) - text.size(), '0');
        mBytes += text;
    }
    // An amount as the plain regional number with every "," and "." taken out.
    void amountDigits(Money value, QChar decimalSeparator)
    {
        const FieldFormat::NeededDecimals n = FieldFormat::neededDecimalsOf(value);
        if (value.units() < 0)
            mBytes += '-';
        mBytes += std::to_string(n.whole);
        if (n.digits == 0)
            return;
        if (decimalSeparator != QLatin1Char(',') && decimalSeparator != QLatin1Char('.'))
            text(QString(decimalSeparator));
        const std::string f = std::to_string(n.fraction);
        mBytes.append(size_t(n.digits) - f.size(), '0');
        mBytes += f;
    }
    // A date in the regional short form (day, month, year).
    void shortDate(const QDate &date, const RegionalSettings &rs)
    {
        int y = 0, m = 0, d = 0;
        date.getDate(&y, &m, &d);
        if (!date.isValid() || y < 1000 || y > 9999 || rs.dateSeparator.unicode() >= 0x80) {
            text(RegionalFormat::shortDate(date, rs));
            return;
        }
        const char sep = char(rs.dateSeparator.unicode());
        const char out[10] = {char('0' + d / 10), char('0' + d % 10), sep, char('0' + m / 10), char('0' + m % 10), sep,
                              char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10)};
        mBytes.append(out, 10);
    }
    // A date as "ddmmyyyy".
    void compactDate(const QDate &date) { text(date.toString(QStringLiteral("ddMMyyyy"))); }
    void text(QStringView text)
    {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                mBytes += char(u);
            } else {
                mBytes += char(0xC0 | (u >> 11)); // any encoding that keeps texts apart will do
                mBytes += char(0x80 | ((u >> 6) & 0x1F));
                mBytes += char(0x80 | (u & 0x3F));
            }
        }
    }
    bool operator==(const BatchKey &other) const { return mBytes == other.mBytes; }
    void swap(BatchKey &other) { mBytes.swap(other.mBytes); }

private:
    std::string mBytes;
};

// What the first pass settles for each row, from the rows before it: the batch header written
// before the row's line, and whether and how the row writes its line.
enum RowPlan : quint8 {
    HeaderX = 1,
    HeaderV = 2,
    Line = 4,
    EntryDebit = 8 // a group X credit: its debit account is its own entry's debit account
};

} // namespace

void ExportarLayoutDominio(LayoutRun &run)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoDominio(), file));
        return;
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, {"TP_TRANSA", "CNT_REDUZIDA", "CNT_CONTABIL", "VLR_LANC", "HIST", "TIPO_LANCTO",
                                "CD_MOVIMENTO", "DT_MOV", "CD_FILIAL_CONTAB", "NM_PROCEDURE", "CD_GRP_ECON",
                                "FILIAL_MTZ_GRP_ECON", "CD_LANC"});
    const int contaCol = run.contaReduzida ? CntReduzida : CntContabil;
    const RegionalSettings &regional = run.regional;
    const QChar decimal = regional.decimalSeparator;
    const ExportByteMap &historico = historyMap();
    if (run.progress)
        run.progress(0, rows + 2);

    // Each row's plan, and for a group X credit the row whose account is its debit account (-1:
    // none, which counts as 0).
    std::vector<quint8> plan(size_t(rows), 0);
    std::vector<int> debitoDoLancamento(size_t(rows), -1);

    const bool written = writeWhole(file, run, [&] {
        BatchKey chave, nova;
        int debitoLembrado = -1;
        // A group X credit takes the debit of its own entry (the rows that share its CD_LANC, which
        // the search reads together in an order of the database's choosing): the last debit row of
        // the entry before it, else the entry's first debit row after it, else none. The look
        // ahead is kept for the rest of the entry: one look per entry.
        qint64 adianteLanc = 0;
        int adianteFim = 0;
        int adianteDebito = -1;
        const auto isGroupXDebit = [&](int r) {
            return c.textIs(r, TipoLancto, QLatin1String("X")) && c.integer(r, CdMovimento) != 8
                   && c.textIs(r, TpTransa, QLatin1String("D"));
        };
        const auto debitOfEntry = [&](int r) {
            const qint64 lanc = c.integer(r, CdLanc);
            if (debitoLembrado >= 0 && c.integer(debitoLembrado, CdLanc) == lanc)
                return debitoLembrado;
            if (r < adianteFim && lanc == adianteLanc)
                return adianteDebito;
            adianteLanc = lanc;
            adianteDebito = -1;
            int k = r + 1;
            for (; k < rows && c.integer(k, CdLanc) == lanc; ++k) {
                if (adianteDebito < 0 && isGroupXDebit(k))
                    adianteDebito = k;
            }
            adianteFim = k;
            return adianteDebito;
        };
        // Batch keys and each credit's debit row depend on the rows before (and on the rest of the
        // credit's entry): settled in row order, before the lines are formatted.
        const auto debitOrCredit = [&](int r, bool &debito, bool &credito) {
            debito = c.textIs(r, TpTransa, QLatin1String("D"));
            credito = !debito && c.textIs(r, TpTransa, QLatin1String("C"));
        };
        const auto settle = [&](int r) {
            const bool tipoX = c.textIs(r, TipoLancto, QLatin1String("X"));
            const qint64 movimento = c.integer(r, CdMovimento);
            quint8 p = Line;
            bool debito = false, credito = false;

            if (tipoX && movimento != 8) {
                debitOrCredit(r, debito, credito);
                nova.clear();
                nova.number(movimento, 3);
                nova.amountDigits(c.money(r, VlrLanc), decimal);
                nova.shortDate(c.date(r, DtMov), regional);
                if (!(nova == chave))
                    p |= HeaderX;
                if (credito && !FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc)).isZero()) {
                    p |= EntryDebit;
                    debitoDoLancamento[size_t(r)] = debitOfEntry(r);
                } else {
                    p &= ~Line;
                    if (debito)
                        debitoLembrado = r;
                }
                chave.swap(nova);
            } else if (tipoX && movimento == 8) {
                nova.clear();
                nova.number(movimento, 3);
                nova.shortDate(c.date(r, DtMov), regional);
                if (!(nova == chave))
                    p |= HeaderX;
                chave.swap(nova);
            } else if (movimento == 16 && !run.fechamentoCaixa && !run.movimentoFinanceiro
                       && c.textIs(r, TipoLancto, QLatin1String("V"))) {
                debitOrCredit(r, debito, credito);
                if (credito && !c.textIs(r, NmProcedure, QLatin1String("P_EXP_CTB_MOV_PG_CRED")))
                    p |= HeaderV;
            } else if (run.fechamentoCaixa) {
                nova.clear();
                nova.compactDate(c.date(r, DtMov));
                nova.number(c.integer(r, CdFilialContab), 6);
                if (!(nova == chave))
                    p |= HeaderV;
                chave.swap(nova);
            } else if (run.movimentoFinanceiro) {
                nova.clear();
                nova.number(c.integer(r, CdGrpEcon), 3);
                nova.text(c.text(r, FilialMtz));
                nova.compactDate(c.date(r, DtMov));
                if (!(nova == chave) && c.integer(r, FilialMtz) == 1)
                    p |= HeaderV;
                chave.swap(nova);
            }
            plan[size_t(r)] = p;
            if (run.progress)
                run.progress(r + 1, rows + 2);
            return (p & (Line | HeaderX | HeaderV)) != 0;
        };

        // A row's header and line, from the row (and its entry's debit row) alone. An account
        // is written through "0000000", an empty one left empty.
        const auto format = [&](ExportBytes &out, int r, QString &buffer) {
            const quint8 p = plan[size_t(r)];
            bool debito = false, credito = false;
            if (p & Line)
                debitOrCredit(r, debito, credito);
            if (p & (HeaderX | HeaderV)) {
                out.appendLatin1("I;");
                const QDate data = c.date(r, DtMov);
                int y = 0, m = 0, d = 0;
                data.getDate(&y, &m, &d);
                if (data.isValid() && y >= 1000 && y <= 9999)
                    out.appendDate(y, m, d, regional.dateSeparator);
                else
                    out.append(RegionalFormat::shortDate(data, regional));
                out.append(';');
                out.append((p & HeaderX) ? 'X' : 'V');
                out.append(';');
                out.appendInteger(c.integer(r, CdFilialContab));
                out.endLine();
            }
            if (!(p & Line))
                return;
            out.appendLatin1("L;");
            out.appendUnits(FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc)).units(), 2, decimal);
            out.append(';');
            // Each account view is written before the next is read: they may share `buffer`.
            if (p & EntryDebit) {
                const int debitRow = debitoDoLancamento[size_t(r)];
                const QStringView debito = debitRow < 0 ? QStringView() : c.textView(debitRow, contaCol, buffer);
                FieldFormat::appendZeroPattern(out, debito.trimmed().isEmpty() ? QStringView(u"0") : debito, 7);
            } else if (debito) {
                const QStringView conta = c.textView(r, contaCol, buffer);
                if (!conta.isEmpty())
                    FieldFormat::appendZeroPattern(out, conta, 7);
            }
            out.append(';');
            if (credito) {
                const QStringView conta = c.textView(r, contaCol, buffer);
                if (!conta.isEmpty())
                    FieldFormat::appendZeroPattern(out, conta, 7);
            }
            out.appendLatin1(";;");
            c.appendText(out, r, Hist, historico);
            out.endLine();
        };
        // The recordset keeps no reading state: its rows may be read by several threads at once.
        // Settling writes only its own rows' plans, which the lines of earlier windows do not read.
        writeRowsInBlocks(file, rows, true, settle, format);
    });
    if (!written)
        return;
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
