#include "export/simplified_writer.h"

#include "common/date_literals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/core/integer_types.h"
#include "platform/db/recordset.h"
#include "platform/files/block_lines.h"

#include <limits>
#include <string>
#include <vector>

namespace {

const char *const kColumns[] = {"Dt_Mov",           "COD_CONTA_DEBITO",    "COD_CONTA_CREDITO",
                                "Valor",            "COD_HISTORICO",       "COMPLEMENTO_HISTORICO",
                                "INICIA_LOTE",      "CODIGO_FILIAL",       "CENTRO_DE_CUSTO_DEBITO",
                                "CENTRO_DE_CUSTO_CREDITO"};
// Zero-padded width of each field; 0 writes the value's text.
constexpr int kWidths[] = {0, 6, 6, 0, 3, 0, 0, 3, 3, 3};

// The value's text in the regional settings: dates in the short form, exact decimals in the
// plain regional form (1234,5), other values as their text.
QString valueText(const QVariant &value, DbType type, const RegionalSettings &rs)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if ((type == DbType::Decimal || type == DbType::Double) && value.typeId() == QMetaType::QString) {
        if (const std::optional<Money> m = Money::fromInvariantText(value.toString()))
            return RegionalFormat::plainNumber(*m, rs);
    }
    return RegionalFormat::plainText(value, rs);
}

// Format "000...": the value rounded to a whole number, zero-padded to `width` digits (the
// sign before the digits); a text that is no number stays as it is.
QString padded(const QVariant &value, DbType type, int width, const RegionalSettings &rs)
{
    if (value.isNull() || !value.isValid())
        return QString();
    std::optional<Money> number;
    if (isIntegerType(value.typeId()))
        number = Money::fromUnits(value.toLongLong() * Money::UnitsPerWhole);
    else if (value.typeId() == QMetaType::QString)
        number = Money::fromInvariantText(value.toString().trimmed());
    else
        number = Money::fromVariant(value);
    Q_UNUSED(type);
    if (!number)
        return valueText(value, type, rs);
    qint64 units = number->units();
    const bool negative = units < 0;
    if (negative)
        units = -units;
    const qint64 whole = (units + Money::UnitsPerWhole / 2) / Money::UnitsPerWhole;
    QString digits = QString::number(whole);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return (negative && whole != 0) ? QLatin1Char('-') + digits : digits;
}

// Every field goes through this map: a ";" or a line break inside a field would split the line,
// so each is written as a blank.
const ExportByteMap &fieldMap()
{
    static const ExportByteMap map
        = ExportByteMap::windows1252().with(u';', u' ').with(u'\r', u' ').with(u'\n', u' ');
    return map;
}

