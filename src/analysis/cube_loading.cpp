/*
 * Turns the field definitions (CampoCubo) into the cube's dimensions, date parts and facts, then
 * writes the grid's title and header. declareTable checks the table's size and passes each element
 * to declareElement, which picks a helper by Tipo and then runs applyTwinPass, so the
 * percent-of-total twin made for a summed fact ends up hidden, blue and in percent form.
 * loadPresentation takes the definitions over from gCamposCubo, then either hands off to the
 * query-file or scenario hook, or declares the table and opens the cube over the recordset, and
 * last writes the grid settings. Failures are raised as RunTimeError and leave what was done
 * before them in place.
 */
#include "analysis/cube_loading.h"

#include "analysis/recordset_source.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"
#include "platform/text/vb_format.h"

namespace {

constexpr int kOverflow = 6;
constexpr int kObjectNotSet = 91;
const QString kPercentTwinFormat = QStringLiteral("##0.00%");
constexpr quint32 kTwinColour = 0xFF0000; // blue

[[noreturn]] void raise(qint32 number, const QString &text)
{
    throw RunTimeError(number, programErrorSource(), text);
}

// For example prefix "##0." with casas 2 gives "##0.00"; the callers only pass counts above zero.
QString decimalsFormat(const QString &prefix, int casas)
{
    return prefix + QString(casas, QLatin1Char('0'));
}

// Marks whichever dimension is last at the time of the call, so it has to run right after the
// declaration it belongs to.
void switchOnLastDimension(Pivot::Cube &cube)
{
    cube.dimension(cube.dimensionCount() - 1).gridOption = true;
}

void declareDimension(Pivot::Cube &cube, const CampoCubo &c)
{
    // For example a visible element with TipoDimensao 1 gets state 1 and option 2, so its
    // secondOption is switched on.
    const DimensionPlacement p = plainDimensionPlacement(c.Visivel, c.TipoDimensao);
    const int d = cube.addDimension(c.Descricao, c.NomeCampo, p.state);
    if (p.option == 1)
        cube.dimension(d).firstOption = true;
    else if (p.option == 2)
        cube.dimension(d).secondOption = true;
    if (c.FlagDimensao)
        switchOnLastDimension(cube);
}

void declareDateDimension(Pivot::Cube &cube, const CampoCubo &c, DeclarationStyle style)
{
    // State 2 when visible, 3 when hidden; each part below is named by its word followed by
    // Descricao (for "Venda", "MesVenda") and is built on this date dimension.
    cube.addDimension(c.Descricao, c.NomeCampo, c.Visivel ? 2 : 3);
    struct Part {
        const char *word;
        int code;
    };
    // The two tables hold the same parts and codes: Load adds the weekday first and the year last,
    // completion the reverse.
    static const Part load[] = {{"DiaSemana", 6}, {"Trimestre", 2}, {"Mes", 3}, {"Ano", 1}};
    static const Part completion[] = {{"Ano", 1}, {"Trimestre", 2}, {"Mes", 3}, {"DiaSemana", 6}};
    for (const Part &part : style == DeclarationStyle::Load ? load : completion)
        cube.addDatePart(QString::fromLatin1(part.word) + c.Descricao, c.Descricao, part.code, 2);
    // Runs after the parts, so it marks whatever is last then; only the Load style honours
    // FlagDimensao for a date dimension.
    if (c.FlagDimensao && style == DeclarationStyle::Load)
        switchOnLastDimension(cube);
}

void declareSummedFact(Pivot::Cube &cube, const CampoCubo &c, DeclarationStyle style)
{
    cube.addSourceField(c.NomeCampo, QString());
    cube.addFact(c.Descricao, c.NomeCampo);
    // An explicit Formato is set first, so a positive CasasDecimais further down overrides it.
    cube.factByName(c.Descricao).visible = c.Visivel;
    if (!c.Formato.isEmpty())
        cube.factByName(c.Descricao).format = c.Formato;
    // The twin's formula names the fact by Descricao, so it must come after addFact; for column
    // "VALOR" the twin is "PERCENTTOTOTALVALOR".
    cube.addCalculatedFact(percentTwinName(c.NomeCampo), QStringLiteral("PercentsToTotal(") + c.Descricao + QLatin1Char(')'));
    cube.factByName(percentTwinName(c.NomeCampo)).caption = QStringLiteral("% ") + c.Descricao;
    if (!Vb::trim(c.Cor).isEmpty()) {
        Pivot::Fact &f = cube.factByName(c.Descricao);
        f.colour = colourValue(c.Cor);
        f.hasColour = true;
    }
    if (c.Negrito)
        cube.factByName(c.Descricao).bold = true;
    // Load groups thousands: 2 decimals give "#,##0.00" under Load and "##0.00" under completion.
    if (c.CasasDecimais > 0)
        cube.factByName(c.Descricao).format = decimalsFormat(
            style == DeclarationStyle::Load ? QStringLiteral("#,##0.") : QStringLiteral("##0."), c.CasasDecimais);
}

void declareAggregatedFact(Pivot::Cube &cube, const CampoCubo &c, DeclarationStyle style)
{
    // Codes 1 to 4 put the aggregation on a source field named Descricao over column NomeCampo.
    // Code 5 instead makes a base fact named after the column, captioned Descricao, plus a
    // calculated fact named Descricao that divides it by the count field, so factByName(Descricao)
    // below reaches the calculated one.
    if (c.Agregacao >= 1 && c.Agregacao <= 4) {
        cube.addSourceField(c.Descricao, c.NomeCampo);
        cube.setAggregation(c.Descricao, aggregationValue(c.Agregacao));
        cube.addFact(c.Descricao, QString());
    } else if (c.Agregacao == 5) {
        cube.addSourceField(c.NomeCampo, c.NomeCampo);
        cube.setAggregation(c.NomeCampo, 0);
        cube.addFact(c.NomeCampo, QString());
        cube.addCalculatedFact(c.Descricao, averageFormula(c.NomeCampo, style));
        cube.factByName(c.NomeCampo).caption = c.Descricao;
    }
    // Every code addresses the fact named Descricao; a code that declared nothing fails here.
    Pivot::Fact &f = cube.factByName(c.Descricao);
    f.visible = c.Visivel;
    if (c.Negrito)
        f.bold = true;
    if (!Vb::trim(c.Cor).isEmpty()) {
        f.colour = colourValue(c.Cor);
        f.hasColour = true;
    }
    if (c.CasasDecimais > 0)
        f.format = decimalsFormat(QStringLiteral("##0."), c.CasasDecimais);
}

void declareCalculatedFact(Pivot::Cube &cube, const CampoCubo &c)
{
    // The fact is named by the column name and shown under Descricao; its format changes only when
    // decimals are given.
    cube.addCalculatedFact(c.NomeCampo, c.Formula);
    Pivot::Fact &f = cube.factByName(c.NomeCampo);
    f.caption = c.Descricao;
    if (!Vb::trim(c.Cor).isEmpty()) {
        f.colour = colourValue(c.Cor);
        f.hasColour = true;
    }
    if (c.Negrito)
        f.bold = true;
    f.visible = c.Visivel;
    if (c.CasasDecimais > 0)
        f.format = decimalsFormat(QStringLiteral("##0."), c.CasasDecimais);
}

} // namespace

