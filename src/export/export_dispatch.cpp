#include "export/export_dispatch.h"

#include "export/regional_format.h"

#include "common/error_road.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/system/paths.h"
#include "platform/text/vb_format.h"

#include <QDir>

// ---- collections -------------------------------------------------------------------------------

void AdicionarTextoUnico(const QString &texto, QStringList &colecao)
{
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
        if (Vb::val(colecao.at(i)) == double(numero))
            return;
    }
    colecao.append(QString::number(numero));
}


// ---- the dispatch table --------------------------------------------------------------------------

QString exportFolder()
{
    return QStringLiteral("C:\\ExportacaoContabil\\");
}

const QList<ExportDispatchRow> &exportDispatchTable()
{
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
        if (!row.key.isEmpty() && row.key == key)
            return row;
    }
    return table.last();
}

QString exportLayoutKey(bool layoutSimplificado)
{
    return layoutSimplificado ? QStringLiteral("LayoutSimplificado") : QStringLiteral("ZEMBRAVEL");
}

QString zembravelGroupFilePart(const QString &nomeGrupo)
{
    QString texto = nomeGrupo;
    QString name = Vb::trim(FormataNomeProprio(texto));
    name.remove(QLatin1Char(' '));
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
    if (writer == ExportWriter::Radar)
        return exportFolder();
    if (startLong.isEmpty() || endLong.isEmpty())
        return QString();
    const QString folder = exportFolder();
    const QString period = folder + QStringLiteral("Mov_") + startLong + QStringLiteral("_a_") + endLong;
    if (key == QLatin1String("QUIVRA"))
        return folder + QStringLiteral("Mov_") + startShort + QStringLiteral(".txt");
    switch (writer) {
    case ExportWriter::Fortes:
        return folder + QStringLiteral("Movimento") + startShort + QStringLiteral(".ct");
    case ExportWriter::Zembravel:
        return folder + QStringLiteral("Zembravel") + zembravelGroupFilePart(request.nomeGrupo) + startShort
               + QStringLiteral(".txt");
    case ExportWriter::Dominio:
        return period
               + (request.fechamentoCaixa       ? QStringLiteral("_CX.txt")
                  : request.movimentoFinanceiro ? QStringLiteral("_FIN.txt")
                                                : QStringLiteral(".txt"));
    case ExportWriter::Prosoft:
        return folder + QStringLiteral("CTBLCTOS") + Vb::format(qint64(request.cdGrpEcon), QStringLiteral("000"))
               + startLong + QStringLiteral("_a_") + endLong + QStringLiteral(".txt");
    default:
        return period + QStringLiteral(".txt");
    }
}

// ---- the further layouts, not built yet ------------------------------------------------------------

void ExportarLayoutEbs() {}
void ExportarLayoutMult() {}
void ExportarLayoutQuivra() {}
void ExportarLayoutMM() {}
void ExportarLayoutFortes() {}
void ExportarLayoutRadar() {}
void ExportarLayoutDominio() {}
void ExportarLayoutProsoft() {}
void ExportarLayoutCordilheira(bool) {}

// ---- CMDEXPORTAR_Click -----------------------------------------------------------------------------

namespace {

void callWriter(ExportWriter writer, const ExportRequest &request, const ExportCalls &calls)
{
    auto run = [](const std::function<void()> &given, void (*fallback)()) {
        if (given)
            given();
        else
            fallback();
    };
    switch (writer) {
    case ExportWriter::Ebs: run(calls.ebs, ExportarLayoutEbs); break;
    case ExportWriter::Mult: run(calls.mult, ExportarLayoutMult); break;
    case ExportWriter::Quivra: run(calls.quivra, ExportarLayoutQuivra); break;
    case ExportWriter::MM: run(calls.mm, ExportarLayoutMM); break;
    case ExportWriter::Fortes: run(calls.fortes, ExportarLayoutFortes); break;
    case ExportWriter::Radar: run(calls.radar, ExportarLayoutRadar); break;
    case ExportWriter::Dominio: run(calls.dominio, ExportarLayoutDominio); break;
    case ExportWriter::Prosoft: run(calls.prosoft, ExportarLayoutProsoft); break;
    case ExportWriter::Cordilheira: {
        const bool multi = request.filiaisMarcadas > 1;
        if (calls.cordilheira)
            calls.cordilheira(multi);
        else
            ExportarLayoutCordilheira(multi);
        break;
    }
    case ExportWriter::Zembravel:
        if (calls.zembravel)
            calls.zembravel();
        break;
    case ExportWriter::Simplificado:
        if (calls.simplificado)
            calls.simplificado();
        break;
    }
}

} // namespace

void exportarArquivoContabil(const ExportRequest &request, const ExportCalls &calls)
{
    if (MsgPergunta(msgIniciarExportacao()) != vbYes)
        return;
    const QString caminho = request.caminhoAtual.trimmed();
    if (caminho.isEmpty() || caminho == QLatin1String("C:\\")) {
        MsgInconsistencia(msgEscolhaCaminho());
        return;
    }
    const QString key = exportLayoutKey(request.layoutSimplificado);
    auto setCaminho = [&](const QString &text) {
        if (calls.setCaminho)
            calls.setCaminho(text);
    };

    setCaminho(exportFolder());
    const QString localFolder = Paths::localPath(exportFolder());
    if (!QDir(localFolder).exists()) {
        MsgInconsistencia(msgCaminhoNaoEncontrado());
        if (!QDir().mkpath(localFolder)) {
            MsgInconsistencia(QStringLiteral("Não foi possível criar a pasta %1.").arg(exportFolder()));
            return;
        }
    }

    const ExportDispatchRow &row = exportDispatchRowFor(key);
    const QString fileName = exportFileName(key, request);
    if (fileName.isEmpty()) {
        // The period of the search is no valid date: no name can be built from it.
        MsgInconsistencia(QStringLiteral("Período inválido: %1 a %2.").arg(request.dataInicial, request.dataFinal));
        return;
    }
    setCaminho(fileName);
    if (row.writer == ExportWriter::Fortes && Vb::trim(request.empresaContabil).isEmpty()) {
        MsgAdvertencia(msgInformeEmpresa());
        if (calls.focoEmpresa)
            calls.focoEmpresa();
        return;
    }
    try {
        callWriter(row.writer, request, calls);
    } catch (const RunTimeError &error) {
        MsgInconsistencia(errorDetailsText(error.number(), error.description()));
    }
}

