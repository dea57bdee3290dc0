/*
 * Holds SQL Server statements, each paired with the rows it must return. Every case starts from
 * dialectBaseSetup, then runs its own setup statements and its query, and the result is compared
 * as text with expected. PrintTo lets googletest show a case by its name. Because the table is
 * inline in a header, each test program gets the same list.
 */
#pragma once
// One table of SQL Server constructs that the provider layer rewrites, each with the rows it must
// return; the same table runs on SQLite and on PostgreSQL.
#include <QStringList>
#include <ostream>

// No rows give an empty string, as in TopZero, and a NULL field prints as NULL.
struct DialectCase {
    const char *name;
    QStringList setup;      // statements run first (SQL Server text)
    QString query;          // SQL Server text
    QString expected;       // rows joined with ";", fields with "|"
};

// Table T_DL and its child T_DL_ITEM, as every case starts with them.
inline QStringList dialectBaseSetup()
{
    // CD 2 has a NULL VLR and CD 3 a NULL NM, which the ISNULL, NULL-order and concatenation cases
    // rely on. T_DL_ITEM holds two items for CD 1, one for CD 2 and none for CD 3.
    return {QStringLiteral("CREATE TABLE T_DL (CD INT, NM VARCHAR(20), VLR MONEY, DT DATETIME)"),
            QStringLiteral("INSERT INTO T_DL VALUES (1, 'ana', 10.50, '2023-12-25')"),
            QStringLiteral("INSERT INTO T_DL VALUES (2, 'Bia', NULL, '2023-12-01')"),
            QStringLiteral("INSERT INTO T_DL VALUES (3, NULL, 7.25, '2024-01-02')"),
            QStringLiteral("CREATE TABLE T_DL_ITEM (CD INT, QT INT)"),
            QStringLiteral("INSERT INTO T_DL_ITEM VALUES (1, 2)"),
            QStringLiteral("INSERT INTO T_DL_ITEM VALUES (1, 3)"),
            QStringLiteral("INSERT INTO T_DL_ITEM VALUES (2, 5)")};
}

