#include "export/export_dispatch.h"

#include "common/error_road.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "platform/core/run_time_error.h"
#include "platform/system/paths.h"
#include "platform/text/vb_format.h"
#include "platform/text/win1252.h"
#include "platform/ui/flex_grid.h"

#include <QDir>
#include <QSaveFile>

// ---- cells -------------------------------------------------------------------------------------

int FlexGridCells::rowCount() const
{
    return mGrid.rows() - 1;
}

QString FlexGridCells::cell(int row, int col) const
{
    return col < mGrid.cols() ? mGrid.textMatrix(row + 1, col) : QString();
}

bool FlexGridCells::cellIsEmpty(int row, int col) const
{
    return col >= mGrid.cols() || mGrid.cellByteLength(row + 1, col) == 0;
}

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

// ---- numeric value of a cell ---------------------------------------------------------------------

namespace {

// The common forms of the grid's numbers ("1.234,50", "0,5", "007", "-12"), read straight into
// ten-thousandths; anything else goes to the regional reader.
std::optional<Money> fastCellNumber(const QString &text, const RegionalSettings &rs)
{
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    bool negative = false;
    if (p != end && *p == QLatin1Char('-')) {
        negative = true;
        ++p;
    }
    if (p == end)
        return std::nullopt;
    qint64 whole = 0;
    int wholeDigits = 0;
    bool decimal = false;
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    for (; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u >= u'0' && u <= u'9') {
            if (!decimal) {
                if (++wholeDigits > 14)
                    return std::nullopt;
                whole = whole * 10 + (u - u'0');
            } else if (fractionDigits < 4) {
                fraction = fraction * 10 + (u - u'0');
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = u >= u'5';
                ++fractionDigits;
            }
        } else if (*p == rs.decimalSeparator && !decimal) {
            decimal = true;
        } else if (*p == rs.groupSeparator && !decimal && wholeDigits > 0) {
            // grouping
        } else {
            return std::nullopt;
        }
    }
    if (wholeDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    for (int i = std::min(fractionDigits, 4); i < 4; ++i)
        fraction *= 10;
    qint64 units = whole * Money::UnitsPerWhole + fraction + (roundUp ? 1 : 0);
    return Money::fromUnits(negative ? -units : units);
}

} // namespace

std::optional<Money> readCellNumber(const QString &text, const RegionalSettings &rs)
{
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<Money> fast = fastCellNumber(text, rs))
        return *fast;
    // The lax forms a regional number may take: blanks around, a "+" before, a sign after the
    // number, parentheses for a negative value.
    QString s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    } else if (s.startsWith(QLatin1Char('+'))) {
        s = s.mid(1).trimmed();
    } else if (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+'))) {
        negative = s.endsWith(QLatin1Char('-'));
        s = s.left(s.size() - 1).trimmed();
    }
    if (s.startsWith(QLatin1Char('-')) && negative)
        return std::nullopt;
    const std::optional<Money> value = fastCellNumber(s, rs);
    if (!value)
        return std::nullopt;
    return negative ? Money() - *value : *value;
}

Money cellNumber(const QString &text, const RegionalSettings &rs)
{
    return readCellNumber(text, rs).value_or(Money());
}

qint64 cellInteger(const QString &text, const RegionalSettings &rs)
{
    return cellNumber(text, rs).units() / Money::UnitsPerWhole;
}

// ---- export files ------------------------------------------------------------------------------

struct ExportFile::Private {
    explicit Private(const QString &path) : file(path) {}
    QSaveFile file;
    bool failed = false;
};

ExportFile::ExportFile(const QString &windowsPath) : d(new Private(Paths::localPath(windowsPath)))
{
}

ExportFile::~ExportFile()
{
    if (d->file.isOpen())
        d->file.cancelWriting();
    delete d;
}

bool ExportFile::open()
{
    mBuffer.clear();
    mBuffer.reserve(1 << 20);
    mLines = 0;
    d->failed = false;
    return d->file.open(QIODevice::WriteOnly);
}

void ExportFile::append(QStringView text)
{
    const qsizetype start = mBuffer.size();
    mBuffer.resize(start + text.size());
    char *dst = mBuffer.data() + start;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *dst++ = (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) ? char(u) : char(Win1252::codeOf(c));
    }
}

void ExportFile::endLine()
{
    mBuffer.append("\r\n", 2);
    ++mLines;
    flushIfFull();
}

void ExportFile::flushIfFull()
{
    if (mBuffer.size() < (1 << 20))
        return;
    if (!d->failed && d->file.write(mBuffer) != mBuffer.size())
        d->failed = true;
    mBuffer.clear();
}

bool ExportFile::commit()
{
    if (!d->file.isOpen())
        return false;
    if (!d->failed && !mBuffer.isEmpty() && d->file.write(mBuffer) != mBuffer.size())
        d->failed = true;
    mBuffer.clear();
    if (d->failed) {
        d->file.cancelWriting();
        d->file.commit();
        return false;
    }
    return d->file.commit();
}

void ExportFile::cancel()
{
    mBuffer.clear();
    if (d->file.isOpen()) {
        d->file.cancelWriting();
        d->file.commit();
    }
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
