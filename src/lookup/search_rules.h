#pragma once
// The rules of the search dialog that need no window: the row limit written into a request's
// select list, the grid layout text and the header row built from the request's header, the
// condition and ordering of one search, the point-of-sale statement, and the readings of grid
// cells (the text a value shows, the number a marked cell reads, the date of an expiry cell).
//
// Header format: column specifications separated by ","; each is an optional alignment mark
// ("<", ">", "^"), the caption, and optionally "(" width ")".
#include "common/globals.h"
#include "platform/db/db_types.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace SearchRules {

// The select list with the 1000-row limit for the configured kind: "POSTGRESQL" gets " DISTINCT "
// in front unless the list holds DISTINCT (its limit goes into the point-of-sale statement);
// every other kind gets each upper-case "DISTINCT" turned into "DISTINCT TOP 1000", or
// "TOP 1000 " in front when the list holds no DISTINCT in any case.
QString withRowLimit(const QString &campos, const QString &tipoBanco);

// The grid's layout text: each column's text (mark and caption as written) padded with blanks
// to width + 1 characters, or with one blank when it is as long as its width or longer (or has
// no width), the columns joined by "|".
QString gridLayoutText(const QString &cabecalho);

// The header row written after a search: the header's columns with the marks, parentheses and
// every digit removed.
QStringList headerRowCells(const QString &cabecalho);

// The caption that stops the CPF/CNPJ reformatting.
inline QString productsCaption() { return QStringLiteral("Consulta de produtos"); }

// What one search reads from the dialog.
struct SearchEntry {
    int fieldIndex = -1;           // position chosen in the field list (-1: none)
    bool textPanelVisible = true;  // the text panel is shown (text fields)
    QString text;                  // the search box
    bool startsWith = false;       // "Iniciando com"
    QString date1;                 // the date boxes, day/month/year
    QString date2;
    QString value1;                // the value boxes, regional numbers
    QString value2;
    bool combine = false;          // "Combinar com intervalo de valores" shown and ticked
    bool onlyActiveMembers = false;
    bool onlyActiveCompetitors = false;
    bool duplicatedCpfs = false;
    bool onlyKitProducts = false;
    QString caption;               // the dialog's caption
    bool singleDate = false;       // DataUnica
    int valueRangeField = -1;      // CampoFaixaValores
    QString baseCondition;         // Campo_Filtro
};

struct SearchCondition {
    enum class Outcome {
        Ready,          // run the statement
        NeedValue,      // "Informe valores para pesquisa!"
        NeedThreeChars, // "Informe no mínimo 3 letras para efetuar pesquisa!"
        BadEntry        // a date or value box that does not read: the search ends silently
    };
    Outcome outcome = Outcome::Ready;
    QString condition;        // the parts added to the base condition, each with its own joiner
    QString order;            // ORDER BY text without the words
    QString shownText;        // the search box's text after the CPF/CNPJ reformatting
    bool digitsReformatted = false;
    // The WHERE text: the base condition immediately followed by the condition.
    QString where(const QString &baseCondition) const { return baseCondition + condition; }
};

inline QString msgNeedValue() { return QStringLiteral("Informe valores para pesquisa!"); }
inline QString msgNeedThreeChars() { return QStringLiteral("Informe no mínimo 3 letras para efetuar pesquisa!"); }
// A search whose read failed: what it would have found is not known.
inline QString msgReadFailed()
{
    return QStringLiteral("Não foi possível ler os registros no banco de dados. A pesquisa não foi concluída.");
}

// The trimmed operator of criteria row `row`; empty when the table has no such row.
QString fieldOperator(const ValueTable &criteria, int row);

// The condition and ordering of one search. Dates are written by FormataDataSQL for the
// configured kind; typed text reaches the text only as a literal.
SearchCondition buildSearchCondition(const ValueTable &criteria, const SearchEntry &entry, qint16 cdEmp);

// The point-of-sale statement, limited to 1000 rows. A DISTINCT list ordered by an expression
// that is not one of its columns (PostgreSQL refuses that) gives the same rows grouped by the
// list's positions and ordered by the lowest value of the expression in each group.
QString posStatement(const QString &tabelas, const QString &campos, const QString &criterio, const QString &ordem);

// The top-level items of a select list (commas inside parentheses or quotes do not split).
QStringList selectItems(const QString &list);

// The text a grid cell shows for a field's value: regional numbers (decimal comma, no grouping),
// dates as day/month/year (with the time when there is one), NULL as empty text.
QString cellText(const QVariant &value, DbType type);

// The number a marked column's cell reads: the regional number, 0 when the text is none.
double markedCellNumber(const QString &cell);

// The date of an expiry cell written day/month/year; none for any other text.
std::optional<QDate> expiryDate(const QString &cell);

} // namespace SearchRules
