/*
 * Drives the cash-account page, the cash-closing cost-centre page and the movement-nature page
 * against a seeded suite database, both through their free functions and through their widget
 * pages. CashOnDatabase seeds branches, user access, plan items and cost centres, then empties the
 * message boxes and gSQL, so each test starts with neither holding anything; NatureOnDatabase adds
 * natures and their stored account rows on top. Writes run either straight through the Grava*
 * routines inside a beginTrans/commitTrans pair, with -1 as success, or through GravaParametrosAba
 * with a ScriptedHost that supplies the page, the routine and, for single-row writes, a reader of
 * the stored row. Results are compared as rowsOf strings, with ";" between rows and "|" between
 * columns.
 */
#pragma once
// The cash pages and the movement-nature page on a suite database: look-ups, lists, saves and
// their refusals, the nature load and save with the per-branch replacement items. The bodies run
// on SQLite and PostgreSQL; each test program instantiates them for its back end.
#include "parameters_fixture.h"
#include "parameters/cash_accounts.h"
#include "parameters/nature_accounts.h"
#include "parameters/account_combos.h"
#include "parameters/nature_accounts_page.h"
#include "parameters/cash_pages.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/lists.h"
#include "common/widgets/lists.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/list_box.h"
#include "user_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include "platform/ui/array_grid.h"
#include "platform/ui/flex_grid.h"

namespace cashtest {

// Fixture for the cash pages: branches 1 and 5 are open to user 7 while branch 9 is not, and the
// closing-page test's saved rows carry user 7 as the saving user. It offers readers of the two
// tables these pages write and a road-driven pair delete.
class CashOnDatabase : public SuiteDatabaseTest {
protected:
    void SetUp() override
    {
        SuiteDatabaseTest::SetUp();
        // Returning here keeps the inserts off a database that the base set-up skipped or failed
        // to open.
        if (IsSkipped() || HasFatalFailure())
            return;
        // TP_DESP_REC 0 marks expenses and 1 revenues, as the debit and credit combo lists in the
        // combo test show; item 30 has no type and is in neither list. Item 14 has the account
        // text '0042' and no reduced account, which makes it the item that blocks closing saves.
        execAll({QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 1, 'LOJA CENTRO', 0)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 5, 'LOJA SUL', 0)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, STS_FILIAL) VALUES (1, 9, 'LOJA FECHADA', 0)"),
                 QStringLiteral("INSERT INTO GLB_USU_FILIAL VALUES (1, 1, 7)"),
                 QStringLiteral("INSERT INTO GLB_USU_FILIAL VALUES (1, 5, 7)"),
                 // Plan items: expenses 12, 13, 14 and revenues 21, 22; 30 without account texts.
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 12, 'ALUGUEL', '4.1.01.001', 4101, 0)"),
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 13, 'ENERGIA', '4.1.01.002', 4102, 0)"),
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 14, 'AGUA', '0042', NULL, 0)"),
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 21, 'JUROS RECEBIDOS', '3.1.01.001', 3101, 1)"),
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 22, 'DESCONTOS OBTIDOS', '3.1.01.002', 3102, 1)"),
                 QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC)"
                                " VALUES (1, 30, NULL, NULL, NULL, NULL)"),
                 QStringLiteral("INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_LANCTO)"
                                " VALUES (1, 3, 30, 'LOJAS', 1)"),
                 QStringLiteral("INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_LANCTO)"
                                " VALUES (1, 4, 40, 'ADMINISTRACAO', 1)")});
        // The seed inserts may leave statements and messages behind; tests that expect gSQL empty
        // or an exact list of boxes rely on both being cleared here.
        boxes.clear();
        gSQL.clear();
    }

    // Sorted on every column, so SQLite and PostgreSQL give the same string whatever order they
    // store rows in.
    QString cashRows()
    {
        return rowsOf(QStringLiteral("SELECT CD_FILIAL, CD_DESP_REC, TP_LANC FROM PRC_FILIAL_GLB_DESP_REC_PARAM ORDER BY 1, 2, 3"));
    }
    // Page 8's "Excluir" of the pair typed, on the save road as the window runs it.
    bool deletePair(const QString &branch, const QString &item)
    {
        paramtest::ScriptedHost host;
        host.page = ParameterPage::ContasCaixa;
        // Hands the road the pair's stored row as it stands before the delete.
        host.written = [&](ParameterWrite) { return cashPairRow(branch, item); };
        host.write = [&](ParameterWrite) { return ExcluiContaCaixaFilial(branch, item); };
        // Passing CashPairDelete takes the road's single-write path, which asks its question
        // first; the answer queued with boxes.answerNext decides whether the delete runs.
        return GravaParametrosAba(host, ParameterWrite::CashPairDelete);
    }
    QString centreRows()
    {
        // CD_USU is read so that tests can tell whose save a row comes from, as with user 8 for
        // seeded rows and 9 or 7 for saved ones.
        return rowsOf(QStringLiteral("SELECT CD_FILIAL, CD_DESP_REC, CD_CENTRO_CTB, CD_USU FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO"
                                     " ORDER BY 1, 2"));
    }
};

// ---- page "Contas contábeis" -------------------------------------------------------------------

TEST_P(CashOnDatabase, BoxLookUpsFormatAndName)
{
    // typed is the branch or item box before the look-up; text and label are what the box and its
    // caption hold afterwards; messages lists every box shown, in order.
    struct Case {
        const char *name;
        QString typed;
        QString text;
        QString label;
        QStringList messages;
    };
    // Branch 5 is padded to three digits and named; an empty box turns into "0" while "000" keeps
    // its zeros, and neither gets a label or a message.
    const QList<Case> branches{
        {"Five", "5", "005", "LOJA SUL", {}},
        {"Empty", "", "0", "", {}},
        {"Zero", "000", "000", "", {}},
        // Branch 9 is refused, and so is the working branch 3 afterwards: the look-up stops there.
        {"RefusedTwice", "9", "3", "", {"Usuário não autorizado a efetuar lançamentos na filial solicitada!",
                                         "Usuário não autorizado a efetuar lançamentos na filial solicitada!"}},
    };
    for (const Case &c : branches) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Every case starts from working branch 3, since the refused case falls back to it and
        // shows "3" after refusing it too.
        gCdFilial = 3;
        // The look-up returns a new box rather than changing its argument.
        const BranchBox box = consultaFilialCaixa({c.typed, QString()});
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.label, c.label);
        EXPECT_EQ(boxes.texts(), c.messages);
    }
    // Working branch 9 is made allowed and branch 5 forbidden: a refused branch 5 is then replaced
    // by branch 9, padded to "009" and named LOJA FECHADA.
    gCdFilial = 9;
    exec(QStringLiteral("DELETE FROM GLB_USU_FILIAL WHERE CD_FILIAL = 5"));
    exec(QStringLiteral("INSERT INTO GLB_USU_FILIAL VALUES (1, 9, 7)"));
    boxes.clear();
    const BranchBox replaced = consultaFilialCaixa({QStringLiteral("5"), QString()});
    EXPECT_EQ(replaced.text, QStringLiteral("009"));
    EXPECT_EQ(replaced.label, QStringLiteral("LOJA FECHADA"));

    // A found item is padded to six digits and its label joins account number and description with
    // " - "; item 30 with null texts gets no label; letters become "0" silently; a missing 77
    // keeps its text and shows the not-found message.
    const QList<Case> items{
        {"Twelve", "12", "000012", "4.1.01.001 - ALUGUEL", {}},
        {"Letters", "abc", "0", "", {}},
        {"NullTexts", "30", "000030", "", {}},
        {"Missing", "77", "77", "", {"Registro solicitado não localizado."}},
    };
    for (const Case &c : items) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ItemBox box{c.typed, QString()};
        // The look-up reports true exactly when it showed no message, so only the missing item
        // returns false.
        EXPECT_EQ(consultaItemCaixa(box), c.messages.isEmpty());
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.label, c.label);
        EXPECT_EQ(boxes.texts(), c.messages);
    }
}

