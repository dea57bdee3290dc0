/*
 * Builds the fixed tables the export shares (work-table columns, search-field names, review-grid
 * columns) and turns search-result values into grid cell texts. Each table is a function-local
 * static built on its first call and returned by reference, so callers index it with the
 * SearchField and ReviewCol constants. For each grid column, reviewCells fetches the column's
 * source field from the row and formatCell picks a helper by the column's CellFormat;
 * reviewCellText does the same for one column. daySubtotalCells builds the subtotal rows that
 * reviewRowKind later tells apart by their empty branch cell.
 */
#include "export/review_columns.h"

const QList<WorkTableColumn> &workTableColumns()
{
    // The order here is not the SearchField order. The list holds columns the search does not
    // return (OPERACAO_DEBITO, NM_PROJETO) and lacks search fields that are not table columns
    // (CNT_CONTABIL, CNT_REDUZIDA, TIT_PARCELADO).
    static const QList<WorkTableColumn> columns = {
        {"CD_EMP", "INT"},
        {"CD_FILIAL", "INT"},
        {"CD_FILIAL_EXPORT", "INT"},
        {"CD_FILIAL_CONTAB", "INT"},
        {"CD_GRP_ECON", "INT"},
        {"FILIAL_MTZ_GRP_ECON", "INT"},
        {"CD_MOVIMENTO", "INT"},
        {"MOVIMENTO", "VARCHAR(200)"},
        {"CD_LANC", "INT"},
        {"TP_TRANSA", "VARCHAR(1)"},
        {"OPERACAO", "VARCHAR(200)"},
        {"OPERACAO_DEBITO", "VARCHAR(200)"},
        {"CD_CNT", "VARCHAR(200)"},
        {"CD_CNT_DEBITO", "VARCHAR(100)"},
        {"CD_CNT_RED", "VARCHAR(200)"},
        {"CD_CNT_RED_DEBITO", "VARCHAR(200)"},
        {"DT_MOV", "DATETIME"},
        {"HIST", "VARCHAR(300)"},
        {"VLR_LANC", "MONEY"},
        {"DS_CENTRO_CUSTO", "VARCHAR(200)"},
        {"CNT_CENTRO_CUSTO", "VARCHAR(20)"},
        {"VLR_CENTRO_CUSTO", "MONEY"},
        {"RATEIO_CENTRO_CUSTO", "INT"},
        {"CD_CENTRO_CTB_REDU", "INT"},
        {"ORIG_CONTA", "VARCHAR(100)"},
        {"COD_CONTA", "INT"},
        {"NM_PROCEDURE", "VARCHAR(80)"},
        {"NR_DOC", "VARCHAR(30)"},
        {"NR_DP", "VARCHAR(30)"},
        {"ANO", "INT"},
        {"CD_BC_LANC", "INT"},
        {"DT_GERACAO", "VARCHAR(13)"},
        {"TIPO_LANCTO", "VARCHAR(1)"},
        {"CD_EVENTO", "INT"},
        {"COD_INTERNO", "INT"},
        {"LOTE", "INT"},
        {"NM_PROJETO", "VARCHAR(50)"},
    };
    return columns;
}

QString searchFieldName(int field)
{
    // The array is sized by SearchField::Count and indexed by the enum value, so entry i must stay
    // the name of field i. Fields 12 and 29 repeat the names of fields 4 and 19.
    static const char *const names[SearchField::Count] = {
        "CD_EMP", "CD_FILIAL", "MOVIMENTO", "OPERACAO", "DT_MOV", "CNT_CONTABIL", "CD_LANC",
        "CNT_REDUZIDA", "CD_CNT_RED", "CD_CNT", "CD_CNT_RED_DEBITO", "CD_CNT_DEBITO", "DT_MOV",
        "HIST", "VLR_LANC", "TP_TRANSA", "DS_CENTRO_CUSTO", "CNT_CENTRO_CUSTO", "VLR_CENTRO_CUSTO",
        "RATEIO_CENTRO_CUSTO", "ORIG_CONTA", "COD_CONTA", "NM_PROCEDURE", "CD_FILIAL_EXPORT",
        "CD_FILIAL_CONTAB", "CD_MOVIMENTO", "CD_GRP_ECON", "FILIAL_MTZ_GRP_ECON", "NR_DOC",
        "RATEIO_CENTRO_CUSTO", "NR_DP", "ANO", "CD_BC_LANC", "DT_GERACAO", "CD_CENTRO_CTB_REDU",
        "COD_INTERNO", "LOTE", "TIT_PARCELADO", "TIPO_LANCTO", "CD_EVENTO",
    };
    // Any index outside 0 to 39 gives an empty name rather than reading past the array.
    if (field < 0 || field >= SearchField::Count)
        return QString();
    return QString::fromLatin1(names[field]);
}

