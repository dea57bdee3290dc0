/*
 * Tests a one-based, two-dimensional array of QVariants and the Qt model and view that show it as
 * a grid. GridArray keeps each value with its own type, tells an unset cell from an empty text,
 * and raises run-time error 9 for any bad subscript or dimension. ArrayGridModel is bound to an
 * array by pointer and shows array row r and column c at model row r-1 and column c-1; the array
 * can change under it, and refresh makes the model see the new contents and size. Value lists turn
 * stored values into descriptions and back, and a before-update handler sees every edit first and
 * can rewrite or cancel it. EditableArrayGrid writes typed text to the array only when commitEdit
 * runs.
 */
#include "platform/core/run_time_error.h"
#include "platform/ui/array_grid.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(GridArray, OneBasedBoundsAndSubscriptErrors)
{
    GridArray array;
    // An array never redimensioned reports an upper bound of 0, and any read from it raises error
    // 9.
    EXPECT_EQ(array.upperBound(1), 0);
    EXPECT_EQ(errorNumberOf([&] { array.value(1, 1); }), 9);
    array.redim(3, 4);
    EXPECT_EQ(array.lowerBound(1), 1);
    EXPECT_EQ(array.lowerBound(2), 1);
    EXPECT_EQ(array.upperBound(1), 3);
    EXPECT_EQ(array.upperBound(2), 4);
    EXPECT_EQ(errorNumberOf([&] { array.value(0, 1); }), 9);
    EXPECT_EQ(errorNumberOf([&] { array.value(1, 0); }), 9);
    EXPECT_EQ(errorNumberOf([&] { array.setValue(4, 1, 1); }), 9);
    EXPECT_EQ(errorNumberOf([&] { array.value(3, 5); }), 9);
    // errorNumberOf gives 0 when nothing is raised, so (3, 4), the last cell of a 3 by 4 array, is
    // in range.
    EXPECT_EQ(errorNumberOf([&] { array.value(3, 4); }), 0);
    // Only two dimensions exist; asking for the bounds of a third raises error 9 as a bad cell
    // does.
    EXPECT_EQ(errorNumberOf([&] { array.upperBound(3); }), 9);
}

