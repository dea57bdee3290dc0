/*
 * Tests the export dispatch that maps a layout key to a writer and an output file name, and the
 * click flow that confirms, checks the path, makes the export folder and runs one writer. The
 * table and name tests call exportDispatchTable, exportDispatchRowFor and exportFileName directly
 * on a fixed March 2026 request. The click tests hand exportarArquivoContabil an ExportCalls whose
 * callbacks only record the labels set and the writers run. ScriptedMessageBoxes captures every
 * box shown and supplies the scripted answers. Each click test then checks the boxes, labels and
 * writers in the order they happened.
 */
#include "common/message_boxes.h"
#include "export/export_dispatch.h"
#include "platform/core/run_time_error.h"
#include "writers_test_support.h"
#include "immutable_file.h"

#include <limits>

namespace {

// The dates give both name forms seen below: 01/03/2026 becomes 01032026 in the long names and
// 010326 in the short ones, and the group name feeds the ZEMBRAVEL file name.
ExportRequest request()
{
    ExportRequest r;
    r.caminhoAtual = exportFolder();
    r.dataInicial = QStringLiteral("01/03/2026");
    r.dataFinal = QStringLiteral("31/03/2026");
    r.nomeGrupo = QStringLiteral("REDE SUL DE LOJAS");
    r.cdGrpEcon = 7;
    r.empresaContabil = QStringLiteral("12");
    return r;
}

TEST(ExportDispatchTable, ThirteenRowsInOrder)
{
    const QList<ExportDispatchRow> &t = exportDispatchTable();
    // Twelve named layouts come first, in a fixed order, and the thirteenth row carries an empty
    // key.
    ASSERT_EQ(t.size(), 13);
    QStringList keys;
    for (const ExportDispatchRow &r : t)
        keys << r.key;
    EXPECT_EQ(keys, (QStringList{"EBS", "Mult", "QUIVRA", "MM", "FORTES", "RADAR", "ZEMBRAVEL", "Config", "Dominio",
                                 "Prosoft", "LayoutCordilheira", "LayoutSimplificado", ""}));
    EXPECT_EQ(exportDispatchRowFor("Config").writer, ExportWriter::Quivra);
    EXPECT_EQ(exportDispatchRowFor("zembravel").writer, ExportWriter::Quivra); // case counts
    EXPECT_EQ(exportDispatchRowFor("LayoutSimplificado").writer, ExportWriter::Simplificado);
    // exportLayoutKey chooses the key from the simplified-layout flag alone: false gives ZEMBRAVEL
    // and true gives LayoutSimplificado.
    EXPECT_EQ(exportLayoutKey(false), QStringLiteral("ZEMBRAVEL"));
    EXPECT_EQ(exportLayoutKey(true), QStringLiteral("LayoutSimplificado"));
}

struct NameCase {
    const char *key;
    bool caixa;
    bool financeiro;
    const char *name;
};

// Lets gtest name a failing case by its key instead of printing the struct's raw bytes.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.key; }


class ExportFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportFileNames, ForEachKey)
{
    // Only the two flags change from case to case, and Dominio is the one key whose name follows
    // them: _CX when fechamentoCaixa is set, and _FIN when only movimentoFinanceiro is set.
    ExportRequest r = request();
    r.fechamentoCaixa = GetParam().caixa;
    r.movimentoFinanceiro = GetParam().financeiro;
    EXPECT_EQ(exportFileName(QString::fromLatin1(GetParam().key), r), QString::fromLatin1(GetParam().name));
}

