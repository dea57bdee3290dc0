// The recordset's column store: every value reads back in the form the connection gives it,
// whichever way it was fetched (the first row through Qt's driver, the rest straight through
// SQLite, repeated texts shared), and whatever a caller builds a recordset from.
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/decimal_units.h"

#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// A value as the tests compare it: its type, whether it is NULL and its text.
QString describe(const QVariant &v)
{
    QString text = v.metaType().isValid() ? QString::fromLatin1(v.metaType().name()) : QStringLiteral("invalid");
    if (v.isNull())
        return text + QStringLiteral(":NULL");
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return text + QStringLiteral(":''");
    if (v.typeId() == QMetaType::QDateTime)
        return text + QLatin1Char(':') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return text + QLatin1Char(':') + v.toString();
}

struct FetchCase {
    const char *name;
    const char *declared; // column type of the table; "" for a column without one
    const char *literal;  // SQL literal stored
    const char *expected; // describe() of what the recordset gives
};

class RecordsetFetch : public ::testing::TestWithParam<FetchCase> {
protected:
    void SetUp() override { connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/r.db"))); }
    QTemporaryDir dir;
    DbConnection connection;
};

// The value is stored in four rows: the first is read through the driver, the second is read
// and converted straight from SQLite, the third repeats it (a text is not decoded again), and
// the fourth follows a NULL. Every one must read as the same value.
TEST_P(RecordsetFetch, EveryRowReadsAsTheDriverWouldGiveIt)
{
    const FetchCase &c = GetParam();
    const QString declared = QString::fromLatin1(c.declared);
    connection.execute(QStringLiteral("CREATE TABLE T (N INT, V %1)").arg(declared));
    const QString literal = QString::fromUtf8(c.literal);
    for (int n : {1, 2, 3, 5})
        connection.execute(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(n).arg(literal));
    connection.execute(QStringLiteral("INSERT INTO T VALUES (4, NULL)"));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT N, V FROM T ORDER BY N"));
    ASSERT_EQ(rs.recordCount(), 5);
    for (int row : {0, 1, 2, 4})
        EXPECT_EQ(describe(rs.valueAt(row, 1)), QString::fromUtf8(c.expected)) << "row " << row;
    EXPECT_TRUE(rs.valueAt(3, 1).isNull());
    EXPECT_TRUE(rs.sameValueAt(0, 4, 1));
    EXPECT_FALSE(rs.sameValueAt(0, 3, 1));
}

INSTANTIATE_TEST_SUITE_P(
    DeclaredTypes, RecordsetFetch,
    ::testing::Values(
        FetchCase{"Integer", "INT", "42", "qlonglong:42"},
        FetchCase{"NegativeInteger", "INT", "-7", "qlonglong:-7"},
        FetchCase{"TextInAnIntegerColumn", "INT", "'abc'", "QString:abc"},
        FetchCase{"FractionInAnIntegerColumn", "INT", "2.5", "double:2.5"},
        FetchCase{"MoneyWithCents", "MONEY", "1234567890123.45", "QString:1234567890123.45"},
        FetchCase{"MoneyTenth", "MONEY", "0.1", "QString:0.1"},
        FetchCase{"MoneyFourDecimals", "MONEY", "-0.0001", "QString:-0.0001"},
        FetchCase{"MoneyWhole", "MONEY", "100", "QString:100"},
        FetchCase{"MoneyZero", "MONEY", "0.0", "QString:0"},
        FetchCase{"DecimalOfFiveDecimals", "DECIMAL(18,5)", "0.12345", "QString:0.12345"},
        FetchCase{"DecimalTooLargeForUnits", "NUMERIC", "1e20", "QString:100000000000000000000"},
        FetchCase{"MoneyAsText", "MONEY", "'12.50x'", "QString:12.50x"},
        FetchCase{"DateTimeDay", "DATETIME", "'2023-12-25'", "QDateTime:2023-12-25 00:00:00.000"},
        FetchCase{"DateTimeWithTime", "DATETIME", "'2023-12-25 14:30:05.120'", "QDateTime:2023-12-25 14:30:05.120"},
        FetchCase{"DateTimeNotADate", "DATETIME", "'hoje'", "QString:hoje"},
        FetchCase{"Date", "DATE", "'2024-02-29'", "QDate:2024-02-29"},
        FetchCase{"DateThatDoesNotExist", "DATE", "'2023-02-29'", "QString:2023-02-29"},
        FetchCase{"Text", "VARCHAR(20)", "'Ação'", "QString:Ação"},
        FetchCase{"EmptyText", "VARCHAR(20)", "''", "QString:''"},
        FetchCase{"NumberInATextColumn", "VARCHAR(20)", "'007'", "QString:007"},
        FetchCase{"Flag", "BIT", "1", "bool:true"},
        FetchCase{"NoTypeInteger", "", "3", "qlonglong:3"},
        FetchCase{"NoTypeFraction", "", "2.25", "QString:2.25"},
        FetchCase{"NoTypeDateText", "", "'2026-03-01'", "QDate:2026-03-01"},
        FetchCase{"NoTypeText", "", "'x'", "QString:x"}),
    [](const ::testing::TestParamInfo<FetchCase> &info) { return std::string(info.param.name); });

class RecordsetColumns : public ::testing::Test {
protected:
    void SetUp() override { connection.open(dbtest::sqliteTarget(dir.path() + QStringLiteral("/c.db"))); }
    QTemporaryDir dir;
    DbConnection connection;
};

// A column whose values change form part-way (SQLite keeps whatever it is given) and a column
// without a declared type whose first rows are NULL: each value stays exactly what it was.
TEST_F(RecordsetColumns, MixedValuesAndLateKindsStayExact)
{
    connection.execute(QStringLiteral("CREATE TABLE M (N INT, I INT, V MONEY, D DATETIME)"));
    connection.execute(QStringLiteral("INSERT INTO M VALUES (1, 1, 10.5, '2026-03-01')"));
    connection.execute(QStringLiteral("INSERT INTO M VALUES (2, 2, 11, '2026-03-01')"));
    connection.execute(QStringLiteral("INSERT INTO M VALUES (3, 'x', 0.123456, 'amanhã')"));
    connection.execute(QStringLiteral("INSERT INTO M VALUES (4, 4, 12.25, '2026-03-02 10:00:00')"));
    connection.execute(QStringLiteral("INSERT INTO M VALUES (5, NULL, NULL, NULL)"));
    Recordset rs = connection.openRecordset(QStringLiteral(
        "SELECT N, I, V, D, CASE WHEN N < 3 THEN NULL ELSE N * 10 END AS E FROM M ORDER BY N"));
    const QStringList expected = {
        "qlonglong:1|QString:10.5|QDateTime:2026-03-01 00:00:00.000|QString:NULL",
        "qlonglong:2|QString:11|QDateTime:2026-03-01 00:00:00.000|QString:NULL",
        "QString:x|QString:0.123456|QString:amanhã|qlonglong:30",
        "qlonglong:4|QString:12.25|QDateTime:2026-03-02 10:00:00.000|qlonglong:40",
        "qlonglong:NULL|QString:NULL|QDateTime:NULL|qlonglong:50",
    };
    ASSERT_EQ(rs.recordCount(), expected.size());
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList row;
        for (int c = 1; c < 5; ++c)
            row << describe(rs.valueAt(r, c));
        EXPECT_EQ(row.join(QLatin1Char('|')), expected.at(r)) << "row " << r;
    }
    EXPECT_EQ(rs.columns().at(4).type, DbType::Integer);
}

