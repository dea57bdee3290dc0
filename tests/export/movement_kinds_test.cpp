/*
 * Checks the movement-kind tables and the linked-kind ticking. The fixed table must hold 28 kinds
 * coded 1 to 28 with exact texts. The cash-closing and financial lists and groups must hold set
 * codes in set orders. withLinkedKinds, given codes, their ticks and the all-kinds flag, must
 * return the ticks with kind 4 added where kind 2 is ticked.
 */
#include "export/movement_kinds.h"

#include "export_test_rows.h"

#include <gtest/gtest.h>

TEST(TipoMovimento, FixedTableHoldsTheTwentyEightKindsInOrder)
{
    const auto &table = MovementKinds::fixedTable();
    ASSERT_EQ(table.size(), 28);
    // Codes run without gaps, so entry i carries code i + 1; table[0] is code 1.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(table[i].code, i + 1);
    EXPECT_EQ(table[0].text, QStringLiteral("NAO DEFINIDO"));
    EXPECT_EQ(table[1].text, QStringLiteral("MOVIMENTO DE VENDAS"));
    EXPECT_EQ(table[3].text, QStringLiteral("RECBTO DIVERSOS - CARTAO"));
    EXPECT_EQ(table[10].text, QStringLiteral("TRANSFERÊNCIA DE DINHEIRO DA LOJA P/ MATRIZ"));
    EXPECT_EQ(table[21].text, QStringLiteral("DEPOSITO DE RECBTO CH. AVISTA"));
    EXPECT_EQ(table[27].text, QStringLiteral("TRANSFERENCIAS BANCÁRIAS/MUTUOS/ADIANTAMENTOS"));
    // Fixed-table texts carry no outer spaces, unlike the financial list's texts below.
    for (const auto &k : table)
        EXPECT_EQ(k.text, k.text.trimmed()) << k.code;
}

TEST(TipoMovimento, ModeListsAndGroups)
{
    QList<qint32> cash;
    for (const auto &k : MovementKinds::cashClosingList())
        cash << k.code;
    // List order is not sorted; the cash-closing group below is sorted, adds 13 and 14, and lacks
    // 9.
    EXPECT_EQ(cash, (QList<qint32>{2, 4, 12, 8, 9, 10, 11}));

    const auto &fin = MovementKinds::financialList();
    ASSERT_EQ(fin.size(), 16);
    EXPECT_EQ(fin.first().code, 3);
    EXPECT_EQ(fin.first().text, QStringLiteral("MOVIMENTO RECBTO CREDIARIO - CHEQUES "));
    // Every financial text except the last ends in a space, so exact comparisons must keep it.
    for (int i = 0; i + 1 < fin.size(); ++i)
        EXPECT_TRUE(fin[i].text.endsWith(QLatin1Char(' '))) << fin[i].code;
    EXPECT_EQ(fin.last().text, QStringLiteral("TRANSFERENCIAS BANCÁRIAS/MUTUOS/ADIANTAMENTOS"));

    EXPECT_EQ(MovementKinds::cashClosingGroup(), (QList<qint32>{2, 4, 8, 10, 11, 12, 13, 14}));
    EXPECT_EQ(MovementKinds::financialGroup(),
              (QList<qint32>{3, 6, 15, 16, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
}

TEST(MarcarMovimentosVinculados, KindTwoTicksKindFour)
{
    struct Case {
        const char *name;
        QList<qint32> codes;
        QList<bool> ticked;
        bool todos;
        QList<bool> expected;
    };
    // For example, codes {2, 4, 4} with ticks {true, false, false} give {true, true, false}: only
    // the first kind 4 is ticked. With the all-kinds flag set, the ticks come back unchanged.
    const QList<Case> cases = {
        {"kind 2 ticks kind 4", {1, 2, 4, 5}, {false, true, false, false}, false, {false, true, true, false}},
        {"kind 4 stays ticked", {2, 4}, {true, true}, false, {true, true}},
        {"no kind 4 in the list", {1, 2, 5}, {false, true, false}, false, {false, true, false}},
        {"kind 2 not ticked", {2, 4}, {false, false}, false, {false, false}},
        {"all kinds box ticked", {2, 4}, {true, false}, true, {true, false}},
        {"nothing unticked", {4, 2, 7}, {false, false, true}, false, {false, false, true}},
        {"first kind 4 only", {2, 4, 4}, {true, false, false}, false, {true, true, false}},
        {"empty list", {}, {}, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MovementKinds::withLinkedKinds(c.codes, c.ticked, c.todos), c.expected) << c.name;
}
