/*
 * Chooses and runs the file writer of the export layout and builds the export file's name.
 * exportarArquivoContabil checks that the database file the search read is still the one open,
 * asks before starting and checks the chosen path. It then maps the layout key (an override set
 * through setExportLayoutKeyOverride, otherwise the simplified-layout flag) to a row of the
 * dispatch table and refuses a layout whose search kind does not match. Once the export folder
 * exists and a file name is built, it calls the writer: Zembravel and Simplificado through the
 * caller's ExportCalls, the others through slots registered with setLayoutWriter, each given a
 * fresh LayoutRun.
 */
#include "export/export_dispatch.h"

#include "export/regional_format.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "common/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/files/export_file.h"
#include "platform/files/write_failure.h"
#include "platform/system/paths.h"
#include "platform/text/vb_format.h"

#include <QDir>

#include <array>

// ---- collections -------------------------------------------------------------------------------

void AdicionarTextoUnico(const QString &texto, QStringList &colecao)
{
    // A linear scan comparing exact, case-sensitive text, so "a" and "A" are both kept.
    const qsizetype count = colecao.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (colecao.at(i) == texto)
            return;
    }
    colecao.append(texto);
}

void AdicionarNumeroUnico(qint64 numero, QStringList &colecao)
{
    const qsizetype count = colecao.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Compares by numeric value, so with {"07"} in the list the number 7 finds a match
        // (Vb::val gives 7.0) and nothing is appended.
        if (Vb::val(colecao.at(i)) == double(numero))
            return;
    }
    // New entries are written in plain digits, e.g. 7 as "7", whatever form the earlier entries
    // had.
    colecao.append(QString::number(numero));
}


// ---- the dispatch table --------------------------------------------------------------------------

QString exportFolder()
{
    return QStringLiteral("C:\\ExportacaoContabil\\");
}

const QList<ExportDispatchRow> &exportDispatchTable()
{
    // "Config" shares the Quivra writer, and the row with the empty key must stay last: it is the
    // fallback for any unknown key.
    static const QList<ExportDispatchRow> table = {
        {QStringLiteral("EBS"), ExportWriter::Ebs},
        {QStringLiteral("Mult"), ExportWriter::Mult},
        {QStringLiteral("QUIVRA"), ExportWriter::Quivra},
        {QStringLiteral("MM"), ExportWriter::MM},
        {QStringLiteral("FORTES"), ExportWriter::Fortes},
        {QStringLiteral("RADAR"), ExportWriter::Radar},
        {QStringLiteral("ZEMBRAVEL"), ExportWriter::Zembravel},
        {QStringLiteral("Config"), ExportWriter::Quivra},
        {QStringLiteral("Dominio"), ExportWriter::Dominio},
        {QStringLiteral("Prosoft"), ExportWriter::Prosoft},
        {QStringLiteral("LayoutCordilheira"), ExportWriter::Cordilheira},
        {QStringLiteral("LayoutSimplificado"), ExportWriter::Simplificado},
        {QString(), ExportWriter::Quivra},
    };
    return table;
}

const ExportDispatchRow &exportDispatchRowFor(const QString &key)
{
    const QList<ExportDispatchRow> &table = exportDispatchTable();
    for (const ExportDispatchRow &row : table) {
        // Empty keys are skipped, so an empty `key` reaches the fallback row instead of matching
        // it.
        if (!row.key.isEmpty() && row.key == key)
            return row;
    }
    return table.last();
}

QString exportLayoutKey(bool layoutSimplificado)
{
    // Without an override, only these two keys can be chosen.
    return layoutSimplificado ? QStringLiteral("LayoutSimplificado") : QStringLiteral("ZEMBRAVEL");
}

QString zembravelGroupFilePart(const QString &nomeGrupo)
{
    QString texto = nomeGrupo;
    QString name = Vb::trim(FormataNomeProprio(texto));
    name.remove(QLatin1Char(' '));
    // The characters a Windows file name refuses, dropped after spaces are removed.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (!forbidden.contains(c))
            out += c;
    }
    return out;
}

namespace {

// A date of the period as the file names write it; empty when the text is no date.
QString fileDate(const QString &text, const char *pattern)
{
    const QDate date = RegionalFormat::parseShortDate(text);
    return date.isValid() ? date.toString(QString::fromLatin1(pattern)) : QString();
}

} // namespace

