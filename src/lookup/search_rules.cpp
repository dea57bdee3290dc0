/*
 * Holds the text rules behind the search dialog, free of any window. Select lists get a row limit
 * per database; the grid header becomes layout text and header cells; the chosen field and typed
 * entries become a WHERE condition; the point-of-sale PostgreSQL statement is assembled; result
 * cells are formatted and marked cells read back. buildSearchCondition checks the entry, may
 * rewrite CPF/CNPJ digits, picks a condition shape from the field's stored operator (criteria
 * column 2), then appends the value range and check-box filters. A non-default outcome returns
 * early with the condition only partly built.
 */
#include "lookup/search_rules.h"

#include "common/date_literals.h"
#include "common/text_routines.h"
#include "platform/db/sql_literal.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"

#include <QRegularExpression>

namespace SearchRules {

namespace {

// Operator keys are compared trimmed and upper-cased, so a stored " like " matches LIKE.
QString upperTrimmed(const QString &text)
{
    return Vb::trim(text).toUpper();
}

// A regional number as a bound of a value range: invariant form, one blank in front unless it
// is negative. None when the box does not read as a number.
std::optional<QString> rangeBound(const QString &box)
{
    // The leading blank matters because callers glue the bound straight after "BETWEEN". An
    // invariant "12.5" becomes " 12.5", while "-3" stays "-3".
    bool ok = false;
    const QString invariant = Regional::toInvariantNumber(box, &ok);
    if (!ok)
        return std::nullopt;
    const QString number = sqlNumber(invariant);
    return number.startsWith(QLatin1Char('-')) ? number : QLatin1Char(' ') + number;
}

// The date literal of a day/month/year box; none when the box does not read as a date.
std::optional<QString> dateLiteral(const QString &box)
{
    // Any time part is dropped; only the day reaches FormataDataSQL.
    bool ok = false;
    const QDateTime value = Regional::parseDateTime(box, &ok);
    if (!ok)
        return std::nullopt;
    return FormataDataSQL(QVariant(value.date()));
}

// Upper-cased with blanks collapsed, so "a.b   AS  x" and "A.B AS X" compare equal.
QString normalisedExpression(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.simplified().replace(blanks, QStringLiteral(" ")).toUpper();
}

// The name PostgreSQL gives a select item's output column: its alias, or the last part of a
// plain (qualified) column name; empty for other expressions.
QString outputName(const QString &item)
{
    // For example, "CASE ... END AS NR_CARTAO" gives NR_CARTAO, "PG_FORN.CD_FORN" gives CD_FORN,
    // and "ISNULL(X, '')" gives empty.
    static const QRegularExpression alias(QStringLiteral("\\s+AS\\s+(\\w+)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^\\s*([\\w]+\\.)*(\\w+)\\s*$"));
    const auto a = alias.match(item);
    if (a.hasMatch())
        return a.captured(1).toUpper();
    const auto c = column.match(item);
    return c.hasMatch() ? c.captured(2).toUpper() : QString();
}

// True when the ORDER BY text equals a select item as written, or when a bare name equals an
// item's output name. For example, "cd_forn" matches the item "PG_FORN.CD_FORN".
bool orderIsListColumn(const QStringList &items, const QString &ordem)
{
    static const QRegularExpression bareName(QStringLiteral("^\\w+$"));
    const QString wanted = normalisedExpression(ordem);
    const bool bare = bareName.match(wanted).hasMatch();
    for (const QString &item : items) {
        if (normalisedExpression(item) == wanted)
            return true;
        if (bare && outputName(item) == wanted)
            return true;
    }
    return false;
}

} // namespace

// For PostgreSQL no TOP is added, only a leading DISTINCT when absent; the 1000-row limit comes
// from posStatement. Otherwise "TOP 1000" goes in front, or after the DISTINCT: "DISTINCT A,B"
// becomes "DISTINCT TOP 1000 A,B".
QString withRowLimit(const QString &campos, const QString &tipoBanco)
{
    const bool distinct = campos.toUpper().contains(QLatin1String("DISTINCT"));
    if (tipoBanco.toUpper() == QLatin1String("POSTGRESQL"))
        return distinct ? campos : QStringLiteral(" DISTINCT ") + campos;
    if (!distinct)
        return QStringLiteral("TOP 1000 ") + campos;
    QString out = campos;
    out.replace(QStringLiteral("DISTINCT"), QStringLiteral("DISTINCT TOP 1000"), Qt::CaseSensitive);
    return out;
}

QString gridLayoutText(const QString &cabecalho)
{
    QString out;
    QString column;
    QString width;
    const qsizetype n = cabecalho.size();
    // The loop runs to i == n so the last column is flushed at the end. Each column is padded to
    // its width plus one blank, and never less than one. "<Nome(6),>Cd(2)" gives "<Nome  |>Cd ": 5
    // chars against 6 pad by 2, and 3 chars against 2 pad by 1.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && cabecalho.at(i) == QLatin1Char('(')) {
            for (++i; i < n && cabecalho.at(i) != QLatin1Char(')'); ++i)
                width += cabecalho.at(i);
            continue;
        }
        if (i < n && cabecalho.at(i) != QLatin1Char(',')) {
            column += cabecalho.at(i);
            continue;
        }
        const qsizetype wanted = qsizetype(Vb::val(width));
        const qsizetype padding = column.size() < wanted ? wanted - column.size() + 1 : 1;
        out += column + QString(padding, QLatin1Char(' '));
        if (i < n)
            out += QLatin1Char('|');
        column.clear();
        width.clear();
    }
    return out;
}

