#pragma once
// The export window on a demo suite database, opened the way the program opens it
// (VELMO2.INI, ConectaBanco, the start window's opener). The same road tests run on SQLite and
// on PostgreSQL: each test program instantiates them for its back end.
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "export/ctb_exp_lancto_cont.h"
#include "export/review_columns.h"
#include "platform/text/money.h"
#include "platform/core/run_time_error.h"
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"
#include "platform/ini/private_profile.h"
#include "platform/system/paths.h"
#include "platform/text/regional.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/list_box.h"
#include "shell/mdi_menu.h"
#include "suite/demo_generator.h"
#include "suite/suite_procedures.h"
#include "demo_suites.h"
#include "database_fixture.h"
#include "test_support.h"
#include "user_input.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace exporttest {

inline DemoOptions demoOptions()
{
    DemoOptions options = DemoOptions::forTests();
    options.workRows = 1500;
    return options;
}

// A demo suite in an SQLite file, built once per test program and copied for each test.
inline QString sqliteTemplate()
{
    return demoSuiteTemplate(QStringLiteral("export"), demoOptions());
}

// The schema of this process on the PostgreSQL test database, with the demo suite in it.
inline QString postgresSchema()
{
    return QStringLiteral("quendral_export_%1").arg(QCoreApplication::applicationPid());
}

inline bool preparePostgresSchema(QString *error)
{
    return prepareDemoSchema(postgresSchema(), demoOptions(), error);
}

inline void dropPostgresSchema()
{
    dropTestSchema(postgresSchema());
}

// Exact cents of a regional amount shown by the window ("1.234,50").
inline qint64 centsOf(const QString &shown)
{
    bool ok = false;
    const QString invariant = Regional::toInvariantNumber(shown, &ok);
    if (!ok)
        return -1;
    const std::optional<Money> money = Money::fromInvariantText(invariant);
    return money ? money->units() / 100 : -1;
}

// Whether the review grid's row is an entry side (a day's subtotal row has no branch).
inline bool isEntry(const FlexGridModel &grid, int row)
{
    return grid.cellByteLength(row, ReviewCol::Filial) > 0;
}

// The entry sides the review grid shows.
inline int entryRows(const FlexGridModel &grid)
{
    int count = 0;
    for (int r = 1; r < grid.rows(); ++r)
        if (isEntry(grid, r))
            ++count;
    return count;
}

// Another window of the frame, open behind the export window while a long action works: a close
// of the frame that reached it would close this one first (and the export window refuses its own
// while it works), so it shows whether the frame saw a close during the action.
class FrameWindowKept {
public:
    explicit FrameWindowKept(CTB_EXP_LANCTO_CONT *w)
        : mWindow(w), mSub(qobject_cast<QMdiSubWindow *>(w->parentWidget()))
    {
        MDI_MENU &frame = MDI_MENU::instance();
        mOther = frame.mdiArea->addSubWindow(new QLabel(QStringLiteral("Outra janela")));
        mOther->setGeometry(0, 0, 200, 80);
        mOther->show();
        if (mSub)
            frame.mdiArea->setActiveSubWindow(mSub);
        QCoreApplication::processEvents();
    }
    ~FrameWindowKept()
    {
        if (mOther)
            delete mOther.data();
    }
    FrameWindowKept(const FrameWindowKept &) = delete;
    FrameWindowKept &operator=(const FrameWindowKept &) = delete;

    // The export window, its window in the frame, the other window and the frame are all open.
    void expectKept() const
    {
        EXPECT_EQ(CTB_EXP_LANCTO_CONT::current(), mWindow);
        EXPECT_TRUE(mSub && mSub->isVisible());
        EXPECT_TRUE(mOther && mOther->isVisible()) << "the frame's other window was closed";
        EXPECT_TRUE(MDI_MENU::instance().isVisible());
    }

private:
    CTB_EXP_LANCTO_CONT *mWindow;
    QPointer<QMdiSubWindow> mSub;
    QPointer<QMdiSubWindow> mOther;
};

} // namespace exporttest

