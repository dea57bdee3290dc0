#include "common/widgets/grid_routines.h"
#include "export/grid_cells.h"
#include "export/review_fill.h"
#include "export/review_grid.h"
#include "export/review_source.h"
#include "export_test_rows.h"
#include "platform/db/recordset.h"

#include <memory>

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using Align = FlexGridModel::ColumnAlignment;

struct AlignmentCase {
    const char *name;
    int col;
    Align align;
};

class ReviewGridAlignment : public ::testing::TestWithParam<AlignmentCase> {};

// The header marks of the columns, applied to the grid: left, centre, right, or general (texts
// left, numbers right).
TEST_P(ReviewGridAlignment, ColumnTakesItsHeaderMark)
{
    FlexGridModel grid;
    setUpReviewGrid(grid);
    EXPECT_EQ(grid.colAlignment(GetParam().col), GetParam().align);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ReviewGridAlignment,
    ::testing::Values(AlignmentCase{"Filial", ReviewCol::Filial, Align::Left},
                      AlignmentCase{"Transa", ReviewCol::Transa, Align::Right},
                      AlignmentCase{"Operacao", ReviewCol::Operacao, Align::Left},
                      AlignmentCase{"DataMov", ReviewCol::DataMov, Align::Center},
                      AlignmentCase{"CntReduzida", ReviewCol::CntReduzida, Align::Left},
                      AlignmentCase{"Historico", ReviewCol::Historico, Align::Left},
                      AlignmentCase{"Valor", ReviewCol::Valor, Align::Right},
                      AlignmentCase{"CdLanc", ReviewCol::CdLanc, Align::Right},
                      AlignmentCase{"Movimento", ReviewCol::Movimento, Align::General},
                      AlignmentCase{"Procedure", ReviewCol::Procedure, Align::Left},
                      AlignmentCase{"NrDocumento", ReviewCol::NrDocumento, Align::General},
                      AlignmentCase{"CentroCusto", ReviewCol::CentroCusto, Align::General},
                      AlignmentCase{"DataGeracao", ReviewCol::DataGeracao, Align::General},
                      AlignmentCase{"TitParcelado", ReviewCol::TitParcelado, Align::General}),
    [](const ::testing::TestParamInfo<AlignmentCase> &info) { return std::string(info.param.name); });

// What the view is told for the cells of an entry row and a day subtotal: the marked columns
// whatever their text, the general ones by whether the text reads as a number.
TEST(ReviewGridAlignmentOfCells, MarkedAndGeneralColumns)
{
    FlexGridModel grid;
    setUpReviewGrid(grid);
    QStringList entry(ReviewCol::Count, QString());
    entry[ReviewCol::Filial] = QStringLiteral("001");
    entry[ReviewCol::Transa] = QStringLiteral("C");
    entry[ReviewCol::DataMov] = QStringLiteral("05/03/2026");
    entry[ReviewCol::CntReduzida] = QStringLiteral("15");
    entry[ReviewCol::Valor] = QStringLiteral("1.234,50");
    entry[ReviewCol::Movimento] = QStringLiteral("MOVIMENTO DE VENDAS");
    entry[ReviewCol::NrDocumento] = QStringLiteral("4711");
    entry[ReviewCol::CentroCusto] = QStringLiteral("Não");
    entry[ReviewCol::DataGeracao] = QStringLiteral("31/03/2026");
    entry[ReviewCol::TitParcelado] = QStringLiteral("0");
    grid.setRows(1);
    grid.addRow(entry);
    grid.addRow(daySubtotalCells(QStringLiteral("05/03/2026"), Money::fromUnits(1234 * Money::UnitsPerWhole)));

    const auto horizontal = [&](int modelRow, int col) {
        const QVariant value = grid.data(grid.index(modelRow, col), Qt::TextAlignmentRole);
        return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    };
    struct Cell {
        int col;
        Qt::Alignment align;
    };
    const Cell entryCells[] = {
        {ReviewCol::Filial, Qt::AlignLeft},      {ReviewCol::Transa, Qt::AlignRight},
        {ReviewCol::DataMov, Qt::AlignHCenter},  {ReviewCol::CntReduzida, Qt::AlignLeft},
        {ReviewCol::Valor, Qt::AlignRight},      {ReviewCol::Movimento, Qt::AlignLeft},
        {ReviewCol::NrDocumento, Qt::AlignRight}, {ReviewCol::CentroCusto, Qt::AlignLeft},
        {ReviewCol::DataGeracao, Qt::AlignLeft}, {ReviewCol::TitParcelado, Qt::AlignRight},
    };
    for (const Cell &cell : entryCells)
        EXPECT_EQ(horizontal(0, cell.col), cell.align) << cell.col;
    // The subtotal's caption stays left and its amount right.
    EXPECT_EQ(horizontal(1, ReviewCol::Historico), Qt::AlignLeft);
    EXPECT_EQ(horizontal(1, ReviewCol::Valor), Qt::AlignRight);
}

} // namespace

