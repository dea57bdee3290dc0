#pragma once
// Hostile field texts for the export files' tests: line breaks, tabs and other control
// characters (U+0000 and U+0001 among them), a character outside the basic plane, a text of control
// characters only; the same texts with every control character typed as a blank; and the check
// that a file written from the ones is, byte for byte, the file written from the others.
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
            {"ByteZero", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
            {"ByteOne", QStringLiteral("A\x01" "B")},
            {"ByteOneAmongBlanks", QStringLiteral("HAB\x01" "CDX \x01 \x01")},
            {"Delete", QStringLiteral("A\x7F" "B")},
            {"Emoji", QStringLiteral("A") + hostileEmoji() + QStringLiteral("B")},
            {"OnlyControls", QStringLiteral("\r\n\t\x01")}};
}

// The text as a clerk would have typed it with a blank for each control character.
inline QString asWritten(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return text;
}

// `hostile` was written from hostile texts, `clean` from the same texts with blanks for their
// control characters: the same bytes (so the same lines, and no control byte between the line
// ends), and a character outside the basic plane written as one "?".
inline void expectSameFile(const QByteArray &hostile, const QByteArray &clean)
{
    ASSERT_GT(clean.count("\r\n"), 0);
    EXPECT_EQ(hostile, clean) << "hostile:\n" << hostile.toStdString() << "\nclean:\n" << clean.toStdString();
    QByteArray between = hostile;
    between.replace("\r\n", "");
    for (const char b : between)
        ASSERT_FALSE(uchar(b) < 0x20 || b == 0x7F) << "byte " << int(uchar(b)) << " in " << hostile.toStdString();
    EXPECT_FALSE(hostile.contains("??")) << "a character outside the basic plane is one \"?\"";
}