// A month-sized fetch crosses the store's chunks; a limit stops the direct read where it says.
TEST_F(RecordsetColumns, LargeFetchAndRowLimit)
{
    const QString sql = QStringLiteral(
        "WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 40000) "
        "SELECT N, (N % 7) / 4.0 AS V, 'loja ' || (N / 1000) AS T, NULLIF(N % 3, 0) AS Z FROM S");
    Recordset rs = connection.openRecordset(sql);
    ASSERT_EQ(rs.recordCount(), 40000);
    qint64 sum = 0;
    for (int r = 0; r < rs.recordCount(); ++r)
        sum += rs.valueAt(r, 0).toLongLong();
    EXPECT_EQ(sum, qint64(40000) * 40001 / 2);
    for (int r : {0, 16383, 16384, 32767, 32768, 39999}) {
        const int n = r + 1;
        EXPECT_EQ(rs.valueAt(r, 0).toLongLong(), n);
        EXPECT_EQ(rs.valueAt(r, 1).toString(), DecimalUnits::text((n % 7) * 2500));
        EXPECT_EQ(rs.valueAt(r, 2).toString(), QStringLiteral("loja %1").arg(n / 1000));
        EXPECT_EQ(rs.valueAt(r, 3).isNull(), n % 3 == 0) << r;
    }
    EXPECT_EQ(connection.openRecordset(sql, {}, 3).recordCount(), 3);
    EXPECT_EQ(connection.openRecordset(sql, {}, 1).recordCount(), 1);
}