TEST_P(CashOnDatabase, SavedPairsListAndDelete)
{
    FlexGridModel list;
    // Measures a text as 100 units per character, so the column widths the layout sets do not
    // depend on any font.
    list.setFormatString(cashListLayout(), [](const QString &s) { return int(s.size()) * 100; });
    CarregaContasCaixaFiliais(list);
    // With no saved pair the list still has two rows, and neither row yields a pair.
    EXPECT_EQ(list.rows(), 2);
    EXPECT_FALSE(linhaContaCaixa(list, 0));
    EXPECT_FALSE(linhaContaCaixa(list, 1));

    // The direct saves run in a transaction opened here, as the road would open one around them.
    gConexao->beginTrans();
    EXPECT_EQ(GravaContaCaixaFilial(QStringLiteral("005"), QStringLiteral("000012")), -1);
    // Saving the same pair again stores no second row; the expected rows below show one 5|12 row
    // only.
    EXPECT_EQ(GravaContaCaixaFilial(QStringLiteral("005"), QStringLiteral("000012")), -1);
    // The unpadded item "13" is stored as item 13 too, so padding does not change which item is
    // saved.
    EXPECT_EQ(GravaContaCaixaFilial(QStringLiteral("005"), QStringLiteral("13")), -1);
    gConexao->commitTrans();
    // A pair stored with TP_LANC 3 shows that the list takes rows of any type, while the saves
    // above store 0.
    exec(QStringLiteral("INSERT INTO PRC_FILIAL_GLB_DESP_REC_PARAM VALUES (1, 1, 21, 3)"));
    EXPECT_EQ(cashRows(), QStringLiteral("1|21|3;5|12|0;5|13|0"));

    CarregaContasCaixaFiliais(list);
    QStringList lines;
    // Row 0 is the header; the lines are sorted so the check does not depend on the order the back
    // end returns them in.
    for (int r = 1; r < list.rows(); ++r)
        lines << QStringList{list.textMatrix(r, 0), list.textMatrix(r, 1), list.textMatrix(r, 2), list.textMatrix(r, 3)}.join('|');
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"001|LOJA CENTRO|3.1.01.001 - JUROS RECEBIDOS|21", "005|LOJA SUL|4.1.01.001 - ALUGUEL|12",
                                  "005|LOJA SUL|4.1.01.002 - ENERGIA|13"}));
    // Row 1 is the first data row; its pair's first member, the branch text, is filled.
    const auto pair = linhaContaCaixa(list, 1);
    ASSERT_TRUE(pair);
    EXPECT_FALSE(pair->first.isEmpty());

    // A delete of a pair without a row commits all the same; "no" writes nothing.
    boxes.answerNext(MessageBoxAnswer::Yes);
    // Branch 5 has no row for item 14, yet the road still reports success.
    EXPECT_TRUE(deletePair(QStringLiteral("5"), QStringLiteral("14")));
    boxes.answerNext(MessageBoxAnswer::No);
    EXPECT_FALSE(deletePair(QStringLiteral("5"), QStringLiteral("12")));
    boxes.answerNext(MessageBoxAnswer::Yes);
    // The padded texts name the same pair as "5" and "12", so this delete removes the 5|12 row.
    EXPECT_TRUE(deletePair(QStringLiteral("005"), QStringLiteral("000012")));
    EXPECT_EQ(cashRows(), QStringLiteral("1|21|3;5|13|0"));
    // After three road runs, including one refused by its question, no transaction is left open
    // and no error dialog was shown.
    EXPECT_FALSE(gConexao->inTransaction());
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(CashOnDatabase, HostileBoxTextsChangeNothing)
{
    execAll({QStringLiteral("INSERT INTO PRC_FILIAL_GLB_DESP_REC_PARAM VALUES (1, 1, 12, 0)"),
             QStringLiteral("INSERT INTO PRC_FILIAL_GLB_DESP_REC_PARAM VALUES (1, 5, 13, 0)")});
    const QString before = cashRows();
    // Texts shaped like SQL clauses, a run of ten thousand digits, numbers with comma or point, an
    // empty text, letters and zeros: every one is expected to be refused as a code.
    const QStringList hostile{QStringLiteral("5 OR 1=1"), QStringLiteral("5;DELETE FROM PRC_FILIAL_GLB_DESP_REC_PARAM"),
                              QString(10000, QLatin1Char('5')), QStringLiteral("5,0"), QStringLiteral("1.000"), QString(),
                              QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("000")};
    for (const QString &text : hostile) {
        SCOPED_TRACE(text.left(40).toStdString());
        // Each text is tried once as the branch, with a valid item, and once as the item, with a
        // valid branch, so the refusal message tells which box was at fault.
        for (const bool branchSide : {true, false}) {
            const QString branch = branchSide ? text : QStringLiteral("5");
            const QString item = branchSide ? QStringLiteral("13") : text;
            gSQL.clear();
            // The save throws before building any statement, which the empty gSQL afterwards
            // shows.
            try {
                GravaContaCaixaFilial(branch, item);
                ADD_FAILURE() << "the save took the text";
            } catch (const RunTimeError &error) {
                // The clerk is told which box to fill.
                EXPECT_EQ(error.number(), ERRO_DADOS_USUARIO);
                EXPECT_EQ(error.description(), branchSide ? QStringLiteral("Informe o código da filial.")
                                                          : QStringLiteral("Informe o código da conta."));
            }
            EXPECT_TRUE(gSQL.isEmpty());
            errorDialogs.clear();
            // The same pair through the road's delete: the road answers the refusal with one error
            // dialog, reports failure, leaves no transaction open and changes no row.
            boxes.answerNext(MessageBoxAnswer::Yes);
            EXPECT_FALSE(deletePair(branch, item));
            EXPECT_EQ(errorDialogs.size(), 1);
            EXPECT_FALSE(gConexao->inTransaction());
            EXPECT_EQ(cashRows(), before);
        }
    }
}

// ---- page "Fechamento de caixa\Centro de custo" -------------------------------------------------

