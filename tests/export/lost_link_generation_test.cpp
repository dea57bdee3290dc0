// "Gerar" after a lost link, on the SQLite demo suite.
#include "lost_link_generation_cases.h"

#include "export/generation_statements.h"
#include "export/export_dispatch.h"
#include "platform/db/database_file_identity.h"
#include "platform/db/procedure_registry.h"
#include "platform/db/provider.h"
#include "platform/system/paths.h"

#include "immutable_file.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <iostream>

INSTANTIATE_TEST_SUITE_P(Sqlite, GenerationLostLink, ::testing::Values(TestBackend::Sqlite), testBackendName);

namespace {

// What happens to the database file while the window is open, and how it is put right.
struct FileFault {
    const char *name;
    // Breaks the file; false when this machine cannot (the case is then left out).
    std::function<bool(const QString &file)> breakFile;
    std::function<bool(const QString &file)> repair;
    // The sentence that names the file in the press's message.
    std::function<QString(const QString &file)> sentence;
    // Whether the message is the connection routine's error dialog (the connection could not be
    // opened again on the file), rather than the failed generation's box.
    bool toldByTheReopen;
};

QString movedAway(const QString &file)
{
    return file + QStringLiteral(".fora");
}

QString keptIntact(const QString &file)
{
    return file + QStringLiteral(".intacto");
}

// Another file's bytes copied over the open file, in place (its inode kept, as `cp` does): page 1
// with its change counter moved on, every other page not the file's own. The file's bytes are
// kept aside first, for the repair.
bool overwriteInPlace(const QString &file)
{
    QFile::remove(keptIntact(file));
    if (!QFile::copy(file, keptIntact(file)))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    if (pageSize <= 0 || bytes.size() < 2 * pageSize)
        return false;
    bytes[27] = char(quint8(bytes[27]) + 1);
    for (qsizetype i = pageSize; i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// The kept bytes written back over the file, in place.
bool writeBackInPlace(const QString &file)
{
    QFile intact(keptIntact(file));
    QFile f(file);
    if (!intact.open(QIODevice::ReadOnly) || !f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = intact.readAll();
    const bool written = f.seek(0) && f.write(bytes) == bytes.size() && f.resize(bytes.size());
    intact.close();
    return written && QFile::remove(keptIntact(file));
}

} // namespace

// A generation that cannot reach the database file says so once a press, naming the file: a file
// moved away through the error dialog of the connection that cannot be opened again on it (the
// dialog answered "Cancelar"), a file that refuses writes or that another file was copied over
// through the failed generation's box.
// Once the file is put right, the next "Gerar" generates on the connection opened again, without
// a restart.
TEST_P(GenerationLostLink, AFileThatCannotBeWrittenIsNamedOnceAPressAndTheNextGenerationWritesAgain)
{
    const QList<FileFault> faults{
        {"MovedAwayAndBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::rename(movedAway(file), file); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }, true},
        {"MovedAwayAndACopyPutBack", [](const QString &file) { return QFile::rename(file, movedAway(file)); },
         [](const QString &file) { return QFile::copy(movedAway(file), file) && QFile::remove(movedAway(file)); },
         [](const QString &file) { return msgArquivoDadosNaoEncontrado(file); }, true},
        {"MadeReadOnlyInPlace", [](const QString &file) { return setImmutable(file, true); },
         [](const QString &file) { return setImmutable(file, false); },
         [](const QString &file) { return msgArquivoDadosSomenteLeitura(file); }, false},
        {"AnotherFileCopiedOverIt", overwriteInPlace, writeBackInPlace,
         [](const QString &file) { return msgArquivoDadosDanificado(file); }, false},
    };
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    for (const FileFault &fault : faults) {
        SCOPED_TRACE(fault.name);
        if (!fault.breakFile(file)) {
            reportMissingService(QStringLiteral("a file system and rights that break the file so (%1)")
                                     .arg(QLatin1String(fault.name)));
            std::cout << "[ left out ] " << fault.name << ": this machine cannot break the file so\n";
            continue;
        }
        // Whatever happens below, the file is put right for the next case and for the clean-up.
        struct Repair {
            const FileFault &fault;
            const QString &file;
            bool done = false;
            ~Repair()
            {
                if (!done)
                    fault.repair(file);
            }
        } repair{fault, file};
        // Two presses while the file is at fault: each is told once, naming the file.
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            boxes.clear();
            errors.clear();
            clickButton(w->CMD_GERAR);
            QStringList told = boxes.texts();
            for (const ErrorDialogContent &error : errors)
                told << error.explanation;
            ASSERT_EQ(told.size(), 1) << qPrintable(told.join('|'));
            EXPECT_EQ(told.first().count(file), 1) << qPrintable(told.first());
            EXPECT_EQ(w->LstMovimento->listCount(), 0);
            EXPECT_TRUE(w->isEnabled());
            if (press > 1)
                continue;
            EXPECT_TRUE(told.first().contains(fault.sentence(file))) << qPrintable(told.first());
            if (fault.toldByTheReopen) {
                ASSERT_EQ(errors.size(), 1);
                EXPECT_TRUE(errors.first().repeatEnabled);
            } else {
                EXPECT_TRUE(told.first().startsWith(msgGeracaoNaoRealizada())) << qPrintable(told.first());
                EXPECT_TRUE(errors.isEmpty()) << "no reopen is tried in the press that failed";
            }
        }

        ASSERT_TRUE(fault.repair(file));
        repair.done = true;
        errors.clear();
        expectQuietGeneration(w);
    }
}

namespace {

// Runs `sql` on the database file now at `file`, through a session of the test's own; the first
// column of its first row (-1 when it failed).
qint64 inFile(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("file-at-the-path");
    qint64 value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql))
                value = q.next() ? q.value(0).toLongLong() : 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

const QString kMarch = QStringLiteral(" WHERE DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'");

// Whether the program holds a database file of the path `file` that was deleted since.
bool holdsADeletedFile(const QString &file)
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == file + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The file the window opened, put back at its path at the end of a test that moved it aside.
struct PutBack {
    QString file, aside;
    ~PutBack()
    {
        if (QFile::exists(aside)) {
            QFile::remove(file);
            QFile::rename(aside, file);
        }
    }
};

// The generation's procedure with `after` run once it has ended, before the call returns; the
// procedure as it was comes back at the end of the scope.
class GenerationFollowedBy {
public:
    explicit GenerationFollowedBy(std::function<void()> after)
        : mName(QStringLiteral("P_EXP_CTB_EXP_MOV_PROC_ALL")), mOriginal(*findProcedureStandIn(mName))
    {
        const ProcedureStandIn original = mOriginal;
        registerProcedureStandIn(mName, [original, after](QSqlDatabase &db, const QVariantList &arguments) {
            ProcedureResult result = original(db, arguments);
            after();
            return result;
        });
    }
    ~GenerationFollowedBy() { registerProcedureStandIn(mName, mOriginal); }

private:
    QString mName;
    ProcedureStandIn mOriginal;
};

} // namespace

// The database file swapped under the open window, between two presses of "Gerar": another file
// put in its place, then that one removed and the first put back. The first press after each
// swap says once that the file was replaced, naming it, and writes into neither file; the next
// one generates in the file the path leads to, on the connection opened again on it, never in
// the file it held before (moved aside or deleted).
TEST_P(GenerationLostLink, AFileSwappedBetweenTwoGenerationsIsToldOnceAndTheNextGeneratesWhereThePathLeads)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".original");
    struct Swap {
        const char *name;
        std::function<bool()> swap;
        bool told;
    };
    const QList<Swap> swaps{
        {"ACopyInPlaceOfTheFileMovedAside",
         [&] { return QFile::rename(file, aside) && QFile::copy(aside, file); }, true},
        {"TheCopyRemovedAndTheFirstPutBack", [&] { return QFile::remove(file) && QFile::rename(aside, file); }, true},
        {"NothingChangedSince", [] { return true; }, false},
    };
    const PutBack putBack{file, aside};
    const QString fora = QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV") + kMarch + QStringLiteral(" AND NM_PROJETO = 'FORA'");
    // March generated once, so that each file holds the period's rows.
    expectQuietGeneration(w);
    for (const Swap &swap : swaps) {
        SCOPED_TRACE(swap.name);
        ASSERT_TRUE(swap.swap());
        // March in the file at the path is marked: the generation stamps the period's rows again.
        ASSERT_EQ(inFile(file, QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'FORA'") + kMarch), 0);
        const qint64 marked = inFile(file, fora);
        ASSERT_GT(marked, 0);
        if (swap.told) {
            boxes.clear();
            errors.clear();
            clickButton(w->CMD_GERAR);
            ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
            const QString text = boxes.texts().first();
            EXPECT_TRUE(text.startsWith(msgGeracaoNaoRealizada())) << qPrintable(text);
            EXPECT_TRUE(text.contains(msgArquivoDadosSubstituido(file))) << qPrintable(text);
            EXPECT_EQ(text.count(file), 1) << qPrintable(text);
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(w->LstMovimento->listCount(), 0);
            EXPECT_EQ(inFile(file, fora), marked) << "the press that found the other file generated in it";
        }
        expectQuietGeneration(w);
        EXPECT_GT(inFile(file, QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV") + kMarch), 0);
        EXPECT_EQ(inFile(file, fora), 0) << "the generation wrote elsewhere";
        EXPECT_FALSE(holdsADeletedFile(QFileInfo(file).canonicalFilePath()));
    }
}

// Another database put in place of the file while "Gerar" runs (its procedure wrote into the file
// it began on): the generation ends with one box that names the file, says it was replaced and to
// generate again; nothing goes on in the file now at the path (no rows stamped, no kinds listed
// from it). The next "Gerar" generates there.
TEST_P(GenerationLostLink, AFileReplacedWhileTheGenerationRunsIsToldAndTheGenerationGoesNoFurther)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".original");
    const QString other = file + QStringLiteral(".outro");
    // March generated once, so that the other file holds the period's rows.
    expectQuietGeneration(w);
    ASSERT_TRUE(QFile::copy(file, other));
    const QString fora = QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV") + kMarch + QStringLiteral(" AND NM_PROJETO = 'FORA'");
    ASSERT_EQ(inFile(other, QStringLiteral("UPDATE CTB_EXP_MOV SET NM_PROJETO = 'FORA'") + kMarch), 0);
    const qint64 marked = inFile(other, fora);
    ASSERT_GT(marked, 0);
    const PutBack putBack{file, aside};
    std::atomic<bool> swapped{false};
    {
        const GenerationFollowedBy swap([&] { swapped = QFile::rename(file, aside) && QFile::rename(other, file); });
        boxes.clear();
        errors.clear();
        clickButton(w->CMD_GERAR);
    }
    ASSERT_TRUE(swapped);
    ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
    const QString text = boxes.texts().first();
    EXPECT_TRUE(text.startsWith(msgGeracaoNaoRealizada())) << qPrintable(text);
    EXPECT_TRUE(text.contains(msgArquivoDadosSubstituido(file) + QLatin1Char(' ') + msgGereNovamente()))
        << qPrintable(text);
    EXPECT_EQ(text.count(file), 1) << qPrintable(text);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->LstMovimento->listCount(), 0);
    EXPECT_FALSE(w->CmdRealizarPesquisa->isEnabled());
    EXPECT_EQ(inFile(file, fora), marked) << "the generation went on in the other file";

    expectQuietGeneration(w);
    EXPECT_EQ(inFile(file, fora), 0);
}

// Another database put in place of the file between the search and the export: the export is
// refused before its question, in one box that names the file and says to search again; no
// export file is written and no lock row goes into either file. A second press is refused the
// same way. The search again reads the file at the path, and its export locks there.
TEST_P(GenerationLostLink, AFileReplacedBetweenTheSearchAndTheExportIsNotExportedIntoTheOther)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".original");
    ASSERT_NO_FATAL_FAILURE(generateAndSearch(w));
    ASSERT_FALSE(w->CHK_LAYOUT_SIMPL->isChecked());
    const QString locks = QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO");
    const qint64 locksBefore = inFile(file, locks);
    ASSERT_GE(locksBefore, 0);
    const QDir exportDir(Paths::localPath(exportFolder()));

    const PutBack putBack{file, aside};
    ASSERT_TRUE(QFile::rename(file, aside) && QFile::copy(aside, file));
    const QString refusal = msgExportacaoNaoConcluida() + QStringLiteral("\r\n\r\n") + msgArquivoDadosSubstituido(file)
                            + QLatin1Char(' ') + msgPesquiseNovamente();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        boxes.clear();
        errors.clear();
        // Were the export to ask, it would be told to go on.
        boxes.answerNext(MessageBoxAnswer::Yes);
        clickButton(w->CMDEXPORTAR);
        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        EXPECT_EQ(boxes.texts().first(), refusal);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_TRUE(exportDir.entryList(QDir::Files).isEmpty()) << qPrintable(exportDir.entryList(QDir::Files).join('|'));
        EXPECT_EQ(inFile(file, locks), locksBefore);
        EXPECT_EQ(inFile(aside, locks), locksBefore);
        EXPECT_TRUE(w->isEnabled());
    }

    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled());
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(w->CMDEXPORTAR);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(boxes.shown().first().text, msgIniciarExportacao()) << qPrintable(boxes.texts().join('|'));
    EXPECT_FALSE(exportDir.entryList(QDir::Files).isEmpty());
    EXPECT_GT(inFile(file, locks), locksBefore);
    EXPECT_EQ(inFile(aside, locks), locksBefore);
}