namespace {

// Each shown column as wide as its header text in the grid's font, with the header's margins:
// wide enough to read it whole, and not much wider.
TEST(ReviewGridWidths, ColumnsFitTheirHeaderTextsInTheGridsFont)
{
    for (const int pointSize : {8, 11}) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QFont bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        FlexGridModel grid;
        setUpReviewGrid(grid, font);
        for (int c = 0; c < grid.cols(); ++c) {
            if (grid.isColumnHidden(c))
                continue;
            const int text = metrics.horizontalAdvance(grid.textMatrix(0, c));
            const int width = FlexGrid::twipsToPixels(grid.colWidth(c));
            EXPECT_GE(width, text) << qPrintable(grid.textMatrix(0, c)) << " at " << pointSize << " pt";
            EXPECT_LE(width, text + 16) << qPrintable(grid.textMatrix(0, c)) << " at " << pointSize << " pt";
        }
    }
}

} // namespace

// ---- the grid drawn from the search's recordset ---------------------------------------------

namespace {

namespace S = SearchField;

// Rows of every kind the grid shows: changing and repeated dates, credit and debit sides (and a
// lower-case "c"), NULLs, negative and short branch numbers, money texts to round, texts with tabs,
// line breaks and accents, generation dates in ISO, regional and no form.
QList<SearchRow> variedRows()
{
    const QDate dates[] = {QDate(2026, 3, 1), QDate(2026, 3, 1), QDate(2026, 3, 2), QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const char *sides[] = {"C", "D", "D", "c", "C", ""};
    const char *values[] = {"1234.5", "0.005", "-0.005", "10", "123456789.9999", "0"};
    const QVariant generated[] = {QStringLiteral("2026-03-05"), QStringLiteral("2026-03-05 10:00:00"),
                                  QStringLiteral(" 2026-03-05"), QStringLiteral("05/03/2026"),
                                  QStringLiteral("sem data"), QStringLiteral("2026-02-30"), QVariant(),
                                  QStringLiteral("5/3/2026 10:00"), QStringLiteral("31/02/2026"),
                                  QStringLiteral("05/03/26"), QStringLiteral("05/03/2026x")};
    const QVariant histories[] = {QStringLiteral("VENDA\tA VISTA\r\nLOJA"), QStringLiteral("Ação € já"), QString(),
                                  QVariant(), QStringLiteral("PAGTO 12")};
    QList<SearchRow> rows;
    for (int n = 0; n < 60; ++n) {
        TestRow r;
        r.set(S::CD_FILIAL, n % 7 == 6 ? QVariant() : QVariant(qlonglong(n % 5 == 4 ? -3 : n % 3 == 2 ? 1234 : 7)))
            .set(S::TP_TRANSA, QString::fromLatin1(sides[n % 6]))
            .set(S::OPERACAO, QStringLiteral("OPERAÇÃO %1").arg(n % 4))
            .set(S::DT_MOV, n % 11 == 10 ? QVariant() : QVariant(dates[(n / 3) % 5]))
            .set(S::CNT_CONTABIL, QStringLiteral("1.1.%1").arg(n % 2))
            .set(S::CD_LANC, qlonglong(1000 + n / 2))
            .set(S::CNT_REDUZIDA, n % 4 ? QVariant(QStringLiteral("%1").arg(n % 4)) : QVariant())
            .set(S::HIST, histories[n % 5])
            .set(S::VLR_LANC, QString::fromLatin1(values[n % 6]))
            .set(S::MOVIMENTO, QStringLiteral("VENDAS"))
            .set(S::NM_PROCEDURE, QStringLiteral("P_EXP"))
            .set(S::COD_CONTA, n % 3 ? QVariant(qlonglong(n)) : QVariant())
            .set(S::DS_CENTRO_CUSTO, n % 5 ? QVariant() : QVariant(QStringLiteral("Centro")))
            .set(S::VLR_CENTRO_CUSTO, n % 5 ? QVariant() : QVariant(QStringLiteral("12.5")))
            .set(S::RATEIO_CENTRO_CUSTO, n % 4 == 3 ? QVariant() : QVariant(qlonglong(n % 3)))
            .set(S::NR_DOC, n % 2 ? QVariant(QStringLiteral("NF %1").arg(n)) : QVariant())
            .set(S::NR_DP, QStringLiteral("00%1").arg(n))
            .set(S::ANO, qlonglong(2026))
            .set(S::DT_GERACAO, generated[n % 11])
            .set(S::CD_CENTRO_CTB_REDU, n % 2 ? QVariant(qlonglong(n)) : QVariant())
            .set(S::CD_MOVIMENTO, qlonglong(n % 28 + 1))
            .set(S::COD_INTERNO, n % 3 ? QVariant(2.5 * n) : QVariant())
            .set(S::TIT_PARCELADO, qlonglong(n % 2))
            // A column holding texts and numbers at once (kept value by value).
            .set(S::CD_EVENTO, n % 9 == 0 ? QVariant(QStringLiteral("x%1").arg(n)) : QVariant(qlonglong(n)));
        rows << r;
    }
    return rows;
}

QList<DbColumn> searchColumns()
{
    QList<DbColumn> columns;
    for (int f = 0; f < S::Count; ++f)
        columns << DbColumn{searchFieldName(f), f == S::VLR_LANC || f == S::VLR_CENTRO_CUSTO ? DbType::Decimal : DbType::Unknown};
    return columns;
}

// The rows kept as the fetch keeps them: NULLs as such, texts as QString values (`utf8` false,
// as a driver hands them over) or as UTF-8 bytes (as SQLite's own read keeps them, one history
// not valid UTF-8). One column mixes texts and numbers and one holds a value-less QVariant, so
// both are kept value by value.
std::unique_ptr<Recordset> keptRecordset(const QList<SearchRow> &rows, bool utf8)
{
    const QList<DbColumn> columns = searchColumns();
    std::vector<RecordsetColumn> data;
    for (const DbColumn &c : columns)
        data.emplace_back(c.type);
    for (int r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < S::Count; ++f) {
            const QVariant &v = rows[r][f];
            RecordsetColumn &column = data[size_t(f)];
            if (f == S::LOTE && r == 5) {
                column.appendVariant(QVariant());
            } else if (utf8 && f == S::HIST && r == 7) {
                column.appendUtf8("BAD \xff\xfe BYTES", 13);
            } else if (!v.isValid() || v.isNull()) {
                column.appendNull();
            } else if (utf8 && v.typeId() == QMetaType::QString && f != S::VLR_LANC && f != S::VLR_CENTRO_CUSTO
                       && f != S::CD_EVENTO) {
                const QByteArray bytes = v.toString().toUtf8();
                column.appendUtf8(bytes.constData(), bytes.size());
            } else {
                column.appendVariant(v);
            }
        }
    }
    return std::make_unique<Recordset>(columns, std::move(data));
}

std::unique_ptr<Recordset> recordsetOf(const QList<SearchRow> &rows)
{
    return keptRecordset(rows, false);
}

std::unique_ptr<Recordset> utf8RecordsetOf(const QList<SearchRow> &rows)
{
    return keptRecordset(rows, true);
}

// The grid as the fill used to make it: every cell formatted and stored as text.
ReviewTable storedTable(const Recordset &rs)
{
    ReviewTableBuilder builder;
    for (int r = 0; r < rs.recordCount(); ++r)
        builder.addRow(rs, r);
    return builder.finish();
}

// Every cell of the grid below its header, read each way the grid offers, against the table.
void expectGridShows(const FlexGridModel &grid, const ReviewTable &table)
{
    ASSERT_EQ(grid.rows() - 1, table.rows.size());
    const QColor credit = creditRowColor();
    for (int i = 0; i < table.rows.size(); ++i) {
        const int r = i + 1;
        const ReviewRow &want = table.rows[i];
        EXPECT_EQ(grid.isSourceRow(r), want.kind == ReviewRowKind::Entry) << r;
        for (int c = 0; c < ReviewCol::Count; ++c) {
            const QString &cell = want.cells.at(c);
            ASSERT_EQ(grid.textMatrix(r, c), cell) << "row " << r << " col " << c;
            EXPECT_EQ(grid.cellBytes(r, c), cell.toUtf8()) << "row " << r << " col " << c;
            QString appended;
            grid.appendCellText(appended, r, c);
            EXPECT_EQ(appended, cell);
        }
        EXPECT_EQ(grid.backColor(r, ReviewCol::Transa) == credit, want.creditHighlight) << r;
        EXPECT_EQ(grid.backColor(r, ReviewCol::TitParcelado) == credit, want.creditHighlight) << r;
    }
}

struct DrawnCase {
    const char *name;
    std::unique_ptr<Recordset> (*make)(const QList<SearchRow> &);
};

void PrintTo(const DrawnCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReviewGridDrawn : public ::testing::TestWithParam<DrawnCase> {};

// The grid drawn from the recordset shows what the stored fill showed, cell for cell and byte for
// byte, with the same day subtotals, credit colours and totals.
TEST_P(ReviewGridDrawn, ShowsWhatTheStoredFillShowed)
{
    const std::unique_ptr<Recordset> rs = GetParam().make(variedRows());
    // The columns are kept in their own forms (which the grid reads directly), one of them
    // value by value.
    EXPECT_TRUE(rs->columnData(S::CD_FILIAL).keepsIntegers());
    EXPECT_TRUE(rs->columnData(S::DT_MOV).keepsDayNumbers());
    EXPECT_TRUE(rs->columnData(S::VLR_LANC).keepsMoneyUnits());
    QByteArrayView bytes;
    QStringView text;
    EXPECT_TRUE(rs->columnData(S::HIST).utf8At(0, bytes) || rs->columnData(S::HIST).pooledTextAt(0, text));
    EXPECT_TRUE(rs->columnData(S::DT_GERACAO).utf8At(0, bytes) || rs->columnData(S::DT_GERACAO).pooledTextAt(0, text));
    EXPECT_FALSE(rs->columnData(S::CD_EVENTO).keepsIntegers());
    const ReviewTable want = storedTable(*rs);
    FlexGridModel grid;
    setUpReviewGrid(grid);
    const ReviewTable totals = fillReviewGrid(grid, *rs);
    ASSERT_NO_FATAL_FAILURE(expectGridShows(grid, want));
    EXPECT_EQ(grid.sourceRowCount(), rs->recordCount());
    EXPECT_EQ(totals.totalCredito, want.totalCredito);
    EXPECT_EQ(totals.totalDebito, want.totalDebito);
    EXPECT_EQ(totals.totalCreditoText, want.totalCreditoText);
    EXPECT_EQ(totals.totalDebitoText, want.totalDebitoText);
    EXPECT_EQ(totals.diferencaText, want.diferencaText);
    EXPECT_TRUE(totals.rows.isEmpty());
}

// The window's recordset closed, replaced by the next result or deleted (a writer releases it):
// the grid still shows its rows, and lets the rows' storage go once it is emptied.
TEST_P(ReviewGridDrawn, OutlivesTheRecordsetItWasFilledFrom)
{
    const QList<SearchRow> rows = variedRows();
    std::unique_ptr<Recordset> rs = GetParam().make(rows);
    const ReviewTable want = storedTable(*rs);
    const std::weak_ptr<const std::vector<RecordsetColumn>> storage = rs->sharedColumns();
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, *rs);

    rs->close();
    ASSERT_NO_FATAL_FAILURE(expectGridShows(grid, want));
    *rs = std::move(*GetParam().make(rows.mid(0, 3)));
    ASSERT_NO_FATAL_FAILURE(expectGridShows(grid, want));
    rs.reset();
    ASSERT_NO_FATAL_FAILURE(expectGridShows(grid, want));
    EXPECT_FALSE(storage.expired());

    // The emptying writes the blank row's cells and drops the rest.
    LimpaGrid(grid, 0);
    EXPECT_TRUE(storage.expired());
    EXPECT_EQ(grid.rows(), 2);
    for (int c = 0; c < ReviewCol::Count; ++c)
        EXPECT_EQ(grid.textMatrix(1, c), QString());
}

// The temporary table's result: fields found by name, in another order, three of them missing.
TEST_P(ReviewGridDrawn, ByNameShowsWhatTheStoredFillShowed)
{
    const QList<SearchRow> rows = variedRows();
    const std::unique_ptr<Recordset> full = GetParam().make(rows);
    // The result's columns reversed, without COD_INTERNO, LOTE and TIT_PARCELADO.
    QList<DbColumn> columns;
    std::vector<RecordsetColumn> data;
    QList<int> taken;
    for (int f = S::Count - 1; f >= 0; --f) {
        if (f == S::COD_INTERNO || f == S::LOTE || f == S::TIT_PARCELADO || f == S::DT_MOV_2 || f == S::RATEIO_CENTRO_CUSTO_2)
            continue;
        columns << full->columns().at(f);
        data.push_back(full->columnData(f));
        taken << f;
    }
    const Recordset rs(columns, std::move(data));
    ReviewTableBuilder builder;
    for (int r = 0; r < rs.recordCount(); ++r) {
        SearchRow values(S::Count);
        for (int f = 0; f < S::Count; ++f) {
            const int index = rs.fieldIndex(searchFieldName(f));
            values[f] = index < 0 ? QVariant() : rs.valueAt(r, index);
        }
        builder.addRow(values);
    }
    const ReviewTable want = builder.finish();
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGridByName(grid, rs);
    ASSERT_NO_FATAL_FAILURE(expectGridShows(grid, want));
}

// What a writer reads of the drawn rows without their texts (a row's keys, a cell's number or
// date) is what their texts read as; rows and cells it does not give are read as texts.
TEST_P(ReviewGridDrawn, ValuesReadWithoutTextsAreThoseOfTheTexts)
{
    const std::unique_ptr<Recordset> rs = GetParam().make(variedRows());
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, *rs);
    const FlexGridCells cells(grid);
    const RegionalSettings regional = Regional::current();
    int keys = 0, numbers = 0, days = 0;
    for (int r = 0; r < cells.rowCount(); ++r) {
        ReviewRowKeys k;
        if (cells.rowKeys(r, k)) {
            ++keys;
            const QString filial = cells.cell(r, ReviewCol::Filial);
            EXPECT_EQ(k.hasBranch, !filial.isEmpty()) << r;
            if (k.hasBranch) {
                EXPECT_EQ(k.branch, cellNumber(filial, regional).units() / Money::UnitsPerWhole) << r;
                EXPECT_EQ(QDate::fromJulianDay(k.day).toString(QStringLiteral("dd/MM/yyyy")),
                          cells.cell(r, ReviewCol::DataMov)) << r;
                EXPECT_EQ(k.emptyAccount, cells.cell(r, ReviewCol::ContaContabil).isEmpty()) << r;
            }
        }
        for (int c = 0; c < ReviewCol::Count; ++c) {
            Money value;
            if (cells.cellMoney(r, c, regional, value)) {
                ++numbers;
                EXPECT_EQ(value, cellNumber(cells.cell(r, c), regional)) << "row " << r << " col " << c;
            }
            qint64 day = 0;
            if (cells.cellDay(r, c, day)) {
                ++days;
                EXPECT_EQ(QDate::fromJulianDay(day).toString(QStringLiteral("dd/MM/yyyy")), cells.cell(r, c))
                    << "row " << r << " col " << c;
            }
        }
    }
    EXPECT_GT(keys, 40);
    EXPECT_GT(numbers, 200);
    EXPECT_GT(days, 40);
}

