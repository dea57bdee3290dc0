// The rewrite's shortcut for texts that hold nothing to rewrite gives what the full road gives:
// the same statements, parameter counts and errors, for the rewrite table, the statements the
// program sends most often, and texts built at random from the rewrites' own cues.
#include "common/sql_routines.h"
#include "dialect_cases.h"
#include "platform/core/run_time_error.h"
#include "platform/db/sql_dialect.h"

#include <QDate>
#include <gtest/gtest.h>
#include <random>

namespace {
// The two dialects checked here; SQL Server is not among them, and
// SqlDialectText.SqlServerTextIsSentUnchanged shows its text goes out as given.
constexpr SqlDialect rewrittenDialects[] = {SqlDialect::Sqlite, SqlDialect::PostgreSql};

// The statements a road gives for a text, or its error, as one comparable text.
QString outcome(const QString &sql, SqlDialect dialect, bool fullRoad)
{
    // Each statement becomes one bracketed record: its text, procedure-call flag, procedure, first
    // parameter and parameter count, then each argument. The records are joined by ";". A
    // RunTimeError becomes "error N: description", so a road that throws and a road that returns
    // are compared as plain text, and two roads that fail with the same number and words compare
    // equal.
    try {
        QStringList out;
        // fullRoad picks rewriteSqlFullRoad; otherwise rewriteSql runs, which may take the
        // shortcut.
        const QList<SqlStatement> statements = fullRoad ? rewriteSqlFullRoad(sql, dialect) : rewriteSql(sql, dialect);
        for (const SqlStatement &s : statements) {
            QString one = QStringLiteral("[%1|%2|%3|%4|%5").arg(s.text).arg(s.isProcedureCall).arg(s.procedure)
                              .arg(s.firstParameter).arg(s.parameterCount);
            // The argument's type id is part of the record. An argument whose value prints the
            // same but holds another QVariant type still counts as a difference.
            for (const SqlProcedureArgument &a : s.arguments)
                one += QStringLiteral("|%1:%2:%3:%4").arg(a.literal, a.value.toString(), QString::number(a.parameterIndex),
                                                        QString::number(a.value.typeId()));
            out << one + QLatin1Char(']');
        }
        return out.join(QLatin1Char(';'));
    } catch (const RunTimeError &error) {
        return QStringLiteral("error %1: %2").arg(error.number()).arg(error.description());
    }
}

// Both roads are compared once per rewritten dialect. The failure message names the dialect and
// the input text, so a mismatch can be rerun by hand.
void expectSameRoads(const QString &sql)
{
    for (const SqlDialect dialect : rewrittenDialects)
        EXPECT_EQ(outcome(sql, dialect, false).toStdString(), outcome(sql, dialect, true).toStdString())
            << (dialect == SqlDialect::Sqlite ? "SQLite: " : "PostgreSQL: ") << sql.toStdString();
}

TEST(SqlDialectRoads, TheRewriteTableGivesTheSameStatements)
{
    // The base setup statements come first, then each case's setup list and its query. The <<
    // operator appends a whole QStringList.
    QStringList texts = dialectBaseSetup();
    for (const DialectCase &c : dialectCases())
        texts << c.setup << c.query;
    for (const QString &sql : texts)
        expectSameRoads(sql);
}

TEST(SqlDialectRoads, PlainStatementsGoAsTheyStandWithTheirParameters)
{
    // The texts are built with the same SqlText helpers the program uses, so the comparison covers
    // the exact shapes those statements take.
    QStringList texts;
    // The export-date block run: the day's read and the lock's insert of each branch and day.
    for (const QString &literal : {QStringLiteral("'2026-12-01'"), QStringLiteral("'01/12/2026'"),
                                   QStringLiteral("'12/01/2026 00:00:00'")}) {
        // Each of the three date literal forms goes into both the read's WHERE clause and the
        // insert's values. The insert is upper-cased whole, literals included.
        texts << SqlText::abreRecordset(QStringLiteral("CTB_CONTROLE_EXPORTACAO"), QStringLiteral("LIBERADO"),
                                        QStringLiteral("CD_EMP=1 AND CD_FILIAL=7 AND DT_EXPORT=%1").arg(literal), QString(),
                                        false)
              << SqlText::inclui(QStringLiteral("CTB_CONTROLE_EXPORTACAO"),
                                 {QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("DT_EXPORT"),
                                  QStringLiteral("LIBERADO"), QStringLiteral("CD_USU_FECHAMENTO"),
                                  QStringLiteral("DT_FECHAMENTO")},
                                 {QStringLiteral("1"), QStringLiteral("7"), literal, QStringLiteral("'N'"),
                                  QStringLiteral("1"), QStringLiteral("'2026-12-15 09:50:00'")})
                     .toUpper();
    }
    // The supplier save: the read, the delete and the insert of each supplier.
    texts << QStringLiteral("SELECT FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM PG_FORN_CNT_CTB WHERE CD_EMP = 1"
                            " AND CD_FORN = 42 AND TP_CNT_CTB = 0")
          << SqlText::exclui(QStringLiteral("PG_FORN_CNT_CTB"), QStringLiteral("CD_EMP = 1 AND CD_FORN = 42"))
          << SqlText::inclui(QStringLiteral("PG_FORN_CNT_CTB"),
                             {QStringLiteral("CD_EMP"), QStringLiteral("CD_FORN"), QStringLiteral("TP_CNT_CTB"),
                              QStringLiteral("CD_CTB_CNT"), QStringLiteral("CD_CTB_CNT_RED"),
                              QStringLiteral("FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT")},
                             {QStringLiteral("1"), QStringLiteral("42"), QStringLiteral("0"),
                              QStringLiteral("'2.1.01.001'"), QStringLiteral("2001"), QStringLiteral("0")})
                 .toUpper();
    // Parameters, blanks around the text, names and literals that only look like cues.
    texts << QStringLiteral("  UPDATE T SET A = ?, B = ? WHERE C IN (?, '?') AND \"?\" = ?\n")
          << QStringLiteral("SELECT A.LEFT_X, \"ORDER\", 'TOP 1 ISNULL(a, b) + #T; --' FROM T LEFT JOIN U ON T.A = U.A")
          << QStringLiteral("SELECT CAST_X, LEN_ FROM T WHERE X = 'it''s' ORDER BY A DESC")
          << QStringLiteral("SELECT A FROM T WHERE D = '12/25/2023'") << QStringLiteral("INSERT INTO T SELECT A FROM U")
          << QStringLiteral("SELECT 1e5, .5, 1eX, 2e+3 FROM T") << QStringLiteral("   ") << QString();
    // The list also holds the blank-only text and the null QString, so the roads must agree on
    // inputs that hold no statement at all.
    for (const QString &sql : texts)
        expectSameRoads(sql);
    // texts.size() - 8 is the UPDATE: eight texts were appended after the supplier block, and it
    // is the first of them.
    const QList<SqlStatement> update = rewriteSql(texts.at(texts.size() - 8), SqlDialect::PostgreSql);
    ASSERT_EQ(update.size(), 1);
    // Four markers count: after A, after B, the first one in IN, and the last one. The '?' is a
    // string literal and "?" is a quoted name, so neither of those counts.
    EXPECT_EQ(update.first().parameterCount, 4);
    // On the plain road only the surrounding blanks change: the two leading spaces and the closing
    // newline are cut, and the rest goes as it stands.
    EXPECT_EQ(update.first().text, texts.at(texts.size() - 8).trimmed());
}

// Texts of random pieces, drawn from every rewrite's cues, the tokenizer's edges and plain
// words, with and without blanks between them: both roads agree on each, errors included.
TEST(SqlDialectRoads, RandomTextsOfTheRewritesCuesGiveTheSameResults)
{
    const QStringList pieces{
        "SELECT", "select", "FROM", "WHERE", "INTO", "INSERT", "UPDATE", "SET", "VALUES", "DELETE", "TOP", "top",
        "DISTINCT", "ALL", "ORDER", "BY", "DESC", "ASC", "NULLS", "UNION", "ISNULL", "isnull", "GETDATE", "CHAR",
        "SUBSTRING", "LEN", "LEFT", "RIGHT", "JOIN", "CONVERT", "CAST", "AS", "WITH", "NOLOCK", "TABLOCKX", "dbo",
        "DBO", ".", "CREATE", "TABLE", "TRUNCATE", "OUTER", "CROSS", "APPLY", "TRANSACTION", "ISOLATION", "EXEC",
        "EXECUTE", "VARCHAR", "INT", "MONEY", "DATETIME", "COUNT", "SUM", "A", "T", "X1", "LEFT_X", "@P", "N",
        "A$B", "'x'", "N'x'", "n'y'", "'12/25/2023'", "'25/12/2023 10:00'", "'it''s'", "''", "'2023-12-25'",
        "'a/b'", "'", "1", "10", "1.5", ".5", "1e5", "1eX", "2e-3", "(", "(", ")", ")", ",", "+", "-", "*", "/",
        "=", "<", "<=", "<>", "!=", "||", "?", "?", ";", "#T", "#t2", "[A B]", "[A]", "\"Q\"", "\"#Q\"", "\"Q",
        "-- c\n", "/* c */", "/* c", "Ç", "ÁREA", "ıSNULL", "ſUBSTRING", "ſelect"};
    // The single blank appears three times so it is drawn most often. The empty gap glues two
    // neighbouring pieces into one token.
    const QStringList gaps{" ", " ", " ", "", "\n", "\t", "  "};
    // The seed is fixed, so a given standard library draws the same texts on every run and a
    // failure can be replayed.
    std::mt19937 random(41);
    std::uniform_int_distribution<int> length(1, 14);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<qsizetype> gap(0, gaps.size() - 1);
    // Each text starts with a gap, then takes one to fourteen pieces, each followed by a gap.
    for (int n = 0; n < 40000; ++n) {
        QString sql = gaps.at(gap(random));
        for (int k = length(random); k > 0; --k)
            sql += pieces.at(piece(random)) + gaps.at(gap(random));
        expectSameRoads(sql);
        // The test stops at the first mismatch, so one fault does not print thousands of failures.
        if (HasFailure())
            return;
    }
    // Texts that would go as they stand but for one cue, put anywhere (in or out of a group).
    const QStringList plain{"SELECT", "A", "T.B", "FROM T", "WHERE", "A = 1", "AND", "INSERT INTO T", "VALUES",
                            "(1, ?, 'x')", "(A)", "UPDATE T SET A = ?", "LEFT JOIN U ON U.A = T.A", "'2023-12-25'",
                            "\"Q\"", "@P", "1.5e3", ",", "<>", "||", "DELETE FROM T", "IN (?, ?)", "CAST_X"};
    // Every cue is one rewrite trigger or one tokenizer edge. Placed among plain words, it makes
    // the shortcut either decline or agree with the full road.
    const QStringList cues{"TOP 1", "ORDER BY A", "ISNULL(A, 0)", "ıSNULL(A, 0)", "ſUBSTRING(A, 1, 2)", "GETDATE()",
                           "CHAR(65)", "LEN(A)", "LEFT(A, 2)", "RIGHT (A, 2)", "CONVERT(INT, A)", "CAST(A AS INT)",
                           "WITH (NOLOCK)", "dbo.T", "CREATE TABLE X (A MONEY)", "INTO #X", "INTO X", "TRUNCATE TABLE T",
                           "OUTER APPLY (SELECT SUM(A) S FROM U) Y", "SET TRANSACTION ISOLATION LEVEL", "EXEC P 1",
                           "N'x'", "'12/25/2023'", "#T", "[A]", "\"#Q\"", "+ 'x'", "-- c", "/* c */", ";", "(", ")", "'"};
    // A length of zero is allowed, so a text can be one cue alone, or empty when no cue is added.
    std::uniform_int_distribution<int> plainLength(0, 8);
    std::uniform_int_distribution<qsizetype> plainPiece(0, plain.size() - 1);
    std::uniform_int_distribution<qsizetype> cuePiece(0, cues.size() - 1);
    for (int n = 0; n < 20000; ++n) {
        QStringList words;
        for (int k = plainLength(random); k > 0; --k)
            words << plain.at(plainPiece(random));
        // Three texts in four get one cue. Every fourth text holds only plain words, which
        // exercises the shortcut's own path.
        if (n % 4 != 0) {
            // The slot runs from 0 to words.size(), so the cue can land before the first word,
            // between any two words, or after the last.
            std::uniform_int_distribution<qsizetype> at(0, words.size());
            words.insert(at(random), cues.at(cuePiece(random)));
        }
        // One gap joins all the words. The empty gap merges a cue with its neighbours: "A" then
        // "TOP 1" gives "ATOP 1", which should no longer read as TOP.
        const QString sql = words.join(gaps.at(gap(random)));
        expectSameRoads(sql);
        if (HasFailure())
            return;
    }
}
} // namespace