TEST_P(CashOnDatabase, ClosingItemsLoadApplyAndSave)
{
    // Closing items 12, 13 and 22; branch 5 has centre 4 on item 13 and on item 14, which is no
    // closing item, and branch 1 has centre 3 on item 12; user 8 saved all three.
    execAll({QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 12)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 13)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 22)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 13, 4, 5, 8)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 14, 4, 5, 8)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 12, 3, 1, 8)")});
    // GridArray rows and columns count from 1, so the loops run to rowCount and columnCount
    // inclusive.
    auto lines = [](const GridArray &items) {
        QStringList out;
        for (int r = 1; r <= items.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= items.columnCount(); ++c)
                cells << items.value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    GridArray items;
    // The load resizes the grid to the items found, three rows here, whatever size it had before.
    items.redim(25, 6);
    CarregaDespesasCaixa(items, QStringLiteral("5"));
    // Rows come in description order; column 5 is the branch's centre, filled only for item 13,
    // and branch 5's centre row for item 14 does not show since 14 is no closing item.
    EXPECT_EQ(lines(items), (QStringList{"12|ALUGUEL|4101|4.1.01.001||0", "22|DESCONTOS OBTIDOS|3102|3.1.01.002||0",
                                         "13|ENERGIA|4102|4.1.01.002|4|0"}));

    // The apply with a cost centre, then without one.
    aplicaCentroCustoDespesas(items, QStringLiteral("3"));
    EXPECT_EQ(items.value(2, 5).toString(), QStringLiteral("3"));
    // Row 2, DESCONTOS OBTIDOS, loses its centre before the save.
    items.setValue(2, 5, QString());
    gCdUsuario = 9;
    gConexao->beginTrans();
    // The save replaces branch 5's rows with the grid rows that have a centre, stamped with user
    // 9: items 12 and 13 at centre 3; the item 14 row goes, and branch 1's row is kept.
    EXPECT_EQ(GravaCentroCustoDespesas(items, QStringLiteral("5")), -1);
    gConexao->commitTrans();
    EXPECT_EQ(centreRows(), QStringLiteral("1|12|3|8;5|12|3|9;5|13|3|9"));
    // An empty centre empties every row, so the next save leaves branch 5 with no rows at all.
    aplicaCentroCustoDespesas(items, QString());
    gConexao->beginTrans();
    EXPECT_EQ(GravaCentroCustoDespesas(items, QStringLiteral("5")), -1);
    gConexao->commitTrans();
    EXPECT_EQ(centreRows(), QStringLiteral("1|12|3|8"));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // An item without a reduced account blocks the save, with or without a cost centre.
    exec(QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 14)"));
    // Item 14, now a closing item, makes four rows for branch 1.
    CarregaDespesasCaixa(items, QStringLiteral("1"));
    EXPECT_EQ(items.rowCount(), 4);
    EXPECT_FALSE(ValidaContasFechamentoCaixa(items));
    EXPECT_EQ(boxes.texts(), QStringList{msgContasSemReduzida()});
    // An empty grid also fails the check, but without a message.
    GridArray empty;
    empty.redim(25, 6);
    boxes.clear();
    EXPECT_FALSE(ValidaContasFechamentoCaixa(empty));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Two clerks on one branch's cash-closing cost centres: this one loaded branch 5 and applied a
// centre to every item; the other saved the branch's centres since. This save keeps the other
// clerk's rows and says so; loaded again, the branch saves.
TEST_P(CashOnDatabase, AClosingSaveNeverUndoesAnotherClerksSaveSinceTheLoad)
{
    execAll({QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 12)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 13)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 22)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 13, 4, 5, 8)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 14, 4, 5, 8)")});
    GridArray items;
    items.redim(25, 6);
    LoadedRows loaded;
    // LoadedRows records the branch's rows as loaded, for the road to compare with the rows stored
    // at save time.
    CarregaDespesasCaixa(items, QStringLiteral("5"), &loaded);
    ASSERT_TRUE(loaded.kept());
    aplicaCentroCustoDespesas(items, QStringLiteral("3"));
    // A second connection commits the other clerk's change: on PostgreSQL to the suite's server
    // and schema, on SQLite to the same target as gConexao.
    paramtest::OtherClerk(postgres() ? dbtest::postgresTarget() : gConexao->target(),
                          postgres() ? dbtest::postgresSchema() : QString())
        .save({QStringLiteral("UPDATE PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO SET CD_CENTRO_CTB = 6 WHERE CD_EMP = 1"
                              " AND CD_FILIAL = 5 AND CD_DESP_REC = 13")});
    // The rows after the other clerk's save, which the refused save below must leave unchanged.
    const QString others = centreRows();

    paramtest::ScriptedHost host;
    host.page = ParameterPage::FechamentoCaixa;
    // With host.loaded set, the road can see that the branch's rows changed since the load.
    host.loaded = loaded;
    host.routine = [&](bool) { return GravaCentroCustoDespesas(items, QStringLiteral("5")) != 0; };
    boxes.clear();
    // The refusal ends in the changed-by-another-user message, not in an error dialog, and leaves
    // no transaction open.
    EXPECT_FALSE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), msgAlteradoPorOutroUsuario());
    EXPECT_TRUE(errorDialogs.isEmpty());
    EXPECT_EQ(centreRows(), others);
    EXPECT_FALSE(gConexao->inTransaction());

    // Loading again into host.loaded renews the recorded rows; item 13, in row 3, now shows the
    // other clerk's centre 6.
    CarregaDespesasCaixa(items, QStringLiteral("5"), &host.loaded);
    EXPECT_EQ(items.value(3, 5).toString(), QStringLiteral("6"));
    aplicaCentroCustoDespesas(items, QStringLiteral("3"));
    boxes.clear();
    // With the recorded rows current the same host saves, and all three items of branch 5 take
    // centre 3.
    EXPECT_TRUE(GravaParametrosAba(host));
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), QStringLiteral("Informações atualizadas com sucesso."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_DESP_REC, CD_CENTRO_CTB FROM PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO"
                                    " WHERE CD_FILIAL = 5 ORDER BY 1")),
              QStringLiteral("12|3;13|3;22|3"));
}

// The save through the save road: the check's refusal and a missing branch write nothing.
TEST_P(CashOnDatabase, ClosingSaveThroughTheSaveRoad)
{
    // Item 12 has centre 4 on branch 5 and item 14 has no reduced account.
    execAll({QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 12)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 14)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 12, 4, 5, 8)")});
    const QString before = centreRows();
    struct Case {
        const char *name;
        QString branch;
        bool withoutReduced;
        int dialogs;
        QStringList messages;
    };
    // Without a reduced account the check refuses before any write, so the road shows the check's
    // message and its own failure but no error dialog; a missing or SQL-shaped branch is refused
    // inside the routine and reaches one error dialog.
    const QList<Case> cases{
        {"ItemWithoutReduced", "5", true, 0, {msgContasSemReduzida(), "Transação não efetuada."}},
        {"NoBranchSelected", "", false, 1, {}},
        {"HostileBranch", "5 OR 1=1", false, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GridArray items;
        // The grid is loaded without a redim; the load sizes it.
        CarregaDespesasCaixa(items, QStringLiteral("5"));
        if (!c.withoutReduced)
            items.setValue(1, 3, QStringLiteral("77"));  // AGUA, the item without a reduced account
        aplicaCentroCustoDespesas(items, QStringLiteral("3"));
        paramtest::ScriptedHost host;
        host.page = ParameterPage::FechamentoCaixa;
        host.routine = [&](bool) { return GravaCentroCustoDespesas(items, c.branch) != 0; };
        boxes.clear();
        errorDialogs.clear();
        // The road asks before saving; Yes lets every case reach its routine.
        boxes.answerNext(MessageBoxAnswer::Yes);
        EXPECT_FALSE(GravaParametrosAba(host));
        EXPECT_EQ(errorDialogs.size(), c.dialogs);
        QStringList shown = boxes.texts();
        shown.removeFirst();  // the save road's question
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(centreRows(), before);
        EXPECT_FALSE(gConexao->inTransaction());
    }
}