inline QList<DialectCase> dialectCases()
{
    // NullOrderOfEveryKey sorts VLR descending to 1 and 3, then the tied NULL rows, where DT
    // ascending puts 4's NULL before 2. SubstringOfNumberCutText turns 100 into '100' and takes
    // from position 2, giving '00'. LEN ignores the trailing spaces of 'ana  ', giving 3. CHAR(5)
    // pads 'ana', so its '|' plus the field separator makes "ana  ||abc". OUTER APPLY gives CD 3 a
    // NULL SUM, read as 0, and a COUNT of 0. '12/01/2023' is read month first.
    return {
        {"TopN", {}, "SELECT TOP 2 CD FROM T_DL ORDER BY CD", "1;2"},
        {"TopInParentheses", {}, "SELECT TOP (1) CD FROM T_DL ORDER BY CD DESC", "3"},
        {"DistinctTop", {}, "SELECT DISTINCT top 2 CD FROM T_DL ORDER BY CD DESC", "3;2"},
        {"TopInsideSelectList", {},
         "SELECT CD, (SELECT TOP 1 X.CD FROM T_DL X WHERE X.CD > T_DL.CD ORDER BY X.CD) AS PROX FROM T_DL ORDER BY CD",
         "1|2;2|3;3|NULL"},
        {"TopZero", {}, "Select top 0 CD From T_DL", ""},
        {"NullSortsFirstAscending", {}, "SELECT CD FROM T_DL ORDER BY VLR", "2;3;1"},
        {"NullSortsLastDescending", {}, "SELECT CD FROM T_DL ORDER BY VLR DESC, CD", "1;3;2"},
        {"NullOrderOfEveryKey", {"INSERT INTO T_DL VALUES (4, 'ana', NULL, NULL)"},
         "SELECT CD FROM T_DL ORDER BY VLR DESC, DT ASC", "1;3;4;2"},
        {"NullOrderWithTop", {}, "SELECT TOP 1 CD FROM T_DL ORDER BY T_DL.VLR", "2"},
        {"IsNullText", {}, "SELECT ISNULL(NM,'-') FROM T_DL ORDER BY CD", "ana;Bia;-"},
        {"IsNullMoney", {}, "SELECT ISNULL(VLR,0) AS VLR FROM T_DL ORDER BY CD", "10.5;0;7.25"},
        {"GetDate", {}, "SELECT CD FROM T_DL WHERE DT < GETDATE() ORDER BY CD", "1;2;3"},
        {"TempTableCreateInsertRead",
         {"CREATE TABLE #TMP (CD INT, VLR MONEY, DT DATETIME)", "INSERT INTO #TMP SELECT CD, VLR, DT FROM T_DL"},
         "SELECT VLR, DT FROM #tmp WHERE CD = 1",
         "10.5|2023-12-25 00:00:00"},
        {"TempTableTruncate",
         {"CREATE TABLE #TMP (CD INT)", "INSERT INTO #TMP SELECT CD FROM T_DL", "TRUNCATE TABLE #TMP"},
         "SELECT COUNT(*) FROM #TMP",
         "0"},
        {"SelectIntoTemp", {"SELECT CD, VLR INTO #T2 FROM T_DL WHERE CD < 3"}, "SELECT SUM(CD), COUNT(*) FROM #T2",
         "3|2"},
        {"ConvertDateStyle103", {}, "SELECT CONVERT(VARCHAR(10), DT, 103) FROM T_DL WHERE CD = 1", "25/12/2023"},
        {"ConvertNumberStyleIgnored", {}, "SELECT convert(varchar,CD,10) FROM T_DL WHERE CD = 1", "1"},
        {"ConvertTextToDate", {}, "SELECT CD FROM T_DL WHERE DT = CONVERT(DATETIME, '25/12/2023', 103)", "1"},
        {"ConcatenationWithConvertAndRight", {},
         "SELECT (RIGHT('0000' + CONVERT(VARCHAR(6),CD),4) + ' - ' + NM)  DS FROM T_DL WHERE CD = 2", "0002 - Bia"},
        {"ConcatenationOfColumnAndLiteral", {}, "SELECT NM + '-' + NM FROM T_DL ORDER BY CD", "ana-ana;Bia-Bia;NULL"},
        {"PlusBetweenNumbersStillAdds", {}, "SELECT CD + 1, CD + QT FROM T_DL_ITEM WHERE QT = 5", "3|7"},
        {"CharOfCode", {}, "SELECT 'a' + CHAR(65) FROM T_DL WHERE CD = 1", "aA"},
        {"SubstringLenCast", {},
         "SELECT SUBSTRING(NM, 2, 2), LEN(NM + '  '), CAST(CD AS VARCHAR(5)) + 'x', LEFT(NM, 1) FROM T_DL WHERE CD = 1",
         "na|3|1x|a"},
        {"SubstringOfNumberCutText", {}, "SELECT SUBSTRING(CAST(CD * 100 AS VARCHAR(10)), 2, LEN(CD * 100)) FROM T_DL WHERE CD = 1",
         "00"},
        {"CastCharPadsAndVarcharCuts", {}, "SELECT CAST(NM AS CHAR(5)) + '|', CAST('abcdef' AS VARCHAR(3)) FROM T_DL WHERE CD = 1",
         "ana  ||abc"},
        {"OuterApplyWithAggregates", {},
         "SELECT T_DL.CD, ISNULL(A.TOTAL, 0) AS TOTAL, A.QTD FROM T_DL OUTER APPLY (SELECT SUM(I.QT) AS TOTAL, "
         "COUNT(1) AS QTD FROM T_DL_ITEM I WHERE I.CD = T_DL.CD) A ORDER BY T_DL.CD",
         "1|5|2;2|5|1;3|0|0"},
        {"LockingHintNoLock", {}, "SELECT CD FROM T_DL WITH (NOLOCK) WHERE CD = 1", "1"},
        {"LockingHintTablockx", {}, "Select NM From T_DL WITH (TABLOCKX, HOLDLOCK)  Where CD = 2", "Bia"},
        {"MonthFirstLiteralInBetween", {}, "SELECT CD FROM T_DL WHERE DT BETWEEN '12/01/2023' AND '12/31/2023' ORDER BY CD",
         "1;2"},
        {"MonthFirstLiteralStored", {"INSERT INTO T_DL VALUES (4, 'd', 1, '01/15/2024')"},
         "SELECT DT FROM T_DL WHERE CD = 4", "2024-01-15 00:00:00"},
        {"SeveralStatementsInOneText", {"INSERT INTO T_DL_ITEM VALUES (9, 1); INSERT INTO T_DL_ITEM VALUES (9, 2)"},
         "SELECT SUM(QT) FROM T_DL_ITEM WHERE CD = 9", "3"},
    };
}

// googletest finds this overload and prints the case name in failure output.
inline void PrintTo(const DialectCase &c, std::ostream *os)
{
    *os << c.name;
}
