#include "layouts/fixed_records_writer.h"

#include "common/date_validation.h"
#include "common/lists.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "common/text_routines.h"
#include "export/export_lock.h"
#include "layouts/layout_common.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_types.h"
#include "platform/db/recordset.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

enum Col { DtMov, CdFilial, CdCntRedDebito, CdCntRed, CntCentroCusto, VlrLanc, Hist };

enum class Variant { Single, Multi, Ebs };

// A CNPJ as the records hold it: separators taken out, no blanks, at most fourteen characters.
QString cnpjField(const QString &cnpj)
{
    QString text = RetiraCaracteresEspeciais(cnpj);
    text.remove(QLatin1Char(' '));
    return text.left(14);
}

// A branch's CNPJ for its records; a branch without one (a null CGC) gets blanks. A read that
// failed ends the export: blanks would pass for a branch without a CNPJ.
QString branchCnpj(qint64 filial)
{
    QString cnpj;
    try {
        cnpj = BuscaDadosFilial(10, qint32(filial));
    } catch (const RunTimeError &error) {
        if (error.number() != DbErrorNumber::InvalidUseOfNull)
            throw;
        return QString();
    }
    if (cnpj.isEmpty() && lastRecordsetOpenFailed())
        throw LookupGivenUp{msgLeituraFalhou(QStringLiteral("o CNPJ da filial %1").arg(filial))};
    return cnpjField(cnpj);
}

// The history records a history takes: one per fifty characters, at most three.
int historyPieces(QStringView historico)
{
    if (historico.isEmpty())
        return 0;
    return historico.size() <= 50 ? 1 : historico.size() <= 100 ? 2 : 3;
}

// The short cost centre (3 columns): 1 to 3 characters through "000", else "000".
void putShortCostCentre(ExportBytes &out, QStringView centro, int linha)
{
    if (centro.isEmpty() || centro.size() > 3)
        out.appendLatin1("000");
    else
        putZeroPatternLeft(out, centro, 3, 3, linha, "centro de custo");
}

// The long cost centre (6 columns): the first six characters through "000000" when there are
// more than three, else "000000".
void putLongCostCentre(ExportBytes &out, QStringView centro, int linha)
{
    if (centro.size() <= 3)
        out.appendLatin1("000000");
    else
        putZeroPatternLeft(out, centro.left(6), 6, 6, linha, "centro de custo");
}

// A reduced account: six digits with leading zeros (an empty text counts as 0).
void putAccount(ExportBytes &out, QStringView conta, int linha, const char *field)
{
    // The usual account, up to six digits and nothing else: its zeros put before it.
    if (!conta.isEmpty() && conta.size() <= 6
        && std::all_of(conta.begin(), conta.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        out.appendLatin1("000000", 6 - conta.size());
        for (QChar ch : conta)
            out.append(char(ch.unicode()));
        return;
    }
    if (conta.trimmed().isEmpty())
        out.appendLatin1("000000");
    else
        putZeroPatternLeft(out, conta, 6, 6, linha, field);
}

// A date as "ddmmyyyy" in eight columns (blanks for no date).
void putCompactDate(ExportBytes &out, const QDate &date, int linha, const char *field)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (date.isValid() && y >= 1000 && y <= 9999) {
        out.appendInteger(d, 2);
        out.appendInteger(m, 2);
        out.appendInteger(y, 4);
    } else {
        putLeft(out, date.toString(QStringLiteral("ddMMyyyy")), 8, linha, field);
    }
}