TEST_P(CashOnDatabase, ComboQueriesListWhatThePagesOffer)
{
    QStringList texts;
    // Each query is run as the pages would assemble it, so a wrong field, table or condition fails
    // here on both back ends.
    for (const AccountComboQuery &q : accountComboQueries()) {
        Recordset rs = gConexao->openRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                                   .arg(q.fields, q.tables, q.condition, q.order));
        QStringList codes;
        for (; !rs.eof(); rs.moveNext())
            codes << rs.value(0).toString();
        texts << QString::fromLatin1(q.combo) + QLatin1Char(' ') + codes.join(QLatin1Char(','));
    }
    // Cost centres 3 and 4; both debit lists offer the expense items and both credit lists the
    // revenue items, each in description order, as AGUA, ALUGUEL, ENERGIA shows.
    EXPECT_EQ(texts, (QStringList{"CBO_CENTRO_CUSTO 3,4", "CboPlanoContasDeb 14,12,13", "CboContasDebDePara 14,12,13",
                                  "CboPlanoContasCred 22,21", "CboContasCredDePara 22,21"}));
}

// ---- page "Natureza de movimentação" ------------------------------------------------------------

class NatureOnDatabase : public CashOnDatabase {
protected:
    void SetUp() override
    {
        CashOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Natures 12 to 14 are active and 15 has STS_MOV 1; nature 12 has no account row; nature
        // 15 has a full row, so only its status keeps it out of the lists.
        execAll({QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (12, 'Venda a vista', 0)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (13, 'Compra', 0)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (14, 'Transferencia', 0)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP (CD_MOV_OP, DS_MOV_OP, STS_MOV) VALUES (15, 'Inativa', 1)"),
                 // Nature 13: type 0 fully mapped with the counterpart flag at 1; type 2 without a
                 // debit item and with the credit cost-centre flag; nature 14 without plan items.
                 QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB VALUES (13, '4.1.01.001', 4101, '3.1.01.001', 3101, 0,"
                                " 'COMPRA DE MERCADORIA', 1, 0, 1, 12, 21, 1)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB VALUES (13, '9.9', NULL, '', NULL, 2, 'SEM DEBITO', 0, 1, 0,"
                                " 0, 22, NULL)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB VALUES (14, 'X', 1, 'Y', 2, 0, 'SEM PLANO', 0, 0, 0, NULL,"
                                " NULL, 0)"),
                 QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB VALUES (15, 'X', 1, 'Y', 2, 0, 'INATIVA', 0, 0, 0, 12, 21, 0)")});
    }

    QString natureRows(int nature)
    {
        // Every column of the nature's rows, one per account type, in type order.
        return rowsOf(QStringLiteral("SELECT * FROM GLB_MOV_OP_CNT_CTB WHERE CD_MOV_OP = %1 ORDER BY TIPO_CONTA").arg(nature));
    }
};

// The page's state as one line: boxes, labels, items, flags (ticked/enabled), warnings.
inline QString pageLine(const NaturePage &p)
{
    // A flag shows as "x" when ticked or "-" when not, followed by "(off)" when disabled; the four
    // flags come in the order use-branch-centre, credit, debit, counterpart.
    auto box = [](bool ticked, bool enabled) {
        return QString(ticked ? QLatin1Char('x') : QLatin1Char('-')) + (enabled ? QString() : QStringLiteral("(off)"));
    };
    return QStringList{p.natureLabel, p.description, p.debitAccount, p.debitReduced, p.creditAccount, p.creditReduced,
                       p.debitItemLabel, p.creditItemLabel, p.debitItem, p.creditItem,
                       box(p.useBranchCentre, true) + box(p.creditCentre, p.creditCentreEnabled)
                           + box(p.debitCentre, p.debitCentreEnabled) + box(p.noCounterpartCode, true),
                       QString(p.debitWarning ? QStringLiteral("warnD") : QString())
                           + (p.creditWarning ? QStringLiteral("warnC") : QString())}
        .join(QLatin1Char('|'));
}

TEST_P(NatureOnDatabase, LoadFillsThePageFromTheStoredRow)
{
    struct Case {
        const char *name;
        qint32 nature;
        int type;
        QString line;
    };
    // Five-digit nature label with its description; an item of 0 or NULL shows empty with a
    // warning on its side; credit and debit flags disable each other; an unknown nature empties
    // even the label. Each case's page holds stale values first, so every field the load clears is
    // seen.
    const QList<Case> cases{
        {"NoRow", 12, 0, "00012 - Venda a vista||||||Cod. Conta:|Cod. Conta:|||----|"},
        {"Mapped", 13, 0,
         "00013 - Compra|COMPRA DE MERCADORIA|4.1.01.001|4101|3.1.01.001|3101|Cod. Conta:12|Cod. Conta:21|12|21|"
         "x-(off)xx|"},
        {"DebitItemZeroAndCreditFlag", 13, 2, "00013 - Compra|SEM DEBITO|9.9||||Cod. Conta:|Cod. Conta:22||22|xx-(off)-|warnD"},
        {"NoPlanItems", 14, 0, "00014 - Transferencia|SEM PLANO|X|1|Y|2|Cod. Conta:|Cod. Conta:|||----|warnDwarnC"},
        {"UnknownNature", 99, 0, "||||||Cod. Conta:|Cod. Conta:|||----|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NaturePage page;
        page.description = QStringLiteral("old");
        page.debitItem = QStringLiteral("13");
        setCentreFlag(page, NatureSide::Debit, true);
        page.debitWarning = true;
        // The load overwrites the stale description, debit item, debit flag and warning set just
        // above.
        CarregaContasNatureza(page, c.nature, c.type);
        EXPECT_EQ(pageLine(page), c.line);
    }
}

TEST_P(NatureOnDatabase, CostCentreFlagsReactToEveryChange)
{
    struct Step {
        NatureSide side;
        bool ticked;
        QString flags;  // use, credit, debit, counterpart
    };
    // Ticking credit ticks the use-branch flag and disables debit; unticking credit enables debit
    // again but keeps the use-branch flag.
    const QList<Step> steps{
        {NatureSide::Credit, true, "xx-(off)-"},
        {NatureSide::Credit, false, "x---"},
        {NatureSide::Debit, true, "x-(off)x-"},
        // Set by the window while the partner is ticked: the partner's reaction unticks this one.
        {NatureSide::Credit, true, "x---"},
        {NatureSide::Debit, false, "x---"},  // no change of state, no reaction
    };
    NaturePage page;
    for (const Step &s : steps) {
        setCentreFlag(page, s.side, s.ticked);
        // Field 10 of the page line is the four flags.
        EXPECT_EQ(pageLine(page).section(QLatin1Char('|'), 10, 10), s.flags);
    }
    // The after-save clearing unticks all four flags, the use-branch flag too, and leaves each
    // enabled.
    limpaContasNaturezaAposGravar(page);
    EXPECT_EQ(pageLine(page).section(QLatin1Char('|'), 10, 10), QStringLiteral("----"));
}

TEST_P(NatureOnDatabase, ApplyFillsTheSideFromThePlanItem)
{
    NaturePage page;
    page.debitItem = QStringLiteral("13");
    page.creditItem = QStringLiteral("77");
    page.creditAccount = QStringLiteral("kept");
    // Choosing a plan item fills its side's account, reduced account and "Cod.Conta: " label,
    // which is spaced unlike the load's "Cod. Conta:" label.
    clicaComboPlano(page, NatureSide::Debit);
    clicaComboPlano(page, NatureSide::Credit);
    EXPECT_EQ(page.debitAccount, QStringLiteral("4.1.01.002"));
    EXPECT_EQ(page.debitReduced, QStringLiteral("4102"));
    EXPECT_EQ(page.debitItemLabel, QStringLiteral("Cod.Conta: 13"));
    // Item 77 is not in the plan: the credit side's account is emptied, its earlier "kept" value
    // included, and the label keeps only its prefix.
    EXPECT_EQ(page.creditAccount, QString());
    EXPECT_EQ(page.creditItemLabel, QStringLiteral("Cod.Conta:"));
    page.creditItem.clear();
    page.creditItemLabel = QStringLiteral("unchanged");
    // Applying an empty item changes nothing on that side.
    aplicaContaPlano(page, NatureSide::Credit);
    EXPECT_EQ(page.creditItemLabel, QStringLiteral("unchanged"));
}

TEST_P(NatureOnDatabase, ChecksBeforeTheSaveInOrder)
{
    struct Case {
        const char *name;
        QString description;
        bool natureSelected;
        QString debit;
        QString credit;
        int perBranch;
        bool linkTicked;
        bool linkBranch;
        NatureCheck result;
        QString message;  // "error" for the raised data error
    };
    // The checks run in order: description first, even blank and with no nature; then the nature,
    // which raises a data error instead of returning; then at least one item; then, in per-branch
    // mode only, the link's branch. A ticked link outside per-branch mode is not checked.
    const QList<Case> cases{
        {"NoDescriptionFirst", "  ", false, "", "", 0, false, false, NatureCheck::NoDescription, msgNaturezaSemDescricao()},
        {"NoNature", "X", false, "", "", 0, false, false, NatureCheck::Passed, "error"},
        {"NoItem", "X", true, "", "", 0, false, false, NatureCheck::NoItem, msgSelecioneContaContabil()},
        {"OneItemEnough", "X", true, "", "21", 0, true, false, NatureCheck::Passed, ""},
        {"LinkWithoutBranch", "X", true, "12", "", 1, true, false, NatureCheck::NoLinkBranch, msgSelecioneFilialVinculo()},
        {"LinkWithBranch", "X", true, "12", "", 1, true, true, NatureCheck::Passed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        NaturePage page;
        page.description = c.description;
        page.debitItem = c.debit;
        page.creditItem = c.credit;
        // A raised error skips the comparison of the result and is checked in the handler instead.
        try {
            EXPECT_EQ(validaNaturezaMov(page, c.natureSelected, c.perBranch, c.linkTicked, c.linkBranch), c.result);
            EXPECT_EQ(boxes.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        } catch (const RunTimeError &error) {
            EXPECT_EQ(c.message, QStringLiteral("error"));
            EXPECT_EQ(error.number(), ERRO_DADOS_USUARIO);
            EXPECT_EQ(error.source(), QStringLiteral("Parametrização de contas contábeis"));
            EXPECT_EQ(error.description(), QStringLiteral("Escolha uma natureza de movimentação."));
        }
    }
}

TEST_P(NatureOnDatabase, SaveReplacesTheRowKeepingTheCounterpartFlag)
{
    NaturePage page;
    CarregaContasNatureza(page, 13, 0);
    // The stored description is trimmed and upper-cased with its quote kept, and the reduced box
    // is trimmed to 4102.
    page.description = QStringLiteral("  compra d'agua ");
    page.debitReduced = QStringLiteral(" 4102 ");
    page.debitItem = QStringLiteral("13");
    gConexao->beginTrans();
    // The loaded credit side, centre flags, credit item and counterpart flag go back unchanged;
    // only the debit side and description change, and the type 2 row is left alone.
    EXPECT_EQ(GravaContasNaturezaMov(page, 13, 0, 0), -1);
    // A new row takes the table's default; only a revenue item with empty boxes stores empty
    // texts and nulls.
    NaturePage onlyRevenue;
    onlyRevenue.description = QStringLiteral("receita");
    onlyRevenue.creditItem = QStringLiteral("22");
    EXPECT_EQ(GravaContasNaturezaMov(onlyRevenue, 12, 3, 0), -1);
    gConexao->commitTrans();
    EXPECT_EQ(natureRows(13),
              QStringLiteral("13|4.1.01.001|4102|3.1.01.001|3101|0|COMPRA D'AGUA|1|0|1|13|21|1;"
                             "13|9.9|NULL||NULL|2|SEM DEBITO|0|1|0|0|22|NULL"));
    // A new row for nature 12, type 3: empty debit texts, NULL reduced accounts and debit item,
    // the counterpart flag at 0.
    EXPECT_EQ(natureRows(12), QStringLiteral("12||NULL||NULL|3|RECEITA|0|0|0|NULL|22|0"));

    // In the per-branch mode the page's flag goes to every row of the nature.
    page.noCounterpartCode = false;
    gConexao->beginTrans();
    // Per-branch mode 1 writes the page's counterpart flag to every row of nature 13, the type 2
    // row's NULL included.
    EXPECT_EQ(GravaContasNaturezaMov(page, 13, 0, 1), -1);
    gConexao->commitTrans();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT FROM GLB_MOV_OP_CNT_CTB WHERE CD_MOV_OP = 13"
                                    " ORDER BY TIPO_CONTA")),
              QStringLiteral("0;0"));

    // A reduced box that is no whole number is refused before any statement.
    const QString before = natureRows(13);
    // A letter, a thousands point or an SQL-shaped tail each make the reduced box no whole number.
    for (const QString &bad : {QStringLiteral("12a"), QStringLiteral("1.000"), QStringLiteral("1 OR 1=1")}) {
        SCOPED_TRACE(bad.toStdString());
        NaturePage wrong = page;
        wrong.creditReduced = bad;
        gSQL.clear();
        // The refusal comes before any statement, so gSQL stays empty and the rows stay as they
        // were.
        EXPECT_THROW(GravaContasNaturezaMov(wrong, 13, 0, 0), RunTimeError);
        EXPECT_TRUE(gSQL.isEmpty());
    }
    EXPECT_EQ(natureRows(13), before);
}

TEST_P(NatureOnDatabase, FiltersListTheNaturesTheyName)
{
    struct Case {
        const char *name;
        NatureFilter filter;
        QString codes;
    };
    // Active leaves out inactive 15; without-row leaves only 12, the active nature with no account
    // row; linked-to-plan leaves 13 only, since nature 14's items are NULL.
    const QList<Case> cases{
        {"Active", NatureFilter::Active, "12;13;14"},
        {"WithoutRow", NatureFilter::ActiveWithoutRow, "12"},
        {"LinkedToPlan", NatureFilter::ActiveLinkedToPlan, "13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NatureListQuery q = natureListQuery(c.filter);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT CD_MOV_OP FROM %1 WHERE %2 ORDER BY CD_MOV_OP").arg(q.tables, q.condition)), c.codes);
    }
    // Ticking a filter's box keeps that filter; unticking one returns to the plain active list.
    EXPECT_EQ(natureFilterAfterClick(NatureFilter::ActiveWithoutRow, true), NatureFilter::ActiveWithoutRow);
    EXPECT_EQ(natureFilterAfterClick(NatureFilter::ActiveLinkedToPlan, false), NatureFilter::Active);
}