// Texts of a VARCHAR column read straight from SQLite are kept as their UTF-8 bytes and decoded
// when read: each row must read as the driver's own text would (accents, empty text apart from
// NULL, runs of repeats, a text larger than a block of the store, rows on both sides of a
// chunk), and two rows compare equal exactly when their texts do.
TEST_F(RecordsetColumns, TextsKeptAsUtf8ReadBackExactly)
{
    struct TextCase {
        const char *name;
        QString text; // a null QString stands for NULL
    };
    const QString big = QString(70000, QChar(u'ç')) + QStringLiteral("fim");
    const TextCase cases[] = {
        {"accents", QStringLiteral("Ação São João ção")},
        {"accentsAgain", QStringLiteral("Ação São João ção")},
        {"empty", QStringLiteral("")},
        {"null", QString()},
        {"emptyAfterNull", QStringLiteral("")},
        {"plain", QStringLiteral("loja 1")},
        {"plainAgain", QStringLiteral("loja 1")},
        {"nullInsideRun", QString()},
        {"plainAfterNull", QStringLiteral("loja 1")},
        {"outsideTheBasicPlane", QStringLiteral("nota \U0001F600 fim")},
        {"largerThanABlock", big},
        {"afterTheLargeOne", QStringLiteral("€ 10")},
        {"emptyAtTheEnd", QStringLiteral("")},
    };
    const int caseCount = int(std::size(cases));
    connection.execute(QStringLiteral("CREATE TABLE T (N INT, V VARCHAR(40))"));
    connection.execute(QStringLiteral("BEGIN"));
    // The cases twice (the first rows through the driver), then enough distinct texts to fill
    // several chunks and blocks, then the cases once more after the chunk boundaries.
    const auto textAt = [&](int n) -> QString {
        if (n < 2 * caseCount)
            return cases[n % caseCount].text;
        if (n < 2 * caseCount + 40000)
            return QStringLiteral("texto nº %1").arg(n);
        return cases[(n - 2 * caseCount - 40000) % caseCount].text;
    };
    const int rowCount = 3 * caseCount + 40000;
    for (int n = 0; n < rowCount; ++n) {
        const QString text = textAt(n);
        connection.execute(QStringLiteral("INSERT INTO T VALUES (%1, %2)")
                               .arg(n)
                               .arg(text.isNull() ? QStringLiteral("NULL")
                                                  : QLatin1Char('\'') + text + QLatin1Char('\'')));
    }
    connection.execute(QStringLiteral("COMMIT"));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT N, V FROM T ORDER BY N"));
    ASSERT_EQ(rs.recordCount(), rowCount);
    std::vector<int> rows;
    for (int n = 0; n < rowCount; ++n)
        if (n < 2 * caseCount || n >= 2 * caseCount + 40000 || n % 997 == 0 || n % 16384 < 2 || n % 16384 > 16382)
            rows.push_back(n);
    for (int n : rows) {
        const QString want = textAt(n);
        const QVariant got = rs.valueAt(n, 1);
        const char *name = n < 2 * caseCount || n >= 2 * caseCount + 40000 ? cases[n % caseCount].name : "filler";
        EXPECT_EQ(got.metaType(), QMetaType::fromType<QString>()) << name << " row " << n;
        EXPECT_EQ(got.isNull(), want.isNull()) << name << " row " << n;
        EXPECT_EQ(got.toString().isNull(), want.isNull()) << name << " row " << n;
        EXPECT_EQ(got.toString(), want) << name << " row " << n;
    }
    // Every pair of the cases, within the rows read through the driver and the ones after them.
    for (int a = 0; a < caseCount; ++a)
        for (int b = 0; b < caseCount; ++b)
            for (int offset : {0, caseCount, 2 * caseCount + 40000}) {
                const bool same = cases[a].text.isNull() == cases[b].text.isNull() && cases[a].text == cases[b].text;
                EXPECT_EQ(rs.sameValueAt(a, b + offset, 1), same) << cases[a].name << " / " << cases[b].name;
            }
    // Fields and the current row read the same way.
    rs.moveFirst();
    EXPECT_EQ(rs.field(QStringLiteral("v")).text(), cases[0].text);
    rs.moveNext();
    rs.moveNext();
    EXPECT_EQ(rs.field(1).textOrEmpty(), QString());
    EXPECT_FALSE(rs.field(1).isNull());
    rs.moveNext();
    EXPECT_TRUE(rs.isNull(1));
}