const std::array<ReviewColumn, ReviewCol::Count> &reviewColumns()
{
    using A = ColumnAlign;
    using F = CellFormat;
    namespace S = SearchField;
    // The entries are positional: entry i is ReviewCol i, and the fields are, in order, caption,
    // alignment, header width, leading blank, source field, format and visibility. Both
    // RateioCentroCusto (as a number) and Centro Custo (as Sim/Não) read field 19; neither reads
    // RATEIO_CENTRO_CUSTO_2.
    static const std::array<ReviewColumn, ReviewCol::Count> columns = {{
        {QStringLiteral("Filial"), A::Left, 9, true, S::CD_FILIAL, F::Branch, true},
        {QStringLiteral("Transa"), A::Right, 6, false, S::TP_TRANSA, F::Text, true},
        {QStringLiteral("Operacao"), A::Left, 48, false, S::OPERACAO, F::Text, true},
        {QStringLiteral("Data  Mov."), A::Center, 13, false, S::DT_MOV, F::Date, true},
        {QStringLiteral("Conta Contabil"), A::Left, 21, false, S::CNT_CONTABIL, F::Text, true},
        {QStringLiteral("Cnt Reduzida"), A::Left, 12, false, S::CNT_REDUZIDA, F::Text, true},
        {QStringLiteral("Historico"), A::Left, 130, false, S::HIST, F::Text, true},
        {QStringLiteral("Valor"), A::Right, 32, false, S::VLR_LANC, F::MoneyGrouped, true},
        {QStringLiteral("CdLanc"), A::Right, 6, false, S::CD_LANC, F::PlainNumber, false},
        {QStringLiteral("Movimento"), A::Default, 21, true, S::MOVIMENTO, F::Text, true},
        {QStringLiteral("Procedure"), A::Left, 65, false, S::NM_PROCEDURE, F::Text, true},
        {QStringLiteral("Cod Conta"), A::Default, 9, false, S::COD_CONTA, F::PlainNumber, false},
        {QStringLiteral("Conta Centro custo"), A::Default, 18, false, S::CNT_CENTRO_CUSTO, F::Text, false},
        {QStringLiteral("Descrição Centro Custo"), A::Default, 22, false, S::DS_CENTRO_CUSTO, F::Text, false},
        {QStringLiteral("Vlr Centro custo"), A::Default, 16, false, S::VLR_CENTRO_CUSTO, F::PlainNumber, false},
        {QStringLiteral("Cod Filial Contabilidade"), A::Default, 24, false, S::CD_FILIAL_CONTAB, F::PlainNumber, false},
        {QStringLiteral("Cod Evento"), A::Default, 10, false, S::CD_EVENTO, F::PlainNumber, false},
        {QStringLiteral("CodGrupoEcon"), A::Default, 12, false, S::CD_GRP_ECON, F::PlainNumber, false},
        {QStringLiteral("FilialMatrizGRP"), A::Default, 15, false, S::FILIAL_MTZ_GRP_ECON, F::PlainNumber, false},
        {QStringLiteral("Nr.Documento"), A::Default, 12, false, S::NR_DOC, F::Text, true},
        {QStringLiteral("RateioCentroCusto"), A::Default, 17, false, S::RATEIO_CENTRO_CUSTO, F::PlainNumber, false},
        {QStringLiteral("Num.Controle Duplicatas"), A::Default, 23, false, S::NR_DP, F::Text, true},
        {QStringLiteral("ANO_DP"), A::Default, 6, false, S::ANO, F::PlainNumber, false},
        {QStringLiteral("CD_BC_LANC"), A::Default, 10, false, S::CD_BC_LANC, F::PlainNumber, false},
        {QStringLiteral("Centro Custo"), A::Default, 12, false, S::RATEIO_CENTRO_CUSTO, F::YesNo, true},
        {QStringLiteral("Data Geração"), A::Default, 15, false, S::DT_GERACAO, F::Date, true},
        {QStringLiteral("Conta Centro Custo Reduzida"), A::Default, 27, false, S::CD_CENTRO_CTB_REDU, F::PlainNumber, true},
        {QStringLiteral("cd_movimento"), A::Default, 12, false, S::CD_MOVIMENTO, F::PlainNumber, false},
        {QStringLiteral("cod interno"), A::Default, 11, false, S::COD_INTERNO, F::PlainNumber, false},
        {QStringLiteral("Lote"), A::Default, 4, false, S::LOTE, F::PlainNumber, false},
        {QStringLiteral("Tit Parcelado"), A::Default, 13, false, S::TIT_PARCELADO, F::PlainNumber, true},
    }};
    return columns;
}

