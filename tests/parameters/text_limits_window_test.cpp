// The parameters window's typed texts: every account column of its grids holds at most what its
// table stores, every text box refuses control characters, and a cell typed into stops at its
// column's length.
#include "window_fixture.h"

#include "parameters/ctb_conf_widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

namespace paramtest {

class ParametersTextLimits : public ParametersWindowOnDemo {};

TEST_P(ParametersTextLimits, AccountColumnsHoldTheirLengthAndBoxesRefuseControlCharacters)
{
    CTB_CONF *w = open();
    ASSERT_NE(w, nullptr);
    const QList<EditableArrayGrid *> grids = w->findChildren<EditableArrayGrid *>();
    ASSERT_GE(grids.size(), 10);
    int accountColumns = 0;
    for (EditableArrayGrid *grid : grids) {
        const ArrayGridModel &model = *grid->grid();
        for (int col = 0; col < model.columnCount(); ++col) {
            const QString caption = model.caption(col);
            const int expected = caption == QLatin1String("Reduzida") ? ctbconf::kReducedAccountLength
                                 : caption.startsWith(QLatin1String("Conta ")) && caption != QStringLiteral("Conta Bancária")
                                     ? ctbconf::kAnalyticAccountLength
                                 // the cost centre's reduced code of page 1
                                 : grid == w->TDBGCnt && caption == QStringLiteral("Código") ? 6
                                                                                             : 0;
            EXPECT_EQ(model.maxLength(col), expected) << grid->objectName().toStdString() << " " << caption.toStdString();
            accountColumns += expected > 0 ? 1 : 0;
        }
    }
    EXPECT_GE(accountColumns, 20);
    for (QLineEdit *box : w->findChildren<QLineEdit *>()) {
        if (box->isReadOnly() || !box->inputMask().isEmpty() || box->objectName().isEmpty())
            continue;
        QString text = QStringLiteral("1\r\n2");
        int position = 0;
        ASSERT_NE(box->validator(), nullptr) << box->objectName().toStdString();
        EXPECT_EQ(box->validator()->validate(text, position), QValidator::Invalid) << box->objectName().toStdString();
    }
}

// On the first page, after "Listar", a person types 40 characters into an entity's analytic
// account: the cell keeps the first 30.
TEST_P(ParametersTextLimits, TypedAnalyticAccountStopsAtThirtyCharacters)
{
    CTB_CONF *w = open();
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w->CmdListarDoacao, Qt::LeftButton);
    EditableArrayGrid *grid = w->TDBGDoacao;
    ASSERT_GT(grid->grid()->rowCount(), 0);
    const QModelIndex cell = grid->grid()->index(0, 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid->viewport(), Qt::Key_1);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QString(39, QLatin1Char('2')));
    grid->commitEdit();
    EXPECT_EQ(grid->grid()->cellText(1, 3), QLatin1Char('1') + QString(29, QLatin1Char('2')));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersTextLimits, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace paramtest
