// The export window on the PostgreSQL demo suite after its connection failed: the server away
// while "Gerar" runs (a relay of the test's own between the window and the server is cut) and back
// again; a session ended while the window stood idle, met first by a QUIVRA export's lock. Each
// time the next "Gerar", search and export work in the same window. And a read an export makes
// before writing that failed on a lost link is told as a failed read.
#include "db_test_support.h"
#include "export/export_dispatch.h"
#include "export/export_lock.h"
#include "export/generation_wait.h"
#include "export/generation_statements.h"
#include "export/zembravel_writer.h"
#include "export_window_fixture.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/layout_common.h"
#include "layouts/layouts.h"
#include "platform/db/provider.h"
#include "platform/system/paths.h"
#include "tcp_relay.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <memory>

namespace {

const QString kZembravelFile = QStringLiteral("C:\\ExportacaoContabil\\ZembravelGrupoSul010326.txt");
const QString kQuivraFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_010326.txt");
const QString kPeriodFile = QStringLiteral("C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt");

class WindowAfterAFailedConnection : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        installLayoutWriters();
        gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
        relay = std::make_unique<TcpRelay>(PostgresTestServer::host(), PostgresTestServer::port());
        ASSERT_TRUE(reconnectThroughRelay(*relay, exporttest::postgresSchema() + QStringLiteral(",public")));
        errors.clear();
    }

    void TearDown() override
    {
        setExportLayoutKeyOverride(QString());
        if (relay)
            relay->restore();
        ExportWindowOnDatabase::TearDown();
        relay.reset();
    }

    CTB_EXP_LANCTO_CONT *openForMarch(const QList<qint32> &branches)
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        tickBranches(w, branches);
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        return w;
    }

    void gerar(CTB_EXP_LANCTO_CONT *w)
    {
        boxes.clear();
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
    }

    void search(CTB_EXP_LANCTO_CONT *w)
    {
        if (!w->ChkTodosMovimentos->isChecked())
            QTest::mouseClick(w->ChkTodosMovimentos, Qt::LeftButton);
        boxes.clear();
        QTest::mouseClick(w->CmdRealizarPesquisa, Qt::LeftButton);
    }

    // Branches 1 and 2 of March generated and searched, ready for an export; null when not.
    CTB_EXP_LANCTO_CONT *searchedMarch()
    {
        CTB_EXP_LANCTO_CONT *w = openForMarch({1, 2});
        if (!w)
            return nullptr;
        gerar(w);
        search(w);
        EXPECT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        return w->CMDEXPORTAR->isEnabled() ? w : nullptr;
    }

    // "Gerar arquivo de exportação" with the layout `key`, the question answered Yes.
    void exportAs(CTB_EXP_LANCTO_CONT *w, const QString &key)
    {
        setExportLayoutKeyOverride(key);
        boxes.clear();
        boxes.answerNext(MessageBoxAnswer::Yes);
        QTest::mouseClick(w->CMDEXPORTAR, Qt::LeftButton);
    }

    // "Gerar", the search and the Zembravel export work, with no error and no other message.
    void generateSearchAndExport(CTB_EXP_LANCTO_CONT *w)
    {
        gerar(w);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_GT(w->LstMovimento->listCount(), 0);
        ASSERT_TRUE(w->CmdRealizarPesquisa->isEnabled());
        search(w);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        ASSERT_TRUE(w->CMDEXPORTAR->isEnabled());
        QFile::remove(Paths::localPath(kZembravelFile));
        exportAs(w, QStringLiteral("ZEMBRAVEL"));
        const QString closing = boxes.texts().value(boxes.texts().size() - 1);
        EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
            << qPrintable(boxes.texts().join(QLatin1Char('|')));
        EXPECT_FALSE(readFile(kZembravelFile).isEmpty());
        EXPECT_EQ(lockedAtEnd(), (QSet<qint64>{1, 2}));
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.isEmpty() ? QString() : errors.first().details);
        EXPECT_TRUE(w->isEnabled());
    }

    std::unique_ptr<TcpRelay> relay;
};