// Another program holds a write lock on the database file when "Gerar" is clicked: one box says
// that the generation failed and that the file is in use by another program, naming it once, and
// no reopen is tried; once the other program has let go, the next "Gerar" generates.
TEST_P(GenerationLostLink, ADatabaseFileAnotherProgramHoldsIsSaidOnceAndTheNextGenerationWritesAgain)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString otherProgram = QStringLiteral("other-program");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherProgram);
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN IMMEDIATE"))) << qPrintable(hold.lastError().text());
        // The wait for the file is kept short: the other program does not let go while it lasts.
        gConexao->execute(QStringLiteral("PRAGMA busy_timeout = 100"));
        boxes.clear();
        errors.clear();
        QElapsedTimer clock;
        clock.start();
        clickButton(w->CMD_GERAR);
        EXPECT_LT(clock.elapsed(), 3000) << "the generation waited long for the file";
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();

        ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(boxes.texts().join('|'));
        const QString text = boxes.texts().first();
        EXPECT_TRUE(text.startsWith(msgGeracaoNaoRealizada())) << qPrintable(text);
        EXPECT_TRUE(text.contains(msgArquivoDadosEmUso(file))) << qPrintable(text);
        EXPECT_EQ(text.count(file), 1) << qPrintable(text);
        // The driver's own text goes under the box's details.
        EXPECT_TRUE(boxes.shown().first().details.contains(QStringLiteral("locked")))
            << qPrintable(boxes.shown().first().details);
        EXPECT_TRUE(errors.isEmpty()) << "no reopen is tried in the click that failed";
        EXPECT_EQ(w->LstMovimento->listCount(), 0);
    }
    QSqlDatabase::removeDatabase(otherProgram);
    expectQuietGeneration(w);
}


