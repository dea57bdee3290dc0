#include "export/review_columns.h"
#include "export/zembravel_writer.h"
#include "layouts/dominio_writer.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/fortes_writer.h"
#include "layouts/layout_common.h"
#include "layouts/mm_writer.h"
#include "layouts/mult_writer.h"
#include "layouts/pipe_writer.h"
#include "layouts/prosoft_driver.h"
#include "layouts/radar_writer.h"
#include "layout_test_support.h"

#include <QFileInfo>
#include <functional>
#include <memory>

namespace {

enum class Writer { Mult, Pipe, Radar, MM, Fortes, Dominio, Cordilheira, Ebs, Prosoft };

void runWriter(Writer w, LayoutRun &run)
{
    switch (w) {
    case Writer::Mult: ExportarLayoutMult(run); break;
    case Writer::Pipe: ExportarLayoutQuivra(run); break;
    case Writer::Radar: ExportarLayoutRadar(run); break;
    case Writer::MM: ExportarLayoutMM(run); break;
    case Writer::Fortes: ExportarLayoutFortes(run); break;
    case Writer::Dominio: ExportarLayoutDominio(run); break;
    case Writer::Cordilheira: ExportarLayoutCordilheira(run); break;
    case Writer::Ebs: ExportarLayoutEbs(run); break;
    case Writer::Prosoft: ExportarLayoutProsoft(run); break;
    }
}

class WriterFixture : public LayoutRunFixture {
protected:
    void SetUp() override
    {
        LayoutRunFixture::SetUp();
        branchesWithCodes();
        run.empresaContabil = QStringLiteral("12");
        run.totalCredito = QStringLiteral("3,00");
    }

