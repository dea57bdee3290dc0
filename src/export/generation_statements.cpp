/*
 * Builds and runs the procedure call that generates the accounting movement for a company's
 * branches over a period, and supplies the statements and captions around it: the generated rows'
 * condition and stamp, the movement-kind filter, the distinct-kinds query, and the start and
 * elapsed-time labels. buildGenerationCall checks the period and the branch list and packs four
 * parameters. runGenerationCall reports a call that carries an error without touching the
 * database, and checks the database file mark before and after the run. Times are read from the
 * database clock when its text parses, else from the local one.
 */
#include "export/generation_statements.h"

#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/movement_kinds.h"
#include "export/search_statement.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"

#include <QRegularExpression>

// Only the start date is checked here; buildGenerationCall checks the end date as well.
GenerationCheck ValidarFiltrosGeracao(int tickedBranches, const QString &dataInicialText, const RegionalSettings &rs)
{
    if (tickedBranches <= 0)
        return GenerationCheck::NoBranch;
    if (!RegionalFormat::parseShortDate(dataInicialText, rs).isValid())
        return GenerationCheck::InvalidStartDate;
    return GenerationCheck::Ok;
}

GenerationCall buildGenerationCall(qint32 cdEmp, const QList<qint32> &filiais, const QString &dataInicialText,
                                   const QString &dataFinalText, const RegionalSettings &rs)
{
    GenerationCall call;
    call.commandText = generationCommandText();
    const QString branches = joinCodes(filiais, false);
    const QDate inicio = RegionalFormat::parseShortDate(dataInicialText, rs);
    const QDate fim = RegionalFormat::parseShortDate(dataFinalText, rs);
    // Errors are tested in order: a bad start date hides a bad end date, and the list length
    // counts only when both dates parse.
    if (!inicio.isValid())
        call.error = QStringLiteral("Data inicial inválida!");
    else if (!fim.isValid())
        call.error = QStringLiteral("Data final inválida.");
    else if (branches.size() > GenerationBranchListSize)
        call.error = QStringLiteral("Lista de filiais excede %1 caracteres.").arg(GenerationBranchListSize);
    if (!call.ok())
        return call;
    // Positional: execute below receives these values in this order, company, branches, start,
    // end.
    call.parameters = {
        {ParameterKind::Integer32, 0, QVariant(qint32(cdEmp))},
        {ParameterKind::WideText, GenerationBranchListSize, QVariant(branches)},
        {ParameterKind::Date, 0, QVariant(inicio)},
        {ParameterKind::Date, 0, QVariant(fim)},
    };
    return call;
}

GenerationRun runGenerationCall(DbConnection *connection, const GenerationCall &call, const DatabaseFileMark &began)
{
    GenerationRun run;
    if (!call.ok()) {
        run.failure = call.error;
        return run;
    }
    // A null connection becomes a failure text, not a crash.
    if (!connection) {
        run.failure = msgConexaoIndisponivel();
        return run;
    }
    QVariantList arguments;
    for (const ProcedureParameter &parameter : call.parameters)
        arguments << parameter.value;
    try {
        // A generation begun on a database file the connection has left since (replaced at its
        // path) is not carried into the file now there, nor counted as run: the clerk generates
        // again.
        began.require(*connection, msgGereNovamente());
        connection->setCommandTimeout(0);
        try {
            connection->execute(call.commandText, arguments);
        } catch (const RunTimeError &error) {
            // What the procedure committed went into the file the connection held, no longer at
            // the path: told as a generation begun on a file that was then replaced.
            if (isDatabaseFileFault(error, connection->target().database))
                began.require(*connection, msgGereNovamente());
            throw;
        }
        // Checked again after success, so a file replaced during the run turns it into a failure
        // with ran left false.
        began.require(*connection, msgGereNovamente());
        run.ran = true;
    } catch (const RunTimeError &error) {
        // The description is the clerk's text; the whole error is kept for callers that need its
        // number or source.
        run.failure = error.description();
        run.error = error;
    }
    connection->setCommandTimeout(60);
    return run;
}