// The database file moved away, replaced or deleted at the moment one of the generation's writes
// commits (the procedure's, the stamp of the period's rows), each of them in turn: what that
// write committed went into the file the connection held, not into the one at the path. The press
// ends with one message that names the file (the failed generation's box; with no file left at the
// path, the error dialog of the connection that cannot be opened again on it), never with a kinds
// list (nor an empty one without a word). With the file put back, the next "Gerar" generates.
TEST_P(GenerationLostLink, AFileMovedAtAnyCommitOfTheGenerationIsToldAndListsNoKinds)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    const QString aside = file + QStringLiteral(".original");
    const QString kept = file + QStringLiteral(".guardado");
    // The writes of one generation into the file.
    int commits = 0;
    setBeforeMainFileCommit([&] { ++commits; });
    expectQuietGeneration(w);
    setBeforeMainFileCommit({});
    ASSERT_GE(commits, 2) << "the procedure's and the stamp's";

    struct Move {
        const char *name;
        std::function<bool()> move;
        // Whether the failed generation's box tells it: with another file at the path the
        // connection is opened on it again, so that no reopen's dialog tells it instead.
        bool toldByTheGeneration;
    };
    const QList<Move> moves{
        {"RenamedAway", [&] { return QFile::rename(file, aside); }, false},
        {"ReplacedByACopy", [&] { return QFile::rename(file, aside) && QFile::copy(aside, file); }, true},
        {"Deleted", [&] { return QFile::remove(file); }, false},
    };
    for (const Move &m : moves) {
        for (int at = 1; at <= commits; ++at) {
            SCOPED_TRACE(QStringLiteral("%1 at commit %2").arg(QLatin1String(m.name)).arg(at).toStdString());
            ASSERT_TRUE(QFile::copy(file, kept));
            int seen = 0;
            bool moved = false;
            setBeforeMainFileCommit([&] {
                if (++seen == at)
                    moved = m.move();
            });
            boxes.clear();
            errors.clear();
            clickButton(w->CMD_GERAR);
            setBeforeMainFileCommit({});
            ASSERT_TRUE(moved);
            // One message: the failed generation's box, or, with no file left at the path, the
            // error dialog of the connection that could not be opened again on it.
            QStringList told = boxes.texts();
            for (const ErrorDialogContent &error : errors)
                told << error.explanation;
            ASSERT_EQ(told.size(), 1) << qPrintable(told.join('|'));
            EXPECT_TRUE(told.first().contains(file)) << qPrintable(told.first());
            if (m.toldByTheGeneration) {
                ASSERT_EQ(boxes.texts().size(), 1) << qPrintable(told.join('|'));
                EXPECT_TRUE(told.first().startsWith(msgGeracaoNaoRealizada())) << qPrintable(told.first());
                EXPECT_TRUE(told.first().contains(msgArquivoDadosSubstituido(file) + QLatin1Char(' ') + msgGereNovamente())
                            || told.first().contains(msgGravacaoForaDoArquivoDados(file)))
                    << qPrintable(told.first());
            }
            EXPECT_EQ(w->LstMovimento->listCount(), 0);
            EXPECT_FALSE(w->CmdRealizarPesquisa->isEnabled());

            // A file at the path is the one the connection was opened on again; else the file is
            // put back, for the next press to open.
            QFile::remove(aside);
            if (QFile::exists(file))
                QFile::remove(kept);
            else
                ASSERT_TRUE(QFile::rename(kept, file));
            errors.clear();
            expectQuietGeneration(w);
        }
    }
}