QChar fieldChar(QChar c)
{
    return (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QLatin1Char(' ') : c;
}

// The text a QVariant holds, without a copy; only for a value whose type is QString.
const QString &heldText(const QVariant &value)
{
    return *static_cast<const QString *>(value.constData());
}

// Money::fromInvariantText for the texts a procedure gives for its numbers ("1234.5", "-12"):
// made only of ASCII digits, signs and points, read here without a copy; any other text goes to
// Money::fromInvariantText itself, so the result is always the same.
std::optional<Money> invariantNumber(const QString &text)
{
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    for (const QChar *q = p; q != end; ++q) {
        const char16_t u = q->unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+'))
            return Money::fromInvariantText(text);
    }
    bool negative = false;
    if (p != end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; p != end && p->unicode() >= u'0' && p->unicode() <= u'9'; ++p, ++digits) {
        if (whole > (std::numeric_limits<qint64>::max() / Money::UnitsPerWhole - 9) / 10)
            return std::nullopt;
        whole = whole * 10 + (p->unicode() - u'0');
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (p != end && *p == u'.') {
        ++p;
        for (; p != end && p->unicode() >= u'0' && p->unicode() <= u'9'; ++p, ++digits, ++fractionDigits) {
            const int digit = p->unicode() - u'0';
            if (fractionDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fractionDigits == 4)
                roundUp = digit >= 5;
        }
    }
    if (digits == 0 || p != end)
        return std::nullopt;
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    const qint64 units = whole * Money::UnitsPerWhole + fraction + (roundUp ? 1 : 0);
    return Money::fromUnits(negative ? -units : units);
}

// A whole number (rounded half away from zero) zero-padded to `width`, "-" before the digits of
// a negative number that does not round to zero: what padded() writes for a number.
void appendPadded(ExportBytes &file, Money number, int width)
{
    const qint64 units = number.units();
    const qint64 whole = ((units < 0 ? -units : units) + Money::UnitsPerWhole / 2) / Money::UnitsPerWhole;
    if (units < 0 && whole != 0)
        file.append('-');
    file.appendInteger(whole, width);
}

// One field of a line straight into the file's bytes for the common types; anything else through
// the text of padded() or valueText().
void writeField(ExportBytes &file, const QVariant &value, DbType type, int width, const RegionalSettings &regional,
                const ExportByteMap &map, QChar dateSeparator, QChar decimalSeparator)
{
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        if (date.isValid() && date.year() >= 0) {
            int y = 0, m = 0, d = 0;
            date.getDate(&y, &m, &d);
            file.appendDate(y, m, d, dateSeparator);
        } else {
            file.appendMapped(valueText(value, type, regional), map);
        }
        break;
    }
    case QMetaType::LongLong:
        file.appendInteger(*static_cast<const qlonglong *>(value.constData()), width);
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt: {
        file.appendInteger(value.toLongLong(), width);
        break;
    }
    case QMetaType::Double: {
        if (const std::optional<Money> number = Money::fromVariant(value)) {
            if (width > 0)
                appendPadded(file, *number, width);
            else
                file.appendAmount(*number, -1, decimalSeparator);
        } else {
            file.appendMapped(width > 0 ? padded(value, type, width, regional)
                                        : valueText(value, type, regional),
                              map);
        }
        break;
    }
    case QMetaType::QString: {
        const QString &text = heldText(value);
        if (width > 0) {
            if (const std::optional<Money> number = invariantNumber(text)) {
                appendPadded(file, *number, width);
                break;
            }
        } else if (type == DbType::Decimal || type == DbType::Double) {
            if (const std::optional<Money> number = invariantNumber(text)) {
                file.appendAmount(*number, -1, decimalSeparator);
                break;
            }
        }
        file.appendMapped(text, map);
        break;
    }
    default:
        file.appendMapped(width > 0 ? padded(value, type, width, regional)
                                    : valueText(value, type, regional),
                          map);
        break;
    }
}

} // namespace

QString msgFalhaProcedimento(qint64 movimento, qint64 filial)
{
    return QStringLiteral("Não foi possível gerar o movimento %1 da filial %2. O arquivo não foi gerado.")
        .arg(movimento)
        .arg(filial);
}

ProcedureRun runSimplifiedCall(Recordset &rs, const QString &statement)
{
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, statement, false))
        return ProcedureRun::Rows;
    return lastRecordsetOpenFailed() ? ProcedureRun::Failed : ProcedureRun::NoRows;
}

QString simplifiedProcedureCall(qint64 filial, const QString &dataInicial, const QString &dataFinal, qint64 movimento)
{
    return QStringLiteral("EXEC P_GERA_MOV_VENDAS_DOMINIO ") + QString::number(filial) + QLatin1Char(',')
           + FormataDataSQL(dataInicial) + QLatin1Char(',') + FormataDataSQL(dataFinal) + QLatin1Char(',')
           + QString::number(movimento);
}