QString exportFileName(const QString &key, const ExportRequest &request)
{
    const QString startLong = fileDate(request.dataInicial, "ddMMyyyy");
    const QString endLong = fileDate(request.dataFinal, "ddMMyyyy");
    const QString startShort = fileDate(request.dataInicial, "ddMMyy");
    const ExportWriter writer = exportDispatchRowFor(key).writer;
    // Either end of the period not being a date gives an empty name, which the caller treats as an
    // invalid period; startShort needs no check because it comes from the same text as startLong.
    if (startLong.isEmpty() || endLong.isEmpty())
        return QString();
    const QString folder = exportFolder();
    const QString period = folder + QStringLiteral("Mov_") + startLong + QStringLiteral("_a_") + endLong;
    // Tested by key rather than writer: "Config" and unknown keys also use the Quivra writer but
    // take the default "Mov_start_a_end.txt" name.
    if (key == QLatin1String("QUIVRA"))
        return folder + QStringLiteral("Mov_") + startShort + QStringLiteral(".txt");
    switch (writer) {
    case ExportWriter::Fortes:
        return folder + QStringLiteral("Movimento") + startShort + QStringLiteral(".ct");
    case ExportWriter::Zembravel:
        return folder + QStringLiteral("Zembravel") + zembravelGroupFilePart(request.nomeGrupo) + startShort
               + QStringLiteral(".txt");
    case ExportWriter::Dominio:
        // Cash closing takes precedence when both flags are set.
        return period
               + (request.fechamentoCaixa       ? QStringLiteral("_CX.txt")
                  : request.movimentoFinanceiro ? QStringLiteral("_FIN.txt")
                                                : QStringLiteral(".txt"));
    case ExportWriter::Prosoft:
        // The group code is padded to three digits, e.g. 7 becomes "007".
        return folder + QStringLiteral("CTBLCTOS") + Vb::format(qint64(request.cdGrpEcon), QStringLiteral("000"))
               + startLong + QStringLiteral("_a_") + endLong + QStringLiteral(".txt");
    default:
        return period + QStringLiteral(".txt");
    }
}

QString msgPesquisaCorrespondente(bool temporaria)
{
    return temporaria ? QStringLiteral("Este leiaute é gerado da pesquisa pela tabela temporária. "
                                       "Execute essa pesquisa antes de gerar o arquivo.")
                      : QStringLiteral("Este leiaute é gerado da pesquisa de lançamentos. "
                                       "Pesquise os lançamentos antes de gerar o arquivo.");
}