TEST_P(NatureOnDatabase, LinkFrameSavesLoadsAndDeletes)
{
    auto linkRows = [this] {
        return rowsOf(QStringLiteral("SELECT * FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL ORDER BY CD_FILIAL"));
    };
    // The frame as one line: caption, tick, the six side labels and both replacement items.
    auto frameLine = [](const NatureLinkFrame &f) {
        return QStringList{linkBoxCaption(f), f.ticked ? QStringLiteral("x") : QStringLiteral("-"), f.debitAccountLabel,
                           f.debitReducedLabel, f.debitCodeLabel, f.creditAccountLabel, f.creditReducedLabel,
                           f.creditCodeLabel, f.debitReplacement, f.creditReplacement}
            .join(QLatin1Char('|'));
    };
    NaturePage page;
    page.debitItem = QStringLiteral("12");
    page.creditItem = QStringLiteral("21");
    NatureLinkFrame frame;

    // No branch chosen: the load refuses.
    EXPECT_FALSE(CarregaVinculoFilialNatureza(frame, 13, 0));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Selecione a Filial!")});

    // "Gravar Vínculo" unticked: the save writes nothing.
    frame.branch = QStringLiteral("5");
    frame.linkBranch = 5;
    // Unticked, the save reports success and writes no row.
    EXPECT_EQ(GravaVinculoFilialNatureza(frame, page, 13, 0), -1);
    EXPECT_EQ(linkRows(), QString());

    // The box's click on the save road, as the window runs it.
    const NaturePage *shown = &page;
    const auto clicaVinculoFilial = [&](NatureLinkFrame &f, const NaturePage &p, qint32 nature, int type) {
        shown = &p;
        // linkClickWrite picks nothing, a save or a delete from the frame's tick and caption.
        const LinkClick click = linkClickWrite(f);
        if (click == LinkClick::Nothing)
            return;
        const ParameterWrite write = click == LinkClick::Save ? ParameterWrite::NatureLinkSave : ParameterWrite::NatureLinkDelete;
        paramtest::ScriptedHost host;
        host.page = ParameterPage::NaturezasMovimentacao;
        host.written = [&](ParameterWrite) { return natureLinkRows(nature, type, f.linkBranch); };
        host.write = [&](ParameterWrite w) {
            return w == ParameterWrite::NatureLinkDelete ? ExcluiVinculoFilialNatureza(f, nature, type)
                                                         : GravaVinculoFilialNatureza(f, *shown, nature, type) != 0;
        };
        // Only a delete that the road completed resets the frame.
        if (GravaParametrosAba(host, write) && write == ParameterWrite::NatureLinkDelete)
            vinculoExcluido(f);
    };

    // Ticked without a debit item: the message, nothing written.
    boxes.clear();
    frame.ticked = true;
    NaturePage noDebit = page;
    noDebit.debitItem.clear();
    clicaVinculoFilial(frame, noDebit, 13, 0);
    // The missing debit item stops the click before any write, with a single message.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Informe a conta contábil a Débito/Despesas.")});
    EXPECT_EQ(linkRows(), QString());

    // Ticked with both items: written at once, in a transaction of its own.
    boxes.clear();
    frame.creditReplacement = QStringLiteral("22");
    clicaVinculoFilial(frame, page, 13, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vinculo Gravado com sucesso.")});
    // Nature, branch, type, the page's items 12 and 21, no debit replacement and credit
    // replacement 22.
    EXPECT_EQ(linkRows(), QStringLiteral("13|5|0|12|21|NULL|22"));
    EXPECT_FALSE(gConexao->inTransaction());

    // The load finds it: "Excluir Vínculo", unticked, the debit side at its bare prefixes.
    EXPECT_TRUE(CarregaVinculoFilialNatureza(frame, 13, 0));
    EXPECT_EQ(frameLine(frame), QStringLiteral("Excluir Vínculo|-|Contabil: |Reduzida: |Cod.Conta: |Contábil: 3.1.01.002|"
                                               "Reduzida: 3102|Cod.Conta: 22||22"));

    // The display of a chosen replacement item; a text that is no number shows as it stands.
    frame.debitReplacement = QStringLiteral("14");
    mostraItemVinculo(frame, NatureSide::Debit);
    // Item 14's account '0042' reads as a number and loses its zeros, and its NULL reduced account
    // shows empty.
    EXPECT_EQ(frame.debitAccountLabel, QStringLiteral("Contábil: 42"));
    EXPECT_EQ(frame.debitReducedLabel, QStringLiteral("Reduzida: "));
    EXPECT_EQ(frame.debitCodeLabel, QStringLiteral("Cod.Conta: 14"));
    frame.debitReplacement = QStringLiteral("12");
    mostraItemVinculo(frame, NatureSide::Debit);
    EXPECT_EQ(frame.debitAccountLabel, QStringLiteral("Contábil: 4.1.01.001"));

    // The delete: "no" keeps the row and the tick; "yes" deletes it and resets the frame.
    boxes.clear();
    // Ticked with the delete caption, the click is a delete, put to the road's question.
    frame.ticked = true;
    boxes.answerNext(MessageBoxAnswer::No);
    clicaVinculoFilial(frame, page, 13, 0);
    EXPECT_EQ(linkRows(), QStringLiteral("13|5|0|12|21|NULL|22"));
    EXPECT_TRUE(frame.ticked);
    boxes.answerNext(MessageBoxAnswer::Yes);
    clicaVinculoFilial(frame, page, 13, 0);
    EXPECT_EQ(linkRows(), QString());
    // After the delete the frame is back at its saving caption with every label bare and both
    // replacement items empty.
    EXPECT_EQ(frameLine(frame), QStringLiteral("Gravar Vínculo|-|Contabil: |Reduzida: |Cod.Conta: |Contabil: |Reduzida: |"
                                               "Cod.Conta: ||"));

    // A link without its revenue replacement is not found: the caption stays, the tick too.
    exec(QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB_PRC_FILIAL VALUES (13, 5, 0, 12, 21, 13, NULL)"));
    // The stored row lacks its credit replacement, so the load returns true but does not switch to
    // the delete.
    frame.ticked = true;
    EXPECT_TRUE(CarregaVinculoFilialNatureza(frame, 13, 0));
    EXPECT_EQ(linkBoxCaption(frame), QStringLiteral("Gravar Vínculo"));
    EXPECT_TRUE(frame.ticked);
    EXPECT_TRUE(errorDialogs.isEmpty());
}

// ---- page "Natureza de movimentação" through its controls ----------------------------------------

// The save road's window side for page 11: the page's two routines, its emptying between them.
class NaturePageHost : public paramtest::ScriptedHost {
public:
    explicit NaturePageHost(NatureAccountsPage &page) : mPage(page)
    {
        this->page = ParameterPage::NaturezasMovimentacao;
        // The road's flag for the second run is passed straight on to the page's routine.
        routine = [this](bool second) { return mPage.saveRoutine(second); };
    }
    void afterFirstRoutine(int p) override
    {
        ScriptedHost::afterFirstRoutine(p);
        // The base host's step runs before the page empties its boxes and flags.
        mPage.afterNatureSaved();
    }

private:
    NatureAccountsPage &mPage;
};

TEST_P(NatureOnDatabase, PageLoadsChecksAndSavesThroughItsControls)
{
    NatureAccountsPage page;
    page.reset();
    // The page's four plan-item combos are filled from the database; no cost-centre combo is
    // passed.
    CarregaCombosContas(nullptr, page.CboPlanoContasDeb, page.CboContasDebDePara, page.CboPlanoContasCred,
                        page.CboContasCredDePara);
    // Eight account types, the page starting on type 0.
    EXPECT_EQ(page.CboTipoConta->count(), 8);
    EXPECT_EQ(page.CboTipoConta->currentText(), QStringLiteral("0 - Estoque"));
    ASSERT_EQ(page.LstGlbMovOp->listCount(), 3);
    // The Prosoft frame and the counterpart box stay hidden on this page.
    EXPECT_FALSE(page.FrameProsoft->isVisibleTo(&page));
    EXPECT_FALSE(page.ChkCodTerceiroArqTexto->isVisibleTo(&page));
    EXPECT_EQ(page.ChkVincFilial->text(), QStringLiteral("Gravar Vínculo"));

    // Nature 13 (COMPRA), type 2: no debit item, the credit flag ticked.
    const int compra = [&] {
        for (int i = 0; i < page.LstGlbMovOp->listCount(); ++i)
            if (page.LstGlbMovOp->itemData(i) == 13)
                return i;
        return -1;
    }();
    ASSERT_GE(compra, 0);
    EXPECT_EQ(page.LstGlbMovOp->entryText(compra), QStringLiteral("COMPRA"));
    // One click on the nature loads it, in place of the nature loaded before (the list's order
    // is the back end's).
    if (page.LstGlbMovOp->listIndex() == compra)
        clickListItem(page.LstGlbMovOp, compra == 0 ? 1 : 0);
    // Something other than nature 13 must be loaded before the click, for the click to change the
    // loaded nature.
    ASSERT_NE(page.LBL_DS_MOV_OP->text(), QStringLiteral("00013 - Compra"));
    clickListItem(page.LstGlbMovOp, compra);
    EXPECT_EQ(page.LBL_DS_MOV_OP->text(), QStringLiteral("00013 - Compra"));
    // Changing the type keeps the nature and loads its type 2 row.
    chooseComboItem(page.CboTipoConta, 2);
    EXPECT_EQ(page.LBL_DS_MOV_OP->text(), QStringLiteral("00013 - Compra"));
    EXPECT_EQ(page.TxtDsMovimentacaoContabil->text(), QStringLiteral("SEM DEBITO"));
    // The debit warning label shows, since the type 2 row's debit item is 0; the credit side has
    // item 22.
    EXPECT_TRUE(page.LBL_VINC_PLANO_DEB->isVisibleTo(&page));
    EXPECT_FALSE(page.LBL_VINC_PLANO_CRED->isVisibleTo(&page));
    EXPECT_EQ(boundCode(*page.CboPlanoContasCred), QStringLiteral("22"));
    EXPECT_EQ(page.CboPlanoContasCred->currentText(), QStringLiteral("DESCONTOS OBTIDOS"));
    EXPECT_EQ(boundCode(*page.CboPlanoContasDeb), QString());
    EXPECT_TRUE(page.ChkAplicarCentroCustoCredito->isChecked());
    EXPECT_FALSE(page.ChkAplicarCentroCustoDebito->isEnabled());
    EXPECT_TRUE(page.ChkUtilizarCentroCustoVinculadoFilial->isChecked());

    // The user's click on the credit flag: the debit flag enabled again, the branch flag kept.
    clickButton(page.ChkAplicarCentroCustoCredito);
    // The click unticks credit and enables debit again; the use-branch flag stays ticked.
    EXPECT_TRUE(page.ChkAplicarCentroCustoDebito->isEnabled());
    EXPECT_TRUE(page.ChkUtilizarCentroCustoVinculadoFilial->isChecked());
    // Ticking debit disables credit in turn.
    clickButton(page.ChkAplicarCentroCustoDebito);
    EXPECT_FALSE(page.ChkAplicarCentroCustoCredito->isEnabled());

    // Choosing a debit item applies it; the reduced box takes digits only.
    chooseComboItemWithData(page.CboPlanoContasDeb, QStringLiteral("13"));
    // The chosen debit item 13 fills its account, reduced account and label.
    EXPECT_EQ(page.TXT_NR_CONTA_MOV_OP_DEB->text(), QStringLiteral("4.1.01.002"));
    EXPECT_EQ(page.TXT_NR_CONTA_RED_MOV_OP_DEB->text(), QStringLiteral("4102"));
    EXPECT_EQ(page.LBL_CNT_DEB->text(), QStringLiteral("Cod.Conta: 13"));
    // The whole pasted text is refused, not just its non-digits, so the box stays empty.
    page.TXT_NR_CONTA_RED_MOV_OP_CRED->clear();
    page.TXT_NR_CONTA_RED_MOV_OP_CRED->insert(QStringLiteral("1 OR 1=1"));
    EXPECT_EQ(page.TXT_NR_CONTA_RED_MOV_OP_CRED->text(), QString());

    // The save through the road: the row replaced, the boxes and flags emptied, the rest kept.
    NaturePageHost host(page);
    // The save is requested through the road with the host that empties the page between the
    // routine runs.
    page.saveRequested = [&] { GravaParametrosAba(host); };
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(page.CmdGravarMovOpContas);
    // The type 2 row takes the page as left: debit item 13 with its accounts, credit item 22 with
    // an empty account and NULL reduced account, the counterpart flag at 0.
    EXPECT_EQ(natureRows(13).section(QLatin1Char(';'), 1, 1),
              QStringLiteral("13|4.1.01.002|4102||NULL|2|SEM DEBITO|1|0|1|13|22|0"));
    EXPECT_EQ(page.TxtDsMovimentacaoContabil->text(), QString());
    EXPECT_EQ(page.TXT_NR_CONTA_MOV_OP_DEB->text(), QString());
    // After the save the flags are unticked and enabled, while the nature label and the debit
    // combo's choice stay.
    EXPECT_FALSE(page.ChkAplicarCentroCustoDebito->isChecked());
    EXPECT_TRUE(page.ChkAplicarCentroCustoCredito->isEnabled());
    EXPECT_EQ(page.LBL_DS_MOV_OP->text(), QStringLiteral("00013 - Compra"));
    EXPECT_EQ(boundCode(*page.CboPlanoContasDeb), QStringLiteral("13"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));

    // Again at once: the description is missing.
    boxes.clear();
    // The description was emptied, so the check stops the save; only its message shows, with no
    // question from the road before it.
    clickButton(page.CmdGravarMovOpContas);
    EXPECT_EQ(boxes.texts(), QStringList{msgNaturezaSemDescricao()});

    // A filter that leaves no nature: the save reports the missing nature on the error road.
    execAll({QStringLiteral("INSERT INTO GLB_MOV_OP_CNT_CTB (CD_MOV_OP, TIPO_CONTA) VALUES (12, 0)")});
    // With an account row for nature 12 no active nature lacks a row, so the without-row filter
    // empties the list and no nature can be selected.
    setCheckedByClick(page.Chk_NaturezaSemConta, true);
    EXPECT_EQ(page.LstGlbMovOp->listCount(), 0);
    page.TxtDsMovimentacaoContabil->setText(QStringLiteral("X"));
    // The missing nature is raised as an error, which the road shows in one error dialog.
    clickButton(page.CmdGravarMovOpContas);
    ASSERT_EQ(errorDialogs.size(), 1);
    // Unticking the filter lists the three active natures again.
    setCheckedByClick(page.Chk_NaturezaSemConta, false);
    EXPECT_EQ(page.LstGlbMovOp->listCount(), 3);
}

// ---- the cash pages through their controls -------------------------------------------------------

TEST_P(CashOnDatabase, CashAccountsPageThroughItsControls)
{
    // Branch 1 already has revenue item 21 saved.
    exec(QStringLiteral("INSERT INTO PRC_FILIAL_GLB_DESP_REC_PARAM VALUES (1, 1, 21, 0)"));
    CashAccountsPage page;
    page.reset();
    // Entering the page fills the saved-pairs list: its header and the one stored pair.
    page.enterPage();
    FlexGridModel &list = *page.MSHCNTPARAM->grid();
    // Column 3 holds the item code and is hidden.
    EXPECT_EQ(list.colWidth(3), 0);
    ASSERT_EQ(list.rows(), 2);
    EXPECT_EQ(list.textMatrix(1, 0), QStringLiteral("001"));

    // A double click on the header fills nothing (leaving the empty branch box for the grid
    // writes its "0"); on a line it fills both boxes.
    doubleClickGridCell(page.MSHCNTPARAM, 0);
    EXPECT_EQ(page.TXT_FILIAL->text(), QStringLiteral("0"));
    EXPECT_EQ(page.LBL_FILIAL->text(), QString());
    EXPECT_EQ(page.TXT_CD_CNT->text(), QString());
    // The line fills the branch box padded to three digits, the item box padded to six, and both
    // labels.
    doubleClickGridCell(page.MSHCNTPARAM, 1);
    EXPECT_EQ(page.TXT_FILIAL->text(), QStringLiteral("001"));
    EXPECT_EQ(page.LBL_FILIAL->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(page.TXT_CD_CNT->text(), QStringLiteral("000021"));
    EXPECT_EQ(page.LBL_CNT_HIST->text(), QStringLiteral("3.1.01.001 - JUROS RECEBIDOS"));

    // The item search: a pick fills the box; nothing picked changes nothing.
    page.itemSearch = [] { gPesqRetorno1 = 13; };
    // The search's pick arrives through gPesqRetorno1 and is padded into the item box.
    clickButton(page.Cmd_Pesq_cnt_contab);
    EXPECT_EQ(page.TXT_CD_CNT->text(), QStringLiteral("000013"));
    // An empty pick leaves the box as it was.
    page.itemSearch = [] { gPesqRetorno1 = QVariant(); };
    clickButton(page.Cmd_Pesq_cnt_contab);
    EXPECT_EQ(page.TXT_CD_CNT->text(), QStringLiteral("000013"));

    // The save through the road adds the pair, then the list is refilled and the boxes emptied.
    paramtest::ScriptedHost host;
    host.page = ParameterPage::ContasCaixa;
    host.routine = [&](bool) { return page.saveRoutine(); };
    page.saveRequested = [&] {
        if (GravaParametrosAba(host))
            page.resetAfterSave();
    };
    boxes.answerNext(MessageBoxAnswer::Yes);
    // The pair in the boxes, branch 001 and item 13, is saved; the list is refilled to three rows
    // and the boxes are emptied.
    clickButton(page.cmd_Gravar_param_contas);
    EXPECT_EQ(cashRows(), QStringLiteral("1|13|0;1|21|0"));
    EXPECT_EQ(list.rows(), 3);
    EXPECT_EQ(page.TXT_FILIAL->text(), QString());

    // The delete of the pair in the boxes, on the same road.
    page.writeRequested = [&](ParameterWrite write) {
        // The delete reads the page's stored row for the pair before writing.
        host.written = [&](ParameterWrite) { return page.savedRows(); };
        host.write = [&](ParameterWrite) { return page.deleteRoutine(); };
        if (GravaParametrosAba(host, write))
            page.resetAfterSave();
    };
    page.TXT_FILIAL->setText(QStringLiteral("1"));
    page.TXT_CD_CNT->setText(QStringLiteral("21"));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);
    // The typed branch "1" and item "21" name the stored pair, which the delete removes.
    clickButton(page.cmd_excluir_param_contas);
    EXPECT_EQ(cashRows(), QStringLiteral("1|13|0"));
    EXPECT_EQ(list.rows(), 2);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Informações atualizadas com sucesso."));

    // The boxes take digits, comma and point only, typed or pasted.
    page.TXT_FILIAL->clear();
    page.TXT_FILIAL->insert(QStringLiteral("5 OR 1=1"));
    // The whole pasted text is refused, leaving the box empty.
    EXPECT_EQ(page.TXT_FILIAL->text(), QString());
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(CashOnDatabase, CashClosingPageThroughItsControls)
{
    execAll({QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 12)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC VALUES (1, 13)"),
             QStringLiteral("INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO VALUES (1, 13, 4, 5, 8)"),
             QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON) VALUES (1, 'GRUPO A', 0)"),
             QStringLiteral("INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON) VALUES (2, 'GRUPO B', 0)"),
             QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 5, 1)"),
             QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 2)"),
             QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 1)"),
             QStringLiteral("INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (7, 2)")});
    // limpaGrades counts how often the page asks for its grids to be emptied.
    CashClosingPage page;
    int limpaGrades = 0;
    page.limpaGrades = [&] { ++limpaGrades; };
    page.reset();
    // Reset sizes the item grid to 25 empty rows.
    EXPECT_EQ(page.items.rowCount(), 25);
    // The group list is filled for user 7, who has both groups.
    CarregaGruposEconomicos(*page.LST_GRP_ECON_FECHA, gCdUsuario);
    ASSERT_EQ(page.LST_GRP_ECON_FECHA->listCount(), 2);

    // Ticking a group lists its branches and loads the first.
    clickListItem(page.LST_GRP_ECON_FECHA, 0, ListSpot::CheckBox);
    // Only branch 5 belongs to the ticked group; the page loads its two closing items, with item
    // 13's centre 4 in row 2.
    ASSERT_EQ(page.LST_FILIAIS_FECH_CAIXA->listCount(), 1);
    EXPECT_EQ(page.LST_FILIAIS_FECH_CAIXA->itemData(0), 5);
    // Once for the groups' own fill (every branch listed, the first loaded), once for the tick.
    EXPECT_EQ(limpaGrades, 2);
    ASSERT_EQ(page.items.rowCount(), 2);
    EXPECT_EQ(page.items.value(2, 5).toString(), QStringLiteral("4"));

    // The combo keeps its choice over a reload; the apply writes it into every item row.
    CarregaCombosContas(page.CBO_CENTRO_CUSTO, nullptr, nullptr, nullptr, nullptr);
    // The centre is chosen by its bound code; the reload must keep both code and caption.
    chooseBound(*page.CBO_CENTRO_CUSTO, QStringLiteral("3"));
    page.combosReloadRequested();
    EXPECT_EQ(boundCode(*page.CBO_CENTRO_CUSTO), QStringLiteral("3"));
    EXPECT_EQ(page.CBO_CENTRO_CUSTO->currentText(), QStringLiteral("LOJAS"));
    // The apply writes centre 3 into column 5 of both item rows.
    clickButton(page.CmdDescAplicar);
    EXPECT_EQ(page.items.value(1, 5).toString(), QStringLiteral("3"));
    EXPECT_EQ(page.items.value(2, 5).toString(), QStringLiteral("3"));

    // The save through the road rewrites the branch's rows with the saving user.
    paramtest::ScriptedHost host;
    host.page = ParameterPage::FechamentoCaixa;
    host.routine = [&](bool) { return page.saveRoutine(); };
    page.saveRequested = [&] {
        if (GravaParametrosAba(host))
            page.resetAfterSave();
    };
    // The road's question is answered Yes before the click starts the save.
    boxes.answerNext(MessageBoxAnswer::Yes);
    clickButton(page.CMD_GRAVAR_CENTRO_CUSTO);
    // Branch 5's rows are rewritten with centre 3 and user 7; the centre 4 row saved by user 8 is
    // gone.
    EXPECT_EQ(centreRows(), QStringLiteral("5|12|3|7;5|13|3|7"));
    // After the save the page empties its item grid.
    EXPECT_TRUE(page.items.value(1, 1).toString().isEmpty());
    EXPECT_TRUE(errorDialogs.isEmpty());
}

} // namespace cashtest