QString reviewHeaderText(int column)
{
    if (column < 0 || column >= ReviewCol::Count)
        return QString();
    const ReviewColumn &c = reviewColumns()[column];
    // The blank counts toward the width. For example, Movimento becomes " Movimento" (10
    // characters) and is padded with 11 blanks to 21.
    QString text = c.leadingBlank ? QStringLiteral(" ") + c.caption : c.caption;
    // A caption already as long as its width or longer is kept whole, not cut.
    if (text.size() < c.headerWidth)
        text += QString(c.headerWidth - text.size(), QLatin1Char(' '));
    return text;
}

QStringList reviewHeaderTexts()
{
    QStringList texts;
    for (int c = 0; c < ReviewCol::Count; ++c)
        texts << reviewHeaderText(c);
    return texts;
}

QList<int> hiddenReviewColumns()
{
    QList<int> hidden;
    // Gives the indexes of columns whose visible flag is false, in ascending order.
    for (int c = 0; c < ReviewCol::Count; ++c)
        if (!reviewColumns()[c].visible)
            hidden << c;
    return hidden;
}

const QStringList &dominioGridCaptions()
{
    // This list has a "Tipo" caption at index 2 that the review grid lacks, so from there on its
    // indexes run one ahead of ReviewCol.
    static const QStringList captions = {
        QStringLiteral("Filial"), QStringLiteral("Transa"), QStringLiteral("Tipo"),
        QStringLiteral("Operacao"), QStringLiteral("Data  Mov."), QStringLiteral("Conta Contabil"),
        QStringLiteral("Cnt Reduzida"), QStringLiteral("Historico"), QStringLiteral("Valor"),
        QStringLiteral("CdLanc"), QStringLiteral("Movimento"), QStringLiteral("Procedure"),
        QStringLiteral("Cod Conta"), QStringLiteral("conta Centro custo"),
        QStringLiteral("Descrição Centro Custo"), QStringLiteral("Vlr Centro custo"),
        QStringLiteral("Cod Filial Contabilidade"), QStringLiteral("Cod Evento"),
        QStringLiteral("CodGrupoEcon"), QStringLiteral("FilialMatrizGRP"),
        QStringLiteral("Nr.Documento"), QStringLiteral("RateioCentroCusto"),
        QStringLiteral("Num.Controle Duplicatas"), QStringLiteral("ANO_DP"),
        QStringLiteral("CD_BC_LANC"), QStringLiteral("Centro Custo"), QStringLiteral("Data Geração"),
        QStringLiteral("Conta Centro Custo Reduzida"),
    };
    return captions;
}

QList<int> hiddenDominioColumns()
{
    // These indexes count in the Dominio caption list above. For example, 9 is CdLanc there, not
    // Movimento as in the review grid.
    return {9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24};
}

ReviewRowKind reviewRowKind(const QStringList &cells)
{
    // QStringList::value gives an empty text for a missing index, so an empty list also counts as
    // a day subtotal.
    return cells.value(ReviewCol::Filial).isEmpty() ? ReviewRowKind::DaySubtotal : ReviewRowKind::Entry;
}

static bool isNull(const QVariant &v)
{
    // Treats an invalid QVariant, such as a field past the row's end, the same as a database NULL.
    return v.isNull() || !v.isValid();
}

