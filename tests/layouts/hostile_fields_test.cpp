// Every layout's file holds one line per record whatever its texts hold: line breaks, tabs and
// other control characters in accounts, documents, cost centres and histories are written as
// blanks, and a character outside the basic plane as one "?". Each writer runs twice over the same
// entries, once with a hostile text in their fields and once with that text typed with a blank for
// each control character; both files are the same bytes. (The simplified layout's twin is in the
// export writers' tests.)
#include "export/zembravel_writer.h"
#include "layouts/dominio_writer.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/fortes_writer.h"
#include "layouts/mm_writer.h"
#include "layouts/mult_writer.h"
#include "layouts/pipe_writer.h"
#include "layouts/radar_writer.h"
#include "hostile_texts.h"
#include "prosoft_test_support.h"

#include <functional>

namespace {

class HostileFields;
using Writer = std::function<QByteArray(HostileFields &, const QString &text)>;

struct WriterCase {
    const char *name;
    Writer write;
};

void PrintTo(const WriterCase &c, std::ostream *os) { *os << c.name; }

class HostileFields : public LayoutRunFixture, public ::testing::WithParamInterface<WriterCase> {
public:
    void SetUp() override
    {
        LayoutRunFixture::SetUp();
        branchesWithCodes();
        run.empresaContabil = QStringLiteral("12");
        run.totalCredito = QStringLiteral("30,00");
    }

    // Three entries of two sides in the review grid, `text` in the analytic accounts, the
    // document, the cost centre's description and the history.
    void fillGrid(const QString &text)
    {
        grid.clear();
        for (int e = 1; e <= 3; ++e) {
            for (const char *side : {"D", "C"}) {
                GridRow row = gridEntry(QStringLiteral("00%1").arg(e), QString::fromLatin1(side),
                                        QStringLiteral("0%1/03/2024").arg(e), QStringLiteral("10,00"),
                                        QString::number(100 * e + (side[0] == 'D' ? 1 : 2)),
                                        QStringLiteral("1.") + text, QStringLiteral("H ") + text);
                row.set(ReviewCol::NrDocumento, text)
                    .set(ReviewCol::CdLanc, QString::number(e))
                    .set(ReviewCol::DescricaoCentroCusto, text)
                    .set(ReviewCol::CodFilialContab, QStringLiteral("5"));
                grid << ReviewRow(row);
            }
        }
    }

    // The same entries as rows of the search, `text` in the analytic accounts, the history and
    // the cost centre (a centre of control characters only is no centre, as a blank one).
    void fillSearch(const QString &text)
    {
        QList<SideRow> rows;
        for (int e = 1; e <= 3; ++e) {
            QList<SideRow> sides = entrySides(e, QStringLiteral("10"), QString::number(100 * e + 1),
                                              QString::number(100 * e + 2), QStringLiteral("H ") + text, e);
            for (SideRow &r : sides) {
                r.cdCnt = QStringLiteral("1.") + text;
                r.cdCntDebito = QStringLiteral("2.") + text;
                r.cntContabil = r.tp == QLatin1String("D") ? r.cdCntDebito : r.cdCnt;
                r.centro = text;
            }
            rows += sides;
        }
        setSearch(rows);
    }

    QByteArray writeZembravel(const QString &text)
    {
        fillGrid(text);
        ZembravelOptions options;
        options.caminho = run.caminho;
        options.dataFinal = run.dataFinal;
        options.regional = run.regional;
        ExportedItems items;
        const auto noShares = [](const BoundStatement &) { return std::optional<QList<ZembravelShare>>(QList<ZembravelShare>()); };
        return writeZembravelFile(cells, options, items, {}, noShares).written ? written() : QByteArray();
    }

    QByteArray writeProsoft(const QString &text)
    {
        QList<MovRow> rows;
        for (int e = 1; e <= 3; ++e) {
            MovRow credit;
            credit.tp = QStringLiteral("C");
            credit.valor = QStringLiteral("10");
            credit.cdCntRed = credit.cntReduzida = QString::number(100 * e + 2);
            credit.cdCnt = credit.cntContabil = QStringLiteral("1.") + text;
            credit.hist = QStringLiteral("H ") + text;
            MovRow debit = credit;
            debit.tp = QStringLiteral("D");
            debit.cdCntRedDebito = debit.cntReduzida = QString::number(100 * e + 1);
            debit.cntContabil = QStringLiteral("2.") + text;
            rows << credit << debit;
        }
        FixedLookups lookups;
        return runProsoftWriter(Prosoft::GravarLancamentosProsoft, rows, true, lookups).bytes;
    }

    // A layout writer of the dispatch over the grid or the search.
    QByteArray gridWriter(void (*writer)(LayoutRun &), const QString &text)
    {
        fillGrid(text);
        writer(run);
        return written();
    }
    QByteArray searchWriter(void (*writer)(LayoutRun &), const QString &text)
    {
        fillSearch(text);
        writer(run);
        return written();
    }
};

TEST_P(HostileFields, ControlCharactersWrittenAsBlanks)
{
    const WriterCase &c = GetParam();
    for (const HostileText &h : hostileTexts()) {
        SCOPED_TRACE(h.name);
        boxes.clear();
        const QByteArray clean = c.write(*this, asWritten(h.text));
        boxes.clear();
        const QByteArray hostile = c.write(*this, h.text);
        expectSameFile(hostile, clean);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, HostileFields,
    ::testing::Values(
        WriterCase{"Zembravel", [](HostileFields &f, const QString &t) { return f.writeZembravel(t); }},
        WriterCase{"Quivra", [](HostileFields &f, const QString &t) { return f.gridWriter(ExportarLayoutQuivra, t); }},
        WriterCase{"MM", [](HostileFields &f, const QString &t) { return f.gridWriter(ExportarLayoutMM, t); }},
        WriterCase{"Fortes", [](HostileFields &f, const QString &t) { return f.gridWriter(ExportarLayoutFortes, t); }},
        WriterCase{"Dominio", [](HostileFields &f, const QString &t) { return f.searchWriter(ExportarLayoutDominio, t); }},
        WriterCase{"Mult", [](HostileFields &f, const QString &t) { return f.searchWriter(ExportarLayoutMult, t); }},
        WriterCase{"Radar", [](HostileFields &f, const QString &t) { return f.searchWriter(ExportarLayoutRadar, t); }},
        WriterCase{"Cordilheira",
                   [](HostileFields &f, const QString &t) { return f.searchWriter(ExportarLayoutCordilheira, t); }},
        WriterCase{"Ebs", [](HostileFields &f, const QString &t) { return f.searchWriter(ExportarLayoutEbs, t); }},
        WriterCase{"Prosoft", [](HostileFields &f, const QString &t) { return f.writeProsoft(t); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