// A key outside the table, such as Outra, gets the same Mov_ name as most layouts.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExportFileNames,
    ::testing::Values(NameCase{"EBS", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Mult", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"QUIVRA", false, false, "C:\\ExportacaoContabil\\Mov_010326.txt"},
                      NameCase{"MM", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"FORTES", false, false, "C:\\ExportacaoContabil\\Movimento010326.ct"},
                      NameCase{"RADAR", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"ZEMBRAVEL", false, false, "C:\\ExportacaoContabil\\ZembravelRedeSuldeLojas010326.txt"},
                      NameCase{"Config", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Dominio", true, true, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026_CX.txt"},
                      NameCase{"Dominio", false, true, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026_FIN.txt"},
                      NameCase{"Dominio", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Prosoft", false, false, "C:\\ExportacaoContabil\\CTBLCTOS00701032026_a_31032026.txt"},
                      NameCase{"LayoutCordilheira", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"LayoutSimplificado", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
                      NameCase{"Outra", false, false, "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"}),
    [](const ::testing::TestParamInfo<NameCase> &info) {
        // Dominio appears three times, so the index is appended to give each generated test the
        // unique name gtest requires.
        return std::string(info.param.key) + std::to_string(info.index);
    });

TEST(ExportFileNames, GroupNameLosesWhatAFileNameCannotHold)
{
    // The expectations pin the cleaned part exactly: spaces and every character a Windows file
    // name rejects are gone, and the letter case is rewritten as shown.
    EXPECT_EQ(zembravelGroupFilePart("REDE SUL DE LOJAS"), QStringLiteral("RedeSuldeLojas"));
    const QString part = zembravelGroupFilePart("LOJAS A/B: C*D?\"E\" <F>|G\\H");
    for (QChar c : QStringLiteral("\\/:*?\"<>| "))
        EXPECT_FALSE(part.contains(c)) << part.toStdString();
    EXPECT_EQ(part, QStringLiteral("LojasAbCdefgh"));
    ExportRequest r = request();
    r.dataInicial = QStringLiteral("31/02/2026");
    // An impossible start date makes exportFileName return an empty name for ZEMBRAVEL rather than
    // a partial one.
    EXPECT_TRUE(exportFileName("ZEMBRAVEL", r).isEmpty());
}

TEST(ExportCollections, EachItemOnce)
{
    QStringList datas;
    // Repeated items are kept once, and numbers are matched against the list's text, so 5 is not
    // added next to an existing "5".
    AdicionarTextoUnico("05/03/2026", datas);
    AdicionarTextoUnico("05/03/2026", datas);
    EXPECT_EQ(datas, QStringList{"05/03/2026"});
    QStringList filiais{"5"};
    AdicionarNumeroUnico(5, filiais);
    EXPECT_EQ(filiais, QStringList{"5"});
    AdicionarNumeroUnico(7, filiais);
    AdicionarNumeroUnico(40000, filiais);
    AdicionarNumeroUnico(40000, filiais);
    EXPECT_EQ(filiais, (QStringList{"5", "7", "40000"}));
}

// ---- CMDEXPORTAR_Click ------------------------------------------------------------------------------

class ExportClick : public ::testing::Test {
protected:
    // Each callback only records: setCaminho appends the label text and each writer appends its
    // own name, so tests read the order of effects from labels and ran.
    ExportCalls calls()
    {
        ExportCalls c;
        c.setCaminho = [this](const QString &t) { labels << t; };
        c.zembravel = [this] { ran << "Zembravel"; };
        c.simplificado = [this] { ran << "Simplificado"; };
        return c;
    }
    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    QStringList labels, ran;
};

TEST_F(ExportClick, NoAnswerDoesNothing)
{
    // Answering No to the first confirmation must end the flow before any label is set or any
    // writer runs.
    boxes.answerNext(MessageBoxAnswer::No);
    exportarArquivoContabil(request(), calls());
    EXPECT_EQ(boxes.texts(), QStringList{msgIniciarExportacao()});
    EXPECT_EQ(boxes.shown()[0].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(boxes.shown()[0].defaultButton, 0);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(labels.isEmpty());
}

TEST_F(ExportClick, LabelWithoutAPathStops)
{
    ExportRequest r = request();
    // A bare drive root counts as no path chosen, so msgEscolhaCaminho follows the confirmation
    // and no writer runs.
    r.caminhoAtual = QStringLiteral("C:\\");
    exportarArquivoContabil(r, calls());
    EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), msgEscolhaCaminho()}));
    EXPECT_TRUE(ran.isEmpty());
}

