#pragma once
// Hostile field texts for the export files' tests: line breaks, tabs and other control
// characters, a character outside the basic plane, a text of control characters only; the text a
// file must show for each; and the check that a file written from them holds the same lines as
// one written from their shown texts, with no control byte but the CR LF after each line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

struct HostileText {
    const char *name;
    QString text;
};

inline QString hostileEmoji() { return QString::fromUtf8("\xF0\x9F\x98\x80"); }

inline QList<HostileText> hostileTexts()
{
    return {{"CarriageReturn", QStringLiteral("A\rB")},
            {"LineFeed", QStringLiteral("A\nB")},
            {"CrLf", QStringLiteral("A\r\nB")},
            {"Tab", QStringLiteral("A\tB")},
            {"ByteOne", QStringLiteral("A\x01" "B")},
            {"Delete", QStringLiteral("A\x7F" "B")},
            {"Emoji", QStringLiteral("A") + hostileEmoji() + QStringLiteral("B")},
            {"OnlyControls", QStringLiteral("\r\n\t\x01")}};
}

// The text as a file must show it: control characters as blanks, a pair of surrogates as "?".
inline QString asWritten(QString text)
{
    text.replace(hostileEmoji(), QStringLiteral("?"));
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return text;
}

// `hostile` was written from hostile texts, `clean` from their shown texts: the same number of
// lines, no control byte between the line ends, no "??" (a character outside the basic plane is
// one "?"); with `fixedWidth`, every line as wide as its clean twin.
inline void expectSameLines(const QByteArray &hostile, const QByteArray &clean, bool fixedWidth)
{
    ASSERT_GT(clean.count("\r\n"), 0);
    EXPECT_EQ(hostile.count("\r\n"), clean.count("\r\n")) << hostile.toStdString();
    EXPECT_TRUE(hostile.endsWith("\r\n"));
    QByteArray between = hostile;
    between.replace("\r\n", "");
    for (const char b : between)
        ASSERT_FALSE(uchar(b) < 0x20 || b == 0x7F) << "byte " << int(uchar(b)) << " in " << hostile.toStdString();
    EXPECT_FALSE(hostile.contains("??")) << "a character outside the basic plane is one \"?\"";
    if (fixedWidth) {
        const QList<QByteArray> hostileLines = hostile.split('\n');
        const QList<QByteArray> cleanLines = clean.split('\n');
        ASSERT_EQ(hostileLines.size(), cleanLines.size());
        for (qsizetype i = 0; i < hostileLines.size(); ++i)
            EXPECT_EQ(hostileLines[i].size(), cleanLines[i].size()) << "line " << i << ": " << hostileLines[i].toStdString();
    }
}
