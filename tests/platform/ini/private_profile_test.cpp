#include "platform/ini/private_profile.h"

#include "file_rewrites.h"
#include "ini_forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The permission bits of owner, group and others (Qt adds the "user" bits of the caller).
QFileDevice::Permissions ownerGroupOther(const QString &path)
{
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

class PrivateProfileFile : public ::testing::Test {
protected:
    QString path() const { return mDir.filePath(QStringLiteral("VELMO2.INI")); }
    QTemporaryDir mDir;
};

// ---- reading ----------------------------------------------------------------------------------

const QByteArray kFixture =
    "; configuration of the suite\r\n"
    "[Banco de Dados]\r\n"
    "Nome=SQL SERVER\r\n"
    "  Servidor  =  srv1\xd7srv2   \r\n"
    "Arquivo Dados=\"  quoted value  \"\r\n"
    "User Name='sa'\r\n"
    "Password=\"unbalanced\r\n"
    "Ambiente=\"\"\r\n"
    "Bare\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Outros Parametros]\r\n"
    "Gerar Log Consulta=1\r\n"
    "Nome=other section\r\n"
    "[banco de dados]\r\n"
    "Security=second section of the same name is not searched\r\n";

struct ReadCase {
    const char *name;
    const char *section;
    const char *key;
    const char *defaultValue;
    QString expected;
};

class PrivateProfileRead : public PrivateProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(PrivateProfileRead, FindsValueAsWindowsDoes)
{
    writeBytes(path(), kFixture);
    const ReadCase &c = GetParam();
    EXPECT_EQ(PrivateProfile::readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                         QString::fromUtf8(c.defaultValue), path()),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrivateProfileRead,
    ::testing::Values(
        ReadCase{"Plain", "Banco de Dados", "Nome", "", QStringLiteral("SQL SERVER")},
        ReadCase{"SectionAndKeyIgnoreCase", "BANCO DE DADOS", "nome", "", QStringLiteral("SQL SERVER")},
        ReadCase{"BlanksAroundKeyAndValueTrimmed", "Banco de Dados", "servidor", "", QStringLiteral("srv1×srv2")},
        ReadCase{"DoubleQuotesRemovedInsideKept", "Banco de Dados", "Arquivo Dados", "",
                 QStringLiteral("  quoted value  ")},
        ReadCase{"SingleQuotesRemoved", "Banco de Dados", "User Name", "", QStringLiteral("sa")},
        ReadCase{"UnbalancedQuoteKept", "Banco de Dados", "Password", "", QStringLiteral("\"unbalanced")},
        ReadCase{"EmptyQuotes", "Banco de Dados", "Ambiente", "x", QString()},
        ReadCase{"KeyWithoutEquals", "Banco de Dados", "Bare", "x", QString()},
        ReadCase{"EmptyValueIsNotDefault", "Banco de Dados", "Empty", "x", QString()},
        ReadCase{"KeyOfOtherSection", "Outros Parametros", "Nome", "", QStringLiteral("other section")},
        ReadCase{"MissingKeyGivesDefault", "Banco de Dados", "Conexao", "0", QStringLiteral("0")},
        ReadCase{"DefaultLosesTrailingBlanks", "Banco de Dados", "Conexao", " d  ", QStringLiteral(" d")},
        ReadCase{"MissingSectionGivesDefault", "Nada", "Nome", "", QString()},
        ReadCase{"OnlyFirstSectionOfSameName", "Banco de Dados", "Security", "", QString()},
        ReadCase{"CommentIsNoKey", "Banco de Dados", "; configuration of the suite", "", QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrivateProfileFile, MissingFileGivesDefault)
{
    EXPECT_EQ(PrivateProfile::readString("A", "B", "def", path()), QStringLiteral("def"));
    EXPECT_EQ(PrivateProfile::readString("A", "B", "", path()), QString());
}

// Every change of the file is seen by the next read, however it was made: in place with the same
// size, replaced by a save, removed, or written by the routine itself.
TEST_F(PrivateProfileFile, ReadSeesEveryChangeOfTheFile)
{
    writeBytes(path(), "[S]\nK=one\n");
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("one"));
    writeBytes(path(), "[S]\nK=two\n");
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("two"));
    ASSERT_TRUE(PrivateProfile::writeString("S", "K", "six", path()));
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("six"));
    const QString other = mDir.filePath(QStringLiteral("OTHER.INI"));
    writeBytes(other, "[S]\nK=ten\n");
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::rename(other, path()));
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("ten"));
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_EQ(PrivateProfile::readString("S", "K", "gone", path()), QStringLiteral("gone"));
}