TEST(GridArray, ValuesKeepTheirTypeAndEmptyIsNotAnEmptyText)
{
    GridArray array;
    array.redim(2, 8);
    array.setValue(1, 1, QStringLiteral("Ação"));
    array.setValue(1, 2, 7);
    array.setValue(1, 3, qlonglong(1) << 40);
    array.setValue(1, 4, 2.5);
    array.setValue(1, 5, true);
    array.setValue(1, 6, QString(QLatin1String("")));
    array.setValue(1, 7, QDate(2024, 2, 29));
    array.setValue(1, 8, QStringLiteral("replaced"));
    // Writing over a cell replaces its type too: the text set just before is gone and an Int is
    // read back.
    array.setValue(1, 8, 3);

    EXPECT_EQ(array.value(1, 1), QVariant(QStringLiteral("Ação")));
    EXPECT_EQ(array.value(1, 2).typeId(), QMetaType::Int);
    EXPECT_EQ(array.value(1, 3).toLongLong(), qlonglong(1) << 40);
    EXPECT_EQ(array.value(1, 3).typeId(), QMetaType::LongLong);
    EXPECT_DOUBLE_EQ(array.value(1, 4).toDouble(), 2.5);
    EXPECT_EQ(array.value(1, 5), QVariant(true));
    EXPECT_TRUE(array.value(1, 6).isValid());
    EXPECT_EQ(array.value(1, 6).toString(), QString());
    // An empty text is a value: the cell is valid and not empty, unlike cell (2, 1), which was
    // never set.
    EXPECT_FALSE(array.isEmpty(1, 6));
    EXPECT_EQ(array.value(1, 7).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(array.value(1, 8), QVariant(3));
    EXPECT_TRUE(array.isEmpty(2, 1));
    EXPECT_FALSE(array.value(2, 1).isValid());

    // Emptying keeps the bounds: the rows stay writable.
    array.clear();
    // clear empties the cells but keeps the 2 by 8 shape, so row 2 can be written straight after.
    EXPECT_EQ(array.upperBound(1), 2);
    EXPECT_TRUE(array.isEmpty(1, 1));
    array.setValue(2, 8, QStringLiteral("again"));
    EXPECT_EQ(array.value(2, 8).toString(), QStringLiteral("again"));

    // Redimensioning empties every cell.
    array.redim(5, 2);
    // redim (5, 2) drops every value and sets the new bounds.
    EXPECT_TRUE(array.isEmpty(1, 1));
    EXPECT_EQ(array.upperBound(1), 5);
}

TEST(GridArray, FindComparesNumbersAsNumbersAndTextAsText)
{
    GridArray array;
    array.redim(5, 2);
    array.setValue(1, 1, QStringLiteral("12"));
    array.setValue(2, 1, QStringLiteral("7"));
    array.setValue(3, 1, 7);
    array.setValue(4, 1, QStringLiteral("abc"));
    // find(start row, column, value) gives the first matching row at or after start, or -1; the
    // number 7 matches the text "7" in row 2, and the text "12" does not match it.
    EXPECT_EQ(array.find(1, 1, qint32(7)), 2);
    // Starting at row 3 skips row 2 and finds the Int 7 stored there.
    EXPECT_EQ(array.find(3, 1, qint32(7)), 3);
    EXPECT_EQ(array.find(1, 1, qint32(12)), 1);
    EXPECT_EQ(array.find(1, 1, QStringLiteral("abc")), 4);
    EXPECT_EQ(array.find(1, 1, qint32(99)), -1);
    // Column 2 was never filled, so nothing in it matches.
    EXPECT_EQ(array.find(1, 2, qint32(7)), -1);
}

namespace {
// Four named columns over a 3 by 4 array, the shape every model test here starts from.
struct BoundGrid {
    ArrayGridModel model;
    GridArray array;
    BoundGrid()
    {
        model.setColumns({QStringLiteral("Tipo"), QStringLiteral("Reduzida"), QStringLiteral("Conta"),
                          QStringLiteral("Código")});
        array.redim(3, 4);
        model.bindArray(&array);
    }
};
} // namespace

TEST(ArrayGridModel, ArrayColumnKShowsInGridColumnKMinusOne)
{
    BoundGrid g;
    // The tester checks the model's consistency after every change below and fails at once if it
    // breaks.
    QAbstractItemModelTester tester(&g.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.array.setValue(2, 1, QStringLiteral("second row, first column"));
    g.array.setValue(3, 4, 2.5);
    g.model.refresh();
    EXPECT_EQ(g.model.rowCount(), 3);
    EXPECT_EQ(g.model.columnCount(), 4);
    EXPECT_EQ(g.model.index(1, 0).data().toString(), QStringLiteral("second row, first column"));
    // cellText takes a one-based row and a zero-based column, so (2, 0) is array cell (2, 1); the
    // double 2.5 is shown with a comma as decimal separator.
    EXPECT_EQ(g.model.cellText(2, 0), QStringLiteral("second row, first column"));
    EXPECT_EQ(g.model.cellText(3, 3), QStringLiteral("2,5"));
    EXPECT_EQ(g.model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Código"));

    // A resized array is picked up by the next refresh.
    g.array.redim(6, 4);
    // The model does not see redim on its own: rowCount becomes 6 only after this refresh, and 0
    // once no array is bound.
    g.model.refresh();
    EXPECT_EQ(g.model.rowCount(), 6);
    g.model.bindArray(nullptr);
    EXPECT_EQ(g.model.rowCount(), 0);
}

TEST(ArrayGridModel, ValueListShowsTheDescriptionOfTheStoredValue)
{
    BoundGrid g;
    GridValueList &list = g.model.valueList(0);
    // Each item pairs a stored value with its description; the stored text "7" matches the Int 7,
    // and the stored 0 matches the text "0".
    list.items = {{QStringLiteral("0"), QStringLiteral("00 - VENDA")}, {7, QStringLiteral("07 - ENVIO DE NUMER. A MAIOR")}};
    list.translate = true;
    list.presentation = 2;
    g.array.setValue(1, 1, QStringLiteral("7"));
    g.array.setValue(2, 1, 0);
    g.array.setValue(3, 1, QStringLiteral("9"));
    EXPECT_EQ(g.model.cellText(1, 0), QStringLiteral("07 - ENVIO DE NUMER. A MAIOR"));
    EXPECT_EQ(g.model.cellText(2, 0), QStringLiteral("00 - VENDA"));
    // A value without an item is shown as it is; the edit role always gives the stored value,
    // never the description.
    EXPECT_EQ(g.model.cellText(3, 0), QStringLiteral("9"));   // not listed: the value itself
    EXPECT_EQ(g.model.index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("7"));

    list.translate = false;
    EXPECT_EQ(g.model.cellText(1, 0), QStringLiteral("7"));

    // Choosing a description stores its value.
    list.translate = true;
    // applyEdit takes a one-based row and a zero-based column; given a description it stores the
    // item's value, so array cell (3, 1) receives "0".
    EXPECT_TRUE(g.model.applyEdit(3, 0, QStringLiteral("00 - VENDA")));
    EXPECT_EQ(g.array.value(3, 1).toString(), QStringLiteral("0"));
}

TEST(ArrayGridModel, EditsPassTheBeforeUpdateHandlerWhichMayChangeOrRefuseThem)
{
    BoundGrid g;
    QList<std::tuple<int, int, QVariant>> seen;
    int after = 0;
    QObject::connect(&g.model, &ArrayGridModel::afterColUpdate, [&](int, int) { ++after; });
    // The handler is called for every edit, with zero-based model column, the value in the array
    // and the proposed value; for column 3 it refuses text that is not a number or is 99 and
    // zero-pads to six digits what it accepts, so "42" is stored as "000042".
    g.model.setBeforeColUpdate([&](int row, int col, const QVariant &oldValue, QVariant &newValue, bool &cancel) {
        seen.append({row, col, oldValue});
        if (col != 3)
            return;
        bool ok = false;
        const int code = newValue.toString().toInt(&ok);
        if (!ok || code == 99)
            cancel = true;
        else
            newValue = QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
    });
    g.array.setValue(2, 4, QStringLiteral("000001"));

    EXPECT_TRUE(g.model.setData(g.model.index(1, 3), QStringLiteral("42")));
    EXPECT_EQ(g.array.value(2, 4).toString(), QStringLiteral("000042"));
    // The old value given to the handler is the array's content before the edit.
    EXPECT_EQ(std::get<2>(seen.last()).toString(), QStringLiteral("000001"));

    EXPECT_FALSE(g.model.setData(g.model.index(1, 3), QStringLiteral("99")));
    EXPECT_EQ(g.array.value(2, 4).toString(), QStringLiteral("000042"));
    EXPECT_FALSE(g.model.applyEdit(2, 3, QStringLiteral("abc")));
    EXPECT_EQ(g.array.value(2, 4).toString(), QStringLiteral("000042"));

    EXPECT_TRUE(g.model.applyEdit(1, 1, QStringLiteral("123")));
    EXPECT_EQ(g.array.value(1, 2).toString(), QStringLiteral("123"));
    // Four edits reached the handler, but afterColUpdate fires only for the two that were stored,
    // not for the two it cancelled.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(seen.size(), 4);

    // A validating list refuses a value it does not hold.
    GridValueList &list = g.model.valueList(2);
    list.items = {{QStringLiteral("1"), QStringLiteral("UM")}};
    list.translate = true;
    list.validate = true;
    // With validate set, text that matches no description is refused; a matching description
    // stores its value.
    EXPECT_FALSE(g.model.applyEdit(1, 2, QStringLiteral("DOIS")));
    EXPECT_TRUE(g.model.applyEdit(1, 2, QStringLiteral("UM")));
    EXPECT_EQ(g.array.value(1, 3).toString(), QStringLiteral("1"));
}

TEST(EditableArrayGrid, TypedTextReachesTheArrayOnlyWhenTheEditIsCommitted)
{
    EditableArrayGrid view;
    GridArray array;
    view.grid()->setColumns({QStringLiteral("A"), QStringLiteral("B")});
    array.redim(2, 2);
    view.grid()->bindArray(&array);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QModelIndex cell = view.grid()->index(1, 1);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    EXPECT_TRUE(view.editActive());
    // Text in the open editor is not in the array yet; currentRow is one-based and currentColumn
    // zero-based for model index (1, 1).
    EXPECT_TRUE(array.isEmpty(2, 2));
    EXPECT_EQ(view.currentRow(), 2);
    EXPECT_EQ(view.currentColumn(), 1);

    view.commitEdit();
    EXPECT_FALSE(view.editActive());
    EXPECT_EQ(array.value(2, 2).toString(), QStringLiteral("typed"));
    // Calling commitEdit with no editor open is harmless.
    view.commitEdit();   // nothing open: nothing happens
}

TEST(EditableArrayGrid, ComboColumnEditsThroughTheDescriptions)
{
    EditableArrayGrid view;
    GridArray array;
    view.grid()->setColumns({QStringLiteral("Centro de Custo")});
    GridValueList &list = view.grid()->valueList(0);
    list.items = {{QStringLiteral("10"), QStringLiteral("ADMINISTRATIVO")}, {QStringLiteral("20"), QStringLiteral("LOJA")}};
    list.translate = true;
    list.presentation = 2;
    list.validate = true;
    list.maxComboItems = 8;
    array.redim(1, 1);
    view.grid()->bindArray(&array);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QModelIndex cell = view.grid()->index(0, 0);
    view.setCurrentIndex(cell);
    view.edit(cell);
    // A translating, validating list gives the column a combo box of its descriptions in item
    // order, with maxComboItems as its visible item count.
    auto *combo = qobject_cast<QComboBox *>(view.indexWidget(cell));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("LOJA"));
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    combo->setCurrentIndex(1);
    view.commitEdit();
    // Picking "LOJA" stores its value "20", and the cell shows the description again.
    EXPECT_EQ(array.value(1, 1).toString(), QStringLiteral("20"));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("LOJA"));
}

TEST(EditableArrayGrid, HiddenColumnsFollowTheModel)
{
    EditableArrayGrid view;
    view.grid()->setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Hiding a column in the model hides it in the view as well, and making it visible again shows
    // it.
    view.grid()->setColumnVisible(1, false);
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_FALSE(view.isColumnHidden(2));
    view.grid()->setColumnVisible(1, true);
    EXPECT_FALSE(view.isColumnHidden(1));
}