QString generationFailureMessage(const QString &failure)
{
    return QStringLiteral("Não foi possível gerar o movimento contábil.\n\n") + failure;
}

QString generatedRowsCondition(const QString &dataInicialLiteral, const QString &dataFinalLiteral,
                               const QList<qint32> &filiais)
{
    return QStringLiteral("DT_MOV BETWEEN ") + dataInicialLiteral + QStringLiteral(" AND ") + dataFinalLiteral
           + QStringLiteral("  AND CD_FILIAL_EXPORT IN ") + joinCodes(filiais, true);
}

QString stampStatement(const QString &condition)
{
    QString sql = QStringLiteral("UPDATE ") + stampTable() + QStringLiteral(" SET ") + stampColumns().first()
                  + QStringLiteral(" = ") + stampValues().first();
    if (!condition.isEmpty())
        sql += QStringLiteral(" Where ") + condition;
    // The condition is uppercased too, quoted literals included.
    return sql.toUpper();
}

void stampGeneratedRows(const QString &condition)
{
    gStrTabelas = stampTable();
    gStrCriterio = condition;
    gArrCampos = stampColumns();
    gArrValores = stampValues();
    qint32 afetados = 0;
    AlteraRegistro(stampTable(), gArrCampos, gArrValores, condition, afetados, false, false);
}

// Cash closing wins when both boxes are ticked; with neither, the condition is empty and every
// kind is kept.
QString kindModeCondition(bool fechamentoCaixa, bool movimentacaoFinanceira)
{
    QList<qint32> group;
    if (fechamentoCaixa)
        group = MovementKinds::cashClosingGroup();
    else if (movimentacaoFinanceira)
        group = MovementKinds::financialGroup();
    else
        return QString();
    // The leading blanks and AND let the result be appended straight after another condition.
    return QStringLiteral("  AND CD_MOVIMENTO IN ") + joinCodes(group, true);
}

QString generatedKindsQuery(const QString &condition)
{
    QString sql = QStringLiteral("Select DISTINCT top 32767 ") + generatedKindsTextColumn() + QLatin1Char(',')
                  + generatedKindsCodeColumn() + QStringLiteral(" From ") + generatedKindsTable();
    if (!condition.isEmpty())
        sql += QStringLiteral(" Where ") + condition;
    sql += QStringLiteral(" Order By ") + generatedKindsOrder();
    return sql;
}

// The first h:mm:ss in the text counts: "14:05:09" gives 14:05:09, while an out-of-range part such
// as hour 25 gives an invalid QTime.
QTime timeOfClockText(const QString &text)
{
    static const QRegularExpression timePattern(QStringLiteral("(\\d{1,2}):(\\d{2}):(\\d{2})"));
    const QRegularExpressionMatch m = timePattern.match(text);
    if (!m.hasMatch())
        return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QTime generationClock()
{
    // A text without a valid time, or a read that throws, falls back to the local clock.
    try {
        const QTime t = timeOfClockText(FormataHoraSQL(QVariant(), 1, 0));
        if (t.isValid())
            return t;
    } catch (const RunTimeError &) {
    }
    return QTime::currentTime();
}

QString generationStartLabel(const QTime &start, const RegionalSettings &rs)
{
    return QStringLiteral("Início do processo de geração: ") + RegionalFormat::time(start, rs);
}

QString generationElapsedLabel(const QTime &start, const QTime &end, const RegionalSettings &rs)
{
    // A run across midnight, 23:59:50 to 00:00:10, gives -86380, plus 86400 makes 20, shown as
    // 00:00:20; a run of a day or more cannot be told apart.
    int seconds = start.secsTo(end);
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return QStringLiteral("Tempo do processo de geração: ")
           + RegionalFormat::time(QTime(0, 0).addSecs(seconds), rs);
}
