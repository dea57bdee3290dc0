#include "export/zembravel_writer.h"
#include "layouts/layout_common.h"
#include "layouts/mult_writer.h"
#include "layouts/radar_writer.h"
#include "common/sql_log.h"
#include "layout_test_support.h"
#include "platform/ini/private_profile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

class RecordsetWriters : public LayoutRunFixture {
protected:
    void SetUp() override
    {
        LayoutRunFixture::SetUp();
        branchesWithCodes();
    }
};

// Reads of a branch's accounting code in the SQL log of the run.
int branchCodeReads()
{
    int reads = 0;
    for (const QFileInfo &log : QDir(sqlLogFolder()).entryInfoList(QDir::Files))
        reads += int(readBytes(log.absoluteFilePath()).count("CD_FILIAL_CONTAB"));
    return reads;
}

// One line per entry (its debit row read, the credit row passed over), the branch's accounting
// code in three digits (empty for a branch without), values rounded half to even, a quote of the
// history written as a blank; every branch of the run locked, a row of value 0 included.
TEST_F(RecordsetWriters, MultOneQuotedLinePerEntry)
{
    QList<SideRow> rows = entrySides(1, QStringLiteral("1234.5"), QStringLiteral("1234"), QStringLiteral("5678"),
                                     QStringLiteral("PAGTO FORNECEDOR"));
    rows += entrySides(2, QStringLiteral("0.005"), QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("MEIO"), 2);
    rows += entrySides(3, QStringLiteral("0.015"), QStringLiteral("33"), QStringLiteral("44"),
                       QStringLiteral("LOJA \"A\", Ação"), 3);
    rows += entrySides(4, QStringLiteral("-20.25"), QStringLiteral("55"), QStringLiteral("66"), QStringLiteral("ESTORNO"), 2);
    setSearch(rows);
    ExportarLayoutMult(run);
    expectGolden(written(), QStringLiteral("mult_entries.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(false)});
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "2", "3"}));
    // The run's own collections: the window's stay as they were.
    EXPECT_TRUE(filiais.isEmpty());
    ASSERT_FALSE(progress.isEmpty());
    for (const auto &[value, maximum] : progress)
        EXPECT_EQ(maximum, value == 0 ? maximum : 100);
    EXPECT_EQ(progress.first(), std::pair(0, 100));
}

// Every row its line, a cost-centre line after a row with a cost centre; the branch's code as
// read; both accounts empty: a warning for each such row, no question; the recordset released.
TEST_F(RecordsetWriters, RadarTwoLinesPerRowAndTheRecordsetReleased)
{
    QList<SideRow> rows = entrySides(1, QStringLiteral("1234.5"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("PAGTO \"X\""));
    rows[0].centro = QStringLiteral("0101");
    rows[1].centro = QStringLiteral("   ");
    SideRow zero = rows[0];
    zero.valor = QStringLiteral("0.004");
    zero.filial = 2;
    zero.cdCnt.clear();
    zero.cdCntDebito.clear();
    SideRow noAccounts = zero;
    noAccounts.valor = QStringLiteral("7");
    noAccounts.filial = 3;
    noAccounts.centro = QVariant();
    setSearch(rows + QList<SideRow>{zero, noAccounts});
    ExportarLayoutRadar(run);
    expectGolden(written(), QStringLiteral("radar_lines.txt"));
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Data.: 05/03/2024"))) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Existem contas reduzidas com código zero!")));
    EXPECT_EQ(texts[2], zembravelClosingMessage(true));
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(movimento, nullptr);

    // A second export finds no search result.
    boxes.clear();
    ExportarLayoutRadar(run);
    EXPECT_EQ(boxes.texts(), QStringList{msgSemDadosExportacao()});
}