// The marks are stripped, the text goes through RetiraNumeros, and it is split on commas. Each
// comma-separated header entry gives one cell, leading blanks kept.
QStringList headerRowCells(const QString &cabecalho)
{
    QString row = cabecalho;
    for (const char *mark : {"(", ")", ">", "<", "^"})
        row.remove(QLatin1String(mark));
    return RetiraNumeros(row).split(QLatin1Char(','));
}

// Empty for a row outside the table or a table with fewer than 3 columns.
QString fieldOperator(const ValueTable &criteria, int row)
{
    if (row < 0 || row >= criteria.rows || criteria.cols < 3)
        return QString();
    return Vb::trim(criteria.at(row, 2).toString());
}

SearchCondition buildSearchCondition(const ValueTable &criteria, const SearchEntry &entry, qint16 cdEmp)
{
    SearchCondition result;
    result.shownText = entry.text;
    const QString trimmed = Vb::trim(entry.text);
    // Both checks apply only while the text panel shows, and listing duplicated CPFs bypasses
    // them. A field with operator "=" accepts one or two characters, such as the code "7".
    if (entry.textPanelVisible) {
        if (trimmed.isEmpty() && !entry.duplicatedCpfs) {
            result.outcome = SearchCondition::Outcome::NeedValue;
            return result;
        }
        if (trimmed.size() < 3 && fieldOperator(criteria, entry.fieldIndex) != QLatin1String("=")
            && !entry.duplicatedCpfs) {
            result.outcome = SearchCondition::Outcome::NeedThreeChars;
            return result;
        }
    }

    // A CPF (11 digits) or CNPJ (14 digits) typed in any form is searched as the suite writes it.
    const QString digits = SoNumeros(entry.text);
    // For example, "123.456.789-01" has 11 digits and becomes "123456789-01", and
    // "12.345.678/0001-90" becomes "12345678/0001-90". Under the products caption the typed text
    // is kept as is.
    if (entry.textPanelVisible && !digits.isEmpty() && entry.caption != productsCaption()) {
        if (digits.size() == 11) {
            result.digitsReformatted = true;
            result.shownText = digits.left(9) + QLatin1Char('-') + digits.mid(9);
        } else if (digits.size() == 14) {
            result.digitsReformatted = true;
            result.shownText = digits.left(8) + QLatin1Char('/') + digits.mid(8, 4) + QLatin1Char('-') + digits.mid(12);
        }
    }

    QString &condition = result.condition;
    const bool hasBase = !entry.baseCondition.isEmpty();
    // The base condition itself is not copied in; only the " And " that joins this condition to it
    // depends on it.
    const QString joiner = hasBase ? QStringLiteral(" And ") : QString();
    // A field index outside the table, or an operator other than the four below, adds no field
    // condition and leaves order unset.
    if (entry.fieldIndex >= 0 && entry.fieldIndex < criteria.rows) {
        const QString column = criteria.at(entry.fieldIndex, 1).toString();
        const QString storedOperator = criteria.at(entry.fieldIndex, 2).toString();
        const QString key = upperTrimmed(storedOperator);
        QString orderColumn = column;
        // A non-empty fourth criteria column replaces the column used for ordering.
        if (criteria.cols > 3 && !criteria.at(entry.fieldIndex, 3).toString().isEmpty())
            orderColumn = criteria.at(entry.fieldIndex, 3).toString();

        if (key == QLatin1String("BETWEEN") && !entry.singleDate) {
            const auto from = dateLiteral(entry.date1);
            const auto to = dateLiteral(entry.date2);
            if (!from || !to) {
                result.outcome = SearchCondition::Outcome::BadEntry;
                return result;
            }
            condition += joiner + column + QLatin1Char(' ') + storedOperator + QLatin1Char(' ') + *from +
                         QStringLiteral(" AND ") + *to;
            result.order = orderColumn;
        } else if (key == QLatin1String("BETWEEN")) {
            const auto day = dateLiteral(entry.date1);
            if (!day) {
                result.outcome = SearchCondition::Outcome::BadEntry;
                return result;
            }
            condition += joiner + *day + QLatin1Char(' ') + storedOperator + QLatin1Char(' ') + column;
        } else if (key == QLatin1String("BETWEEN N")) {
            const auto low = rangeBound(entry.value1);
            const auto high = rangeBound(entry.value2);
            if (!low || !high) {
                result.outcome = SearchCondition::Outcome::BadEntry;
                return result;
            }
            QString op = storedOperator;
            op.replace(QStringLiteral("BETWEEN N"), QStringLiteral("BETWEEN"));
            // With bounds " 10" and " 20", this gives "COL BETWEEN 10 AND  20".
            condition += joiner + column + QLatin1Char(' ') + op + *low + QStringLiteral(" AND ") + *high;
            result.order = orderColumn;
        } else if (key == QLatin1String("LIKE")) {
            // "Begins with" gives "abc%"; otherwise "%abc%". For rewritten digits an OR over the
            // bare digits is added in parentheses, so both written forms match: "(COL LIKE
            // '%123456789-01%' OR COL LIKE '%12345678901%')".
            const QString pattern = entry.startsWith ? result.shownText + QLatin1Char('%')
                                                     : QLatin1Char('%') + result.shownText + QLatin1Char('%');
            condition += joiner;
            if (result.digitsReformatted)
                condition += QLatin1Char('(');
            condition += column + QLatin1Char(' ') + storedOperator + QLatin1Char(' ') + sqlTextLiteral(pattern);
            if (result.digitsReformatted) {
                condition += QStringLiteral(" OR ") + column + QLatin1Char(' ') + storedOperator + QLatin1Char(' ') +
                             sqlTextLiteral(QLatin1Char('%') + digits + QLatin1Char('%')) + QLatin1Char(')');
            }
            result.order = orderColumn;
        } else if (key == QLatin1String("=")) {
            static const QRegularExpression wholeNumber(QStringLiteral("^[-+]?[0-9]+$"));
            const QString value = Vb::trim(result.shownText);
            // A whole number such as "42" goes unquoted; any other text such as "A1" goes through
            // sqlTextLiteral.
            const QString literal = wholeNumber.match(value).hasMatch() ? value : sqlTextLiteral(value);
            condition += (hasBase ? QStringLiteral(" AND ") : QString()) + column + QLatin1Char(' ') + storedOperator +
                         QLatin1Char(' ') + literal;
            result.order = orderColumn;
        }
    }

    // The value range applies to the field the load step found; its default of -1 skips this step.
    if (entry.combine && entry.valueRangeField >= 0 && entry.valueRangeField < criteria.rows) {
        const auto low = rangeBound(entry.value1);
        const auto high = rangeBound(entry.value2);
        if (!low || !high) {
            result.outcome = SearchCondition::Outcome::BadEntry;
            return result;
        }
        QString op = criteria.at(entry.valueRangeField, 2).toString();
        op.replace(QStringLiteral("BETWEEN N"), QStringLiteral("BETWEEN"));
        condition += QStringLiteral(" And ") + criteria.at(entry.valueRangeField, 1).toString() + QLatin1Char(' ') + op +
                     *low + QStringLiteral(" AND ") + *high;
    }

    if (entry.onlyActiveMembers)
        condition += QStringLiteral(" AND RC_CLI_CONV_RC_CLI.STS_CRED = 0");
    if (entry.onlyActiveCompetitors)
        condition += QStringLiteral(" AND GLB_CONCORRENCIA.STS_CONCOR = 0");
    // Keeps only CPFs that occur more than once in FP_FUNC for the company, and orders by CPF_FUN
    // in place of any field order.
    if (entry.duplicatedCpfs) {
        condition += QStringLiteral(" AND CPF_FUN IN (SELECT CPF_FUN FROM FP_FUNC A WHERE A.CD_EMP = ") +
                     QString::number(cdEmp) + QStringLiteral(" GROUP BY CPF_FUN HAVING COUNT(0) > 1)");
        result.order = QStringLiteral("CPF_FUN");
    }
    if (entry.onlyKitProducts)
        condition += QStringLiteral(" AND EST_PROD.FLAG_PROD_KIT = 1");
    return result;
}

