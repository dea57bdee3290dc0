// The Zembravel file of the demo month does not depend on where the database keeps its rows: the
// same bytes on PostgreSQL, on PostgreSQL again after the apportionment tables were written anew in
// the reverse order of their keys, and on SQLite.
#include "../export_window_fixture.h"

#include "export/zembravel_writer.h"

#include <QMap>

namespace {

class ZembravelSameBytes : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
    }

    // Each group of the demo month generated, searched and exported through the window as a clerk
    // does it (every branch, every kind, "Sim" to the question): the group's file.
    QMap<QString, QByteArray> exportEachGroup()
    {
        QMap<QString, QByteArray> files;
        QString previous;
        for (const QString &group : {QStringLiteral("GRUPO SUL"), QStringLiteral("GRUPO NORTE"), QStringLiteral("GRUPO LOGISTICA")}) {
            SCOPED_TRACE(group.toStdString());
            CTB_EXP_LANCTO_CONT *w = searchMonthOfGroup(group, previous);
            if (!w)
                return files;
            previous = group;
            w->CHK_MSG->setChecked(true);
            boxes.clear();
            boxes.answerNext(MessageBoxAnswer::Yes);
            clickButton(w->CMDEXPORTAR);
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.isEmpty() ? QString() : errors.first().details);
            const QString closing = boxes.texts().isEmpty() ? QString() : boxes.texts().last();
            EXPECT_TRUE(closing == zembravelClosingMessage(false) || closing == zembravelClosingMessage(true))
                << qPrintable(boxes.texts().join(QLatin1Char('|')));
            files.insert(group, readFile(w->LBL_CAMINHO->text()));
            // The next export of the same period is not refused by this one's lock.
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2026-03-31'"));
            MDI_MENU::unload();
        }
        return files;
    }

    // The lines of `a` that `b` does not hold at the same place.
    static int linesThatDiffer(const QByteArray &a, const QByteArray &b)
    {
        const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
        int differ = 0;
        for (qsizetype l = 0; l < std::max(x.size(), y.size()); ++l)
            differ += x.value(l) != y.value(l) ? 1 : 0;
        return differ;
    }

    void expectSameFiles(const QMap<QString, QByteArray> &expected, const QMap<QString, QByteArray> &got)
    {
        ASSERT_EQ(got.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(linesThatDiffer(it.value(), got.value(it.key())), 0) << "of " << it.value().count('\n') << " lines";
            EXPECT_TRUE(it.value() == got.value(it.key()));
        }
    }
};

TEST_P(ZembravelSameBytes, SameMonthGivesTheSameFileWhereverItsSharesAreStored)
{
    const QMap<QString, QByteArray> first = exportEachGroup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(first.size(), 3);
    for (const QByteArray &bytes : first)
        EXPECT_GT(bytes.count('\n'), 10);
    // The demo month apportions titles in instalments and other entries over several shares.
    EXPECT_GT(first.value(QStringLiteral("GRUPO SUL")).count("EM 3 PARCELAS"), 1);

    // The apportionment tables written anew, their rows in the reverse order of their keys.
    const struct {
        const char *table;
        const char *key;
    } tables[] = {
        {"PG_DESP_RAT_PG_CRED", "CD_EMP DESC, CD_FILIAL DESC, NR_DP DESC, ANO DESC, CD_DESP_REC DESC"},
        {"PG_DESP_RAT_CENTRO_CUSTO", "CD_PG_CRED DESC, CD_DESP_REC DESC, CD_CENTRO_CTB DESC"},
        {"BC_LANC_RAT_CENTRO_CUSTO", "CD_BC_LANC DESC, CD_DESP_REC DESC, CD_CENTRO_CTB DESC"},
    };
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        gConexao->execute(QStringLiteral("CREATE TEMPORARY TABLE REVERSO AS SELECT * FROM %1").arg(table));
        gConexao->execute(QStringLiteral("DELETE FROM %1").arg(table));
        gConexao->execute(QStringLiteral("INSERT INTO %1 SELECT * FROM REVERSO ORDER BY %2").arg(table, QString::fromLatin1(t.key)));
        gConexao->execute(QStringLiteral("DROP TABLE REVERSO"));
        gConexao->execute(QStringLiteral("VACUUM ANALYZE %1").arg(table));
    }
    ASSERT_TRUE(errors.isEmpty());
    {
        SCOPED_TRACE("PostgreSQL, shares stored in reverse");
        expectSameFiles(first, exportEachGroup());
    }

    // The same demo month on SQLite.
    MDI_MENU::unload();
    gConexao->close();
    // What the connection routine read of the PostgreSQL connection, read again for SQLite's.
    for (QString *read : {&gTipoBanco, &gServidor, &gBancoDados, &gUsuarioBanco, &gSenhaBanco, &gStringConexao,
                          &gDelimitadorData, &gDelimitadorHora, &gFormatoData, &gFormatoDataBaseLocal, &gVersaoBanco})
        read->clear();
    writeSuiteIni(env.iniPath(), TestBackend::Sqlite, sqliteCopy(exporttest::sqliteTemplate()));
    gConexao = std::make_shared<DbConnection>();
    ConectaBanco(*gConexao);
    ASSERT_TRUE(gConexao->isOpen());
    errors.clear();
    {
        SCOPED_TRACE("SQLite");
        expectSameFiles(first, exportEachGroup());
    }
}

INSTANTIATE_TEST_SUITE_P(Postgres, ZembravelSameBytes, ::testing::Values(TestBackend::Postgres), testBackendName);

} // namespace