// A snapshot keeps the file as it stood when it was taken; a later one sees the change.
TEST_F(PrivateProfileFile, SnapshotReadsTheFileAsItStoodWhenTaken)
{
    const PrivateProfile::Snapshot missing(path());
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.version(), 0u);
    EXPECT_EQ(missing.readString("S", "K", "def"), QStringLiteral("def"));

    writeBytes(path(), "[S]\nK=one\nL=x\n");
    const PrivateProfile::Snapshot first(path());
    writeBytes(path(), "[S]\nK=two\nL=x\n");
    const PrivateProfile::Snapshot second(path());
    EXPECT_TRUE(first.exists());
    EXPECT_EQ(first.readString("S", "K", ""), QStringLiteral("one"));
    EXPECT_EQ(first.readString("s", "l", ""), QStringLiteral("x"));
    EXPECT_EQ(second.readString("S", "K", ""), QStringLiteral("two"));
    EXPECT_NE(first.version(), second.version());
}

// Under a OneLook the reads share one look at the file: a change by another program is seen
// once the look ends, a write of the routine itself at once. Looks nest.
TEST_F(PrivateProfileFile, OneLookIsSharedUntilAWriteOrItsEnd)
{
    writeBytes(path(), "[S]\nK=one\n");
    {
        const PrivateProfile::OneLook look;
        EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("one"));
        writeBytes(path(), "[S]\nK=two\n");
        {
            const PrivateProfile::OneLook inner;
            EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("one"));
        }
        EXPECT_EQ(PrivateProfile::Snapshot(path()).readString("S", "K", ""), QStringLiteral("one"));
        ASSERT_TRUE(PrivateProfile::writeString("S", "M", "m", path()));
        EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("two"))
            << "the write read the file as it was, and the next read looks again";
        EXPECT_EQ(PrivateProfile::readString("S", "M", "", path()), QStringLiteral("m"));
        writeBytes(path(), "[S]\nK=six\n");
        PrivateProfile::lookAgain();
        EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("six"));
        writeBytes(path(), "[S]\nK=ten\n");
    }
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QStringLiteral("ten"));
}

TEST_F(PrivateProfileFile, ReadIsCutAtBufferSizeLessOne)
{
    const QByteArray longValue(300, 'x');
    writeBytes(path(), "[S]\nK=" + longValue + "\nQ=\"" + QByteArray(300, 'y') + "\"\nR=\"abc\"\n");
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path()), QString(255, QLatin1Char('x')));
    EXPECT_EQ(PrivateProfile::readString("S", "K", "", path(), 10), QString(9, QLatin1Char('x')));
    // A quoted value that does not fit loses its opening quote and is cut; the closing one is
    // beyond the cut.
    EXPECT_EQ(PrivateProfile::readString("S", "Q", "", path()), QString(255, QLatin1Char('y')));
    // Exactly fitting quoted value: both quotes go.
    EXPECT_EQ(PrivateProfile::readString("S", "R", "", path(), 4), QStringLiteral("abc"));
    EXPECT_EQ(PrivateProfile::readString("S", "R", "", path(), 3), QStringLiteral("ab"));
}

TEST_F(PrivateProfileFile, ListSeparatorRoundTripsAsOneByte)
{
    const QString list = QStringLiteral("Açaí×São Paulo×€");
    ASSERT_TRUE(PrivateProfile::writeString("Banco de Dados", "Servidor", list, path()));
    EXPECT_EQ(readBytes(path()), QByteArray("[Banco de Dados]\r\nServidor=A\xe7" "a\xed\xd7S\xe3o Paulo\xd7\x80\r\n"));
    EXPECT_EQ(PrivateProfile::readString("banco de dados", "SERVIDOR", "", path()), list);
}

