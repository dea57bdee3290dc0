#pragma once
// "Gerar" after the link to the database was lost: the window needs no closing, the next
// generation runs on a connection opened again, and a generation the loss cut off leaves the
// period as it was. Instantiated for SQLite here and for PostgreSQL in postgres/.
#include "lost_link_fixture.h"

#include <QSqlQuery>

class GenerationLostLink : public ExportWindowLosingLink {
protected:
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

    // "Gerar", then a search of every kind, which leaves the export enabled.
    void generateAndSearch(CTB_EXP_LANCTO_CONT *w)
    {
        expectQuietGeneration(w);
        clickButton(w->ChkTodosMovimentos);
        ASSERT_TRUE(w->ChkTodosMovimentos->isChecked());
        boxes.clear();
        clickButton(w->CmdRealizarPesquisa);
        ASSERT_TRUE(w->CMDEXPORTAR->isEnabled()) << qPrintable(boxes.texts().join('|'));
    }
};

TEST_P(GenerationLostLink, ALinkLostWhileTheWindowStoodIdleCostsNoGeneration)
{
    CTB_EXP_LANCTO_CONT *w = openForMarch();
    ASSERT_NE(w, nullptr);
    dropLink();
    expectQuietGeneration(w);
}