    // Two entries with accounts, of branches 1 and 3, in the search and in the grid.
    void twoEntriesOfBranches1And3()
    {
        QList<SideRow> rows = entrySides(1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"));
        rows << entrySides(2, QStringLiteral("20"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("B"), 3);
        setSearch(rows);
        grid.clear();
        grid << ReviewRow(gridEntry("001", "D", "05/03/2024", "10,00", "1", "1.1", "A"))
             << ReviewRow(gridEntry("003", "C", "06/03/2024", "20,00", "2", "1.2", "B"));
    }

    // The export folder goes away at the writer's first progress report (every writer moves
    // ProgressBar1 only once its file is open), so the finished file has nowhere to take its
    // name. Gives whether it went.
    std::shared_ptr<bool> pullTheFolderOnceTheFileIsOpen()
    {
        auto pulled = std::make_shared<bool>(false);
        run.progress = [pulled, folder = localFile(exportFolder())](int, int) {
            if (!*pulled) {
                *pulled = true;
                EXPECT_TRUE(QDir(folder).removeRecursively());
            }
        };
        return pulled;
    }

    // The database refuses the lock of branch 3.
    void refuseTheLockOfBranch3()
    {
        db.execDirect(QStringLiteral("CREATE TRIGGER REFUSE_LOCK BEFORE INSERT ON CTB_CONTROLE_EXPORTACAO"
                                     " WHEN NEW.CD_FILIAL = 3 BEGIN SELECT RAISE(ABORT, 'bloqueio recusado'); END"));
    }

    // Three entries without accounts: in the search (both reduced and both analytic accounts
    // empty or 0) and in the grid (no analytic account).
    void threeWithoutAccounts()
    {
        QList<SideRow> rows;
        for (int i = 1; i <= 3; ++i) {
            QList<SideRow> sides = entrySides(i, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                                              QStringLiteral("SEM CONTA"));
            for (SideRow &s : sides) {
                s.cdCnt.clear();
                s.cdCntDebito.clear();
            }
            rows << sides.first(); // one side each, so RADAR sees three rows as Mult sees three entries
        }
        setSearch(rows);
        grid.clear();
        for (int i = 0; i < 3; ++i)
            grid << ReviewRow(gridEntry("001", "D", "05/03/2024", "1,00", "", "", "SEM CONTA"));
    }
};

// ---- warnings ----------------------------------------------------------------------------------

struct WarningCase {
    const char *name;
    Writer writer;
    bool semAviso;                  // CHK_MSG
    std::vector<MessageBoxAnswer> answers; // in the order of the boxes; then each box's default
    const char *boxes;              // W warning, Q question, I inconsistency close, S success close
};

class Warnings : public WriterFixture, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(Warnings, BoxesShown)
{
    const WarningCase &c = GetParam();
    threeWithoutAccounts();
    run.semAvisoContaZerada = c.semAviso;
    for (MessageBoxAnswer a : c.answers)
        boxes.answerNext(a);
    runWriter(c.writer, run);
    QString kinds;
    for (const QString &text : boxes.texts()) {
        if (text.startsWith(QStringLiteral("Existem contas reduzidas com código zero!")))
            kinds += QLatin1Char('W');
        else if (text == msgContinuarContasZeradas())
            kinds += QLatin1Char('Q');
        else if (text == zembravelClosingMessage(true))
            kinds += QLatin1Char('I');
        else if (text == zembravelClosingMessage(false) || text == msgArquivoGerado())
            kinds += QLatin1Char('S');
        else
            kinds += QLatin1Char('?');
    }
    EXPECT_EQ(kinds, QString::fromLatin1(c.boxes)) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

using A = MessageBoxAnswer;
INSTANTIATE_TEST_SUITE_P(
    WritersAndAnswers, Warnings,
    ::testing::Values(WarningCase{"MultYesAsksOnce", Writer::Mult, false, {}, "WQWWI"},
                      WarningCase{"MultNoStopsWarnings", Writer::Mult, false, {A::Ok, A::No}, "WQI"},
                      WarningCase{"PipeAsksAfterEveryWarning", Writer::Pipe, false, {}, "WQWQWQI"},
                      WarningCase{"PipeNoStopsWarnings", Writer::Pipe, false, {A::Ok, A::No}, "WQI"},
                      WarningCase{"MmAsksAfterEveryWarning", Writer::MM, false, {}, "WQWQWQS"},
                      WarningCase{"MmNoStopsWarnings", Writer::MM, false, {A::Ok, A::No}, "WQS"},
                      WarningCase{"FortesAsksAfterEveryWarning", Writer::Fortes, false, {}, "WQWQWQI"},
                      WarningCase{"FortesNoStopsWarnings", Writer::Fortes, false, {A::Ok, A::No}, "WQI"},
                      WarningCase{"RadarNeverAsks", Writer::Radar, false, {}, "WWWI"},
                      WarningCase{"MultQuiet", Writer::Mult, true, {}, "I"},
                      WarningCase{"PipeQuiet", Writer::Pipe, true, {}, "I"},
                      WarningCase{"RadarQuiet", Writer::Radar, true, {}, "I"},
                      WarningCase{"MmQuiet", Writer::MM, true, {}, "S"},
                      WarningCase{"FortesQuiet", Writer::Fortes, true, {}, "I"}),
    [](const ::testing::TestParamInfo<WarningCase> &info) { return std::string(info.param.name); });

// ---- refusals ----------------------------------------------------------------------------------

struct RefusalCase {
    const char *name;
    Writer writer;
    std::function<void(QList<SideRow> &, QList<ReviewRow> &, LayoutRun &)> change;
    const char *message; // the box's text, or a part of it for the ones that name a value
};

class Refusals : public WriterFixture, public ::testing::WithParamInterface<RefusalCase> {};

// No file (an earlier file of the name stays as it was), no lock, one box.
TEST_P(Refusals, NoFileNoLockOneBox)
{
    const RefusalCase &c = GetParam();
    QList<SideRow> rows = entrySides(1, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A"));
    grid.clear();
    grid << ReviewRow(gridEntry("001", "D", "05/03/2024", "10,00", "1", "1.1", "A"));
    c.change(rows, grid, run);
    setSearch(rows);
    {
        QFile earlier(localFile(run.caminho));
        if (earlier.open(QIODevice::WriteOnly))
            earlier.write("anterior\r\n");
    }
    runWriter(c.writer, run);
    ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(boxes.texts().first().contains(QString::fromUtf8(c.message))) << qPrintable(boxes.texts().first());
    if (!run.caminho.contains(QStringLiteral("falta"))) {
        EXPECT_EQ(written(), QByteArray("anterior\r\n"));
    }
    EXPECT_TRUE(lockedBranches().isEmpty());
    EXPECT_NE(movimento, nullptr);
}

const auto unwritable = [](QList<SideRow> &, QList<ReviewRow> &, LayoutRun &run) {
    run.caminho = exportFolder() + QStringLiteral("falta\\Mov.txt");
};
#define NO_FOLDER_CAUSE "Não foi possível gravar o arquivo \"C:\\ExportacaoContabil\\falta\\Mov.txt\": a pasta não existe."

INSTANTIATE_TEST_SUITE_P(
    Writers, Refusals,
    ::testing::Values(
        // The layout's own sentence first, then the file and the cause.
        RefusalCase{"DominioUnwritable", Writer::Dominio, unwritable,
                    "Erro ao abrir o arquivo para exportação!\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"MultUnwritable", Writer::Mult, unwritable, "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"PipeUnwritable", Writer::Pipe, unwritable, "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"RadarUnwritable", Writer::Radar, unwritable, "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"CordilheiraUnwritable", Writer::Cordilheira, unwritable,
                    "Erro ao abrir o arquivo para exportação !\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"EbsUnwritable", Writer::Ebs, unwritable, "Erro ao abrir o arquivo para exportação !\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"MmUnwritable", Writer::MM, unwritable, "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"FortesUnwritable", Writer::Fortes, unwritable, "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"ProsoftUnwritable", Writer::Prosoft, unwritable,
                    "Erro ao abrir o arquivo para exportação.\r\n" NO_FOLDER_CAUSE},
        RefusalCase{"CordilheiraSevenDigitAccount", Writer::Cordilheira,
                    [](QList<SideRow> &rows, QList<ReviewRow> &, LayoutRun &) { rows[1].cdCntRed = QStringLiteral("1234567"); },
                    "na linha 2 o campo conta de crédito não cabe no leiaute (valor \"1234567\")"},
        RefusalCase{"EbsSevenDigitAccount", Writer::Ebs,
                    [](QList<SideRow> &rows, QList<ReviewRow> &, LayoutRun &) { rows[0].cdCntRedDebito = QStringLiteral("1234567"); },
                    "na linha 1 o campo conta de débito"},
        RefusalCase{"CordilheiraMultiBranchOver999", Writer::Cordilheira,
                    [](QList<SideRow> &rows, QList<ReviewRow> &, LayoutRun &run) {
                        run.multiFilial = true;
                        rows[0].filial = 1000;
                    },
                    "o campo filial não cabe no leiaute (valor \"1000\")"},
        RefusalCase{"MmAccountingBranch100", Writer::MM,
                    [](QList<SideRow> &, QList<ReviewRow> &grid, LayoutRun &) {
                        grid[0].cells[ReviewCol::CodFilialContab] = QStringLiteral("100");
                    },
                    "o campo filial contábil não cabe no leiaute (valor \"100\")"},
        RefusalCase{"MmValueOf16Characters", Writer::MM,
                    [](QList<SideRow> &, QList<ReviewRow> &grid, LayoutRun &) {
                        grid[0].cells[ReviewCol::Valor] = QStringLiteral("1.000.000.000.000,00");
                    },
                    "o campo valor"},
        RefusalCase{"FortesAccountOf16Characters", Writer::Fortes,
                    [](QList<SideRow> &, QList<ReviewRow> &grid, LayoutRun &) {
                        grid[0].cells[ReviewCol::ContaContabil] = QStringLiteral("1.1.01.001.00001");
                    },
                    "o campo conta contábil não cabe no leiaute (valor \"1.1.01.001.00001\")"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

} // namespace

// ---- a write that fails ------------------------------------------------------------------------

struct WriteFailureCase {
    const char *name;
    Writer writer;
};

class WriteFailures : public WriterFixture, public ::testing::WithParamInterface<WriteFailureCase> {
protected:
    // The writer's run with its export folder pulled away once its file is open, so that the
    // finished file has nowhere to take its name: the write error alone, no file, nothing locked.
    void runWithNowhereToKeepTheFile()
    {
        twoEntriesOfBranches1And3();
        const QString folder = localFile(exportFolder());
        const auto pulled = pullTheFolderOnceTheFileIsOpen();
        runWriter(GetParam().writer, run);
        ASSERT_TRUE(*pulled);
        // The layout's own sentence, then the file and the cause.
        EXPECT_EQ(boxes.texts(),
                  QStringList{msgErroGravarArquivo()
                              + QStringLiteral("\r\nNão foi possível gravar o arquivo "
                                               "\"C:\\ExportacaoContabil\\Mov_01032024_a_31032024.txt\": "
                                               "a pasta não existe.")});
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(lockedBranches().isEmpty());
    }
};

// The file's bytes cannot be kept: no file, no lock, no date or branch added to the window's
// collections, the write error alone, never a success message.
TEST_P(WriteFailures, NoFileNoLockNoSuccess)
{
    runWithNowhereToKeepTheFile();
    EXPECT_TRUE(datas.isEmpty());
    EXPECT_TRUE(filiais.isEmpty());
}

// The writers that lock put their file in place beside the lock's statements: when the file is
// not kept and the lock is refused too, the user is told of the file alone (no warning that "the
// file was written"), and nothing is locked.
TEST_P(WriteFailures, AFileNotKeptIsToldAloneWhenTheLockIsRefusedToo)
{
    refuseTheLockOfBranch3();
    runWithNowhereToKeepTheFile();
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriteFailures,
    ::testing::Values(WriteFailureCase{"Dominio", Writer::Dominio}, WriteFailureCase{"Mult", Writer::Mult},
                      WriteFailureCase{"Pipe", Writer::Pipe}, WriteFailureCase{"Radar", Writer::Radar},
                      WriteFailureCase{"Cordilheira", Writer::Cordilheira}, WriteFailureCase{"Ebs", Writer::Ebs},
                      WriteFailureCase{"MM", Writer::MM}, WriteFailureCase{"Fortes", Writer::Fortes}),
    [](const ::testing::TestParamInfo<WriteFailureCase> &info) { return std::string(info.param.name); });

// ---- a lock that cannot be written -------------------------------------------------------------

class LockFailures : public WriterFixture, public ::testing::WithParamInterface<WriteFailureCase> {};

// The file is complete and the database refuses the lock of one of its branches: no branch is
// locked, and the writer warns that the file stands and its period is open, in place of its
// closing message.
TEST_P(LockFailures, TheFileStandsNoBranchIsLockedAndTheUserIsWarned)
{
    const WriteFailureCase &c = GetParam();
    refuseTheLockOfBranch3();
    twoEntriesOfBranches1And3();
    runWriter(c.writer, run);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text,
              msgMovimentoNaoBloqueado(msgProblemasBloqueio() + QStringLiteral("\r\nbloqueio recusado")));
    EXPECT_EQ(boxes.shown().last().icon, MessageBoxIcon::Warning);
    EXPECT_FALSE(boxes.texts().join(QLatin1Char('|')).contains(QStringLiteral("sucesso")));
    EXPECT_TRUE(lockedBranches().isEmpty());
    EXPECT_FALSE(QDir(localFile(exportFolder())).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, LockFailures,
    ::testing::Values(WriteFailureCase{"Mult", Writer::Mult}, WriteFailureCase{"Pipe", Writer::Pipe},
                      WriteFailureCase{"Radar", Writer::Radar}, WriteFailureCase{"Cordilheira", Writer::Cordilheira},
                      WriteFailureCase{"Ebs", Writer::Ebs}, WriteFailureCase{"Fortes", Writer::Fortes}),
    [](const ::testing::TestParamInfo<WriteFailureCase> &info) { return std::string(info.param.name); });
