#pragma once
// "Gerar" after the link to the database was lost: the window needs no closing, the next
// generation runs on a connection opened again, and a generation the loss cut off leaves the
// period as it was. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "export_window_fixture.h"
#include "db_test_support.h"

#include <QSqlQuery>

class GenerationLostLink : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A session opened again starts in the demo suite's schema.
        if (postgres())
            gBancoDados = dbtest::postgresDataSourceWithSearchPath(QStringLiteral("QuendralExportSchema"),
                                                                   exporttest::postgresSchema() + QStringLiteral(",public"));
    }

    CTB_EXP_LANCTO_CONT *openForMarch()
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        return w;
    }

    qint64 rowsOfMarch()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_EXP_MOV WHERE DT_MOV BETWEEN '2026-03-01' AND '2026-03-31'"));
    }

    // A click on "Gerar" that generates without a word: the kinds listed, the search enabled.
    void expectQuietGeneration(CTB_EXP_LANCTO_CONT *w)
    {
        boxes.clear();
        clickButton(w->CMD_GERAR);
        EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_GT(w->LstMovimento->listCount(), 0);
        EXPECT_TRUE(w->CmdRealizarPesquisa->isEnabled());
        EXPECT_GT(rowsOfMarch(), 0);
        EXPECT_TRUE(w->isEnabled());
    }
};

TEST_P(GenerationLostLink, ALinkLostWhileTheWindowStoodIdleCostsNoGeneration)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    dropLink();
    expectQuietGeneration(w);
}
