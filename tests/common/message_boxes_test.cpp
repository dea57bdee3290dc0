/*
 * Checks the program's message boxes, mostly through a ScriptedMessageBoxes object and once
 * through the real Qt box. The version test traces how three numbers become the dotted version
 * text that every title ends with. The parameterised suite calls each box while a
 * ScriptedMessageBoxes object is alive, then reads back the single request it recorded and
 * compares its title, icon, buttons, default button and text. Answers queued with answerNext are
 * expected to be used one per MsgPergunta call, in queue order. The real-box test presses Enter
 * from a timer while the modal box runs its own loop.
 */
#include "common/message_boxes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Major and minor are padded to two digits and the revision to four, but a wider number is kept
// whole. For example, 100, 1, 12345 gives 100.01.12345 rather than a cut text.
TEST(VersaoPrograma, PadsEachNumberAndKeepsWiderOnes)
{
    struct Case { int major, minor, revision; const char *text; };
    const Case cases[] = {
        {4, 8, 22, "04.08.0022"},
        {4, 10, 3, "04.10.0003"},
        {12, 3, 45, "12.03.0045"},
        {100, 1, 12345, "100.01.12345"},
        {0, 0, 0, "00.00.0000"},
    };
    // The case text is streamed into the failure message, so a failing row names itself.
    for (const Case &c : cases)
        EXPECT_EQ(formatProgramVersion(c.major, c.minor, c.revision), QString::fromLatin1(c.text)) << c.text;
    // The program's own version as built.
    EXPECT_EQ(VersaoPrograma(), QStringLiteral("04.08.0022"));
}

// ---- the seven boxes ------------------------------------------------------------------------

struct BoxCase {
    const char *name;
    std::function<void(const QString &)> call;  // the box, given a text (ignored by the fixed ones)
    QString title;
    MessageBoxIcon icon;
    MessageBoxButtons buttons;
    // This is the index within buttons. For YesNo, 0 is Yes and 1 is No, as the real-box test
    // confirms when Enter picks vbNo for padraoNao true.
    int defaultButton;
    QString fixedText;  // empty: the box shows the caller's text
};

// An empty fixture: each instance only carries one BoxCase as its parameter.
class CaixaMensagem : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CaixaMensagem, ShowsItsTitleIconButtonsAndText)
{
    const BoxCase &c = GetParam();
    // Each box gets both a two-line CRLF text and an empty one. A fixed-text box must show its own
    // sentence either way, and the others must pass even an empty text through unchanged.
    for (const QString &text : {QStringLiteral("Linha 1\r\nLinha 2"), QString()}) {
        // A fresh scripted object per text keeps shown() down to this one call's box, which the
        // size assertion below relies on.
        ScriptedMessageBoxes boxes;
        c.call(text);
        ASSERT_EQ(boxes.shown().size(), 1);
        const MessageBoxRequest &box = boxes.shown().first();
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.defaultButton, c.defaultButton);
        EXPECT_EQ(box.text, c.fixedText.isEmpty() ? text : c.fixedText);
    }
}

// MsgPergunta appears twice, once per default button, so seven boxes give eight instances. The
// last lambda names each instance after BoxCase::name, making a failing row readable.
INSTANTIATE_TEST_SUITE_P(
    SevenBoxes, CaixaMensagem,
    ::testing::Values(
        BoxCase{"MsgInconsistencia", [](const QString &t) { MsgInconsistencia(t); },
                QStringLiteral("Inconsistência de dados 04.08.0022"), MessageBoxIcon::Critical,
                MessageBoxButtons::Ok, 0, QString()},
        BoxCase{"MsgAdvertencia", [](const QString &t) { MsgAdvertencia(t); },
                QStringLiteral("Advertência 04.08.0022"), MessageBoxIcon::Warning, MessageBoxButtons::Ok, 0, QString()},
        BoxCase{"MsgTransacaoNaoEfetuada", [](const QString &) { MsgTransacaoNaoEfetuada(); },
                QStringLiteral("Transação 04.08.0022"), MessageBoxIcon::Information, MessageBoxButtons::Ok, 0,
                QStringLiteral("Transação não efetuada.")},
        BoxCase{"MsgTransacaoEfetuada", [](const QString &) { MsgTransacaoEfetuada(); },
                QStringLiteral("Transação 04.08.0022"), MessageBoxIcon::Information, MessageBoxButtons::Ok, 0,
                QStringLiteral("Transação efetuada com sucesso.")},
        BoxCase{"MsgRegistroNaoLocalizado", [](const QString &) { MsgRegistroNaoLocalizado(); },
                QStringLiteral("Pesquisa 04.08.0022"), MessageBoxIcon::Information, MessageBoxButtons::Ok, 0,
                QStringLiteral("Registro solicitado não localizado.")},
        BoxCase{"MsgInformacao", [](const QString &t) { MsgInformacao(t); },
                QStringLiteral("Informação 04.08.0022"), MessageBoxIcon::Information, MessageBoxButtons::Ok, 0, QString()},
        BoxCase{"MsgPerguntaYesDefault", [](const QString &t) { MsgPergunta(t, false); },
                QStringLiteral("Pergunta 04.08.0022"), MessageBoxIcon::Question, MessageBoxButtons::YesNo, 0, QString()},
        BoxCase{"MsgPerguntaNoDefault", [](const QString &t) { MsgPergunta(t, true); },
                QStringLiteral("Pergunta 04.08.0022"), MessageBoxIcon::Question, MessageBoxButtons::YesNo, 1, QString()}),
    [](const ::testing::TestParamInfo<BoxCase> &info) { return std::string(info.param.name); });

