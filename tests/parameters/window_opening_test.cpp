// The parameters window as it opens (each step of the opening and of its reset seen on the
// window), the cost-centre column of the cash-closing page, and a reduced account typed wrong.
#include "window_fixture.h"

#include "parameters/cash_pages.h"
#include "parameters/client_accounts_page.h"
#include "parameters/supplier_accounts_page.h"
#include "platform/ui/flex_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace paramtest {
namespace {

class ParametersWindowOpening : public ParametersWindowOnDemo {
protected:
    // The window shown and active, so that clicks and keys reach the control with the focus.
    CTB_CONF *openActive()
    {
        CTB_CONF *w = open();
        w->show();
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

    // Clicks grid cell (array row `row`, grid column `col`) and types `keys` into what has the
    // focus then, as a user does; Tab leaves the cell.
    static void typeIntoCell(EditableArrayGrid *grid, int row, int col, const QString &keys)
    {
        const QModelIndex index = grid->model()->index(row - 1, col);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        for (const QChar c : keys)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

TEST_P(ParametersWindowOpening, EveryStepOfTheOpeningShowsOnTheWindow)
{
    mWindow = new CTB_CONF;
    CTB_CONF *w = mWindow;
    QSignalSpy pages(w->SSTab1, &QTabWidget::currentChanged);
    ASSERT_TRUE(w->Form_Load());
    w->show();

    // The reset shows page 1, the opening then page 0; nothing else moves the strip.
    QList<int> shown;
    for (const QList<QVariant> &signal : pages)
        shown << signal.at(0).toInt();
    EXPECT_EQ(shown, (QList<int>{ParameterPage::Filiais, ParameterPage::EntidadesDoacao}));
    EXPECT_EQ(w->pos(), QPoint(0, 0));

    // Clients: the list by type, "0 - NORMAL", only clients without an account, nothing counted.
    ClientAccountsPage *clients = w->pageClientes;
    EXPECT_EQ(clients->SSTabCliente->tabText(clients->SSTabCliente->currentIndex()), QStringLiteral("Por tipo de cliente"));
    EXPECT_EQ(clients->TXT_TOT_CLI->text(), QStringLiteral("0"));
    EXPECT_EQ(clients->CboTipoCliente->count(), 8);
    EXPECT_EQ(clients->CboTipoCliente->currentText(), QStringLiteral("0 - NORMAL"));
    EXPECT_TRUE(clients->ChkClientesSemConta->isChecked());
    EXPECT_FALSE(clients->CmdGravarClientes->isEnabled());
    EXPECT_FALSE(clients->CmdCntClienteAplicar->isEnabled());
    // Suppliers: the designed sub-page, by supplier type, which the opening leaves alone.
    SupplierAccountsPage *suppliers = w->pageFornecedores;
    EXPECT_EQ(suppliers->SSTab_forn->tabText(suppliers->SSTab_forn->currentIndex()),
              QStringLiteral("Por tipo de fornecedor"));
    EXPECT_FALSE(suppliers->CHK_EXCEL->isChecked());
    EXPECT_FALSE(suppliers->CMD_GravaForn->isEnabled());
    EXPECT_FALSE(suppliers->CMD_FornAplicar->isEnabled());
    EXPECT_GT(suppliers->LST_TP_FORN->listCount(), 0);

    // Page 10: the cost centres are the list of the "Centro de Custo" column, not of the hidden
    // branch column.
    const ArrayGridModel &cash = *w->TdbgCntCx->grid();
    ASSERT_EQ(cash.caption(4), QStringLiteral("Centro de Custo"));
    EXPECT_EQ(QString::number(cash.valueList(4).items.size()),
              rowsOf(QStringLiteral("SELECT COUNT(*) FROM CTB_CENTRO_CUSTO WHERE CD_EMP = 1 AND CNT_LANCTO = 1")));
    EXPECT_TRUE(cash.valueList(5).items.isEmpty());
    for (const ErrorDialogContent &e : errors)
        ADD_FAILURE() << qPrintable(e.details);
}

TEST_P(ParametersWindowOpening, CostCentreColumnShowsOffersAndChecksItsList)
{
    CTB_CONF *w = openActive();
    w->SSTab1->setCurrentIndex(ParameterPage::FechamentoCaixa);
    EditableArrayGrid *grid = w->TdbgCntCx;
    const QString first = rowsOf(QStringLiteral("SELECT CD_CENTRO_CTB, DS_CENTRO_CTB FROM CTB_CENTRO_CUSTO"
                                                " WHERE CD_EMP = 1 AND CNT_LANCTO = 1 ORDER BY CD_CENTRO_CTB"));
    const QStringList centres = first.split(QLatin1Char(';'));
    ASSERT_GE(centres.size(), 2);
    const QStringList one = centres.at(0).split(QLatin1Char('|'));
    const QStringList two = centres.at(1).split(QLatin1Char('|'));

    // An item loaded with a stored cost centre shows its description.
    w->mArrDespesasCaixa.setValue(1, 1, QStringLiteral("7"));
    w->mArrDespesasCaixa.setValue(1, 5, one.at(0));
    grid->grid()->refresh();
    const QModelIndex cell = grid->model()->index(0, 4);
    EXPECT_EQ(cell.data().toString(), one.at(1));

    // A double click offers the list; the second cost centre chosen stores its code.
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    auto *combo = qobject_cast<QComboBox *>(grid->indexWidget(cell));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), centres.size());
    EXPECT_EQ(combo->itemText(1), two.at(1));
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(w->mArrDespesasCaixa.value(1, 5).toString(), two.at(0));
    EXPECT_EQ(cell.data().toString(), two.at(1));

    // A code that is not in the list does not reach the array.
    EXPECT_FALSE(grid->model()->setData(cell, QStringLiteral("777")));
    EXPECT_EQ(w->mArrDespesasCaixa.value(1, 5).toString(), two.at(0));
}

TEST_P(ParametersWindowOpening, ALetterInAReducedAccountCellIsRefusedNamingTheCell)
{
    CTB_CONF *w = openActive();
    struct Case {
        int page;
        EditableArrayGrid *grid;
        GridArray *array;
        int col;
    };
    const Case cases[] = {{ParameterPage::EntidadesDoacao, w->TDBGDoacao, &w->mArrEntidadesDoacao, 2},
                          {ParameterPage::Filiais, w->TDBGCnt, &w->mArrContasFilial, 1},
                          {ParameterPage::FechamentoCaixa, w->TdbgCntCx, &w->mArrDespesasCaixa, 2}};
    for (const Case &c : cases) {
        w->SSTab1->setCurrentIndex(c.page);
        boxes.clear();
        typeIntoCell(c.grid, 3, c.col, QStringLiteral("1a"));
        ASSERT_EQ(boxes.shown().size(), 1) << c.page;
        // Upper case: the window's key preview raised the letter before the cell got it.
        EXPECT_EQ(boxes.shown().at(0).text,
                  QStringLiteral("Linha 3, coluna \"Reduzida\": \"1A\" não é uma conta reduzida válida."
                                 " Digite somente números (até 9 dígitos)."))
            << c.page;
        EXPECT_FALSE(c.array->value(3, c.col + 1).isValid()) << c.page;

        // Digits are taken.
        boxes.clear();
        typeIntoCell(c.grid, 3, c.col, QStringLiteral("15"));
        EXPECT_TRUE(boxes.shown().isEmpty()) << c.page;
        EXPECT_EQ(c.array->value(3, c.col + 1).toString(), QStringLiteral("15")) << c.page;
    }
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ParametersWindowOpening, ::testing::Values(WindowBackend::Sqlite), windowBackendName);

} // namespace
} // namespace paramtest