QStringList selectItems(const QString &list)
{
    QStringList items;
    QString current;
    int depth = 0;
    QChar quote;
    // Commas split only outside quotes and parentheses, and quote characters stay in the item. "A,
    // ISNULL(B, ','), C" gives three items.
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

QString posStatement(const QString &tabelas, const QString &campos, const QString &criterio, const QString &ordem)
{
    static const QRegularExpression leadingDistinct(QStringLiteral("^\\s*DISTINCT\\s+"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const auto distinct = leadingDistinct.match(campos);
    // PostgreSQL requires the ORDER BY expressions of a SELECT DISTINCT to appear in its list.
    // When they do not, DISTINCT becomes a GROUP BY on every position and the order uses MIN. "
    // DISTINCT A, B" ordered by "C" gives "Select A, B from T Where c Group by 1, 2 Order by
    // MIN(C) Limit 1000".
    if (distinct.hasMatch() && !ordem.trimmed().isEmpty()) {
        const QString list = campos.mid(distinct.capturedEnd());
        const QStringList items = selectItems(list);
        if (!orderIsListColumn(items, ordem)) {
            QStringList positions;
            for (int i = 1; i <= items.size(); ++i)
                positions << QString::number(i);
            return QStringLiteral("Select ") + list + QStringLiteral(" from ") + tabelas + QStringLiteral(" Where ") +
                   criterio + QStringLiteral(" Group by ") + positions.join(QStringLiteral(", ")) +
                   QStringLiteral(" Order by MIN(") + ordem + QStringLiteral(") Limit 1000");
        }
    }
    QString sql = QStringLiteral("Select ") + campos + QStringLiteral(" from ") + tabelas + QStringLiteral(" Where ") +
                  criterio;
    if (!ordem.isEmpty())
        sql += QStringLiteral(" Order by ") + ordem;
    return sql + QStringLiteral(" Limit 1000");
}

QString cellText(const QVariant &value, DbType type)
{
    // The declared column type wins first; for other types the value's own type decides.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (type) {
    case DbType::Decimal:
        return Vb::formatDecimal(value.toString(), QString());
    case DbType::Double:
        return Vb::cStr(value.toDouble());
    case DbType::Integer:
        return value.toString();
    case DbType::Text:
        return value.toString();
    default:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return Vb::cStr(value.toDouble());
    case QMetaType::QDate:
        return Vb::format(value.toDate(), QStringLiteral("dd/mm/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A timestamp at exactly midnight shows the day only; any other time adds hh:mm:ss.
        if (dt.time() == QTime(0, 0))
            return Vb::format(dt.date(), QStringLiteral("dd/mm/yyyy"));
        return Vb::format(dt, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
    default:
        return Vb::formatValue(value);
    }
}

double markedCellNumber(const QString &cell)
{
    bool ok = false;
    const double value = Regional::parseNumber(cell, &ok);
    // A cell that does not read as a regional number counts as 0.
    return ok ? value : 0;
}

std::optional<QDate> expiryDate(const QString &cell)
{
    // The pattern is day/month/four-digit year, optionally followed by a blank and more text, such
    // as a time. A day that does not exist in its month gives none.
    static const QRegularExpression dayMonthYear(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(\\s.*)?$"));
    const auto m = dayMonthYear.match(cell);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace SearchRules
