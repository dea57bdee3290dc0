/*
 * Builds the pieces of the branch-account save statements from typed cells. checkedWholeNumber is
 * the gate for every typed number: the IN lists, the delete condition and the insert all pass
 * through it, so a text that is not digits raises type mismatch before any statement text exists.
 */
#include "parameters/parameter_statements.h"

#include "platform/core/run_time_error.h"
#include "platform/db/sql_literal.h"

namespace {

[[noreturn]] void typeMismatch()
{
    throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
}

// Checks each text and joins the results for an IN list, so {"01", " 7"} gives "1,7"; an empty
// list gives an empty text.
QString joinedNumbers(const QStringList &texts)
{
    QStringList numbers;
    numbers.reserve(texts.size());
    for (const QString &text : texts)
        numbers << checkedWholeNumber(text);
    return numbers.join(QLatin1Char(','));
}

} // namespace

QString checkedWholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Nine digits at most keeps the value below 1,000,000,000, which fits a 32-bit integer column.
    if (trimmed.isEmpty() || trimmed.size() > 9)
        typeMismatch();
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            typeMismatch();
    // Leading zeros go, so that "000012" and "12" write the same number.
    return QString::number(trimmed.toLongLong());
}

bool isReducedAccountText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 9)
        return false;
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString msgContaReduzidaInvalida(const QString &where, const QString &typed)
{
    return QStringLiteral("%1: \"%2\" não é uma conta reduzida válida. Digite somente números (até 9 dígitos).")
        .arg(where, typed.trimmed());
}

QString branchAccountsDeleteCondition(int company, const QStringList &branches, const std::optional<QStringList> &kinds)
{
    // An engaged but empty list of kinds returns an empty text so the caller skips the delete; a
    // condition with no kind clause would remove rows of every kind.
    if (kinds && kinds->isEmpty())
        return QString();
    QString condition = QStringLiteral("CD_EMP = %1 AND CD_FILIAL in (%2)").arg(company).arg(joinedNumbers(branches));
    if (kinds)
        condition += QStringLiteral(" AND TP_CNT_CTB IN (%1)").arg(joinedNumbers(*kinds));
    return condition;
}

bool branchAccountRowWritten(const BranchAccountCells &row)
{
    if (row.reduced.trimmed().isEmpty())
        return false;
    // The blank test comes first because checkedWholeNumber throws on an empty text; "0" or "000"
    // reach the check and give 0, so the row is skipped.
    return checkedWholeNumber(row.reduced).toLongLong() > 0;
}

InsertParts branchAccountInsert(int company, const QString &branch, const BranchAccountCells &row)
{
    InsertParts parts;
    parts.columns = {QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("TP_CNT_CTB"),
                     QStringLiteral("CD_CTB_CNT_RED"), QStringLiteral("CD_CTB_CNT")};
    parts.values = {QString::number(company), checkedWholeNumber(branch), checkedWholeNumber(row.kind),
                    checkedWholeNumber(row.reduced), sqlTextLiteral(row.analytic)};
    // The cost centre's code cell reads by its leading number: "000000" or nothing means none.
    const QString code = row.centreCode.trimmed();
    // Counts the leading digits: for "000123 - Centro" it is 6 and left(6) reads 123, so the
    // centre is written; "000000" or a code starting with a letter reads 0.
    qsizetype digits = 0;
    while (digits < code.size() && code.at(digits).isDigit())
        ++digits;
    const bool hasCentre = code.left(digits).toLongLong() != 0 && !row.centreInternal.trimmed().isEmpty();
    if (hasCentre) {
        parts.columns << QStringLiteral("CD_CENTRO_CTB");
        parts.values << checkedWholeNumber(row.centreInternal);
    }
    return parts;
}

QString branchAccountsCopyStatement(int company, int origin, int destination, qint32 costCentre)
{
    // All four values are integers, so no typed text reaches this statement; the destination and
    // cost centre are constants in the select list.
    return QStringLiteral("INSERT INTO PRC_FILIAL_CNT_CTB SELECT CD_EMP, %1, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, %2"
                          " FROM PRC_FILIAL_CNT_CTB WHERE CD_EMP = %3 AND CD_FILIAL = %4")
        .arg(destination)
        .arg(costCentre)
        .arg(company)
        .arg(origin);
}
