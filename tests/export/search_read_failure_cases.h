#pragma once
// "Pes&quisar" when its read fails: the window says it could not read the entries, never that the
// period holds none, and the next search reads them. Instantiated for SQLite here and for
// PostgreSQL in postgres/.
#include "lost_link_fixture.h"
#include "platform/db/provider.h"
#include "export/search_statement.h"

#include <QTest>

using exporttest::entryRows;

class SearchReadFailure : public ExportWindowLosingLink {
protected:
    // The window on March, generated, every kind ticked, searched once.
    CTB_EXP_LANCTO_CONT *openAndSearch()
    {
        CTB_EXP_LANCTO_CONT *w = openForMarch();
        if (!w)
            return nullptr;
        clickButton(w->CMD_GERAR);
        setCheckedByClick(w->ChkTodosMovimentos, true);
        clickButton(w->CmdRealizarPesquisa);
        return w;
    }

    // What a search that read nothing leaves: the grid's header and blank row, no totals, nothing
    // to print, export or copy, the window usable.
    static void expectEmptyWindow(CTB_EXP_LANCTO_CONT *w)
    {
        EXPECT_EQ(w->reviewGrid().rows(), 2);
        EXPECT_EQ(entryRows(w->reviewGrid()), 0);
        EXPECT_TRUE(w->LBL_TOTAL_CRED->text().isEmpty());
        EXPECT_TRUE(w->LBL_TOTAL_DEB->text().isEmpty());
        EXPECT_TRUE(w->LBL_DIF->text().isEmpty());
        EXPECT_FALSE(w->CMDEXPORTAR->isEnabled());
        EXPECT_FALSE(w->CMD_IMPRIMIR->isEnabled());
        EXPECT_FALSE(w->CmdCopiar->isEnabled());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_FALSE(w->busy());
    }
};

// The link dropped while the window stood idle: the search's read is the statement that finds
// out. It says it could not read, the driver's words under the details; the next press reads on
// the reopened connection.
TEST_P(SearchReadFailure, ALostLinkIsNoEmptyPeriod)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch();
    ASSERT_NE(w, nullptr);
    const int entries = entryRows(w->reviewGrid());
    ASSERT_GT(entries, 0);

    dropLink();
    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    ASSERT_EQ(boxes.shown().size(), 1) << qPrintable(boxes.texts().join('|'));
    // On a server the box says the link to it was lost.
    EXPECT_EQ(boxes.shown()[0].text, postgres() ? msgLeituraLancamentosFalhou() + QStringLiteral("\r\n\r\n")
                                                      + msgConexaoServidorPerdida()
                                                : msgLeituraLancamentosFalhou());
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    EXPECT_FALSE(boxes.shown()[0].details.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    expectEmptyWindow(w);

    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_EQ(entryRows(w->reviewGrid()), entries);
    EXPECT_TRUE(w->CMDEXPORTAR->isEnabled());
}

// The work table cannot be read (a column the search reads renamed away): the error dialog shows the database's error, and
// nothing after it claims the period empty. With the column back the search reads it again.
TEST_P(SearchReadFailure, AStatementTheDatabaseRefusesIsNoEmptyPeriod)
{
    CTB_EXP_LANCTO_CONT *w = openAndSearch();
    ASSERT_NE(w, nullptr);
    const int entries = entryRows(w->reviewGrid());
    ASSERT_GT(entries, 0);

    exec(QStringLiteral("ALTER TABLE CTB_EXP_MOV RENAME COLUMN HIST TO HIST_FORA"));
    boxes.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    expectEmptyWindow(w);

    exec(QStringLiteral("ALTER TABLE CTB_EXP_MOV RENAME COLUMN HIST_FORA TO HIST"));
    errors.clear();
    clickButton(w->CmdRealizarPesquisa);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join('|'));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(entryRows(w->reviewGrid()), entries);
}