// Yes maps to 6 and No to 7 whether the default is Yes or No. The four queued answers are used in
// order, one per call.
TEST(MsgPergunta, AnswersSixForYesAndSevenForNo)
{
    ScriptedMessageBoxes boxes;
    boxes.answerNext(MessageBoxAnswer::Yes);
    boxes.answerNext(MessageBoxAnswer::No);
    boxes.answerNext(MessageBoxAnswer::Yes);
    boxes.answerNext(MessageBoxAnswer::No);
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), false), 6);
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), false), 7);
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), true), 6);
    EXPECT_EQ(MsgPergunta(QStringLiteral("q"), true), 7);
}

// The real box, answered with Enter as soon as it shows: the default button decides.
TEST(MsgPergunta, EnterAnswersTheDefaultButtonOfTheRealBox)
{
    struct Case { bool padraoNao; qint32 answer; };
    // With padraoNao false, Yes is the default and Enter must return vbYes. With true, No is the
    // default and Enter returns vbNo.
    for (const Case c : {Case{false, vbYes}, Case{true, vbNo}}) {
        SCOPED_TRACE(c.padraoNao);
        QString seenTitle;
        int attempts = 0;
        // MsgPergunta blocks inside the box's modal loop, so the key has to come from a timer.
        // Until the box is the active modal widget, the lambda reschedules itself every 10 ms, for
        // at most 200 tries.
        std::function<void()> pressEnter = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (++attempts < 200)
                    QTimer::singleShot(10, pressEnter);
                return;
            }
            // The title is captured before the key press, so the check after the call proves the
            // real box was found and answered.
            seenTitle = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        };
        // A zero delay fires as soon as MsgPergunta's modal loop starts handling events.
        QTimer::singleShot(0, pressEnter);
        EXPECT_EQ(MsgPergunta(QStringLiteral("Confirma?"), c.padraoNao), c.answer);
        EXPECT_EQ(seenTitle, QStringLiteral("Pergunta 04.08.0022"));
    }
}

// A failure: the caller's sentence, then the error's own Portuguese message when it has one; the
// number and the driver's text only under the details.
TEST(MsgFalha, TheSentenceAndTheErrorsMessageWithTheDriversTextUnderTheDetails)
{
    ScriptedMessageBoxes boxes;
    // The first error has no Portuguese message of its own, so the box text is the sentence alone.
    // The second has one, which is appended after a blank CRLF line. In both, the details hold the
    // number, " - ", and the driver's text.
    MsgFalha(QStringLiteral("Não foi possível gerar o movimento contábil."),
             RunTimeError(-2147467259, QStringLiteral("Provedor de dados"),
                          QStringLiteral("FATAL: terminating connection due to administrator command")));
    MsgFalha(QStringLiteral("Não foi possível concluir a exportação."),
             RunTimeError(-2147217871, QStringLiteral("Provedor de dados"), QStringLiteral("database is locked"),
                          QStringLiteral("O arquivo de dados \"/dados/suite.db\" está em uso por outro programa. Tente novamente.")));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Não foi possível gerar o movimento contábil."));
    EXPECT_EQ(boxes.shown()[0].details,
              QStringLiteral("-2147467259 - FATAL: terminating connection due to administrator command"));
    EXPECT_EQ(boxes.shown()[0].icon, MessageBoxIcon::Critical);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Inconsistência de dados 04.08.0022"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Não foi possível concluir a exportação.\r\n\r\nO arquivo de dados "
                                                    "\"/dados/suite.db\" está em uso por outro programa. Tente novamente."));
    EXPECT_EQ(boxes.shown()[1].details, QStringLiteral("-2147217871 - database is locked"));
}

} // namespace