DimensionPlacement plainDimensionPlacement(bool visivel, qint32 tipoDimensao)
{
    // Type 0 switches on the first option, type 1 the second, any other none; visibility picks the
    // state (for type 1, visible 1 and hidden 0).
    switch (tipoDimensao) {
    case 0:
        return visivel ? DimensionPlacement{0, 1} : DimensionPlacement{2, 1};
    case 1:
        return visivel ? DimensionPlacement{1, 2} : DimensionPlacement{0, 2};
    default:
        return visivel ? DimensionPlacement{0, 0} : DimensionPlacement{2, 0};
    }
}

int aggregationValue(qint32 agregacao)
{
    // Codes 1 and 2 swap values, 3 keeps its own, 4 and 5 both give 0, any other code gives -1.
    switch (agregacao) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 0;
    case 5: return 0;
    default: return -1;
    }
}

quint32 colourValue(const QString &cor)
{
    const QString text = Vb::trim(cor);
    // "&H" is matched without case after trimming, so "&hff" gives 255; any other text goes
    // through Vb::cLng and its result is taken as unsigned.
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const quint32 value = text.mid(2).toUInt(&ok, 16);
        if (ok)
            return value;
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Tipos incompatíveis"));
    }
    return quint32(Vb::cLng(text));
}

QString averageFormula(const QString &nomeCampo, DeclarationStyle style)
{
    // For column "VALOR" under Load: "(VALOR/ Cbqtde_count )"; only the count field's spelling
    // differs between the styles.
    return QLatin1Char('(') + nomeCampo
           + (style == DeclarationStyle::Load ? QStringLiteral("/ Cbqtde_count )") : QStringLiteral("/ CBQTDE_COUNT )"));
}

