// The real message box: a driver's or library's text given as details stays out of the text the
// user reads, under the box's details button.
#include "platform/core/message_box.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"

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

} // namespace