TEST_P(WindowAfterAFailedConnection, TheServerAwayDuringGerarThenBackCostsNoWindow)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch({1, 2});
    ASSERT_NE(w, nullptr);
    gerar(w);
    ASSERT_GT(w->LstMovimento->listCount(), 0) << qPrintable(boxes.texts().join(QLatin1Char('|')));

    // The server goes away: the generation fails, its reopen too (the connection routine's error
    // dialog, answered "cancel"), and the window takes clicks again. The clerk is told once for
    // the press, by that dialog, which says the server is away (the driver's text under its
    // details): the statements after it (the call, the clock at the end) fail at once without
    // asking again, and no box repeats it.
    relay->cut();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        errors.clear();
        gerar(w);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().connectionEnabled);
        EXPECT_TRUE(errors.first().repeatEnabled);
        EXPECT_TRUE(errors.first().explanation.startsWith(QStringLiteral("Código de Erro gerado pelo programa.\r\n")))
            << qPrintable(errors.first().explanation);
        EXPECT_TRUE(errors.first().explanation.contains(msgServidorNaoConecta()))
            << qPrintable(errors.first().explanation);
        EXPECT_FALSE(errors.first().details.contains(msgServidorNaoConecta())) << qPrintable(errors.first().details);
        EXPECT_EQ(w->LstMovimento->listCount(), 0);
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(gConexao->isOpen());
    }

    // Back: the next press opens the connection again, and the window works on.
    relay->restore();
    errors.clear();
    // A generation that lasts opens a session of its wait watch besides, as long as the machine
    // takes: those sessions, told by their look at the lock table, are not the window's.
    relay->markSessionsSending(QByteArrayLiteral("pg_locks"));
    const int sessions = relay->accepted();
    generateSearchAndExport(w);
    joinGenerationWaitWatches();
    // The connection opened again, and the search's second session for its bulk read.
    EXPECT_EQ(relay->accepted() - relay->marked(), sessions + 2) << relay->marked() << " of the wait watch";
}

// A search with the server away, its reads going through the SQL routines' connection check:
// one press, one error dialog and no box after it; the next press asks again; with the server
// back the search works.
TEST_P(WindowAfterAFailedConnection, ASearchWithTheServerAwayAsksOncePerPress)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);
    relay->cut();
    for (int press = 0; press < 2; ++press) {
        errors.clear();
        search(w);
        EXPECT_EQ(errors.size(), 1) << "press " << press;
        EXPECT_TRUE(boxes.texts().isEmpty()) << "press " << press << ": " << qPrintable(boxes.texts().join('|'));
        EXPECT_FALSE(gConexao->isOpen());
        EXPECT_TRUE(w->isEnabled());
    }
    relay->restore();
    errors.clear();
    search(w);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.isEmpty() ? QString() : errors.first().details);
    EXPECT_TRUE(gConexao->isOpen());
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
}

TEST_P(WindowAfterAFailedConnection, AnIdleDropMetFirstByAQuivraLockCostsNoWindow)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);

    // The server ends the connection while the window stands idle; the QUIVRA export writes its file and its
    // lock meets the loss: the file stands, the period is not locked, the clerk is told so.
    dropLink();
    exportAs(w, QStringLiteral("QUIVRA"));
    EXPECT_FALSE(readFile(kQuivraFile).isEmpty());
    EXPECT_TRUE(boxes.texts().contains(msgMovimentoNaoBloqueado(msgConexaoPerdidaBloqueio())))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(gConexao->isOpen());
    EXPECT_TRUE(lockedAtEnd().isEmpty());

    generateSearchAndExport(w);
}

// The head office of the group is read before the multi-establishment Cordilheira file: a read
// that failed on a lost link says that the database could not be read (no file, no lock), never
// that the group has no head office; the next export reads it and writes the file.
TEST_P(WindowAfterAFailedConnection, AHeadOfficeReadThatFailedIsToldAsAFailedRead)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);
    QFile::remove(Paths::localPath(kPeriodFile));

    dropLink();
    exportAs(w, QStringLiteral("LayoutCordilheira"));
    const QStringList told = boxes.texts();
    EXPECT_TRUE(told.contains(msgLeituraFalhou(QStringLiteral("a filial matriz do grupo econômico"))))
        << qPrintable(told.join(QLatin1Char('|')));
    EXPECT_FALSE(told.contains(msgSemMatrizGrupo()));
    EXPECT_FALSE(QFile::exists(Paths::localPath(kPeriodFile)));
    EXPECT_TRUE(lockedAtEnd().isEmpty());

    exportAs(w, QStringLiteral("LayoutCordilheira"));
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), msgArquivoGeradoBloqueado())
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(readFile(kPeriodFile).isEmpty());
    EXPECT_EQ(lockedAtEnd(), (QSet<qint64>{1, 2}));
}