// Another file copied over the open database file after a search: each of the window's presses
// that reads or writes the file (both exports, the search, "Gerar") says once that the file is
// damaged, naming it, and writes no export file.
TEST_P(GenerationLostLink, AFileCopiedOverTheOpenDatabaseIsToldDamagedOnEveryRoad)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    const QString file = gConexao->target().database;
    ASSERT_NO_FATAL_FAILURE(generateAndSearch(w));
    const QDir exportDir(Paths::localPath(exportFolder()));

    ASSERT_TRUE(overwriteInPlace(file));
    struct Repair {
        QString file;
        ~Repair() { writeBackInPlace(file); }
    } repair{file};
    struct Press {
        const char *name;
        std::function<void()> press;
    };
    const QList<Press> presses{
        {"Exportar", [&] {
             boxes.answerNext(MessageBoxAnswer::Yes);
             clickButton(w->CMDEXPORTAR);
         }},
        {"ExportarSimplificado", [&] {
             if (!w->CHK_LAYOUT_SIMPL->isChecked())
                 clickButton(w->CHK_LAYOUT_SIMPL);
             boxes.answerNext(MessageBoxAnswer::Yes);
             clickButton(w->CMDEXPORTAR);
         }},
        {"Pesquisar", [&] { clickButton(w->CmdRealizarPesquisa); }},
        {"Gerar", [&] { clickButton(w->CMD_GERAR); }},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.name);
        boxes.clear();
        errors.clear();
        p.press();
        QStringList told;
        for (const MessageBoxRequest &box : boxes.shown())
            if (box.text != msgIniciarExportacao())
                told << box.text;
        for (const ErrorDialogContent &error : errors)
            told << error.explanation;
        ASSERT_EQ(told.size(), 1) << qPrintable(told.join('|'));
        EXPECT_TRUE(told.first().contains(msgArquivoDadosDanificado(file))) << qPrintable(told.first());
        EXPECT_EQ(told.first().count(file), 1) << qPrintable(told.first());
        EXPECT_TRUE(exportDir.entryList(QDir::Files).isEmpty()) << qPrintable(exportDir.entryList(QDir::Files).join('|'));
    }
}
