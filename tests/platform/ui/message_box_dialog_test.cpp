// The real message box: a driver's or library's text given as details stays out of the text the
// user reads, under the box's details button.
#include "platform/core/message_box.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"
#include "window_system_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(MessageBoxDialog, DetailsStayUnderTheDetailsButton)
{
    QTranslator *translator = installQtTranslations(*QCoreApplication::instance());
    MessageBoxRequest request;
    request.icon = MessageBoxIcon::Critical;
    request.title = QStringLiteral("Inconsistência de dados 04.08.0022");
    request.text = QStringLiteral("Não foi possível gerar o movimento contábil.");
    request.details = QStringLiteral("-2147467259 - FATAL: terminating connection due to administrator command");

    QString shownText, buttonCaption, detailsAtFirst, detailsAfterClick;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        auto *details = box->findChild<QTextEdit *>();
        ASSERT_NE(details, nullptr);
        detailsAtFirst = details->isVisible() ? details->toPlainText() : QString();
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) != QMessageBox::ActionRole)
                continue;
            buttonCaption = button->text();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        detailsAfterClick = details->isVisible() ? details->toPlainText() : QString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(showMessageBoxDialog(request), MessageBoxAnswer::Ok);
    EXPECT_EQ(shownText, request.text);
    EXPECT_TRUE(detailsAtFirst.isEmpty()) << "the details are hidden until asked for";
    EXPECT_TRUE(buttonCaption.contains(QStringLiteral("Detalhes"), Qt::CaseInsensitive)) << buttonCaption.toStdString();
    EXPECT_EQ(detailsAfterClick, request.details);

    // Without details the box has no details button.
    request.details.clear();
    bool detailsButton = true;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        detailsButton = false;
        for (QAbstractButton *button : box->buttons())
            detailsButton = detailsButton || box->buttonRole(button) == QMessageBox::ActionRole;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    showMessageBoxDialog(request);
    EXPECT_FALSE(detailsButton);
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// A box is answered by Esc and by its title bar's close only where it offers a way out (a
// cancel button, or its one button); a Yes/No question waits for "Sim" or "Não", whatever else
// the clerk presses, and Enter answers its default.
TEST(MessageBoxDialog, EscAndTheWindowManagersCloseAnswerOnlyABoxThatOffersAWayOut)
{
    struct Case {
        const char *name;
        MessageBoxButtons buttons;
        int defaultButton;
        bool closable;
        MessageBoxAnswer answer; // of Esc and the close where the box takes them, else of Enter
    };
    const Case cases[] = {
        {"YesNo", MessageBoxButtons::YesNo, 0, false, MessageBoxAnswer::Yes},
        {"YesNoWithNoTheDefault", MessageBoxButtons::YesNo, 1, false, MessageBoxAnswer::No},
        {"AbortRetryIgnore", MessageBoxButtons::AbortRetryIgnore, 1, false, MessageBoxAnswer::Retry},
        {"OkCancel", MessageBoxButtons::OkCancel, 0, true, MessageBoxAnswer::Cancel},
        {"Ok", MessageBoxButtons::Ok, 0, true, MessageBoxAnswer::Ok},
    };
    for (const Case &c : cases) {
        for (const bool byClose : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byClose ? " close" : " Esc"));
            MessageBoxRequest request;
            request.icon = MessageBoxIcon::Question;
            request.buttons = c.buttons;
            request.defaultButton = c.defaultButton;
            request.title = QStringLiteral("Pergunta 04.10.0003");
            request.text = QStringLiteral("Deseja Salvar o Registro Atual?");
            bool openAfter = false;
            bool closeBox = true;
            QTimer::singleShot(0, [&] {
                QWidget *box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                closeBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
                // The keys go to the box's control that has the focus (its default button).
                const auto focused = [box] { return box->focusWidget() ? box->focusWidget() : box; };
                if (byClose)
                    queueWindowClose(box);
                else
                    QTest::keyClick(focused(), Qt::Key_Escape);
                QCoreApplication::processEvents();
                openAfter = box->isVisible();
                if (openAfter)
                    QTest::keyClick(focused(), Qt::Key_Return);
            });
            EXPECT_EQ(showMessageBoxDialog(request), c.answer);
            EXPECT_EQ(openAfter, !c.closable);
            EXPECT_EQ(closeBox, c.closable) << "the title bar's close box";
        }
    }
}

} // namespace