// The missing-account warning: both accounts empty as read; an account of blanks is not missing
// (its field is still written trimmed).
TEST_F(RecordsetWriters, RadarWarnsOnlyWhenBothAccountsAreEmpty)
{
    struct Case {
        const char *name;
        QString debito;
        QString credito;
        bool warns;
    };
    const Case cases[] = {
        {"both empty", QString(), QString(), true},
        {"debit of blanks", QStringLiteral("   "), QString(), false},
        {"both of blanks", QStringLiteral(" "), QStringLiteral("  "), false},
        {"credit only", QString(), QStringLiteral("1.1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SideRow row = entrySides(1, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("H")).first();
        row.cdCntDebito = c.debito;
        row.cdCnt = c.credito;
        setSearch({row});
        boxes.clear();
        ExportarLayoutRadar(run);
        const QStringList texts = boxes.texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.size(), c.warns ? 2 : 1) << qPrintable(texts.join(QLatin1Char('|')));
        EXPECT_EQ(texts.last(), zembravelClosingMessage(c.warns));
        EXPECT_TRUE(written().startsWith("12,0,050324,," + c.credito.trimmed().toLatin1() + ",7,1,"))
            << written().constData();
    }
}

// The accounting-code lookup given up in the error dialog ends the export as a failed write:
// no file kept, no lock, no closing message (the dialog said why).
TEST_F(RecordsetWriters, LookupGivenUpKeepsNoFile)
{
    db.execDirect(QStringLiteral("DROP TABLE PRC_FILIAL"));
    setSearch(entrySides(1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A")));
    for (const auto writer : {ExportarLayoutMult, ExportarLayoutRadar}) {
        boxes.clear();
        db.errors.clear();
        writer(run);
        EXPECT_FALSE(fileExists());
        EXPECT_FALSE(db.errors.isEmpty());
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_TRUE(lockedBranches().isEmpty());
        EXPECT_NE(movimento, nullptr);
    }
}

// A branch's accounting code is read once per export, however often the entries go back to it
// (the search orders by kind and entry, so the branch changes from entry to entry); each line
// still carries its own branch's code.
TEST_F(RecordsetWriters, EachBranchCodeReadOncePerExport)
{
    PrivateProfile::writeString(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"),
                                QStringLiteral("1"), db.env().iniPath());
    QList<SideRow> rows;
    const qint64 branches[] = {1, 2, 1, 3, 2, 1};
    for (qint64 e = 0; e < 6; ++e)
        rows += entrySides(e + 1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("H"),
                           branches[e]);
    const auto firstFields = [this] {
        QStringList fields;
        for (const QByteArray &line : written().split('\n'))
            if (!line.isEmpty())
                fields << QString::fromLatin1(line.left(line.indexOf(',')));
        return fields;
    };
    struct Case {
        void (*writer)(LayoutRun &);
        QStringList fields;
    };
    const QString a = QStringLiteral("\"012\""), none = QStringLiteral("\"\"");
    const QString b = QStringLiteral("12");
    for (const Case &c : {Case{ExportarLayoutMult, {a, none, a, a, none, a}},
                          Case{ExportarLayoutRadar, {b, b, QString(), QString(), b, b, b, b, QString(), QString(), b, b}}}) {
        QDir(sqlLogFolder()).removeRecursively();
        setSearch(rows);
        c.writer(run);
        EXPECT_EQ(branchCodeReads(), 3);
        EXPECT_EQ(firstFields(), c.fields);
    }
}

// Where both the branch and the date change from entry to entry and come back to earlier ones,
// each line carries its own row's branch and date.
TEST_F(RecordsetWriters, EachLineHasItsOwnBranchAndDateWhereBothComeBack)
{
    const qint64 branches[] = {1, 2, 1, 1, 3, 2, 2};
    const int days[] = {5, 6, 6, 5, 5, 7, 6};
    QList<SideRow> rows;
    for (int e = 0; e < 7; ++e) {
        QList<SideRow> sides = entrySides(e + 1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("H"), branches[e]);
        for (SideRow &side : sides)
            side.data = QDate(2024, 3, days[e]);
        rows += sides;
    }
    // The first `fields` fields of each line.
    const auto lineStarts = [this](int fields) {
        QStringList starts;
        for (const QByteArray &line : written().split('\n')) {
            if (!line.isEmpty())
                starts << QString::fromLatin1(line).section(QLatin1Char(','), 0, fields - 1);
        }
        return starts;
    };
    struct Case {
        void (*writer)(LayoutRun &);
        int fields;
        QString (*start)(qint64 branch, int day);
        int linesPerEntry;
    };
    const Case cases[] = {
        {ExportarLayoutMult, 2,
         [](qint64 branch, int day) {
             return (branch == 2 ? QStringLiteral("\"\"") : QStringLiteral("\"012\""))
                    + QStringLiteral(",%1/03/24").arg(day, 2, 10, QLatin1Char('0'));
         },
         1},
        {ExportarLayoutRadar, 3,
         [](qint64 branch, int day) {
             return (branch == 2 ? QString() : QStringLiteral("12"))
                    + QStringLiteral(",0,%1").arg(day, 2, 10, QLatin1Char('0')) + QStringLiteral("0324");
         },
         2},
    };
    for (const Case &c : cases) {
        QStringList expected;
        for (int e = 0; e < 7; ++e) {
            for (int k = 0; k < c.linesPerEntry; ++k)
                expected << c.start(branches[e], days[e]);
        }
        setSearch(rows);
        c.writer(run);
        EXPECT_EQ(lineStarts(c.fields), expected);
    }
}

// Many branches over a year: far more pairs of branch and day than the writer keeps at hand, met in
// no order and met again, so pairs take each other's places, two days of one branch among them.
// Each line still carries its own row's branch code and date, each branch's code is read once,
// and every branch is locked.
TEST_F(RecordsetWriters, ManyBranchesAndDaysMetAgainInNoOrder)
{
    PrivateProfile::writeString(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"),
                                QStringLiteral("1"), db.env().iniPath());
    constexpr int kBranches = 40, kDays = 366, kEntries = 1500;
    QStringList inserts;
    for (int b = 0; b < kBranches; ++b)
        inserts << QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CD_FILIAL_CONTAB) VALUES (1, %1, %2)")
                       .arg(10 + b)
                       .arg(100 + b);
    db.exec(inserts);
    QList<SideRow> rows;
    QStringList expected;
    QStringList branchesMet;
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    for (int e = 0; e < kEntries; ++e) {
        const int branch = 10 + next(kBranches);
        const QDate day = QDate(2024, 1, 1).addDays(next(kDays));
        QList<SideRow> sides =
            entrySides(e + 1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("H"), branch);
        for (SideRow &side : sides)
            side.data = day;
        rows += sides;
        expected << QStringLiteral("\"%1\",%2").arg(branch + 90).arg(day.toString(QStringLiteral("dd/MM/yy")));
        if (!branchesMet.contains(QString::number(branch)))
            branchesMet << QString::number(branch);
    }
    ASSERT_EQ(branchesMet.size(), kBranches);
    setSearch(rows);
    ExportarLayoutMult(run);
    QStringList starts;
    for (const QByteArray &line : written().split('\n')) {
        if (!line.isEmpty())
            starts << QString::fromLatin1(line).section(QLatin1Char(','), 0, 1);
    }
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(branchCodeReads(), kBranches);
    QStringList locked = lockedBranches();
    std::sort(locked.begin(), locked.end());
    std::sort(branchesMet.begin(), branchesMet.end());
    EXPECT_EQ(locked, branchesMet);
}

// Codes kept as texts (the reduced accounts, an entry number read as text) read as whole numbers
// the same way whether the recordset keeps them pooled or as UTF-8 bytes: digits straight, any
// other text as the long way reads it (blanks around, a fraction, letters, more digits than the
// short way takes, NULL). A text met again, in the same column or in another that holds other
// texts at its place, reads the same, on any thread and in any order.
TEST(SearchColumnsInteger, TextsOfDigitsAsTheLongWayReadsThem)
{
    const QStringList texts = {QStringLiteral("1234"), QStringLiteral("-5"), QStringLiteral("0012"),
                               QStringLiteral(" 7 "), QStringLiteral("12.9"), QStringLiteral("abc"),
                               QStringLiteral("-"), QString(), QStringLiteral("12345678901234"),
                               QStringLiteral("123456789012345"), QStringLiteral("1234567890123456789"),
                               QStringLiteral("+8"), QStringLiteral("\u0664\u0662")};
    const auto longWay = [](const QString &t) {
        const std::optional<Money> m = Money::fromVariant(QVariant(t));
        return m ? m->units() / Money::UnitsPerWhole : 0;
    };
    // Three rounds of the texts, each column in its own order: the first column in the list's,
    // the second reversed; then a NULL.
    const qsizetype n = texts.size();
    const auto textAt = [&](int row, int column) {
        const qsizetype i = row % n;
        return texts[column == 0 ? i : n - 1 - i];
    };
    const int rows = int(3 * n);
    std::vector<RecordsetColumn> data;
    for (const int column : {0, 1}) {
        for (const bool asUtf8 : {false, true}) {
            RecordsetColumn values(DbType::Text);
            for (int r = 0; r < rows; ++r) {
                if (asUtf8) {
                    const QByteArray bytes = textAt(r, column).toUtf8();
                    values.appendUtf8(bytes.constData(), bytes.size());
                } else {
                    values.appendText(textAt(r, column));
                }
            }
            values.appendNull();
            ASSERT_EQ(values.keepsUtf8(), asUtf8);
            data.push_back(std::move(values));
        }
    }
    const Recordset rs({{"P0", DbType::Text}, {"U0", DbType::Text}, {"P1", DbType::Text}, {"U1", DbType::Text}},
                       std::move(data));
    const auto readAll = [&](const SearchColumns &c, bool backwards) {
        int wrong = 0;
        for (int i = 0; i <= rows; ++i) {
            const int r = backwards ? rows - i : i;
            for (int col = 0; col < 4; ++col) {
                const qint64 expected = r < rows ? longWay(textAt(r, col / 2)) : 0;
                if (c.integer(r, col) != expected) {
                    ADD_FAILURE() << qPrintable(textAt(r, col / 2)) << " row " << r << " column " << col;
                    ++wrong;
                }
            }
        }
        return wrong;
    };
    const SearchColumns first(rs, {"P0", "U0", "P1", "U1"});
    readAll(first, false);
    readAll(first, true);
    // Read afresh by four threads at once.
    const SearchColumns shared(rs, {"P0", "U0", "P1", "U1"});
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] { wrong += readAll(shared, t % 2 == 1); });
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A NULL reads as 0, as a whole number and as an amount, in every form a column keeps its values
// in (numbers, texts pooled or as UTF-8, value by value), as the value the recordset gives reads;
// the values around it read as they are.
TEST(SearchColumnsInteger, NullsReadAsZeroInEveryForm)
{
    RecordsetColumn integers(DbType::Integer), amounts(DbType::Decimal), pooled(DbType::Text), utf8(DbType::Text),
        mixed(DbType::Unknown);
    for (int r = 0; r < 6; ++r) {
        if (r % 2) {
            integers.appendNull();
            amounts.appendNull();
            pooled.appendNull();
            utf8.appendNull();
            mixed.appendVariant(r == 3 ? QVariant() : QVariant(QMetaType(QMetaType::QString)));
            continue;
        }
        integers.appendInteger(r + 7);
        amounts.appendMoneyUnits((r + 7) * 12345);
        pooled.appendText(QString::number(r + 7));
        utf8.appendUtf8(QByteArray::number(r + 7).constData(), 1);
        mixed.appendVariant(r == 2 ? QVariant(QStringLiteral("9")) : QVariant(qlonglong(r + 7)));
    }
    std::vector<RecordsetColumn> data;
    for (RecordsetColumn *column : {&integers, &amounts, &pooled, &utf8, &mixed})
        data.push_back(std::move(*column));
    const Recordset rs({{"I", DbType::Integer}, {"A", DbType::Decimal}, {"P", DbType::Text}, {"U", DbType::Text},
                        {"M", DbType::Unknown}},
                       std::move(data));
    const SearchColumns c(rs, {"I", "A", "P", "U", "M"});
    for (int r = 0; r < 6; ++r) {
        for (int col = 0; col < 5; ++col) {
            const std::optional<Money> longWay = Money::fromVariant(rs.valueAt(r, col));
            ASSERT_TRUE(longWay) << r << " " << col;
            EXPECT_EQ(c.integer(r, col), longWay->units() / Money::UnitsPerWhole) << r << " " << col;
            EXPECT_EQ(c.money(r, col), *longWay) << r << " " << col;
            if (r % 2) {
                EXPECT_EQ(c.integer(r, col), 0) << r << " " << col;
            }
        }
    }
}

} // namespace