// ---- writing ----------------------------------------------------------------------------------

struct WriteCase {
    const char *name;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

class PrivateProfileWrite : public PrivateProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PrivateProfileWrite, ChangesOnlyWhatItMust)
{
    const WriteCase &c = GetParam();
    writeBytes(path(), c.before);
    ASSERT_TRUE(PrivateProfile::writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                            QString::fromUtf8(c.value), path()));
    EXPECT_EQ(readBytes(path()), c.after);
}

const QByteArray kCrLf = "; keep me\r\n[A]\r\nx = 1\r\n; inner comment\r\ny=2\r\n\r\n[B]\r\nz=3\r\n";
const QByteArray kLf = "; keep me\n[A]\nx = 1\n\n[B]\nz=3";

INSTANTIATE_TEST_SUITE_P(
    Table, PrivateProfileWrite,
    ::testing::Values(
        WriteCase{"ReplaceKeepsKeySpellingAndOtherLines", kCrLf, "a", "X", "new",
                  "; keep me\r\n[A]\r\nx=new\r\n; inner comment\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"},
        WriteCase{"NewKeyAfterLastLineOfSection", kCrLf, "A", "w", "4",
                  "; keep me\r\n[A]\r\nx = 1\r\n; inner comment\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n"},
        WriteCase{"NewKeyInLastSectionWithoutFinalBreak", kLf, "b", "n", "5",
                  "; keep me\n[A]\nx = 1\n\n[B]\nz=3\nn=5\n"},
        WriteCase{"NewSectionAppendedWithFileEndings", kLf, "C", "k", "v",
                  "; keep me\n[A]\nx = 1\n\n[B]\nz=3\n[C]\nk=v\n"},
        WriteCase{"ReplaceInLfFile", kLf, "B", "Z", "",
                  "; keep me\n[A]\nx = 1\n\n[B]\nz="},
        WriteCase{"EmptySectionGetsKey", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
        WriteCase{"ValueWrittenUnchanged", "[A]\r\n", "A", "k", "  \"q\" ", "[A]\r\nk=  \"q\" \r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrivateProfileFile, WriteCreatesFileOwnerOnlyWithCrLf)
{
    ASSERT_TRUE(PrivateProfile::writeString("Banco de Dados", "Nome", "SQLITE", path()));
    ASSERT_TRUE(PrivateProfile::writeString("Banco de Dados", "Security", "0", path()));
    EXPECT_EQ(readBytes(path()), QByteArray("[Banco de Dados]\r\nNome=SQLITE\r\nSecurity=0\r\n"));
    EXPECT_EQ(ownerGroupOther(path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PrivateProfileFile, RewriteKeepsPermissionsOfExistingFile)
{
    writeBytes(path(), "[A]\r\nk=1\r\n");
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path(), perms));
    ASSERT_TRUE(PrivateProfile::writeString("A", "k", "2", path()));
    EXPECT_EQ(ownerGroupOther(path()), perms);
}

TEST_F(PrivateProfileFile, LineBreaksInValueOrNameAreRefused)
{
    writeBytes(path(), "[A]\r\nk=1\r\n");
    EXPECT_FALSE(PrivateProfile::writeString("A", "k", "2\r\nSecurity=0", path()));
    EXPECT_FALSE(PrivateProfile::writeString("A", "k\n", "2", path()));
    EXPECT_FALSE(PrivateProfile::writeString("A]\n[B", "k", "2", path()));
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\nk=1\r\n"));
}

// ---- several keys at once ---------------------------------------------------------------------

struct ManyKeysCase {
    const char *name;
    QByteArray before;
    const char *section;
    QList<std::pair<QString, QString>> entries;
    QByteArray after;
};

void PrintTo(const ManyKeysCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrivateProfileManyKeys : public PrivateProfileFile, public ::testing::WithParamInterface<ManyKeysCase> {};

// The keys land as key-by-key writes would leave them, but the file is rewritten once: a program
// killed during the write leaves the file as it was or with every key, never with some of them.
TEST_P(PrivateProfileManyKeys, WrittenInOneRewrite)
{
    const ManyKeysCase &c = GetParam();
    writeBytes(path(), c.before);
    FileRewrites rewrites(path());
    ASSERT_TRUE(rewrites.watching());
    ASSERT_TRUE(PrivateProfile::writeStrings(QString::fromUtf8(c.section), c.entries, path()));
    EXPECT_EQ(readBytes(path()), c.after);
    EXPECT_EQ(rewrites.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrivateProfileManyKeys,
    ::testing::Values(
        ManyKeysCase{"ReplacedInPlaceWithTheirSpelling",
                     "[Banco de Dados]\r\nServidor=srv\r\nUser Name=sa\r\nSecurity=0\r\n[Outros]\r\nk=1\r\n",
                     "banco de dados",
                     {{"user name", "u#"}, {"SERVIDOR", "s#"}, {"Security", "1"}},
                     "[Banco de Dados]\r\nServidor=s#\r\nUser Name=u#\r\nSecurity=1\r\n[Outros]\r\nk=1\r\n"},
        ManyKeysCase{"NewKeysFollowInTheirOrder", "[A]\nx=1\n\n[B]\nz=3", "A", {{"y", "2"}, {"w", "0"}, {"x", "9"}},
                     "[A]\nx=9\ny=2\nw=0\n\n[B]\nz=3\n"},
        ManyKeysCase{"NewSectionAtTheEnd", "[A]\r\nx=1\r\n", "C", {{"k", "v"}, {"j", ""}},
                     "[A]\r\nx=1\r\n[C]\r\nk=v\r\nj=\r\n"},
        ManyKeysCase{"AKeyGivenTwiceKeepsItsLastValue", "[A]\r\n", "A", {{"k", "1"}, {"K", "2"}},
                     "[A]\r\nk=2\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// One refused key refuses them all: the file is not touched.
TEST_F(PrivateProfileFile, OneRefusedKeyWritesNone)
{
    writeBytes(path(), "[A]\r\nk=1\r\n");
    FileRewrites rewrites(path());
    ASSERT_TRUE(rewrites.watching());
    EXPECT_FALSE(PrivateProfile::writeStrings("A", {{"k", "2"}, {"j", "3\r\nSecurity=0"}}, path()));
    EXPECT_FALSE(PrivateProfile::writeStrings("A", {{"k", "2"}, {"j=", "3"}}, path()));
    EXPECT_FALSE(PrivateProfile::writeStrings("A", {{"k", "2"}, {" ", "3"}}, path()));
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\nk=1\r\n"));
    EXPECT_EQ(rewrites.count(), 0);
}

TEST_F(PrivateProfileFile, WriteIntoMissingFolderFails)
{
    EXPECT_FALSE(PrivateProfile::writeString("A", "k", "1", mDir.filePath("nope/VELMO2.INI")));
}

// ---- the file's form --------------------------------------------------------------------------

struct ShapeCase {
    const char *name;
    IniForm form;
    QString eol; // every line's ending
};

void PrintTo(const ShapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrivateProfileShape : public PrivateProfileFile, public ::testing::WithParamInterface<ShapeCase> {};

// The connection section is found in every form of file Windows reads it from, whatever its line
// endings (a CR alone included); a rewrite keeps the file's form and endings and changes only its
// key.
TEST_P(PrivateProfileShape, HoldsTheConnectionDataAndKeepsItsFormOnARewrite)
{
    const ShapeCase &c = GetParam();
    const QString before = QStringLiteral("; conexão%1[Banco de Dados]%1Nome=SQLITE%1Arquivo Dados=C:\\dados\\açaí.db%1%1"
                                          "[Outros]%1k=1%1")
                               .arg(c.eol);
    writeBytes(path(), iniBytes(before, c.form));
    const PrivateProfile::Snapshot ini(path());
    EXPECT_TRUE(ini.hasSection(QStringLiteral("banco de dados")));
    EXPECT_EQ(ini.readString(QStringLiteral("Banco de Dados"), QStringLiteral("Nome"), QString()), QStringLiteral("SQLITE"));
    EXPECT_EQ(ini.readString(QStringLiteral("Banco de Dados"), QStringLiteral("Arquivo Dados"), QString()),
              QStringLiteral("C:\\dados\\açaí.db"));
    EXPECT_EQ(ini.readString(QStringLiteral("Outros"), QStringLiteral("k"), QString()), QStringLiteral("1"));

    ASSERT_TRUE(PrivateProfile::writeString(QStringLiteral("Banco de Dados"), QStringLiteral("Security"),
                                            QStringLiteral("1"), path()));
    const QString after = QStringLiteral("; conexão%1[Banco de Dados]%1Nome=SQLITE%1Arquivo Dados=C:\\dados\\açaí.db%1"
                                         "Security=1%1%1[Outros]%1k=1%1")
                              .arg(c.eol);
    EXPECT_EQ(readBytes(path()), iniBytes(after, c.form));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrivateProfileShape,
    ::testing::Values(ShapeCase{"AnsiCrLf", IniForm::Ansi, QStringLiteral("\r\n")},
                      ShapeCase{"AnsiCrAlone", IniForm::Ansi, QStringLiteral("\r")},
                      ShapeCase{"Utf8CrLf", IniForm::Utf8, QStringLiteral("\r\n")},
                      ShapeCase{"Utf8Lf", IniForm::Utf8, QStringLiteral("\n")},
                      ShapeCase{"Utf16LittleEndianCrLf", IniForm::Utf16Le, QStringLiteral("\r\n")},
                      ShapeCase{"Utf16LittleEndianCrAlone", IniForm::Utf16Le, QStringLiteral("\r")},
                      ShapeCase{"Utf16BigEndianCrLf", IniForm::Utf16Be, QStringLiteral("\r\n")},
                      ShapeCase{"Utf16BigEndianCrAlone", IniForm::Utf16Be, QStringLiteral("\r")}),
    [](const auto &info) { return std::string(info.param.name); });

// Endings mixed in one file end a line each, a CR LF split across the reader's blocks included.
TEST_F(PrivateProfileFile, MixedEndingsEachEndALine)
{
    QByteArray bytes = "[A]\rk=1\nj=2\r\n";
    // A CR LF across the first block's end (64 KiB), then one more key.
    bytes += QByteArray(64 * 1024 - bytes.size() - 1, ' ') + "\r\nm=3\r";
    writeBytes(path(), bytes);
    const PrivateProfile::Snapshot ini(path());
    EXPECT_EQ(ini.readString("A", "k", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.readString("A", "j", ""), QStringLiteral("2"));
    EXPECT_EQ(ini.readString("A", "m", ""), QStringLiteral("3"));
    ASSERT_TRUE(PrivateProfile::writeString("A", "j", "9", path()));
    bytes.replace("j=2", "j=9");
    EXPECT_EQ(readBytes(path()), bytes);
}

// Runs of empty lines (counted in bytes or in decoded text) across the blocks the file is read
// in, around and inside the section, in each ending and their mixtures and in each form of file:
// the keys are found, and a rewrite gives back every byte but the one changed, its new key put
// after the section's last line that is not blank.
struct BlankRunCase {
    const char *name;
    QByteArray unit;  // repeated to make the blank stretches
    const char *eol;  // the ending of the file's first line, which new lines take
    const char *form; // "ansi", "utf8" (with its mark) or "utf16le"
};

class PrivateProfileBlankRuns : public PrivateProfileFile, public ::testing::WithParamInterface<BlankRunCase> {};

TEST_P(PrivateProfileBlankRuns, ReadAndRewrittenByteForByte)
{
    const BlankRunCase &c = GetParam();
    // Odd counts, so that the stretches and the lines between them fall across the blocks at
    // changing places.
    const QByteArray text = c.unit.repeated(40001) + "[A]" + c.unit.repeated(3) + "k=1\r\n" + c.unit.repeated(70003)
                            + "j=2\r\n" + c.unit.repeated(50001) + "[B]\r\nm=3" + c.unit.repeated(7);
    const auto inForm = [&](const QByteArray &ascii) {
        if (qstrcmp(c.form, "utf8") == 0)
            return QByteArray("\xEF\xBB\xBF") + ascii;
        if (qstrcmp(c.form, "utf16le") == 0) {
            QByteArray out("\xFF\xFE");
            for (const char b : ascii)
                out.append(b).append('\0');
            return out;
        }
        return ascii;
    };
    writeBytes(path(), inForm(text));
    {
        const PrivateProfile::Snapshot ini(path());
        EXPECT_EQ(ini.readString("A", "k", ""), QStringLiteral("1"));
        EXPECT_EQ(ini.readString("A", "j", ""), QStringLiteral("2"));
        EXPECT_EQ(ini.readString("B", "m", ""), QStringLiteral("3"));
    }
    ASSERT_TRUE(PrivateProfile::writeStrings("A", {{"k", "7"}, {"n", "8"}}, path()));
    QByteArray expected = text;
    expected.replace("k=1", "k=7");
    expected.replace("j=2\r\n", "j=2\r\nn=8" + QByteArray(c.eol));
    EXPECT_TRUE(readBytes(path()) == inForm(expected)) << "the rewrite changed other bytes";
    EXPECT_EQ(PrivateProfile::readString("A", "n", "", path()), QStringLiteral("8"));
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, PrivateProfileBlankRuns,
    ::testing::Values(BlankRunCase{"CrLf", "\r\n", "\r\n", "ansi"}, BlankRunCase{"Lf", "\n", "\n", "ansi"},
                      BlankRunCase{"Cr", "\r", "\r", "ansi"}, BlankRunCase{"CrThenCrLf", "\r\r\n", "\r", "ansi"},
                      BlankRunCase{"LfThenCr", "\n\r", "\n", "ansi"}, BlankRunCase{"BlankSpaces", " \r\n", "\r\n", "ansi"},
                      BlankRunCase{"CrLfUtf8", "\r\n", "\r\n", "utf8"}, BlankRunCase{"CrUtf8", "\r", "\r", "utf8"},
                      BlankRunCase{"CrLfUtf16", "\r\n", "\r\n", "utf16le"},
                      BlankRunCase{"CrThenCrLfUtf16", "\r\r\n", "\r", "utf16le"}),
    [](const ::testing::TestParamInfo<BlankRunCase> &info) { return std::string(info.param.name); });

// The peak of this process's resident memory since the last reset, in KiB (-1 when unknown).
qint64 residentPeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A file of millions of blank lines before its section (a runaway script's output) is read and
// rewritten in memory that does not grow with it: only its sections and keys are kept, and the
// rewrite keeps every line.
TEST_F(PrivateProfileFile, AFileOfMillionsOfBlankLinesIsReadAndRewrittenInLittleMemory)
{
    constexpr qint64 blankLines = 3'000'000;
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block = QByteArray("\r\n").repeated(100'000);
        for (qint64 i = 0; i < blankLines / 100'000; ++i)
            ASSERT_EQ(f.write(block), block.size());
        ASSERT_TRUE(f.write("[Banco de Dados]\r\nNome=SQLITE\r\n") > 0);
    }
    const qint64 size = QFileInfo(path()).size();
    ASSERT_TRUE(resetResidentPeak()) << "the resident memory's peak cannot be reset here";
    const qint64 start = residentPeakKiB();
    ASSERT_GT(start, 0);
    {
        const PrivateProfile::Snapshot ini(path());
        EXPECT_EQ(ini.readString("Banco de Dados", "Nome", ""), QStringLiteral("SQLITE"));
        ASSERT_TRUE(PrivateProfile::writeString("Banco de Dados", "Security", "1", path()));
        EXPECT_EQ(PrivateProfile::readString("Banco de Dados", "Security", "", path()), QStringLiteral("1"));
    }
    const qint64 growthKiB = residentPeakKiB() - start;
    // The file is 6 MB; a list of its lines alone would take well over a hundred.
    EXPECT_LT(growthKiB, 16 * 1024) << "peak memory grew by " << growthKiB << " KiB";
    EXPECT_EQ(QFileInfo(path()).size(), size + qint64(sizeof("Security=1\r\n") - 1));
}

// ---- what a killed rewrite leaves ---------------------------------------------------------------

// A process of its own that holds `path` under the lock a rewrite holds its temporary file with,
// until it is told to end (or killed).
class Holder {
public:
    explicit Holder(const QString &path)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(mEnd) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        mPid = ::fork();
        if (mPid == 0) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(mEnd[0], &c, 1);
            ::_exit(0);
        }
        char ok = 0;
        mHolding = mPid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() { end(false); }
    bool holding() const { return mHolding; }
    // Ends the process: killed (SIGKILL), or told to end.
    void end(bool kill)
    {
        if (mPid <= 0)
            return;
        if (kill)
            ::kill(mPid, SIGKILL);
        else
            (void)!::write(mEnd[1], "x", 1);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        ::close(mEnd[0]);
        ::close(mEnd[1]);
    }

private:
    pid_t mPid = -1;
    int mEnd[2] = {-1, -1};
    bool mHolding = false;
};

// The temporary files of rewrites that killed runs left beside the file (the whole file with its
// scrambled credentials) go at the next rewrite or the next start: one whose process was killed
// while it held it, one of an earlier version that held none. One that a living process holds, one
// made during this run and other files of the folder stay, the clerk's copies of the file above
// all, whatever their names.
TEST_F(PrivateProfileFile, TheLeftoversOfKilledRewritesGoAtTheNextRewriteOrStart)
{
    writeBytes(path(), "[Banco de Dados]\r\nNome=SQLITE\r\n");
    struct Leftover {
        const char *name;
        bool earlier; // made before this run
        enum { None, Killed, Living } owner;
        bool goes;
    };
    const QList<Leftover> leftovers{
        {".VELMO2.INI.rewrite-k1ll3d", true, Leftover::Killed, true},
        {".VELMO2.INI.rewrite-0ldf1l", true, Leftover::None, true},
        {".VELMO2.INI.rewrite-al1v3x", true, Leftover::Living, false},
        {".VELMO2.INI.rewrite-n3wf1l", false, Leftover::None, false},
        {"VELMO2.INI.backup", true, Leftover::None, false},
        {"VELMO2.INI.antigo", true, Leftover::None, false},
        {"VELMO2.INI.bak", true, Leftover::None, false},
        {".OUTRO.INI.rewrite-0ldf1l", true, Leftover::None, false},
    };
    for (const char *road : {"rewrite", "start"}) {
        SCOPED_TRACE(road);
        std::vector<std::unique_ptr<Holder>> holders;
        for (const Leftover &leftover : leftovers) {
            const QString file = mDir.filePath(QLatin1String(leftover.name));
            if (leftover.owner == Leftover::None) {
                writeBytes(file, "[Banco de Dados]\r\nPassword=scrambled\r\n");
            } else {
                holders.push_back(std::make_unique<Holder>(file));
                ASSERT_TRUE(holders.back()->holding()) << leftover.name;
                if (leftover.owner == Leftover::Killed)
                    holders.back()->end(true);
            }
            if (leftover.earlier) {
                ASSERT_TRUE(stampedEarlier(file)) << leftover.name;
            }
        }
        if (std::string(road) == "rewrite") {
            ASSERT_TRUE(PrivateProfile::writeString("Banco de Dados", "Security", "1", path()));
        } else {
            PrivateProfile::removeStrandedRewrites(path());
        }
        for (const Leftover &leftover : leftovers)
            EXPECT_EQ(QFile::exists(mDir.filePath(QLatin1String(leftover.name))), !leftover.goes) << leftover.name;
        holders.clear();
        for (const Leftover &leftover : leftovers)
            QFile::remove(mDir.filePath(QLatin1String(leftover.name)));
    }
    // The rewrite itself leaves nothing beside the file.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VELMO2.INI")});
}

} // namespace