QString percentTwinName(const QString &nomeCampo)
{
    return QStringLiteral("PERCENTTOTOTAL") + nomeCampo;
}

void declareElement(Pivot::Cube &cube, const CampoCubo &c, DeclarationStyle style)
{
    switch (c.Tipo) {
    case 1: declareDimension(cube, c); break;
    case 2: declareDateDimension(cube, c, style); break;
    case 3: declareSummedFact(cube, c, style); break;
    case 4: declareAggregatedFact(cube, c, style); break;
    case 5: declareCalculatedFact(cube, c); break;
    default: break;
    }
    // Runs for every element whatever its kind, so the twin's format, colour and hiding come after
    // the element's own settings.
    applyTwinPass(cube, c);
}

void applyTwinPass(Pivot::Cube &cube, const CampoCubo &c)
{
    const int twin = cube.factIndex(percentTwinName(c.NomeCampo));
    // A negative index means no twin of this column exists, which is the case for every element
    // other than a summed fact's.
    if (twin < 0)
        return;
    Pivot::Fact &f = cube.fact(twin);
    f.format = kPercentTwinFormat;
    f.colour = kTwinColour;
    f.hasColour = true;
    // Hidden whatever the summed fact's own Visivel says.
    f.visible = false;
}

void declareTable(Pivot::Cube &cube, const QList<CampoCubo> &table, DeclarationStyle style)
{
    // Both size checks happen before anything is declared, so these two errors leave the cube
    // untouched.
    if (table.isEmpty())
        raise(RunTimeErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscrito fora do intervalo"));
    if (table.size() > kMaxCubeElements)
        raise(kOverflow, QStringLiteral("Estouro"));
    for (const CampoCubo &c : table)
        declareElement(cube, c, style);
}

int headerLineCount(const QString &header)
{
    // Only CR LF pairs count: "A\r\nB" gives 2, while a lone LF does not add a line.
    return 1 + int(header.count(QStringLiteral("\r\n")));
}

QString headerText(const QString &header, const QString &formName, const QString &dateTimeText)
{
    // Appends two lines, the form name and the date and time; headerHeight's extra 2 lines are for
    // them.
    return header + QStringLiteral("\r\nFormulário.: ") + formName + QStringLiteral("\r\nData/Hora.: ") + dateTimeText;
}

qint16 headerHeight(int lines)
{
    // For example one header line gives 3 × 23 = 69; from 1423 lines on the height passes 32767
    // and error 6 is raised.
    const int height = (lines + 2) * 23;
    if (height > 32767)
        raise(kOverflow, QStringLiteral("Estouro"));
    return qint16(height);
}

QList<CampoCubo> staticFactTable(const Pivot::Cube &cube)
{
    QList<CampoCubo> table;
    // The first non-calculated fact appends a blank element; each one fills the last blank and
    // appends another, so facts A, B and calculated C give [A, B, blank].
    for (int i = 0; i < cube.factCount(); ++i) {
        const Pivot::Fact &f = cube.fact(i);
        if (f.calculated)
            continue;
        if (table.isEmpty())
            table.append(CampoCubo{});
        table.last().Descricao = f.name;
        table.append(CampoCubo{});
    }
    return table;
}

bool isStaticFact(const QList<CampoCubo> &table, const QString &factName)
{
    // The last element, the trailing blank, is never compared.
    for (qsizetype i = 0; i + 1 < table.size(); ++i)
        if (table[i].Descricao == factName)
            return true;
    return false;
}

QString drillThroughMessage(const QString &path)
{
    static const QStringList views{QStringLiteral("|CD_FILIAL|NR_DP|PARC"), QStringLiteral("|CD_PROD"),
                                   QStringLiteral("|CD_FILIAL|DT_VD|NR_ECF|CD_CX")};
    if (views.contains(path))
        return QString();
    return QStringLiteral("Visualizações disponíveis: \r\nDuplicata: Filial,NumeroDuplicata,Parcela\r\n"
                          "Produtos: CodigoProduto\r\nCupomFiscal: Filial,DataVenda,NumeroCupomFiscal,Caixa");
}

QString valueFilterNotice(const Pivot::Cube &cube)
{
    QStringList lines;
    // The filter line needs a filter that exists but is not in force; the sort line depends only
    // on whether the cube reports its value sorts in force.
    if (cube.hasValueFilter() && !cube.valueFilterInForce())
        lines << QStringLiteral("Filtro de valores desligado: a coluna filtrada não está nesta disposição da grade.");
    if (!cube.valueSortsInForce())
        lines << QStringLiteral("Ordenação por valores desligada: a coluna da ordenação não está nesta disposição da grade.");
    return lines.join(QLatin1Char('\n'));
}

void loadPresentation(PresentationMembers &m, Pivot::Cube &cube, const Recordset *rs, const QString &nomeFrmChamou,
                      const QString &dsCaption, const QString &dsHeader, const QString &arquivo,
                      const QString &cenario, const PresentationHooks &hooks)
{
    m.mNomeFormChamador = nomeFrmChamou;
    m.mCenarioAtual = cenario;
    // The global is emptied, so a further load that declares the table needs gCamposCubo filled
    // again, else declareTable raises error 9.
    m.mCamposCubo = gCamposCubo;
    gCamposCubo.clear();
    // A file wins over a scenario; a scenario without a loadScenario hook loads nothing and raises
    // nothing.
    if (!arquivo.isEmpty() || !cenario.isEmpty()) {
        if (!arquivo.isEmpty()) {
            if (!hooks.loadQueryFile)
                raise(RunTimeErrorNumber::FileNotFound, QStringLiteral("Arquivo não encontrado"));
            hooks.loadQueryFile(cube, arquivo);
        } else if (hooks.loadScenario) {
            hooks.loadScenario();
        }
    } else {
        // The table is declared before the recordset is checked, so a missing or closed recordset
        // leaves a declared cube that is not opened.
        declareTable(cube, m.mCamposCubo, DeclarationStyle::Load);
        if (!rs || !rs->isOpen())
            raise(kObjectNotSet, QStringLiteral("Variável de objeto ou variável do bloco With não definida"));
        cube.open(RecordsetCubeSource(*rs));
    }
    Pivot::GridSettings &s = cube.settings();
    if (!Vb::trim(dsCaption).isEmpty()) {
        s.title = dsCaption;
        s.titleFontSize = 20;
        s.titleAlignment = 2;
    }
    if (!Vb::trim(dsHeader).isEmpty()) {
        const int lines = headerLineCount(dsHeader);
        m.mCabecalhoRelatorio = dsHeader;
        // The line count is taken from the caller's header before the two appended lines; without
        // a serverDateTime hook the date line has its label only.
        s.header = headerText(dsHeader, m.mNomeFormChamador, hooks.serverDateTime ? hooks.serverDateTime() : QString());
        s.headerHeight = headerHeight(lines);
    }
    // Reset on every load, including one from a query file or a scenario.
    s.wordWrap = false;
    s.gridOption = 0;
}