// Readers format blocks of one recordset on several threads at once: reading never changes
// what the recordset holds.
TEST_F(RecordsetColumns, ConcurrentReadsOfTexts)
{
    connection.execute(QStringLiteral("CREATE TABLE C (N INT, T VARCHAR(40))"));
    connection.execute(QStringLiteral(
        "INSERT INTO C WITH RECURSIVE S(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM S WHERE N < 20000) "
        "SELECT N, 'ação ' || (N / 3) FROM S"));
    Recordset rs = connection.openRecordset(QStringLiteral("SELECT N, T FROM C ORDER BY N"));
    ASSERT_EQ(rs.recordCount(), 20000);
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&rs, &wrong] {
            for (int r = 0; r < rs.recordCount(); ++r)
                if (rs.valueAt(r, 1).toString() != QStringLiteral("ação %1").arg((r + 1) / 3))
                    ++wrong;
        });
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// An error while the rows are read (here an integer overflow in the third row) fails the open
// with the provider's error, as an error of the first row does.
TEST_F(RecordsetColumns, ErrorInALaterRowFailsTheOpen)
{
    connection.execute(QStringLiteral("CREATE TABLE E (N INT)"));
    for (int n = 1; n <= 4; ++n)
        connection.execute(QStringLiteral("INSERT INTO E VALUES (%1)").arg(n));
    try {
        connection.openRecordset(
            QStringLiteral("SELECT CASE WHEN N = 3 THEN abs(-9223372036854775807 - (N - 2)) ELSE N END FROM E"));
        ADD_FAILURE() << "the overflow went unnoticed";
    } catch (const RunTimeError &error) {
        EXPECT_EQ(error.number(), DbErrorNumber::ErrorsInCommand);
        ASSERT_EQ(connection.errors().size(), 1);
        EXPECT_TRUE(connection.errors().first().description.contains(QStringLiteral("overflow"))) << qPrintable(error.description());
    }
    EXPECT_EQ(connection.openRecordset(QStringLiteral("SELECT COUNT(*) FROM E")).value(0).toLongLong(), 4);
}

