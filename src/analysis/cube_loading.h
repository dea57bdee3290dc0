#pragma once
// How the dynamic report declares its cube from the field definitions (CampoCubo), without
// widgets: the declaring routine that both loaders share, the percent-of-total twins, the header
// texts, and the static-fact table rebuilt from the cube.
#include "common/globals.h"
#include "platform/pivot/cube.h"

#include <QList>
#include <QString>
#include <functional>

class Recordset;

// The two loaders declare alike but for four points: the order of the date parts, whether a date
// dimension's FlagDimensao counts, the decimals format of a summed fact and the spelling of the
// count fact in an average's formula.
enum class DeclarationStyle { Load, LayoutCompletion };

// Placement state of a plain dimension and the dimension option it switches on (0 none, 1 the
// first, 2 the second).
struct DimensionPlacement {
    int state = 0;
    int option = 0;
};
DimensionPlacement plainDimensionPlacement(bool visivel, qint32 tipoDimensao);

// The aggregation value a source field receives for an aggregated fact's code; -1 for a code
// that declares nothing.
int aggregationValue(qint32 agregacao);

// A Cor text as the Windows colour value it holds ("255", "&HFF0000"); raises error 13 (type
// mismatch) for anything else.
quint32 colourValue(const QString &cor);

// The formula of the average fact of column `nomeCampo`.
QString averageFormula(const QString &nomeCampo, DeclarationStyle style);
// Name of the percent-of-total twin of a summed fact over column `nomeCampo`.
QString percentTwinName(const QString &nomeCampo);

// Declares one element by its kind, then runs the twin pass for it. Raises the cube's error for
// settings addressed to a fact it does not have.
void declareElement(Pivot::Cube &cube, const CampoCubo &campo, DeclarationStyle style);
// The twin pass of one element: the summed fact's twin shown as a hidden percentage in blue.
void applyTwinPass(Pivot::Cube &cube, const CampoCubo &campo);

// Elements a loader may count (its counter is 16 bits).
constexpr int kMaxCubeElements = 32767;
// Declares every element in order; raises error 9 for a table without elements and error 6 for
// one of more than kMaxCubeElements. What was declared before an error stays.
void declareTable(Pivot::Cube &cube, const QList<CampoCubo> &table, DeclarationStyle style);

// Header lines: 1 plus one a CR LF.
int headerLineCount(const QString &header);
// The header text shown above the grid and its height in pixels ((lines + 2) × 23).
QString headerText(const QString &header, const QString &formName, const QString &dateTimeText);
qint16 headerHeight(int lines);

// The window's table rebuilt from the cube: the name of every fact that is not calculated, in
// grid order, each in Descricao, then one empty element; no elements when there is no such fact.
QList<CampoCubo> staticFactTable(const Pivot::Cube &cube);
// Whether a fact's name is the Descricao of an element of the table other than its last
// (case-sensitive).
bool isStaticFact(const QList<CampoCubo> &table, const QString &factName);

// The drill-through answer for a path of field names ("|CD_FILIAL|NR_DP|PARC"): empty for the
// paths of the known detail views, else the list of those views.
QString drillThroughMessage(const QString &path);

// What the window says of the value filter and the value sorts under the present layout: empty
// while none is set or each acts; else a line for each that is off (the layout lacks the column,
// or row, it was set on).
QString valueFilterNotice(const Pivot::Cube &cube);

// The members of the dynamic-report window that its loading writes.
struct PresentationMembers {
    QString mNomeFormChamador;
    QString mCenarioAtual;
    QString mCabecalhoRelatorio;
    QList<CampoCubo> mCamposCubo;
};

// What the loading hands on: the saved query file and the stored scenario (their own windows'
// matter) and the server's date and time for the header.
struct PresentationHooks {
    std::function<void(Pivot::Cube &, const QString &path)> loadQueryFile;
    std::function<void()> loadScenario;
    std::function<QString()> serverDateTime;
};

// The window's public loading, step by step: takes the definitions over from gCamposCubo (and
// empties it), loads a query file or a scenario or declares the cube and opens it over `rs`,
// then sets the title and the header. Raises at the failing step; what was done stays.
void loadPresentation(PresentationMembers &members, Pivot::Cube &cube, const Recordset *rs,
                      const QString &nomeFrmChamou, const QString &dsCaption, const QString &dsHeader,
                      const QString &arquivo, const QString &cenario, const PresentationHooks &hooks);
