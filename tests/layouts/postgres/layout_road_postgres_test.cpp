// The further layouts through the export road on PostgreSQL: files, locks and lookups through the
// ODBC data source as on SQLite.
#include "../layout_road_cases.h"

namespace layoutroad {

INSTANTIATE_TEST_SUITE_P(Postgres, LayoutRoad, ::testing::Values(TestBackend::Postgres), testBackendName);

// The same month searched and exported again after its rows were stored in another order (the
// work table rewritten in reverse entry order, each entry's debit before its credit): the review
// grid shows the same rows in the same order and each layout writes the same bytes.
TEST_P(LayoutRoad, SameMonthWritesTheSameBytesWhateverOrderItsRowsAreStoredIn)
{
    const struct {
        const char *key;
        const char *file;
    } cases[] = {
        {"Dominio", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
        {"QUIVRA", "C:\\ExportacaoContabil\\Mov_010326.txt"},
        {"MM", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
        {"FORTES", "C:\\ExportacaoContabil\\Movimento010326.ct"},
        {"RADAR", "C:\\ExportacaoContabil\\Mov_01032026_a_31032026.txt"},
    };
    CTB_EXP_LANCTO_CONT *w = openAndSearch({1, 2, 3});
    ASSERT_NE(w, nullptr);
    w->TXT_EMPRESA->setText(QStringLiteral("12"));
    // The grid's text after a search, then each layout's file, each after a search of its own (a
    // writer may release the search's result).
    const auto exportAll = [&] {
        QList<QByteArray> out;
        clickButton(w->CmdRealizarPesquisa);
        QByteArray grid;
        const FlexGridModel &model = w->reviewGrid();
        for (int r = 1; r < model.rows(); ++r) {
            for (int col = 0; col < ReviewCol::Count; ++col)
                grid += model.textMatrix(r, col).toUtf8() + '|';
            grid += '\n';
        }
        out << grid;
        for (const auto &c : cases) {
            clickButton(w->CmdRealizarPesquisa);
            gConexao->execute(QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2026-03-31'"));
            QFile::remove(Paths::localPath(QString::fromLatin1(c.file)));
            exportWithKey(w, QString::fromLatin1(c.key));
            out << readFile(QString::fromLatin1(c.file));
        }
        return out;
    };
    const QList<QByteArray> before = exportAll();

    gConexao->execute(QStringLiteral("CREATE INDEX IX_CTB_EXP_MOV_INVERSO ON CTB_EXP_MOV (CD_LANC DESC, TP_TRANSA DESC)"));
    gConexao->execute(QStringLiteral("CLUSTER CTB_EXP_MOV USING IX_CTB_EXP_MOV_INVERSO"));
    gConexao->execute(QStringLiteral("DROP INDEX IX_CTB_EXP_MOV_INVERSO"));
    gConexao->execute(QStringLiteral("ANALYZE CTB_EXP_MOV"));
    const QList<QByteArray> after = exportAll();

    ASSERT_EQ(after.size(), before.size());
    EXPECT_GT(before.first().count('\n'), 100);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const char *what = i == 0 ? "review grid" : cases[i - 1].key;
        SCOPED_TRACE(what);
        EXPECT_GT(before[i].count('\n'), 10);
        const QList<QByteArray> lines = before[i].split('\n'), again = after[i].split('\n');
        int differ = 0;
        for (qsizetype l = 0; l < std::max(lines.size(), again.size()); ++l)
            differ += lines.value(l) != again.value(l) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "of " << lines.size() << " lines";
        EXPECT_TRUE(after[i] == before[i]);
    }
    EXPECT_TRUE(errors.isEmpty());
    MDI_MENU::unload();
}

} // namespace layoutroad