// A recordset built from values (a procedure's result, a test's table) gives back each value
// exactly as it was handed over, whatever kind its column declares.
TEST(RecordsetFromValues, ValuesComeBackExactly)
{
    const QDateTime utc(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    const QList<DbColumn> columns = {{QStringLiteral("I"), DbType::Integer}, {QStringLiteral("V"), DbType::Decimal},
                                     {QStringLiteral("D"), DbType::DateTime}, {QStringLiteral("T"), DbType::Text}};
    const QList<QVariantList> rows = {
        {QVariant(qlonglong(1)), QVariant(QStringLiteral("1.5")), QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0))),
         QVariant(QStringLiteral("a"))},
        {QVariant(2), QVariant(QStringLiteral("1.50")), QVariant(utc), QVariant(QString())},
        {QVariant(), QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QDateTime>()),
         QVariant(QStringLiteral(""))},
        {QVariant(qlonglong(4)), QVariant(2.5), QVariant(QDate(2026, 3, 2)), QVariant(QStringLiteral(""))},
        {QVariant(QMetaType::fromType<qlonglong>()), QVariant(QStringLiteral("-0.0001")), QVariant(QStringLiteral("x")),
         QVariant(QString())},
    };
    RecordsetValues values;
    for (const QVariantList &row : rows)
        for (const QVariant &v : row)
            values.push(QVariant(v));
    Recordset rs(columns, std::move(values));
    ASSERT_EQ(rs.recordCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant got = rs.valueAt(r, c);
            const QVariant &want = rows[r][c];
            EXPECT_EQ(got.metaType(), want.metaType()) << r << "," << c;
            EXPECT_EQ(got.isNull(), want.isNull()) << r << "," << c;
            EXPECT_TRUE(got == want) << r << "," << c << " " << qPrintable(describe(got));
            if (want.typeId() == QMetaType::QString) {
                EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << r << "," << c;
            }
            if (want.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec()) << r << "," << c;
            }
        }
}

TEST(DecimalUnits, CanonicalTextOnly)
{
    struct Case {
        const char *text;
        bool canonical;
        qint64 units;
    };
    const Case cases[] = {
        {"0", true, 0},           {"1234.5", true, 12345000},  {"-0.0001", true, -1},
        {"99999999999999.9999", true, 999999999999999999}, {"100", true, 1000000},
        {"1234.50", false, 0},    {"-0", false, 0},            {"01", false, 0},
        {"0.12345", false, 0},    {"1e5", false, 0},           {" 1", false, 0},
        {"1.", false, 0},         {".5", false, 0},            {"100000000000000", false, 0},
        {"", false, 0},           {"-", false, 0},
    };
    for (const Case &c : cases) {
        qint64 units = 0;
        const bool canonical = DecimalUnits::fromCanonicalText(QString::fromLatin1(c.text), units);
        EXPECT_EQ(canonical, c.canonical) << c.text;
        if (c.canonical) {
            EXPECT_EQ(units, c.units) << c.text;
            EXPECT_EQ(DecimalUnits::text(units), QString::fromLatin1(c.text));
        }
    }
}

} // namespace

// A column whose values are kept as texts and date-times side by side gives a text's view only
// for its texts; one of texts alone gives each.
TEST(RecordsetColumnViews, PooledTextViewOnlyForTexts)
{
    RecordsetColumn mixed(DbType::Unknown);
    mixed.appendVariant(QVariant(QDateTime(QDate(2026, 3, 1), QTime(10, 0))));
    mixed.appendVariant(QVariant(QStringLiteral("conta 1001")));
    mixed.appendVariant(QVariant(QDateTime(QDate(2026, 3, 2), QTime(11, 0))));
    RecordsetColumn texts(DbType::Unknown);
    texts.appendVariant(QVariant(QStringLiteral("1001")));
    texts.appendVariant(QVariant(QStringLiteral("1002")));
    QStringView view;
    ASSERT_TRUE(mixed.pooledTextAt(1, view));
    EXPECT_EQ(view, QStringLiteral("conta 1001"));
    EXPECT_FALSE(mixed.pooledTextAt(0, view));
    EXPECT_FALSE(mixed.pooledTextAt(2, view));
    ASSERT_TRUE(texts.pooledTextAt(0, view));
    EXPECT_EQ(view, QStringLiteral("1001"));
    ASSERT_TRUE(texts.pooledTextAt(1, view));
    EXPECT_EQ(view, QStringLiteral("1002"));
}