// A writer's views of a row's cells are the cells' texts, whether read in place from the search's
// values or through the grid: texts with tabs, line breaks, other control characters, accents, a
// pair of surrogates and a lone one, bytes that are no UTF-8; and a cell written over since the
// fill reads as what was written.
TEST_P(ReviewGridDrawn, CellViewsAreTheCellsTexts)
{
    QList<SearchRow> rows = variedRows();
    const QVariant texts[] = {QStringLiteral("A\x01" "B"), QString(QChar(0xD800)) + QStringLiteral("X"),
                              QStringLiteral("EMOJI \U0001F600 FIM"), QStringLiteral("Ç") + QString(QChar(0xDC00)),
                              QStringLiteral("TAB\tNA CONTA")};
    for (const QVariant &text : texts) {
        SearchRow extra = rows[1];
        extra[S::HIST] = text;
        extra[S::OPERACAO] = text;
        extra[S::CNT_CONTABIL] = text;
        rows << extra;
    }
    const std::unique_ptr<Recordset> rs = GetParam().make(rows);
    FlexGridModel grid;
    setUpReviewGrid(grid);
    fillReviewGrid(grid, *rs);
    const int written = 3;
    ASSERT_TRUE(grid.isSourceRow(written + 1));
    grid.setTextMatrix(written + 1, ReviewCol::Historico, QStringLiteral("ESCRITO"));
    const auto *source = dynamic_cast<const ReviewRowSource *>(grid.rowSource().get());
    ASSERT_TRUE(source);

    const FlexGridCells cells(grid);
    int all[ReviewCol::Count];
    for (int c = 0; c < ReviewCol::Count; ++c)
        all[c] = c;
    const int some[] = {ReviewCol::Historico, ReviewCol::Transa, ReviewCol::ContaContabil, ReviewCol::Valor,
                        ReviewCol::Historico};
    int inPlace = 0, throughGrid = 0;
    QString buffer;
    QStringView views[ReviewCol::Count];
    for (int r = 0; r < cells.rowCount(); ++r) {
        cells.cellViews(r, all, ReviewCol::Count, views, buffer);
        for (int c = 0; c < ReviewCol::Count; ++c)
            EXPECT_EQ(views[c].toString(), grid.textMatrix(r + 1, c)) << "row " << r << " col " << c;
        cells.cellViews(r, some, 5, views, buffer);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(views[i].toString(), grid.textMatrix(r + 1, some[i])) << "row " << r << " col " << some[i];
        if (!grid.isSourceRow(r + 1))
            continue;
        QStringView view;
        QByteArrayView utf8;
        for (const int c : {int(ReviewCol::Historico), int(ReviewCol::ContaContabil)}) {
            if (source->textOf(grid.sourceRowOf(r + 1), c, view, utf8) == ReviewRowSource::TextForm::None)
                ++throughGrid;
            else
                ++inPlace;
        }
    }
    EXPECT_EQ(grid.textMatrix(written + 1, ReviewCol::Historico), QStringLiteral("ESCRITO"));
    // Most texts are read in place; those the grid shows otherwise go through it.
    EXPECT_GT(inPlace, 80);
    EXPECT_GE(throughGrid, 10);
}

INSTANTIATE_TEST_SUITE_P(Recordsets, ReviewGridDrawn,
                         ::testing::Values(DrawnCase{"DriverTexts", &recordsetOf}, DrawnCase{"Utf8Texts", &utf8RecordsetOf}),
                         [](const ::testing::TestParamInfo<DrawnCase> &info) { return std::string(info.param.name); });

} // namespace