void writeFixedRecords(LayoutRun &run, Variant variant)
{
    const Recordset *rs = searchRows(run);
    if (!rs)
        return;
    const bool multi = variant == Variant::Multi;
    QString cnpjMatriz;
    if (multi) {
        // A read that failed says so: it tells nothing of the group's head office.
        const std::optional<QString> matriz = ObterCnpjMatrizGrupo(run.cdGrpEcon);
        if (!matriz) {
            MsgInconsistencia(msgLeituraFalhou(QStringLiteral("a filial matriz do grupo econômico")));
            return;
        }
        cnpjMatriz = cnpjField(*matriz);
        if (cnpjMatriz.isEmpty()) {
            MsgInformacao(msgSemMatrizGrupo());
            return;
        }
    }
    const int rows = rs->recordCount();
    const SearchColumns c(*rs, {"DT_MOV", "CD_FILIAL", "CD_CNT_RED_DEBITO", "CD_CNT_RED", "CNT_CENTRO_CUSTO", "VLR_LANC",
                                "HIST"});

    // The total over every row (those that round to 0 included), summed exactly and rounded once
    // by the amount's format; and the records the file will hold, which its record number must
    // count.
    Money total;
    qint64 registros = 1;
    QString buffer;
    for (int r = 0; r < rows; ++r) {
        const Money valor = c.money(r, VlrLanc);
        total += valor;
        if (!FieldFormat::roundCentsHalfEven(valor).isZero())
            registros += 1 + historyPieces(c.textView(r, Hist, buffer));
    }
    const qint64 maximo = multi ? 9999 : 99999;
    if (registros > maximo) {
        MsgInconsistencia(msgRegistrosDemais(registros, maximo));
        return;
    }

    ExportFile file(run.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoCordilheira(), file));
        return;
    }
    if (run.progress)
        run.progress(0, rows + 2);
    QStringList filiais;
    const int numberWidth = multi ? 4 : 5;

    std::optional<ReleasedSearch> released;
    const WrittenAndLocked written = writeWholeAndLock(file, run, filiais, [&] {
        qint64 numero = 0;
        const auto recordNumber = [&] { file.appendInteger(++numero, numberWidth); };

        // The header's date: the last day of the period's last month, or EBS's first entry date.
        QDate dataCabecalho;
        if (variant == Variant::Ebs) {
            dataCabecalho = c.date(0, DtMov);
        } else {
            const QDate fim = periodDate(run.dataFinal);
            dataCabecalho = fim.isValid() ? QDate(fim.year(), fim.month(), fim.daysInMonth()) : QDate();
        }
        file.append('C');
        file.append(variant == Variant::Ebs ? 'D' : 'M');
        putLeft(file, dataCabecalho.toString(QStringLiteral("ddMMyyyy")), 8, 0, "data do cabeçalho");
        const QString totalTexto = FieldFormat::hundredthsDigits(total, 15);
        if (totalTexto.isEmpty())
            throw FieldTooWide{0, QStringLiteral("total"), FieldFormat::pointNumber(total)};
        file.append(totalTexto);
        file.append(QStringLiteral("Descrição "));
        FieldFormat::appendBlanks(file, 10);
        file.appendLatin1("OUT");
        if (multi) {
            file.append(' ');
            putLeft(file, cnpjMatriz, 14, 0, "CNPJ da matriz");
            FieldFormat::appendBlanks(file, 83);
        } else {
            FieldFormat::appendBlanks(file, 47);
        }
        recordNumber();
        file.endLine();

        QHash<qint64, QString> cnpjFiliais;
        RunRecorder recorder;
        QString centroBuffer, historicoBuffer, debitoBuffer, creditoBuffer;
        for (int r = 0; r < rows; ++r) {
            const int linha = r + 1;
            const qint64 filial = c.integer(r, CdFilial);
            recorder.addBranch(filial, {&filiais});
            const Money valor = FieldFormat::roundCentsHalfEven(c.money(r, VlrLanc));
            if (!valor.isZero()) {
                const QStringView centro = c.textView(r, CntCentroCusto, centroBuffer);
                const QStringView historico = c.textView(r, Hist, historicoBuffer);
                file.append('L');
                if (variant == Variant::Ebs)
                    file.appendLatin1("00000000");
                else
                    putCompactDate(file, c.date(r, DtMov), linha, "data");
                putAccount(file, c.textView(r, CdCntRedDebito, debitoBuffer), linha, "conta de débito");
                putAccount(file, c.textView(r, CdCntRed, creditoBuffer), linha, "conta de crédito");
                file.appendLatin1("003");
                putLeft(file, historico.left(25), 25, linha, "histórico");
                if (!FieldFormat::appendHundredthsDigits(file, valor, 15))
                    throw FieldTooWide{linha, QStringLiteral("valor"), FieldFormat::pointNumber(valor)};
                putShortCostCentre(file, centro, linha);
                FieldFormat::appendBlanks(file, 28);
                if (multi) {
                    if (filial >= 0 && filial <= 999)
                        file.appendInteger(filial, 3);
                    else
                        putLeft(file, FieldFormat::zeroPattern(QString::number(filial), 3), 3, linha, "filial");
                    putLongCostCentre(file, centro, linha);
                    auto found = cnpjFiliais.find(filial);
                    if (found == cnpjFiliais.end())
                        found = cnpjFiliais.insert(filial, branchCnpj(filial));
                    putLeft(file, *found, 14, linha, "CNPJ da filial");
                    FieldFormat::appendBlanks(file, 28);
                    recordNumber();
                } else {
                    recordNumber();
                    FieldFormat::appendBlanks(file, 91);
                    putLongCostCentre(file, centro, linha);
                    FieldFormat::appendBlanks(file, 2);
                }
                file.endLine();
                for (int k = 0; k < historyPieces(historico); ++k) {
                    file.append('H');
                    putLeft(file, historico.mid(50 * k, 50), 50, linha, "histórico");
                    FieldFormat::appendBlanks(file, multi ? 95 : 44);
                    recordNumber();
                    file.endLine();
                }
            }
            if (run.progress)
                run.progress(r + 1, rows + 2);
        }
        // EBS leaves the window without a search once the last record is written, before the
        // file is closed (and whatever the lock then does). Its rows are freed once the locks are
        // written, not beside the file's close and the lock statements.
        if (variant == Variant::Ebs)
            released.emplace(releaseSearch(run));
    });
    if (written == WrittenAndLocked::Locked)
        MsgInformacao(msgArquivoGeradoBloqueado());
}

} // namespace

void ExportarLayoutCordilheira(LayoutRun &run)
{
    writeFixedRecords(run, run.multiFilial ? Variant::Multi : Variant::Single);
}

void ExportarLayoutEbs(LayoutRun &run)
{
    writeFixedRecords(run, Variant::Ebs);
}
