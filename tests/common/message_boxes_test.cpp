#include "common/message_boxes.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(VersaoPrograma, PadsEachNumberAndKeepsWiderOnes)
{
    EXPECT_EQ(formatProgramVersion(4, 8, 22), QStringLiteral("04.08.0022"));
    EXPECT_EQ(formatProgramVersion(4, 10, 3), QStringLiteral("04.10.0003"));
    EXPECT_EQ(formatProgramVersion(12, 3, 45), QStringLiteral("12.03.0045"));
    EXPECT_EQ(formatProgramVersion(100, 1, 12345), QStringLiteral("100.01.12345"));
    EXPECT_EQ(VersaoPrograma(), QStringLiteral("04.08.0022"));
}

TEST(CaixaMensagem, TitlesIconsAndAnswers)
{
    ScriptedMessageBoxes boxes;
    MsgAdvertencia(QStringLiteral("x"));
    MsgTransacaoEfetuada();
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), false), vbYes);
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), true), vbNo);
    ASSERT_EQ(boxes.shown().size(), 4);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Advertência 04.08.0022"));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Warning);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Transação efetuada com sucesso."));
    EXPECT_EQ(boxes.shown()[2].title, QStringLiteral("Pergunta 04.08.0022"));
}