// A branch's CNPJ is read while the multi-establishment file is written: a read that failed (its
// error dialog answered "cancel") ends the export with a failed read's message, not with blanks in
// the branch's records.
TEST_P(WindowAfterAFailedConnection, ABranchCnpjReadThatFailedWritesNoFile)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);
    QFile::remove(Paths::localPath(kPeriodFile));

    // The branch read names a column the head-office read does not.
    exec(QStringLiteral("ALTER TABLE PRC_FILIAL RENAME COLUMN END_FILILAL TO END_FORA"));
    exportAs(w, QStringLiteral("LayoutCordilheira"));
    exec(QStringLiteral("ALTER TABLE PRC_FILIAL RENAME COLUMN END_FORA TO END_FILILAL"));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(boxes.texts().contains(msgLeituraFalhou(QStringLiteral("o CNPJ da filial 1"))))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(QFile::exists(Paths::localPath(kPeriodFile)));
    EXPECT_TRUE(lockedAtEnd().isEmpty());
}

// The server restarted while the window stood idle (every session through the relay ended, the
// server back at once): the Zembravel export's first read meets the loss. The press says once that
// the export was not completed because the link to the server was lost, not that a setting could
// not be read (the driver's text under the box's details), writes no file and locks nothing; the
// next press, on the connection opened again, writes the file.
TEST_P(WindowAfterAFailedConnection, AZembravelExportAfterAServerRestartSaysTheLinkWasLostAndTheNextWrites)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);
    QFile::remove(Paths::localPath(kZembravelFile));

    relay->cut();
    relay->restore();
    errors.clear();
    exportAs(w, QStringLiteral("ZEMBRAVEL"));
    QList<MessageBoxRequest> told;
    for (const MessageBoxRequest &box : boxes.shown())
        if (box.buttons == MessageBoxButtons::Ok)
            told << box;
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().text, msgExportacaoInterrompida() + QStringLiteral("\r\n\r\n") + msgConexaoServidorPerdida())
        << qPrintable(told.first().text);
    EXPECT_FALSE(told.first().details.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.isEmpty() ? QString() : errors.first().explanation);
    EXPECT_FALSE(QFile::exists(Paths::localPath(kZembravelFile)));
    EXPECT_TRUE(lockedAtEnd().isEmpty());
    EXPECT_TRUE(w->isEnabled());

    exportAs(w, QStringLiteral("ZEMBRAVEL"));
    const QString closing = boxes.texts().value(boxes.texts().size() - 1);
    EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_FALSE(readFile(kZembravelFile).isEmpty());
    EXPECT_EQ(lockedAtEnd(), (QSet<qint64>{1, 2}));
    EXPECT_TRUE(errors.isEmpty());
}

// "Gerar arquivo de exportação" with the server away: one message for the press.
TEST_P(WindowAfterAFailedConnection, AnExportWithTheServerAwayIsToldOnce)
{
    CTB_EXP_LANCTO_CONT *w = searchedMarch();
    ASSERT_NE(w, nullptr);
    relay->cut();
    errors.clear();
    exportAs(w, QStringLiteral("ZEMBRAVEL"));
    // The question before the export is no message of the fault.
    QStringList told;
    for (const MessageBoxRequest &box : boxes.shown())
        if (box.buttons == MessageBoxButtons::Ok)
            told << box.text;
    for (const ErrorDialogContent &error : errors)
        told << error.explanation;
    EXPECT_EQ(told.size(), 1) << qPrintable(told.join(QLatin1Char('|')));
    EXPECT_TRUE(w->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Postgres, WindowAfterAFailedConnection, ::testing::Values(TestBackend::Postgres),
                         testBackendName);

} // namespace
