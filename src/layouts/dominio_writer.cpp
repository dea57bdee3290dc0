#include "layouts/dominio_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

#include <string>

namespace {

enum Col { TpTransa, CntReduzida, CntContabil, VlrLanc, Hist, TipoLancto, CdMovimento, DtMov, CdFilialContab,
           NmProcedure, CdGrpEcon, FilialMtz };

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

} // namespace

void ExportarLayoutDominio(LayoutRun &run)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return;
    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoDominio());
        return;
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, {"TP_TRANSA", "CNT_REDUZIDA", "CNT_CONTABIL", "VLR_LANC", "HIST", "TIPO_LANCTO",
                                "CD_MOVIMENTO", "DT_MOV", "CD_FILIAL_CONTAB", "NM_PROCEDURE", "CD_GRP_ECON",
                                "FILIAL_MTZ_GRP_ECON"});
    const RegionalSettings &regional = run.regional;
    const QChar decimal = regional.decimalSeparator;
    const ExportByteMap &historico = historyMap();
    if (run.progress)
        run.progress(0, rows + 2);

    const bool written = writeWhole(file, run, [&] {
        BatchKey chave, nova;
        // The debit account of group X's credit lines: the last debit row's account text (an
        // empty text counts as 0).
        QString debitoLembrado;
        QString contaBuffer;
        const auto header = [&](const QDate &data, char tipo, qint64 filialContab) {
            file.appendLatin1("I;");
            int y = 0, m = 0, d = 0;
            data.getDate(&y, &m, &d);
            if (data.isValid() && y >= 1000 && y <= 9999)
                file.appendDate(y, m, d, regional.dateSeparator);
            else
                file.append(RegionalFormat::shortDate(data, regional));
            file.append(';');
            file.append(tipo);
            file.append(';');
            file.appendInteger(filialContab);
            file.endLine();
        };
        // An "L" line; an account is written through "0000000", an empty one left empty.
        const auto line = [&](int r, Money valor, QStringView debito, QStringView credito) {
            file.appendLatin1("L;");
            file.appendUnits(valor.units(), 2, decimal);
            file.append(';');
            if (!debito.isEmpty())
                FieldFormat::appendZeroPattern(file, debito, 7);
            file.append(';');
            if (!credito.isEmpty())
                FieldFormat::appendZeroPattern(file, credito, 7);
            file.appendLatin1(";;");
            c.appendText(file, r, Hist, historico);
            file.endLine();
        };
        for (int r = 0; r < rows; ++r) {
            const bool debito = c.textIs(r, TpTransa, QLatin1String("D"));
            const bool credito = !debito && c.textIs(r, TpTransa, QLatin1String("C"));
            const QStringView conta = c.textView(r, run.contaReduzida ? CntReduzida : CntContabil, contaBuffer);
            const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
            const bool tipoX = c.textIs(r, TipoLancto, QLatin1String("X"));
            const qint64 movimento = c.integer(r, CdMovimento);
            const QDate data = c.date(r, DtMov);
            const qint64 filialContab = c.integer(r, CdFilialContab);
            const QStringView ownDebit = debito ? conta : QStringView();
            const QStringView ownCredit = credito ? conta : QStringView();

            if (tipoX && movimento != 8) {
                nova.clear();
                nova.number(movimento, 3);
                nova.amountDigits(c.money(r, VlrLanc), decimal);
                nova.shortDate(data, regional);
                if (!(nova == chave))
                    header(data, 'X', filialContab);
                if (credito && !valor.isZero()) {
                    const QStringView lembrado = QStringView(debitoLembrado).trimmed().isEmpty()
                                                     ? QStringView(u"0")
                                                     : QStringView(debitoLembrado);
                    line(r, valor, lembrado, conta);
                } else if (debito) {
                    debitoLembrado = conta.toString();
                }
                chave.swap(nova);
            } else if (tipoX && movimento == 8) {
                nova.clear();
                nova.number(movimento, 3);
                nova.shortDate(data, regional);
                if (!(nova == chave))
                    header(data, 'X', filialContab);
                line(r, valor, ownDebit, ownCredit);
                chave.swap(nova);
            } else if (movimento == 16 && !run.fechamentoCaixa && !run.movimentoFinanceiro
                       && c.textIs(r, TipoLancto, QLatin1String("V"))) {
                if (credito && !c.textIs(r, NmProcedure, QLatin1String("P_EXP_CTB_MOV_PG_CRED")))
                    header(data, 'V', filialContab);
                line(r, valor, ownDebit, ownCredit);
            } else if (run.fechamentoCaixa) {
                nova.clear();
                nova.compactDate(data);
                nova.number(filialContab, 6);
                if (!(nova == chave))
                    header(data, 'V', filialContab);
                line(r, valor, ownDebit, ownCredit);
                chave.swap(nova);
            } else if (run.movimentoFinanceiro) {
                nova.clear();
                nova.number(c.integer(r, CdGrpEcon), 3);
                nova.text(c.text(r, FilialMtz));
                nova.compactDate(data);
                if (!(nova == chave) && c.integer(r, FilialMtz) == 1)
                    header(data, 'V', filialContab);
                line(r, valor, ownDebit, ownCredit);
                chave.swap(nova);
            } else {
                line(r, valor, ownDebit, ownCredit);
            }
            if (run.progress)
                run.progress(r + 1, rows + 2);
        }
    });
    if (!written)
        return;
    progressDone(run);
    MsgInformacao(msgArquivoGerado());
}
