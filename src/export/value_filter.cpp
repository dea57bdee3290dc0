/*
 * Turns the export window's filter boxes into SQL condition text. sqlNumberFromRegional and
 * isBareTitleNumber are the checks each typed value passes. appendValue and appendBareTitle apply
 * them, and on a refusal they clear the text built so far and record which box failed, so a caller
 * gets either a whole condition or none. searchFilterCondition and MontarFiltroValores walk the
 * boxes in the same order (value, title, document) but differ in column qualification, spacing and
 * how the title is compared. The comparison position indexes both the item list and the operator
 * tables, so all of them share one order.
 */
#include "export/value_filter.h"

#include "platform/db/sql_literal.h"

const QStringList &comparisonItems()
{
    // List order is the TipoPesquisaValor numbering, "Igual" at 0 through "<Não definido>" at 5;
    // the operator and prefix tables below are indexed the same way.
    static const QStringList items = {
        QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Maior que"),
        QStringLiteral("Menor que"), QStringLiteral("Entre"), QStringLiteral("<Não definido>"),
    };
    return items;
}

FilterBoxesEnabled enabledBoxes(int comparison)
{
    switch (comparison) {
    case TipoPesquisaValor::NaoDefinido:
        return {false, false, false, false};
    case TipoPesquisaValor::Entre:
        return {true, true, false, false};
    // Igual to MenorQue, and any position outside 0 to 5, enable the start value, title and
    // document boxes.
    default:
        return {true, false, true, true};
    }
}

QString filterProblemMessage(FilterProblem problem)
{
    switch (problem) {
    case FilterProblem::VlrIni:
        return QStringLiteral("Valor inicial inválido.");
    case FilterProblem::VlrFim:
        return QStringLiteral("Valor final inválido.");
    case FilterProblem::CtrDupl:
        return QStringLiteral("Controle da duplicata deve conter somente números.");
    // None, the only remaining value, gives an empty message.
    case FilterProblem::None:
        break;
    }
    return QString();
}

