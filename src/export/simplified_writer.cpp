#include "export/simplified_writer.h"

#include "common/date_literals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/db/recordset.h"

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
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        number = Money::fromUnits(value.toLongLong() * Money::UnitsPerWhole);
        break;
    case QMetaType::QString:
        number = Money::fromInvariantText(value.toString().trimmed());
        break;
    default:
        number = Money::fromVariant(value);
        break;
    }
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

// A field of the line: a ";" or a line break inside it would split the line, so each is written
// as a blank.
QString fieldText(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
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

void appendSimplifiedLines(ExportFile &file, const Recordset &rs, const RegionalSettings &regional,
                           const std::function<void(int)> &afterRow)
{
    int index[10];
    DbType type[10];
    for (int i = 0; i < 10; ++i) {
        index[i] = rs.fieldIndex(QString::fromLatin1(kColumns[i]));
        type[i] = index[i] >= 0 ? rs.columns().at(index[i]).type : DbType::Unknown;
    }
    // A month holds few distinct dates: each one is written once and its text reused.
    QDate lastDate;
    QString lastDateText;
    const int rows = rs.recordCount();
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < 10; ++i) {
            if (index[i] >= 0) {
                const QVariant &value = rs.valueAt(r, index[i]);
                if (value.typeId() == QMetaType::QDate) {
                    if (value.toDate() != lastDate || lastDateText.isNull()) {
                        lastDate = value.toDate();
                        lastDateText = fieldText(valueText(value, type[i], regional));
                    }
                    file.append(lastDateText);
                    file.append(';');
                    continue;
                }
                file.append(fieldText(kWidths[i] > 0 ? padded(value, type[i], kWidths[i], regional)
                                                     : valueText(value, type[i], regional)));
            }
            file.append(';');
        }
        file.endLine();
        if (afterRow)
            afterRow(r + 1);
    }
}

SimplifiedResult ExportarLayoutSimplificado(const SimplifiedOptions &options, QString &mSql,
                                            const ExportProgress &progress, const SimplifiedRunner &runner)
{
    ExportFile file(options.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoSimplificado());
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
                MsgInconsistencia(msgFalhaProcedimento(movimento, filial));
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
        MsgInconsistencia(QStringLiteral("Erro ao gravar o arquivo para exportação."));
        return SimplifiedResult::WriteFailed;
    }
    if (lines == 0) {
        MsgInformacao(msgSemDados());
        return SimplifiedResult::NoData;
    }
    MsgInformacao(msgArquivoGerado());
    return SimplifiedResult::Written;
}