static QString branchCell(const QVariant &v, const RegionalSettings &rs)
{
    if (isNull(v))
        return QString();
    bool ok = false;
    // A value that does not read as an integer is shown as its plain regional text, unpadded.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return RegionalFormat::plainText(v, rs);
    // Pads the magnitude, then restores the sign. For example, 7 gives "007", -5 gives "-005", and
    // 1234 stays "1234".
    QString digits = QString::number(n < 0 ? -n : n);
    if (digits.size() < 3)
        digits.prepend(QString(3 - digits.size(), QLatin1Char('0')));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

static QString moneyCell(const QVariant &v, const RegionalSettings &rs)
{
    if (isNull(v))
        return QString();
    const auto m = Money::fromVariant(v);
    // A value Money cannot read is shown through QVariant::toString instead of being dropped.
    return m ? RegionalFormat::groupedTwoDecimals(*m, rs) : v.toString();
}

// A number column: drivers hand decimal columns over as invariant text ("12.5000") or as double.
static QString numberCell(const QVariant &v, const RegionalSettings &rs)
{
    if (v.typeId() == QMetaType::QString) {
        const auto m = Money::fromInvariantText(v.toString());
        // A string that does not parse as an invariant number is shown as it is.
        return m ? RegionalFormat::plainNumber(*m, rs) : v.toString();
    }
    return RegionalFormat::plainText(v, rs);
}

static QString yesNoCell(const QVariant &v)
{
    bool ok = false;
    // NULL counts as 0. Text or anything else that does not convert to an integer also gives
    // "Não"; only a value reading as exactly 1 gives "Sim".
    const qlonglong n = isNull(v) ? 0 : v.toLongLong(&ok);
    return ok && n == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
}

static QString historyCell(QString text)
{
    // Each tab, line feed or carriage return becomes one blank, so the text keeps its length.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

static QString formatCell(int column, const ReviewColumn &col, const QVariant &v, const RegionalSettings &rs)
{
    switch (col.format) {
    case CellFormat::Branch:
        return branchCell(v, rs);
    case CellFormat::Text:
        // Only the Historico column goes through the blank replacement; other text columns keep
        // their characters as stored.
        return column == ReviewCol::Historico ? historyCell(RegionalFormat::plainText(v, rs))
                                              : RegionalFormat::plainText(v, rs);
    case CellFormat::Date:
        return RegionalFormat::dateCell(v, rs);
    case CellFormat::MoneyGrouped:
        return moneyCell(v, rs);
    case CellFormat::PlainNumber:
        return numberCell(v, rs);
    case CellFormat::YesNo:
        return yesNoCell(v);
    }
    // Reached only for a format value outside the listed cases.
    return QString();
}

QString reviewCellText(int column, const QVariant &value, const RegionalSettings &rs)
{
    if (column < 0 || column >= ReviewCol::Count)
        return QString();
    // The bounds check above makes the size_t index valid.
    return formatCell(column, reviewColumns()[size_t(column)], value, rs);
}

QStringList reviewCells(const SearchRow &row, const RegionalSettings &rs)
{
    return reviewCells(row, nullptr, nullptr, rs);
}

QStringList reviewCells(const SearchRow &row, const SearchRow *previousRow, const QStringList *previousCells,
                        const RegionalSettings &rs)
{
    QStringList cells;
    cells.reserve(ReviewCol::Count);
    const auto &columns = reviewColumns();
    // Sharing is used only when both previous pointers are given and the previous cells are a full
    // row of 31. Otherwise every cell is formatted afresh, as in the one-row overload.
    const bool share = previousRow && previousCells && previousCells->size() == ReviewCol::Count;
    for (int c = 0; c < ReviewCol::Count; ++c) {
        const ReviewColumn &col = columns[c];
        // A row shorter than a column's source field gives an invalid value, which the formatters
        // treat as NULL.
        const QVariant &v = col.sourceField < row.size() ? row.at(col.sourceField) : QVariant();
        if (share && col.sourceField < previousRow->size()) {
            const QVariant &p = previousRow->at(col.sourceField);
            // The type and null checks come before QVariant equality, so values of different
            // types, or a NULL and a non-NULL value, never reuse each other's text even where ==
            // would call them equal.
            if (v.typeId() == p.typeId() && v.isNull() == p.isNull() && v == p) {
                // QString is implicitly shared, so this copy points at the previous row's text
                // instead of allocating a new one.
                cells << previousCells->at(c); // same value: the same (shared) text
                continue;
            }
        }
        cells << formatCell(c, col, v, rs);
    }
    return cells;
}

QStringList daySubtotalCells(const QString &dateText, Money total, const RegionalSettings &rs)
{
    QStringList cells;
    cells.reserve(ReviewCol::Count);
    for (int c = 0; c < ReviewCol::Count; ++c)
        cells << QString();
    // The date text is appended after the caption exactly as passed, without being reformatted
    // here.
    cells[ReviewCol::Historico] = daySubtotalCaption() + dateText;
    cells[ReviewCol::Valor] = RegionalFormat::groupedTwoDecimals(total, rs);
    return cells;
}
