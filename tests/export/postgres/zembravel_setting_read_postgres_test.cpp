// The Zembravel export on PostgreSQL when the server ended the session while the window stood
// idle: the company setting is the export's first read; unread, it ends the export before the
// file (no file, an earlier one of the name as it was, no lock, the message with its cause), and
// the next export reads it on a connection opened again and writes the file the setting asks for.
#include "../../common/suite_database_fixture.h"
#include "db_test_support.h"
#include "common/message_boxes.h"
#include "export/export_dispatch.h"
#include "export/zembravel_writer.h"
#include "platform/db/provider.h"
#include "platform/text/win1252.h"
#include "writers_test_support.h"

#include <QDir>

namespace {

const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\ZembravelQueda.txt");

class ZembravelSettingRead : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(localFile(exportFolder()));
        exec(QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL', '1')"));
    }

    static ZembravelOptions options()
    {
        ZembravelOptions o;
        o.caminho = kFile;
        o.dataFinal = QStringLiteral("31/03/2026");
        o.contaReduzida = true;
        o.regional = RegionalSettings::brazilian();
        return o;
    }
    static QList<ZembravelShare> noShares(const BoundStatement &) { return {}; }
};

TEST_P(ZembravelSettingRead, AnUnreadSettingEndsTheExportAndTheNextExportReadsIt)
{
    {
        QFile earlier(localFile(kFile));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    const QList<ReviewRow> rows{gridEntry("001", "D", "05/03/2026", "1.234,50", "4321", "1.1.01", "NF 10/2026")};
    ExportedItems items;
    dropLink();
    boxes.clear();
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    // The box says the export was not completed and names the cause: the link to the server was
    // lost; the driver's text goes under its details.
    EXPECT_EQ(boxes.texts(),
              QStringList{msgExportacaoInterrompida() + QStringLiteral("\r\n\r\n") + msgConexaoServidorPerdida()});
    EXPECT_FALSE(boxes.shown().first().details.isEmpty());
    EXPECT_EQ(readBytes(localFile(kFile)), QByteArray("earlier\r\n"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO")), QStringLiteral("0"));
    EXPECT_TRUE(items.filiais.isEmpty());
    EXPECT_TRUE(errorDialogs.isEmpty());

    boxes.clear();
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, noShares);
    EXPECT_EQ(boxes.texts(), QStringList{zembravelClosingMessage(false)});
    // The setting was read as 1: the line has no cost-centre field (eight fields).
    const QString text = Win1252::decode(readBytes(localFile(kFile)));
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1);
    EXPECT_EQ(text.count(QStringLiteral("\",\"")), 7) << qPrintable(text);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_FILIAL, DT_EXPORT, LIBERADO FROM CTB_CONTROLE_EXPORTACAO")),
              QStringLiteral("1|2026-03-31|N"));
}

// The link is lost between the setting and an apportioned entry's share statement: the export
// ends without a file or lock, and its one box names the entry and the cause (the lost link),
// with the driver's text under its details; no error dialog.
TEST_P(ZembravelSettingRead, AShareReadAfterALostLinkNamesTheEntryAndTheCause)
{
    exec(QStringLiteral("UPDATE PRC_EMP_CONFIG SET VALOR = '0' WHERE CD_CHAVE = 'IGNORAR_CENTRO_CUSTO_EXP_CONTABIL'"));
    const QList<ReviewRow> rows{gridEntry("001", "D", "06/03/2026", "30,00", "9", "4.1", "TARIFAS")
                                    .set(ReviewCol::CdLanc, "43")
                                    .set(ReviewCol::CdBcLanc, "77")
                                    .set(ReviewCol::CentroCusto, "Sim")};
    // The server ends the window's own session (not the bulk reads' one) just before the read.
    const QString pid = rowsOf(QStringLiteral("SELECT pg_backend_pid()"));
    const ZembravelShareReader reader = [&pid](const BoundStatement &statement) {
        DbConnection other;
        other.open(dbtest::postgresTarget());
        other.execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        return readZembravelShares(statement);
    };
    ExportedItems items;
    boxes.clear();
    ExportarLayoutZembravel(ReviewTableCells(rows), options(), items, {}, reader);
    EXPECT_EQ(boxes.texts(),
              QStringList{msgErroLerRateio(QStringLiteral("43")) + QStringLiteral("\r\n\r\n") + msgConexaoServidorPerdida()});
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_FALSE(boxes.shown().first().details.isEmpty());
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(localFile(kFile)));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Postgres, ZembravelSettingRead, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
