// Statement texts of the SQL routines, and their behaviour on SQLite (the same behaviour tests
// run on PostgreSQL in the postgres test program).
#include "routines_fixture.h"
#include "platform/db/provider.h"

namespace {
INSTANTIATE_TEST_SUITE_P(OnSqlite, RoutinesOnDatabase, ::testing::Values(TestBackend::Sqlite), testBackendName);

struct TextCase {
    const char *name;
    QString built;
    QString expected;
};

TEST(SqlRoutineTexts, AreBuiltAsTheSystemWritesThem)
{
    const QStringList abc{"A", "B", "C"};
    const TextCase cases[] = {
        {"select", SqlText::abreRecordset("T", "A, B", "A = 1", "B", false), "Select A, B From T Where A = 1 Order By B"},
        {"selectFirst", SqlText::abreRecordset("T", "A", "", "", true), "Select top 1 A From T"},
        {"selectBlankCondition", SqlText::abreRecordset("T", "A", "  ", "", false), "Select A From T Where   "},
        {"insertSkipsHashes", SqlText::inclui("T", abc, {"1", "##", "'x'"}), "Insert Into T(A,C) Values (1,'x')"},
        {"insertSkipsEmptyAndNull", SqlText::inclui("T", abc, {"1", "", "NULL"}), "Insert Into T(A) Values (1)"},
        {"insertLowerNullIsAValue", SqlText::inclui("T", abc, {"1", "null", "##"}), "Insert Into T(A,B) Values (1,null)"},
        {"insertFirstAlwaysWritten", SqlText::inclui("T", abc, {"", "2", "##"}), "Insert Into T(A,B) Values (,2)"},
        {"updateNullWritten", SqlText::altera("T", abc, {"1", "NULL", "##"}, "A = 1"), "UPDATE T SET A = 1,B = NULL Where A = 1"},
        {"updateEverything", SqlText::altera("T", abc, {"1", "", "'z'"}, ""), "UPDATE T SET A = 1,C = 'z'"},
        {"delete", SqlText::exclui("T", "A = 1"), "DELETE FROM T WHERE A = 1"},
        {"deleteAll", SqlText::exclui("T", ""), "DELETE FROM T"},
        {"value", SqlText::buscaValorCampo("T", "CD", "A = 1", false, false), "Select CD From T Where A = 1"},
        {"valueLocked", SqlText::buscaValorCampo("T", "CD", "A = 1", false, true),
         "Select CD From T WITH (TABLOCKX, HOLDLOCK)  Where A = 1"},
        {"valueLockedNoCondition", SqlText::buscaValorCampo("T", "CD", "", false, true), "Select CD From T"},
        {"valueComplete", SqlText::buscaValorCampo("CD From T", "x", "ignored", true, true),
         "Select CD From T WITH (TABLOCKX, HOLDLOCK) "},
        {"nextKey", SqlText::proximaChaveMaximo("GLB_FRMS", "CD_FRM", "", false), "SELECT Max(CD_FRM) as ID FROM GLB_FRMS"},
        {"nextKeyUncommitted", SqlText::proximaChaveMaximo("T", "CD", "A = 'x'", true),
         "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED ;SELECT Max(CD) as ID FROM T WHERE A = 'x' ;COMMIT;"},
        {"nextKeyProcedure", SqlText::proximaChaveProcedure("PRC_X", "cd_emp = 1 AND CD_BANDEIRA = 3"),
         "EXECUTE P_GET_NEXT_KEY_TABLE 'PRC_X',  1, 3"},
        {"tableExists", SqlText::existeTabela("#MOV"), "SELECT TOP 1 1 FROM #MOV"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(c.built.toStdString(), c.expected.toStdString()) << c.name;
    EXPECT_THROW(SqlText::inclui("T", abc, {"1", "2"}), RunTimeError);
}
} // namespace

namespace {

// A read that finds the database file replaced under the connection, or damaged (another file's
// bytes written over it in place), is no lost link to reopen without a word: the one error dialog
// names the file and says what happened to it, and the read finds no row. A replaced file is
// then opened by the next read, which reads it without another word.
TEST_P(RoutinesOnDatabase, AReadOfAFileReplacedOrDamagedIsToldNotReopenedSilently)
{
    const QString file = gConexao->target().database;
    gConexao->execute(QStringLiteral("INSERT INTO T (A) VALUES (1)"));
    struct Case {
        const char *name;
        std::function<bool()> harm;
        QString told;
        bool readsAfter;
    };
    const QString aside = file + QStringLiteral(".aside");
    const QList<Case> cases{
        {"Replaced", [&] { return QFile::rename(file, aside) && QFile::copy(aside, file); },
         msgArquivoDadosSubstituido(file), true},
        {"OverwrittenInPlace",
         [&] {
             // Page 1 kept with its change counter moved on; the table's pages overwritten.
             QFile f(file);
             if (!f.open(QIODevice::ReadWrite))
                 return false;
             QByteArray bytes = f.readAll();
             const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
             bytes[27] = char(quint8(bytes[27]) + 1);
             for (qsizetype i = pageSize; i < bytes.size(); ++i)
                 bytes[i] = char(0xA5);
             return f.seek(0) && f.write(bytes) == bytes.size();
         },
         msgArquivoDadosDanificado(file), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.harm());
        shown.clear();
        Recordset rs;
        EXPECT_FALSE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, QString(), false));
        EXPECT_TRUE(lastRecordsetOpenFailed());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().explanation.contains(c.told)) << qPrintable(shown.first().explanation);
        if (c.readsAfter) {
            EXPECT_TRUE(AbreRecordset(rs, "T", "A", QString(), QString(), false, false, QString(), false));
            EXPECT_EQ(shown.size(), 1);
        }
    }
}

} // namespace
