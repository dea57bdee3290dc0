#pragma once
// The value, title-number and document filter of the export window: the comparison list, which
// boxes each comparison enables, how typed values reach SQL, and the two condition builders
// (the one the search writes in place, and MontarFiltroValores, kept in mFiltroValores).
//
// Typed text reaches SQL only in a safe form: a value as an invariant number read from a regional
// number, a bare title number as digits only, a document (or a quoted title) as a literal with
// its apostrophes doubled. A box that cannot be written refuses the whole condition.
#include "export/regional_format.h"

#include <QString>
#include <QStringList>
#include <optional>

// TipoPesquisaValor: the position of the chosen item of CboTipoPesq.
namespace TipoPesquisaValor {
enum : int { Igual = 0, Diferente = 1, MaiorQue = 2, MenorQue = 3, Entre = 4, NaoDefinido = 5 };
}

// The six items of CboTipoPesq in list order.
const QStringList &comparisonItems();

// Which filter boxes a comparison leaves enabled.
struct FilterBoxesEnabled {
    bool vlrIni;   // TxtVlrIni
    bool vlrFim;   // TxtVlrFim
    bool ctrDupl;  // TxtCtrDupl
    bool docto;    // TxtDocto
    bool operator==(const FilterBoxesEnabled &) const = default;
};
FilterBoxesEnabled enabledBoxes(int comparison);

// The texts of the filter boxes and the chosen comparison.
struct FilterBoxes {
    int comparison = TipoPesquisaValor::NaoDefinido;
    QString vlrIni;
    QString vlrFim;
    QString ctrDupl;
    QString docto;
};

// Which box refused its text.
enum class FilterProblem { None, VlrIni, VlrFim, CtrDupl };

struct FilterCondition {
    QString text;
    FilterProblem problem = FilterProblem::None;
    bool ok() const { return problem == FilterProblem::None; }
};

// A message for a refused box, for the window to show before any statement runs.
QString filterProblemMessage(FilterProblem problem);

// A regional number typed into a value box written as SQL wants it: a leading blank (or a minus
// sign), no grouping, a point as the decimal separator, only the decimals needed, no zero
// before the point ("1.234,50" -> " 1234.5", "0,5" -> " .5", "100" -> " 100"). Nothing when the
// text is not a regional number (letters, misplaced grouping, two decimal separators, blanks).
std::optional<QString> sqlNumberFromRegional(const QString &text, const RegionalSettings &rs = Regional::current());

// True when the text is a title number that may be written bare: digits only.
bool isBareTitleNumber(const QString &text);

// The condition the search of the review grid appends in place.
FilterCondition searchFilterCondition(const FilterBoxes &boxes, const RegionalSettings &rs = Regional::current());

// MontarFiltroValores: the stored condition; aspasNrDp 1 writes the title number in apostrophes.
FilterCondition MontarFiltroValores(const FilterBoxes &boxes, qint16 aspasNrDp, const RegionalSettings &rs = Regional::current());