// A missing folder is reported, created, and the export goes on with the key's file name.
TEST_F(ExportClick, MissingFolderIsCreatedAndTheWriterRuns)
{
    ASSERT_FALSE(QDir(localFile(exportFolder())).exists());
    exportarArquivoContabil(request(), calls());
    EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), msgCaminhoNaoEncontrado()}));
    EXPECT_EQ(boxes.shown()[1].icon, MessageBoxIcon::Critical);
    EXPECT_TRUE(QDir(localFile(exportFolder())).exists());
    // The label first shows the folder and then the full file name for the ZEMBRAVEL key.
    EXPECT_EQ(labels, (QStringList{exportFolder(), "C:\\ExportacaoContabil\\ZembravelRedeSuldeLojas010326.txt"}));
    EXPECT_EQ(ran, QStringList{"Zembravel"});

    // ran is left uncleared, so the second run's writer is appended after the first one.
    boxes.clear();
    labels.clear();
    ExportRequest r = request();
    r.layoutSimplificado = true;
    exportarArquivoContabil(r, calls());
    // The folder now exists, so only the confirmation box appears before the simplified writer
    // runs.
    EXPECT_EQ(boxes.texts(), QStringList{msgIniciarExportacao()});
    EXPECT_EQ(labels.last(), QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"));
    EXPECT_EQ(ran, (QStringList{"Zembravel", "Simplificado"}));
}

// An export folder that cannot be made (a drive that takes no folder, a file of its name) is told
// in one box that names it and says why; the writer does not run.
struct UnmadeFolderCase {
    // Also used as the generated test name.
    const char *name;
    // Lays the failure out on drive C: (`driveC` its local folder); false when this machine cannot.
    bool (*prepare)(const QString &driveC);
    const char *expected;
};

class UnmadeExportFolder : public ExportClick, public ::testing::WithParamInterface<UnmadeFolderCase> {};

TEST_P(UnmadeExportFolder, IsToldOnceWithTheFolderAndTheCause)
{
    const QString drive = env.driveC();
    ASSERT_TRUE(QDir().mkpath(drive));
    // The destructor clears the immutable flag whether the test passes, fails or skips, so the
    // temporary drive can be removed afterwards.
    struct Repair {
        QString folder;
        ~Repair() { setImmutable(folder, false); }
    } repair{drive};
    // When this machine cannot set up the failure, the gap is reported and the case is skipped
    // instead of failing.
    if (!GetParam().prepare(drive)) {
        reportMissingService(QStringLiteral("a file system and rights that make a folder immutable"));
        GTEST_SKIP() << "this machine cannot lay the failure out";
    }
    exportarArquivoContabil(request(), calls());
    EXPECT_EQ(boxes.texts(), (QStringList{msgIniciarExportacao(), QString::fromUtf8(GetParam().expected)}));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Critical);
    EXPECT_TRUE(ran.isEmpty());
    // In the file case a file of that name remains, so the check is for a directory rather than
    // for mere existence.
    EXPECT_FALSE(QFileInfo(localFile(exportFolder())).isDir());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnmadeExportFolder,
    ::testing::Values(
        UnmadeFolderCase{"DriveThatTakesNoFolder", [](const QString &drive) { return setImmutable(drive, true); },
                         "Não foi possível criar a pasta \"C:\\ExportacaoContabil\\\": "
                         "não há permissão para gravar na pasta."},
        UnmadeFolderCase{"FileOfTheFoldersName",
                         [](const QString &drive) {
                             // Opening for writing creates an empty file where the folder should
                             // go, and the result is false if that file cannot be created.
                             QFile file(drive + QStringLiteral("/ExportacaoContabil"));
                             return file.open(QIODevice::WriteOnly);
                         },
                         "Não foi possível criar a pasta \"C:\\ExportacaoContabil\\\": "
                         "uma parte do caminho é um arquivo, não uma pasta."}),
    [](const auto &info) { return std::string(info.param.name); });

// An error raised by a writer (the lock) ends the export with its number and text.
TEST_F(ExportClick, WriterErrorIsShown)
{
    ExportCalls c = calls();
    // The click flow catches the writer's RunTimeError and shows its number, then " - ", then its
    // text.
    c.zembravel = [] { throw RunTimeError(9999, QString(), QStringLiteral("Problemas ao gravar o bloqueio de movimento !")); };
    exportarArquivoContabil(request(), c);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("9999 - Problemas ao gravar o bloqueio de movimento !"));
}

} // namespace
