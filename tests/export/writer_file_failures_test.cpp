// The Zembravel and simplified writers tell a file they cannot open or keep in one box: their own
// sentence, then the file in its Windows form and the cause; no file is left behind.
#include "common/message_boxes.h"
#include "export/simplified_writer.h"
#include "export/zembravel_writer.h"
#include "file_size_limit.h"
#include "immutable_file.h"
#include "platform/db/recordset.h"
#include "writers_test_support.h"

#include <QDir>
#include <functional>

namespace {

const QString kZembravelFile = QStringLiteral("C:\\ExportacaoContabil\\ZembravelTeste.txt");
const QString kSimplifiedFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt");

// Runs the writer on its file; true when it wrote one.
bool runZembravel()
{
    ZembravelOptions o;
    o.caminho = kZembravelFile;
    o.dataFinal = QStringLiteral("31/03/2026");
    o.contaReduzida = true;
    o.regional = RegionalSettings::brazilian();
    ExportedItems items;
    const QList<ReviewRow> rows{gridEntry("001", "D", "05/03/2026", "1.234,50", "4321", "1.1.01", "NF 10/2026")};
    return writeZembravelFile(ReviewTableCells(rows), o, items, {},
                              [](const BoundStatement &) { return QList<ZembravelShare>(); })
        .written;
}

bool runSimplified()
{
    SimplifiedOptions o;
    o.caminho = kSimplifiedFile;
    o.movimentos = {1};
    o.filiais = {2};
    o.dataInicial = QStringLiteral("01/03/2026");
    o.dataFinal = QStringLiteral("31/03/2026");
    o.regional = RegionalSettings::brazilian();
    QString mSql;
    return ExportarLayoutSimplificado(o, mSql, {}, [](Recordset &rs, const QString &) {
               rs = procedureRow(7, 2);
               return ProcedureRun::Rows;
           }) == SimplifiedResult::Written;
}

struct FailureCase {
    const char *name;
    bool zembravel;
    bool whileWriting; // the file opens but its bytes cannot be kept; else it cannot be opened
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class WriterFileFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    SuiteDatabase db; // the date literals of the simplified layout's calls
    ScriptedMessageBoxes boxes;
};

TEST_P(WriterFileFailure, IsToldOnceWithTheFileAndTheCause)
{
    const FailureCase &c = GetParam();
    const QString folder = localFile(exportFolder());
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is made writable again before the test's folders go.
    struct Repair {
        QString folder;
        ~Repair() { setImmutable(folder, false); }
    } repair{folder};
    std::optional<FileSizeLimit> limit;
    if (c.whileWriting) {
        limit.emplace(16); // a line is longer
    } else if (!setImmutable(folder, true)) {
        // Permissions stop nobody when the tests run as root; an immutable folder stops everyone.
        reportMissingService(QStringLiteral("a file system and rights that make a folder immutable"));
        GTEST_SKIP() << "this machine cannot make the folder immutable";
    }
    const bool written = c.zembravel ? runZembravel() : runSimplified();
    limit.reset();
    setImmutable(folder, false);
    EXPECT_FALSE(written);
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().icon, MessageBoxIcon::Critical);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

#define ZEMBRAVEL_FILE "\"C:\\ExportacaoContabil\\ZembravelTeste.txt\""
#define SIMPLIFIED_FILE "\"C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt\""

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterFileFailure,
    ::testing::Values(
        FailureCase{"ZembravelFolderTakesNoFile", true, false,
                    "Erro ao abrir o arquivo para exportação.\r\nNão foi possível gravar o arquivo " ZEMBRAVEL_FILE
                    ": não há permissão para gravar na pasta."},
        FailureCase{"ZembravelFileCannotGrow", true, true,
                    "Erro ao gravar o arquivo para exportação.\r\nNão foi possível gravar o arquivo " ZEMBRAVEL_FILE
                    ": o arquivo passou do tamanho permitido."},
        FailureCase{"SimplifiedFolderTakesNoFile", false, false,
                    "Erro ao abrir o arquivo para exportação !\r\nNão foi possível gravar o arquivo " SIMPLIFIED_FILE
                    ": não há permissão para gravar na pasta."},
        FailureCase{"SimplifiedFileCannotGrow", false, true,
                    "Erro ao gravar o arquivo para exportação.\r\nNão foi possível gravar o arquivo " SIMPLIFIED_FILE
                    ": o arquivo passou do tamanho permitido."}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

} // namespace
