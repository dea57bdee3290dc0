#include "layouts/dominio_writer.h"

#include "common/message_boxes.h"
#include "export/accounting_text.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

namespace {

enum Col { TpTransa, CntReduzida, CntContabil, VlrLanc, Hist, TipoLancto, CdMovimento, DtMov, CdFilialContab,
           NmProcedure, CdGrpEcon, FilialMtz };

QString threeDigits(qint64 value)
{
    return FieldFormat::zeroPattern(QString::number(value), 3);
}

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
    const QChar decimal = run.regional.decimalSeparator;
    if (run.progress)
        run.progress(0, rows + 2);

    const bool written = writeWhole(file, run, [&] {
        QString chave;
        // The debit account of group X's credit lines: the last debit row's account text (an
        // empty text counts as 0).
        QString debitoLembrado;
        const auto header = [&](const QDate &data, const QString &tipo, qint64 filialContab) {
            file.appendLatin1("I;");
            file.append(RegionalFormat::shortDate(data, run.regional));
            file.append(';');
            file.append(tipo);
            file.append(';');
            file.appendInteger(filialContab);
            file.endLine();
        };
        const auto line = [&](const QString &valor, const QString &debito, const QString &credito,
                              const QString &historico) {
            file.appendLatin1("L;");
            file.append(valor);
            file.append(';');
            file.append(debito.isEmpty() ? QString() : FieldFormat::zeroPattern(debito, 7));
            file.append(';');
            file.append(credito.isEmpty() ? QString() : FieldFormat::zeroPattern(credito, 7));
            file.appendLatin1(";;");
            file.append(historico);
            file.endLine();
        };
        for (int r = 0; r < rows; ++r) {
            const QString lado = c.text(r, TpTransa);
            const QString conta = run.contaReduzida ? c.text(r, CntReduzida) : c.text(r, CntContabil);
            const bool debito = lado == QLatin1String("D");
            const bool credito = lado == QLatin1String("C");
            const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
            const QString valorTexto = FieldFormat::twoDecimalsUngrouped(valor, decimal);
            // A ";" inside the history would add a field.
            const QString historico = blankOut(RetiraCaracteresEspeciaisContabil(c.text(r, Hist)), QLatin1Char(';'));
            const QString tipo = c.text(r, TipoLancto);
            const qint64 movimento = c.integer(r, CdMovimento);
            const QDate data = c.date(r, DtMov);
            const qint64 filialContab = c.integer(r, CdFilialContab);
            const QString ownDebit = debito ? conta : QString();
            const QString ownCredit = credito ? conta : QString();

            if (tipo == QLatin1String("X") && movimento != 8) {
                QString valorChave = FieldFormat::plainNumber(c.money(r, VlrLanc), decimal);
                valorChave.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
                const QString nova = threeDigits(movimento) + valorChave + RegionalFormat::shortDate(data, run.regional);
                if (nova != chave)
                    header(data, tipo, filialContab);
                if (credito && !valor.isZero()) {
                    const QString lembrado = debitoLembrado.trimmed().isEmpty() ? QStringLiteral("0") : debitoLembrado;
                    line(valorTexto, lembrado, conta, historico);
                } else if (debito) {
                    debitoLembrado = conta;
                }
                chave = nova;
            } else if (tipo == QLatin1String("X") && movimento == 8) {
                const QString nova = threeDigits(movimento) + RegionalFormat::shortDate(data, run.regional);
                if (nova != chave)
                    header(data, tipo, filialContab);
                line(valorTexto, ownDebit, ownCredit, historico);
                chave = nova;
            } else if (tipo == QLatin1String("V") && movimento == 16 && !run.fechamentoCaixa
                       && !run.movimentoFinanceiro) {
                if (credito && c.text(r, NmProcedure) != QLatin1String("P_EXP_CTB_MOV_PG_CRED"))
                    header(data, tipo, filialContab);
                line(valorTexto, ownDebit, ownCredit, historico);
            } else if (run.fechamentoCaixa) {
                const QString nova = data.toString(QStringLiteral("ddMMyyyy"))
                                     + FieldFormat::zeroPattern(QString::number(filialContab), 6);
                if (nova != chave)
                    header(data, QStringLiteral("V"), filialContab);
                line(valorTexto, ownDebit, ownCredit, historico);
                chave = nova;
            } else if (run.movimentoFinanceiro) {
                const QString matriz = c.text(r, FilialMtz);
                const QString nova = threeDigits(c.integer(r, CdGrpEcon)) + matriz + data.toString(QStringLiteral("ddMMyyyy"));
                if (nova != chave && c.integer(r, FilialMtz) == 1)
                    header(data, QStringLiteral("V"), filialContab);
                line(valorTexto, ownDebit, ownCredit, historico);
                chave = nova;
            } else {
                line(valorTexto, ownDebit, ownCredit, historico);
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