bool empresaFortesValida(const QString &empresaContabil)
{
    // Surrounding blanks are ignored: " 12 " is valid, while "12345" and "1a" are not.
    const QString code = empresaContabil.trimmed();
    if (code.isEmpty() || code.size() > 4)
        return false;
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// ---- the further layouts' slots --------------------------------------------------------------------

namespace {

// Requires the writer values to run from 0 up to Simplificado, which is the last one.
constexpr int kWriterCount = int(ExportWriter::Simplificado) + 1;

std::array<LayoutWriter, kWriterCount> &layoutWriters()
{
    // Every slot stays empty until setLayoutWriter fills it; callWriter skips an empty slot
    // without any message.
    static std::array<LayoutWriter, kWriterCount> writers;
    return writers;
}

QString &layoutKeyOverride()
{
    static QString key;
    return key;
}

} // namespace

void setLayoutWriter(ExportWriter writer, LayoutWriter slot)
{
    // Replaces whatever slot the writer had before.
    layoutWriters()[size_t(writer)] = std::move(slot);
}

const LayoutWriter &layoutWriter(ExportWriter writer)
{
    return layoutWriters()[size_t(writer)];
}

QString setExportLayoutKeyOverride(const QString &key)
{
    // Returns the previous key so that the caller can restore it; an empty key means no override.
    QString previous = layoutKeyOverride();
    layoutKeyOverride() = key;
    return previous;
}

// ---- CMDEXPORTAR_Click -----------------------------------------------------------------------------

namespace {

void callWriter(ExportWriter writer, const ExportCalls &calls)
{
    // These two writers act on the window directly through ExportCalls; a missing callback makes
    // the export end silently.
    switch (writer) {
    case ExportWriter::Zembravel:
        if (calls.zembravel)
            calls.zembravel();
        return;
    case ExportWriter::Simplificado:
        if (calls.simplificado)
            calls.simplificado();
        return;
    default:
        break;
    }
    const LayoutWriter &slot = layoutWriter(writer);
    if (!slot || !calls.layoutRun)
        return;
    // The LayoutRun is built only after a slot and its factory are both known to exist.
    LayoutRun run = calls.layoutRun();
    slot(run);
}

} // namespace

void exportarArquivoContabil(const ExportRequest &request, const ExportCalls &calls)
{
    // The rows searched in one database file are not exported with the shares and the lock of
    // another that took its place since.
    try {
        // With no connection the check is skipped and the export goes ahead.
        if (gConexao)
            request.arquivoDados.require(*gConexao, msgPesquiseNovamente());
    } catch (const RunTimeError &error) {
        MsgFalha(msgExportacaoNaoConcluida(), error);
        return;
    }
    if (MsgPergunta(msgIniciarExportacao()) != vbYes)
        return;
    const QString caminho = request.caminhoAtual.trimmed();
    // A bare drive root counts as no path chosen.
    if (caminho.isEmpty() || caminho == QLatin1String("C:\\")) {
        MsgInconsistencia(msgEscolhaCaminho());
        return;
    }
    const QString key
        = layoutKeyOverride().isEmpty() ? exportLayoutKey(request.layoutSimplificado) : layoutKeyOverride();
    auto setCaminho = [&](const QString &text) {
        if (calls.setCaminho)
            calls.setCaminho(text);
    };

    const ExportDispatchRow &row = exportDispatchRowFor(key);
    // Each layout reads the result of its own search: refused before any file is opened.
    const bool needsTemporary = row.writer == ExportWriter::Prosoft;
    // Prosoft needs the temporary search; every other layout refuses it but accepts a result of
    // kind None.
    if (needsTemporary ? request.pesquisa != ExportSearchKind::Temporary
                       : request.pesquisa == ExportSearchKind::Temporary) {
        MsgAdvertencia(msgPesquisaCorrespondente(needsTemporary));
        return;
    }

    // The path shown is the folder for now; it is replaced by the full file name once that name is
    // built.
    setCaminho(exportFolder());
    const QString localFolder = Paths::localPath(exportFolder());
    // When the folder had to be made, the message below is shown and the export still carries on.
    if (!QDir(localFolder).exists()) {
        // A folder that cannot be made is told once, with its cause; a folder made is
        // reported as missing before the export goes on.
        if (const int failure = WriteFailure::makeFolder(localFolder); failure != 0) {
            MsgInconsistencia(WriteFailure::folderMessage(exportFolder(), failure));
            return;
        }
        MsgInconsistencia(msgCaminhoNaoEncontrado());
    }

    const QString fileName = exportFileName(key, request);
    if (fileName.isEmpty()) {
        // The period of the search is no valid date: no name can be built from it.
        MsgInconsistencia(QStringLiteral("Período inválido: %1 a %2.").arg(request.dataInicial, request.dataFinal));
        return;
    }
    setCaminho(fileName);
    // FORTES's header holds the company code in four columns: a code that is no whole number of
    // up to four digits would shift every later field.
    if (row.writer == ExportWriter::Fortes && !empresaFortesValida(request.empresaContabil)) {
        MsgAdvertencia(msgInformeEmpresa());
        if (calls.focoEmpresa)
            calls.focoEmpresa();
        return;
    }
    try {
        // Only RunTimeError is caught here; any other exception reaches the caller.
        callWriter(row.writer, calls);
    } catch (const RunTimeError &error) {
        // The system's own errors say what is wrong in the clerk's words; a database's or a
        // library's text goes only under the box's details.
        if (error.number() == ERRO_DADOS_USUARIO)
            MsgInconsistencia(errorDetailsText(error.number(), error.description()));
        else
            MsgFalha(msgExportacaoNaoConcluida(), error);
    }
}


QString msgArquivoNaoGravado(const QString &frase, const ExportFile &file)
{
    // The caller's sentence, then on a new line the cause the file's error number gives for its
    // local path.
    return frase + QStringLiteral("\r\n") + WriteFailure::message(file.localPath(), file.errorNumber());
}

void tellFailedExportRead(const QString &message, bool afterItsDialog)
{
    // A failed open is told at most once: not at all if the connection already told its fault or
    // ran out of reopens, through reportFailedRead the first time, and after that only when
    // `afterItsDialog` asks for it.
    if (lastRecordsetOpenFailed()) {
        if (gConexao && (gConexao->faultTold() || gConexao->reopenSpent()))
            return;
        if (!lastReadFailureTold()) {
            reportFailedRead(message);
            return;
        }
        if (!afterItsDialog)
            return;
    }
    // Reached when no open failed, and when a failure already told is to be repeated after its
    // dialog.
    MsgInconsistencia(message);
}