static bool isAsciiDigit(QChar c)
{
    // Only '0' to '9': other Unicode digits are refused, so every digit written into SQL is ASCII.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<QString> sqlNumberFromRegional(const QString &typed, const RegionalSettings &rs)
{
    const QString t = typed.trimmed();
    int i = 0;
    bool negative = false;
    // One sign at most; '+' is accepted and comes out as the leading blank.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Whole part: plain digits, or groups of three after a first group of one to three.
    QString whole;
    int groupLength = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            whole += c;
            ++groupLength;
            if (grouped && groupLength > 3)
                return std::nullopt;
        } else if (c == rs.groupSeparator) {
            // A separator is refused when no digit comes before it (a leading or doubled
            // separator), after a first group longer than three, or after an inner group of other
            // than three: "1.23.456" fails at the second '.'.
            if (groupLength == 0 || groupLength > 3 || (grouped && groupLength != 3))
                return std::nullopt;
            grouped = true;
            groupLength = 0;
        } else {
            break;
        }
    }
    // The last group must also have three digits, so "1.23" is refused, while "1234", never
    // grouped, passes.
    if (grouped && groupLength != 3)
        return std::nullopt;
    QString fraction;
    if (i < t.size() && t[i] == rs.decimalSeparator) {
        for (++i; i < t.size() && isAsciiDigit(t[i]); ++i)
            fraction += t[i];
        // A decimal separator needs a digit after it: "5," is refused, and ",5" gives a fraction
        // with no whole part.
        if (fraction.isEmpty())
            return std::nullopt;
    }
    // Anything left over, such as a second decimal separator or a letter, refuses the text, as
    // does a sign with no digits.
    if (i != t.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;

    // At most 15 significant digits, rounded half up on the digit string.
    QString digits = whole + fraction;
    int point = whole.size();
    int first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    // Past 15 significant digits the rest is dropped and the first dropped digit decides the
    // rounding. Dropped whole digits come back as zeros to keep the magnitude, and a carry through
    // all nines adds a digit in front: sixteen 9s keep fifteen, regain one 0, and the carry makes
    // 1 followed by sixteen 0s, with point 17.
    if (digits.size() - first > 15) {
        const int keep = first + 15;
        const bool up = digits[keep].digitValue() >= 5;
        digits.truncate(keep);
        if (point > keep) // the dropped digits were whole ones
            digits += QString(point - keep, QLatin1Char('0'));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[k] == QLatin1Char('9')) {
                digits[k] = QLatin1Char('0');
                --k;
            }
            if (k >= 0) {
                digits[k] = QChar(digits[k].unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    QString intPart = digits.left(point);
    QString fracPart = digits.mid(point);
    while (!intPart.isEmpty() && intPart.front() == QLatin1Char('0'))
        intPart.remove(0, 1);
    while (!fracPart.isEmpty() && fracPart.back() == QLatin1Char('0'))
        fracPart.chop(1);
    // A zero value such as "0" or "-0,00" comes out as " 0", without a sign.
    if (intPart.isEmpty() && fracPart.isEmpty())
        return QStringLiteral(" 0");
    QString text = negative ? QStringLiteral("-") : QStringLiteral(" ");
    text += intPart;
    if (!fracPart.isEmpty())
        text += QLatin1Char('.') + fracPart;
    return text;
}

bool isBareTitleNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

namespace {

// Appends "prefix + number" for a value box, or marks the box refused.
bool appendValue(FilterCondition &out, const QString &prefix, const QString &box, FilterProblem which,
                 const RegionalSettings &rs)
{
    const auto number = sqlNumberFromRegional(box, rs);
    if (!number) {
        out.problem = which;
        // The partial condition is dropped, so a refused box never leaves half a condition for the
        // caller.
        out.text.clear();
        return false;
    }
    out.text += prefix + *number;
    return true;
}

bool appendBareTitle(FilterCondition &out, const QString &prefix, const QString &box)
{
    if (!isBareTitleNumber(box)) {
        out.problem = FilterProblem::CtrDupl;
        out.text.clear();
        return false;
    }
    out.text += prefix + box;
    return true;
}

} // namespace

FilterCondition searchFilterCondition(const FilterBoxes &boxes, const RegionalSettings &rs)
{
    FilterCondition out;
    const int pos = boxes.comparison;
    if (pos >= TipoPesquisaValor::Igual && pos <= TipoPesquisaValor::MenorQue) {
        // Indexed by the position 0 to 3, so this table follows the TipoPesquisaValor values.
        static const char *const ops[] = {"=", "<>", ">", "<"};
        const QString op = QString::fromLatin1(ops[pos]);
        // The value box is tested untrimmed: a box of blanks counts as filled here, trims to
        // nothing in the reader and is refused as VlrIni.
        if (!boxes.vlrIni.isEmpty()
            && !appendValue(out, QStringLiteral("  AND CTB_EXP_MOV.VLR_LANC ") + op + QLatin1Char(' '),
                            boxes.vlrIni, FilterProblem::VlrIni, rs))
            return out;
        // The title takes the same operator as the value and must be bare digits.
        if (!boxes.ctrDupl.isEmpty()
            && !appendBareTitle(out, QStringLiteral("  AND NR_DP ") + op + QLatin1Char(' '), boxes.ctrDupl))
            return out;
        // The document is always compared for equality, as a literal.
        if (!boxes.docto.isEmpty())
            out.text += QStringLiteral("  AND NR_DOC = ") + sqlTextLiteral(boxes.docto);
    } else if (pos == TipoPesquisaValor::Entre) {
        // Between needs both values; when either box is empty no condition is written and the
        // result is still accepted.
        if (!boxes.vlrIni.isEmpty() && !boxes.vlrFim.isEmpty()) {
            if (!appendValue(out, QStringLiteral("  AND CTB_EXP_MOV.VLR_LANC BETWEEN "), boxes.vlrIni,
                             FilterProblem::VlrIni, rs))
                return out;
            if (!appendValue(out, QStringLiteral(" AND "), boxes.vlrFim, FilterProblem::VlrFim, rs))
                return out;
        }
    }
    return out;
}

FilterCondition MontarFiltroValores(const FilterBoxes &boxes, qint16 aspasNrDp, const RegionalSettings &rs)
{
    FilterCondition out;
    const int pos = boxes.comparison;
    if (pos >= TipoPesquisaValor::Igual && pos <= TipoPesquisaValor::MenorQue) {
        // Value.
        static const char *const prefixes[] = {"  AND VLR_LANC = ", "  AND VLR_LANC <> ",
                                               "  AND VLR_LANC > ", "  AND  VLR_LANC < "};
        // For Igual a box of blanks counts as empty and writes no value condition; for the other
        // three positions it reaches the reader and is refused.
        const bool hasValue = pos == TipoPesquisaValor::Igual ? !boxes.vlrIni.trimmed().isEmpty()
                                                              : !boxes.vlrIni.isEmpty();
        if (hasValue
            && !appendValue(out, QString::fromLatin1(prefixes[pos]), boxes.vlrIni, FilterProblem::VlrIni, rs))
            return out;
        // Title: always equality.
        if (!boxes.ctrDupl.isEmpty()) {
            // With aspasNrDp 1 the title is written as a quoted literal with no digit check; with
            // any other value it must be bare digits.
            if (aspasNrDp == 1)
                out.text += QStringLiteral("  AND NR_DP = ") + sqlTextLiteral(boxes.ctrDupl);
            else if (!appendBareTitle(out, QStringLiteral("  AND NR_DP =  "), boxes.ctrDupl))
                return out;
        }
        // Document: always equality.
        if (!boxes.docto.isEmpty()) {
            // The document prefix has two blanks after "=" for Igual and Diferente and one for the
            // other two positions.
            const bool twoBlanks = pos == TipoPesquisaValor::Igual || pos == TipoPesquisaValor::Diferente;
            out.text += (twoBlanks ? QStringLiteral("  AND NR_DOC =  ") : QStringLiteral("  AND NR_DOC = "))
                        + sqlTextLiteral(boxes.docto);
        }
    } else if (pos == TipoPesquisaValor::Entre) {
        if (!boxes.vlrIni.isEmpty() && !boxes.vlrFim.isEmpty()) {
            if (!appendValue(out, QStringLiteral("  AND  VLR_LANC BETWEEN "), boxes.vlrIni, FilterProblem::VlrIni, rs))
                return out;
            if (!appendValue(out, QStringLiteral(" AND "), boxes.vlrFim, FilterProblem::VlrFim, rs))
                return out;
        }
    }
    return out;
}
