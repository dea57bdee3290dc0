// Files that cannot be written, for real: what the toolkit's writers report (the system's error
// number behind the Portuguese sentence) and that no file is left; the sentence for the causes
// that cannot be brought about on this machine (a full disk, a read-only mount).
#include "platform/files/excel_workbook.h"
#include "platform/files/export_file.h"
#include "platform/files/write_failure.h"

#include "platform/system/paths.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <xlsxwriter.h>

namespace {

struct RealFailure {
    const char *name;
    // Lays the failure out under drive C: and gives the Windows path to write.
    QString (*prepare)();
    int errorNumber;
    // The most bytes a file may take (0: no limit), and the lines written.
    rlim_t sizeLimit = 0;
    int lines = 40000;
};

QString missingFolder()
{
    return QStringLiteral("C:\\Falta\\saida.txt");
}

QString fileInPlaceOfFolder()
{
    QFile file(Paths::localPath(QStringLiteral("C:\\Saida")));
    file.open(QIODevice::WriteOnly);
    return QStringLiteral("C:\\Saida\\saida.txt");
}

QString folderOfThatName()
{
    QDir().mkpath(Paths::localPath(QStringLiteral("C:\\Saida\\saida.txt")));
    return QStringLiteral("C:\\Saida\\saida.txt");
}

QString writableFolder()
{
    QDir().mkpath(Paths::localPath(QStringLiteral("C:\\Saida")));
    return QStringLiteral("C:\\Saida\\saida.txt");
}

class WriteFailures : public ::testing::TestWithParam<RealFailure> {
protected:
    static void fill(ExportBytes &out, int lines)
    {
        for (int i = 0; i < lines; ++i) {
            out.append(QStringView(u"linha de exportação com algum texto"));
            out.endLine();
        }
    }
    // What lies under drive C: besides what the case laid out.
    QStringList leftOver() const
    {
        return QDir(env.driveC()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    TestEnvironment env;
};

// Committed on the caller's thread and aside (the commit on a thread of its own, its result
// asked afterwards): the same failure, the same reason.
TEST_P(WriteFailures, ExportFileKeepsTheSystemsReasonAndLeavesNoFile)
{
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "committed aside" : "committed here");
        const QString path = GetParam().prepare();
        const QStringList before = leftOver();
        const qint64 sizeBefore = QFileInfo(Paths::localPath(path)).size();
        int reason = 0;
        {
            std::optional<FileSizeLimit> limit;
            if (GetParam().sizeLimit)
                limit.emplace(GetParam().sizeLimit);
            ExportFile file(path);
            if (file.open()) {
                fill(file, GetParam().lines);
                if (aside)
                    file.commitAside();
                EXPECT_FALSE(file.commit());
                EXPECT_FALSE(file.commit()) << "asked again";
            }
            reason = file.errorNumber();
            EXPECT_FALSE(file.errorString().isEmpty());
        }
        EXPECT_EQ(reason, GetParam().errorNumber) << std::strerror(reason);
        EXPECT_EQ(leftOver(), before);
        EXPECT_EQ(QFileInfo(Paths::localPath(path)).size(), sizeBefore);
    }
}

TEST_P(WriteFailures, WorkbookKeepsTheSystemsReasonAndLeavesNoFile)
{
    const QString path = Paths::localPath(GetParam().prepare());
    const QStringList before = leftOver();
    QString error;
    int reason = 0;
    {
        std::optional<FileSizeLimit> limit;
        if (GetParam().sizeLimit)
            limit.emplace(GetParam().sizeLimit);
        const int rows = GetParam().lines / 20;
        EXPECT_FALSE(ExcelWorkbook::writeFile(path, [rows](lxw_workbook *workbook) {
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < 10; ++col)
                    worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), row * 10.0 + col, nullptr);
            return QString();
        }, &error, &reason));
    }
    EXPECT_EQ(reason, GetParam().errorNumber) << std::strerror(reason) << " " << error.toStdString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(leftOver(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WriteFailures,
    ::testing::Values(RealFailure{"MissingFolder", missingFolder, ENOENT},
                      RealFailure{"FileInPlaceOfFolder", fileInPlaceOfFolder, ENOTDIR},
                      RealFailure{"FolderOfThatName", folderOfThatName, EISDIR},
                      // Past the limit in the middle of a file of many buffers, and within the one
                      // buffer of a small file that is written only at its commit.
                      RealFailure{"FileGrowsPastTheLimit", writableFolder, EFBIG, 4096},
                      RealFailure{"SmallFileGrowsPastTheLimit", writableFolder, EFBIG, 64, 40}),
    [](const auto &info) { return std::string(info.param.name); });

struct SentenceCase {
    const char *name;
    const char *path;
    int errorNumber;
    const char *expected;
};

class WriteFailureSentence : public ::testing::TestWithParam<SentenceCase> {
protected:
    TestEnvironment env;
};

TEST_P(WriteFailureSentence, NamesTheFileInItsWindowsFormAndTheCause)
{
    const QString path = QString::fromUtf8(GetParam().path)
                             .replace(QStringLiteral("<C>"), env.driveC())
                             .replace(QStringLiteral("<WINDOWS>"), env.windowsDir());
    EXPECT_EQ(WriteFailure::message(path, GetParam().errorNumber), QString::fromUtf8(GetParam().expected));
    const RunTimeError error = WriteFailure::error(57, QStringLiteral("No space left on device"), path, GetParam().errorNumber);
    EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(error.description(), QStringLiteral("No space left on device"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WriteFailureSentence,
    ::testing::Values(
        SentenceCase{"DiskFull", "<C>/Fornecedores/lista.xlsx", ENOSPC,
                     "Não foi possível gravar o arquivo \"C:\\Fornecedores\\lista.xlsx\": o disco está cheio."},
        SentenceCase{"ReadOnlyMount", "C:\\ExportacaoContabil\\x.txt", EROFS,
                     "Não foi possível gravar o arquivo \"C:\\ExportacaoContabil\\x.txt\": a pasta é somente leitura."},
        SentenceCase{"NoPermission", "<C>/a/b.csv", EACCES,
                     "Não foi possível gravar o arquivo \"C:\\a\\b.csv\": não há permissão para gravar na pasta."},
        SentenceCase{"DeviceError", "<C>/b.csv", EIO,
                     "Não foi possível gravar o arquivo \"C:\\b.csv\": houve um erro de leitura ou gravação no disco."},
        SentenceCase{"WindowsDirectory", "<WINDOWS>\\VELMO2.INI", ENOSPC,
                     "Não foi possível gravar o arquivo \"C:\\WINDOWS\\VELMO2.INI\": o disco está cheio."},
        SentenceCase{"OutsideTheMappedPlaces", "/srv/saida/x.html", 0,
                     "Não foi possível gravar o arquivo \"/srv/saida/x.html\"."}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
