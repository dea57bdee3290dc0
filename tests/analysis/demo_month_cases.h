#pragma once
// The demo definitions over the generated demo month, loaded into the window as a calling window
// would: the summed amount per side equals the review grid's debit and credit totals of the same
// rows, and the cells are the same on every back end. Included by the SQLite and the PostgreSQL
// test programs.
#include "analysis/cubo_apresentacao.h"
#include "common/date_literals.h"
#include "common/sql_routines.h"
#include "demo_pivot_definitions.h"
#include "export/review_fill.h"
#include "export/search_statement.h"
#include "export_window_fixture.h"

#include <QCryptographicHash>
#include <QDir>

#include "platform/text/vb_format.h"

namespace pivottest {

// Every branch of company 1 but those in two groups (the review grid would read them twice).
inline const QList<qint32> &branches()
{
    static const QList<qint32> list{1, 2, 3, 4, 6, 7, 8, 9};
    return list;
}

// Every header and cell text of the demo month's cube at its first view, digested (SHA-256).
inline const std::string kDemoMonthCells = "3c2ce1b1386a8c98eab0a39b47151c9bcb738ad3cfc301014a370fc737f86768";

// A digest of every cell text of the cube at its finest level, the same on every back end.
inline QByteArray cellDigest(const Pivot::Cube &cube)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int r = 0; r < cube.rowCount(); ++r) {
        for (int level = 0; level < 2; ++level)
            hash.addData(cube.caption(Pivot::Axis::Rows, r, level).toUtf8() + '|');
        for (int c = 0; c < cube.columnCount(); ++c)
            hash.addData(cube.cellText(r, c).toUtf8() + ';');
    }
    return hash.result().toHex();
}

} // namespace pivottest

class DemoMonthPivot : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gConexao->setCommandTimeout(0);
        gConexao->execute(QStringLiteral("EXEC P_EXP_CTB_EXP_MOV_PROC_ALL ?,?,?,?"),
                          {qint32(1), QStringLiteral("1,2,3,4,5,6,7,8,9,10"), kStart, kEnd});
    }
    void TearDown() override
    {
        gCamposCubo.clear();
        ExportWindowOnDatabase::TearDown();
    }

    const QDate kStart{2026, 3, 1};
    const QDate kEnd{2026, 3, 31};
};

TEST_P(DemoMonthPivot, TotalsPerSideEqualTheReviewGridAndThePictureIsSaved)
{
    // The review grid's search over the same rows.
    SearchSelection selection;
    selection.filiais = pivottest::branches();
    for (qint32 k = 1; k <= 28; ++k)
        selection.movimentos << k;
    selection.dataInicialLiteral = FormataDataSQL(kStart);
    selection.dataFinalLiteral = FormataDataSQL(kEnd);
    const SearchStatement statement = buildSearchStatement(selection, FilterBoxes());
    Recordset search;
    ASSERT_TRUE(AbreRecordset(search, {}, {}, {}, {}, false, true, statement.text, false));
    ReviewTableBuilder builder;
    for (int r = 0; r < search.recordCount(); ++r)
        builder.addRow(search, r);
    const ReviewTable review = builder.finish();

    Recordset rows;
    ASSERT_TRUE(DemoPivot::openRows(rows, DemoPivot::criterion(pivottest::branches(), FormataDataSQL(kStart), FormataDataSQL(kEnd))));
    EXPECT_EQ(rows.recordCount(), search.recordCount());
    gCamposCubo = DemoPivot::definitions();
    CUBOAPRESENTACAO *w = CUBOAPRESENTACAO::showWindow();
    ASSERT_NE(w, nullptr);
    w->CarregaApresentacao(DemoPivot::callingWindow(), &rows, QStringLiteral("Movimento de março"),
                           QStringLiteral("LOJAS QUENDRAL DO SUL\r\nMarço de 2026"));
    EXPECT_TRUE(errors.isEmpty());
    Pivot::Cube &cube = w->cube();
    const int total = cube.findRow({});
    const Pivot::CellValue credit = cube.cell(total, cube.findColumn({"C"}, "VLR_LANC"));
    const Pivot::CellValue debit = cube.cell(total, cube.findColumn({"D"}, "VLR_LANC"));
    ASSERT_TRUE(credit.present && credit.exact);
    ASSERT_TRUE(debit.present && debit.exact);
    EXPECT_EQ(credit.units, review.totalCredito.units());
    EXPECT_EQ(debit.units, review.totalDebito.units());
    EXPECT_EQ(cube.cellText(total, cube.findColumn({}, "Cbqtde_count")), Vb::format(qint64(rows.recordCount()), "#,##0"));

    // The same cells on every back end: the digest of every header and cell text of the demo
    // month's cube (the demo month is the same for its seed on both).
    EXPECT_EQ(pivottest::cellDigest(cube).toStdString(), pivottest::kDemoMonthCells);

    // A picture of the window for anyone to look at after a run.
    MDI_MENU::instance().resize(1280, 800);
    QCoreApplication::processEvents();
    const QString name = GetParam() == TestBackend::Sqlite ? QStringLiteral("dynamic_report_sqlite.png")
                                                             : QStringLiteral("dynamic_report_postgres.png");
    const QString folder = QStringLiteral(QUENDRAL_BUILD_DIR "/pictures");
    QDir().mkpath(folder);
    EXPECT_TRUE(MDI_MENU::instance().grab().save(folder + QLatin1Char('/') + name));
}
