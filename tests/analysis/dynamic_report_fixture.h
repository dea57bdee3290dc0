#pragma once
// The dynamic-report window loaded headless with the demo definitions over a dozen work-table
// rows held in memory, with the message boxes, the popup menu, the error dialog and the formula
// editor scripted (the file dialogs too, through ScriptedFileDialog, where a test asks). The
// window lists its scenarios from a suite database on SQLite, empty.
#include "analysis/cubo_apresentacao.h"
#include "analysis/cubo_formula.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "db_test_support.h"
#include "demo_pivot_definitions.h"
#include "platform/db/recordset.h"
#include "platform/text/regional.h"
#include "platform/ui/popup_menu.h"
#include "shell/glb_relaprev.h"
#include "shell/mdi_menu.h"
#include "suite/suite_schema.h"
#include "test_support.h"
#include "user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDrag>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Branches 1 to 3, two movement kinds, both sides; amounts with cents.
inline Recordset demoMovement()
{
    QList<DbColumn> columns{{"CD_FILIAL", DbType::Integer},   {"CD_MOVIMENTO", DbType::Integer},
                            {"TP_TRANSA", DbType::Text},      {"CD_CNT_RED", DbType::Text},
                            {"DT_MOV", DbType::Date},         {"VLR_LANC", DbType::Decimal},
                            {"CD_LANC", DbType::Integer},     {"VLR_CENTRO_CUSTO", DbType::Decimal}};
    struct Row {
        qlonglong branch, kind;
        const char *side, *account;
        int day;
        const char *amount;
        const char *centre;
    };
    const Row rows[] = {{1, 1, "D", "101", 2, "1500.1", "10"},  {1, 1, "C", "201", 2, "1500.1", nullptr},
                        {1, 2, "D", "101", 3, "200", nullptr},   {1, 2, "C", "202", 3, "200", nullptr},
                        {2, 1, "D", "101", 4, "3000.55", "20"},  {2, 1, "C", "201", 4, "3000.55", nullptr},
                        {2, 2, "D", "102", 5, "99.99", nullptr}, {2, 2, "C", "202", 5, "99.99", nullptr},
                        {3, 1, "D", "101", 6, "10", nullptr},    {3, 1, "C", "201", 6, "10", nullptr},
                        {3, 2, "D", "102", 9, "750", "30"},      {3, 2, "C", "202", 9, "750", nullptr}};
    RecordsetValues values;
    qlonglong index = 0;
    for (const Row &r : rows) {
        const qlonglong entry = index++ / 2 + 1; // both sides of an entry share its number
        values.push(QVariant(r.branch));
        values.push(QVariant(r.kind));
        values.push(QVariant(QString::fromLatin1(r.side)));
        values.push(QVariant(QString::fromLatin1(r.account)));
        values.push(QVariant(QDate(2026, 3, r.day)));
        values.push(QVariant(QString::fromLatin1(r.amount)));
        values.push(QVariant(entry));
        values.push(r.centre ? QVariant(QString::fromLatin1(r.centre)) : QVariant(QMetaType::fromType<QString>()));
    }
    return Recordset(columns, std::move(values));
}

// The program's save and open file dialogs, answered with `chosen` (empty: cancelled) while this
// lives, each request kept.
class ScriptedFileDialog {
public:
    ScriptedFileDialog()
        : mPrevious(setSaveFileChooser([this](QWidget *, const SaveFileRequest &request) {
              requests << request;
              return chosen;
          }))
    {
    }
    ~ScriptedFileDialog() { setSaveFileChooser(mPrevious); }
    ScriptedFileDialog(const ScriptedFileDialog &) = delete;
    ScriptedFileDialog &operator=(const ScriptedFileDialog &) = delete;

    QString chosen;
    QList<SaveFileRequest> requests;

private:
    SaveFileChooser mPrevious;
};

class DynamicReportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        MDI_MENU::unload();
        mPreviousErrors = setErrorDialogRunner([this](const ErrorDialogContent &content) {
            errors << content;
            gAcaoErro = AcaoErro::cancelar();
        });
        mPreviousMenu = setPopupMenuHandler([this](QWidget *, const QPoint &, const QList<PopupMenuItem> &items) {
            menus << items;
            return menuAnswer;
        });
        gConexao = std::make_shared<DbConnection>();
        gConexao->open(dbtest::sqliteTarget(env.dataDir() + QStringLiteral("/suite.db")));
        {
            QSqlDatabase db = gConexao->database();
            QString error;
            ASSERT_TRUE(createSuiteSchema(db, SuiteDialect::Sqlite, &error)) << error.toStdString();
        }
        rs = demoMovement();
        gCamposCubo = DemoPivot::definitions();
        w = CUBOAPRESENTACAO::showWindow();
        ASSERT_NE(w, nullptr);
        w->CarregaApresentacao(DemoPivot::callingWindow(), &rs, QStringLiteral("Movimento"), QStringLiteral("Março"));
        // The frame at a clerk's screen size (the test screen is narrower), so that the toolbars
        // show every button.
        MDI_MENU &frame = MDI_MENU::instance();
        frame.showNormal();
        frame.setGeometry(QRect(0, 0, 1366, 768));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        CUBOFORMULA::setModalRunner({});
        setPopupMenuHandler(mPreviousMenu);
        setErrorDialogRunner(mPreviousErrors);
        MDI_MENU::unload();
        gCamposCubo.clear();
        gConexao.reset();
    }

    Pivot::Cube &cube() { return w->cube(); }
    Pivot::PivotGrid &grid() { return *w->ContourCubeX1; }

    // Makes the cell of a row (by its members' captions) and a fact's total column active.
    void activate(const QStringList &row, const QString &fact, const QStringList &column = {})
    {
        const int r = cube().findRow(row);
        const int c = cube().findColumn(column, fact);
        ASSERT_GE(r, 0);
        ASSERT_GE(c, 0);
        grid().setActiveCell(r, c);
    }

    // Filters the rows on the values of the active cell's column as the clerk does: the filter
    // panel opened from the cell's shortcut menu, the operator at `op` of its list, the value
    // typed, "Aplicar Filtro", then the panel closed.
    void filterActiveColumn(int op, const QString &value)
    {
        menuAnswer = 1;
        rightClickCell(grid().table(), grid().table()->currentIndex());
        ASSERT_TRUE(w->FRM_FILTRO->isVisibleTo(w));
        chooseComboItem(w->CBO_FILTROS, op);
        w->TXT_VALOR_FILTRO->setText(value);
        clickButton(w->CMD_APLICA_FILTRO);
        clickButton(w->CMD_FECHA_FILTRO);
    }

    QString shown(const QStringList &row, const QString &fact, const QStringList &column = {})
    {
        const int r = cube().findRow(row);
        const int c = cube().findColumn(column, fact);
        return r < 0 || c < 0 ? QStringLiteral("<none>") : cube().cellText(r, c);
    }

    // Drags the caption of a dimension with the mouse from the area that shows it to the area
    // `to`, dropped on the caption at `onto` there (at the end of the line when -1). The press on
    // the caption and the moves with the button held start the drag as on the screen; the screen
    // of the tests ends a drag at once, so the drop the screen would deliver where the button is
    // let go is delivered here, with the drag's own data, before the button is let go there.
    void dragCaption(const QString &name, Pivot::Placement to, int onto = -1)
    {
        Pivot::DimensionArea *source = nullptr;
        QListWidgetItem *item = nullptr;
        for (Pivot::Placement from : {Pivot::Placement::Filter, Pivot::Placement::Columns, Pivot::Placement::Rows})
            for (QListWidgetItem *found : grid().area(from)->findItems(name, Qt::MatchExactly)) {
                source = grid().area(from);
                item = found;
            }
        ASSERT_NE(item, nullptr) << name.toStdString() << " is in no area";
        source->scrollToItem(item);
        QWidget *from = source->viewport();
        const QPoint start = source->visualItemRect(item).center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        for (const QPoint &step : {QPoint(1, 0), QPoint(QApplication::startDragDistance() + 4, 0)}) {
            const QPoint at = start + step;
            QMouseEvent move(QEvent::MouseMove, at, from->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(from, &move);
        }
        const QList<QDrag *> drags = source->findChildren<QDrag *>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(drags.isEmpty()) << "pressing and moving on " << name.toStdString() << " started no drag";
        QDrag *drag = drags.last();

        Pivot::DimensionArea *target = grid().area(to);
        QWidget *over = target->viewport();
        QPoint at(over->width() - 2, over->height() / 2);
        if (onto >= 0) {
            ASSERT_LT(onto, target->count());
            target->scrollToItem(target->item(onto));
            at = target->visualItemRect(target->item(onto)).center();
        } else {
            ASSERT_EQ(target->itemAt(at), nullptr) << "no room after the captions of the area";
        }
        QDragEnterEvent enter(at, drag->supportedActions(), drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(over, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent hover(at, drag->supportedActions(), drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(over, &hover);
        QDropEvent drop(QPointF(at), drag->supportedActions(), drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(over, &drop);
        ASSERT_TRUE(drop.isAccepted());
        QTest::mouseRelease(grid().area(to)->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // Captions of the rows at the outer level.
    QStringList outerRows()
    {
        QStringList out;
        for (int r = 0; r < cube().rowCount(); ++r)
            out << cube().caption(Pivot::Axis::Rows, r, 0);
        return out;
    }

    TestEnvironment env;
    ScriptedMessageBoxes boxes;
    QList<ErrorDialogContent> errors;
    QList<QList<PopupMenuItem>> menus;
    int menuAnswer = 0;
    Recordset rs;
    CUBOAPRESENTACAO *w = nullptr;

private:
    ErrorDialogRunner mPreviousErrors;
    PopupMenuHandler mPreviousMenu;
};