namespace {

struct SimplifiedColumns {
    int index[10];
    DbType type[10];
};

// Rows [from, to) of `rs`, one line each, into `out`.
void formatLines(ExportBytes &out, const Recordset &rs, const SimplifiedColumns &columns, int from, int to,
                 const RegionalSettings &regional)
{
    const ExportByteMap &map = fieldMap();
    const QChar dateSeparator = fieldChar(regional.dateSeparator);
    const QChar decimalSeparator = fieldChar(regional.decimalSeparator);
    // The bytes each field got on the previous row: a procedure's rows repeat many values (its
    // branch, its date, its history code), and a value equal to the one above is written again
    // without being read. A column whose values seldom repeat (the complement, the value) stops
    // being compared after its first rows.
    std::string previous[10];
    int misses[10] = {}, hits[10] = {};
    bool compare[10];
    std::fill(std::begin(compare), std::end(compare), true);
    for (int r = from; r < to; ++r) {
        for (int i = 0; i < 10; ++i) {
            const int index = columns.index[i];
            if (index >= 0) {
                if (r > from && compare[i]) {
                    if (rs.sameValueAt(r, r - 1, index)) {
                        ++hits[i];
                        out.appendLatin1(previous[i].data(), qsizetype(previous[i].size()));
                        out.append(';');
                        continue;
                    }
                    if (++misses[i] == 32 && hits[i] < 32)
                        compare[i] = false;
                }
                const qsizetype start = out.mark();
                writeField(out, rs.valueAt(r, index), columns.type[i], kWidths[i], regional, map, dateSeparator,
                           decimalSeparator);
                if (compare[i]) {
                    const QByteArrayView written = out.since(start);
                    previous[i].assign(written.data(), size_t(written.size()));
                }
            }
            out.append(';');
        }
        out.endLine();
    }
}

// Rows a block formatted apart holds at least: below that, the lines are written on the caller's
// thread alone.
constexpr int kParallelBlockRows = 1024;

} // namespace

void appendSimplifiedLines(ExportFile &file, const Recordset &rs, const RegionalSettings &regional,
                           const std::function<void(int)> &afterRow)
{
    SimplifiedColumns columns;
    for (int i = 0; i < 10; ++i) {
        columns.index[i] = rs.fieldIndex(QString::fromLatin1(kColumns[i]));
        columns.type[i] = columns.index[i] >= 0 ? rs.columns().at(columns.index[i]).type : DbType::Unknown;
    }
    fieldMap(); // made once, before any other thread reads it
    const int rows = rs.recordCount();
    // A large recordset is formatted in blocks on the thread pool (the recordset and the settings
    // are only read). Each line depends on its row alone.
    BlockLines blocks(kParallelBlockRows);
    blocks.write(file, 0, rows, BlockLines::poolThreads(),
                 [&](ExportBytes &out, int from, int to, bool) { formatLines(out, rs, columns, from, to, regional); },
                 [&](int from, int to) {
                     if (afterRow) {
                         for (int r = from; r < to; ++r)
                             afterRow(r + 1);
                     }
                 });
}

SimplifiedResult ExportarLayoutSimplificado(const SimplifiedOptions &options, QString &mSql,
                                            const ExportProgress &progress, const SimplifiedRunner &runner)
{
    ExportFile file(options.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroAbrirArquivoSimplificado(), file));
        return SimplifiedResult::OpenFailed;
    }
    if (progress)
        progress(0, 0);

    for (const qint64 movimento : options.movimentos) {
        for (const qint64 filial : options.filiais) {
            mSql = simplifiedProcedureCall(filial, options.dataInicial, options.dataFinal, movimento);
            Recordset rs;
            const ProcedureRun run = runner(rs, mSql);
            if (run == ProcedureRun::Failed) {
                // A partial file would pass for a complete one: nothing is kept.
                file.cancel();
                if (progress)
                    progress(0, 0);
                tellFailedExportRead(msgFalhaProcedimento(movimento, filial), true);
                return SimplifiedResult::CallFailed;
            }
            if (run == ProcedureRun::NoRows || rs.recordCount() == 0)
                continue;
            const int rows = rs.recordCount();
            if (progress)
                progress(0, rows + 1);
            appendSimplifiedLines(file, rs, options.regional, [&](int written) {
                if (progress)
                    progress(written, rows + 1);
            });
        }
    }

    const qint64 lines = file.lines();
    const bool committed = file.commit();
    if (progress)
        progress(0, 0);
    if (!committed) {
        MsgInconsistencia(msgArquivoNaoGravado(msgErroGravarArquivo(), file));
        return SimplifiedResult::WriteFailed;
    }
    if (lines == 0) {
        MsgInformacao(msgSemDados());
        return SimplifiedResult::NoData;
    }
    MsgInformacao(msgArquivoGerado());
    return SimplifiedResult::Written;
}