class ExportWindowOnDatabase : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        registerSuiteProcedures();
        MDI_MENU::unload();
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (postgres()) {
            QString error;
            ASSERT_TRUE(exporttest::preparePostgresSchema(&error)) << qPrintable(error);
        }
        PrivateProfile::writeString(QStringLiteral("Outros Parametros"), QStringLiteral("Gerar Log Consulta"),
                                    QStringLiteral("0"), env.iniPath());
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 1;
        connectSuite(postgres() ? QString() : sqliteCopy(exporttest::sqliteTemplate()));
        ASSERT_FALSE(HasFatalFailure());
        if (postgres())
            enterSchema(exporttest::postgresSchema());
    }

    void TearDown() override
    {
        MDI_MENU::unload();
        SuiteDatabaseFixture::TearDown();
    }

    CTB_EXP_LANCTO_CONT *open()
    {
        CTB_EXP_LANCTO_CONT *w = CTB_EXP_LANCTO_CONT::showWindow();
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Chooses the group of that name as a user does, by a click on its text; with `tick` false,
    // unticks it by a click on its box (when it is ticked).
    static void chooseGroup(CTB_EXP_LANCTO_CONT *w, const QString &name, bool tick = true)
    {
        for (int i = 0; i < w->LST_GRP_ECO->listCount(); ++i) {
            if (w->LST_GRP_ECO->entryText(i) != name)
                continue;
            if (tick)
                clickListItem(w->LST_GRP_ECO, i, ListSpot::Text);
            else if (w->LST_GRP_ECO->selected(i))
                clickListItem(w->LST_GRP_ECO, i, ListSpot::CheckBox);
            return;
        }
        ADD_FAILURE() << "no group " << qPrintable(name);
    }

    static QList<qint32> ticked(const ListBox *list)
    {
        QList<qint32> codes;
        for (int i = 0; i < list->listCount(); ++i)
            if (list->selected(i))
                codes << list->itemData(i);
        return codes;
    }

    static QList<qint32> items(const ListBox *list)
    {
        QList<qint32> codes;
        for (int i = 0; i < list->listCount(); ++i)
            codes << list->itemData(i);
        return codes;
    }

    // Ticks exactly the branches given, by clicks on the boxes that must change.
    static void tickBranches(CTB_EXP_LANCTO_CONT *w, const QList<qint32> &codes)
    {
        for (int i = 0; i < w->LST_FILIAL->listCount(); ++i)
            if (w->LST_FILIAL->selected(i) != codes.contains(w->LST_FILIAL->itemData(i)))
                clickListItem(w->LST_FILIAL, i, ListSpot::CheckBox);
    }

    static void setPeriod(CTB_EXP_LANCTO_CONT *w, const QString &start, const QString &end)
    {
        w->MskDtInicial->setText(start);
        w->MskFim->setText(end);
    }

    // The group chosen alone (`previous`, chosen before, unticked), every branch of it ticked,
    // March 2026 generated and every kind searched.
    CTB_EXP_LANCTO_CONT *searchMonthOfGroup(const QString &group, const QString &previous = QString())
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        if (!previous.isEmpty())
            chooseGroup(w, previous, false);
        chooseGroup(w, group);
        tickBranches(w, items(w->LST_FILIAL));
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        clickButton(w->CMD_GERAR);
        w->ChkTodosMovimentos->setChecked(true);
        clickButton(w->CmdRealizarPesquisa);
        return w;
    }

    // A number of the database (first column of the first row).
    qint64 scalar(const QString &sql)
    {
        Recordset rs = gConexao->openRecordset(sql);
        if (rs.recordCount() == 0 || rs.isNull(0))
            return -1;
        return rs.value(0).toLongLong();
    }

    // The branches locked at the end of March 2026 (company 1).
    QSet<qint64> lockedAtEnd()
    {
        QSet<qint64> branches;
        Recordset rs = gConexao->openRecordset(QStringLiteral(
            "SELECT CD_FILIAL FROM CTB_CONTROLE_EXPORTACAO WHERE CD_EMP = 1 AND DT_EXPORT = '2026-03-31'"));
        for (int r = 0; r < rs.recordCount(); ++r)
            branches.insert(rs.valueAt(r, 0).toLongLong());
        return branches;
    }

    // The bytes of a file the program wrote under its Windows path; empty when there is none.
    static QByteArray readFile(const QString &windowsPath)
    {
        QFile file(Paths::localPath(windowsPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString branchList(const QList<qint32> &codes)
    {
        QStringList parts;
        for (qint32 c : codes)
            parts << QString::number(c);
        return parts.join(QLatin1Char(','));
    }

    QList<ErrorDialogContent> &errors = errorDialogs;
};
