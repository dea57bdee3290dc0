#pragma once
// A dozen movement rows for the cube's tests, under Brazilian regional settings: branches 1 to 3
// and one without a branch, movement kinds with an accent and one NULL, debit and credit sides,
// dates over three months (one NULL), money values with cents.
#include "platform/pivot/cube.h"
#include "platform/text/regional.h"

#include <QDate>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

inline Pivot::TableSource movementRows()
{
    using Pivot::SourceKind;
    const QVariant noBranch(QMetaType::fromType<qlonglong>());
    const QVariant noText(QMetaType::fromType<QString>());
    const QVariant noDate(QMetaType::fromType<QDate>());
    const QVariant noQty(QMetaType::fromType<double>());
    auto row = [](QVariant branch, QVariant kind, const char *side, QVariant date, double value, QVariant qty) {
        return QVariantList{branch, kind, QString::fromLatin1(side), date, value, qty};
    };
    const QDate sun(2026, 11, 1), mon(2026, 11, 2), sat(2026, 12, 5), thu(2026, 10, 15), tue(2026, 11, 3);
    return Pivot::TableSource(
        {{"CD_FILIAL", SourceKind::Integer}, {"DS_TIPO", SourceKind::Text}, {"TP_TRANSA", SourceKind::Text},
         {"DT_MOV", SourceKind::Date}, {"VL_MOV", SourceKind::Money}, {"QT_MOV", SourceKind::Double}},
        {row(1LL, "Venda", "D", sun, 100.05, 1.0), row(1LL, "Venda", "C", sun, 100.05, 2.0),
         row(1LL, "Compra", "D", mon, 50.10, 3.0), row(1LL, "Compra", "C", mon, 50.10, 4.0),
         row(2LL, "Venda", "D", sat, 200.00, 5.0), row(2LL, "Venda", "C", sat, 200.00, 6.0),
         row(2LL, QStringLiteral("Ágio"), "D", thu, 0.01, 7.0), row(2LL, QStringLiteral("Ágio"), "C", thu, 0.01, 8.0),
         row(3LL, "Compra", "D", noDate, 30.00, noQty), row(3LL, "Compra", "C", sun, 30.00, 10.0),
         row(noBranch, "Venda", "D", tue, 1.11, 11.0), row(3LL, noText, "C", tue, 1.11, 12.0)});
}

class PivotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = Regional::current();
        Regional::setCurrent(RegionalSettings::brazilian());
    }
    void TearDown() override { Regional::setCurrent(mSaved); }

    // Branch on rows, side on columns; the value summed, a count, minimum and maximum, and the
    // average as the sum over the count.
    void declare(Pivot::Cube &cube)
    {
        cube.addDimension("Filial", "CD_FILIAL", 0);
        cube.addDimension("Tipo", "DS_TIPO", 2);
        cube.addDimension("Lado", "TP_TRANSA", 1);
        cube.addDimension("Data", "DT_MOV", 3);
        cube.addSourceField("VL_MOV", "");
        cube.addFact("Valor", "VL_MOV");
        cube.addSourceField("Cbqtde_count", "TP_TRANSA");
        cube.setAggregation("Cbqtde_count", 1);
        cube.addFact("Cbqtde_count", "");
        cube.addSourceField("Menor", "VL_MOV");
        cube.setAggregation("Menor", 2);
        cube.addFact("Menor", "");
        cube.addSourceField("Maior", "VL_MOV");
        cube.setAggregation("Maior", 3);
        cube.addFact("Maior", "");
        cube.addCalculatedFact("Media", "(VL_MOV_TOTAL/ Cbqtde_count )");
        cube.addSourceField("VL_MOV_TOTAL", "VL_MOV");
        cube.addFact("VL_MOV_TOTAL", "");
    }

    // Text of a cell found by its members' captions; "<none>" when the row or column is absent.
    static QString text(const Pivot::Cube &cube, const QStringList &row, const QStringList &column,
                        const QString &fact, bool rowSubtotal = false)
    {
        const int r = cube.findRow(row, rowSubtotal);
        const int c = cube.findColumn(column, fact);
        if (r < 0 || c < 0)
            return QStringLiteral("<none>");
        return cube.cellText(r, c);
    }

    static QStringList rowCaptions(const Pivot::Cube &cube, int level)
    {
        QStringList out;
        for (int r = 0; r < cube.rowCount(); ++r)
            out << cube.caption(Pivot::Axis::Rows, r, level);
        return out;
    }

private:
    RegionalSettings mSaved;
};
