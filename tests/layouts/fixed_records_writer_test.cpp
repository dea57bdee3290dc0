#include "layouts/fixed_records_writer.h"
#include "layouts/layout_common.h"
#include "layout_test_support.h"

namespace {

class FixedRecords : public LayoutRunFixture {
protected:
    void SetUp() override
    {
        LayoutRunFixture::SetUp();
        branchesWithCodes();
    }

    static SideRow side(const char *tp, const char *valor, const QString &hist, const QVariant &centro = QVariant(),
                        qint64 filial = 1, QDate data = QDate(2024, 2, 5))
    {
        SideRow r;
        r.tp = QString::fromLatin1(tp);
        r.valor = QString::fromLatin1(valor);
        r.hist = hist;
        r.centro = centro;
        r.filial = filial;
        r.data = data;
        r.cdCntRedDebito = QStringLiteral("1234");
        r.cdCntRed = QStringLiteral("5678");
        return r;
    }

    // Histories of 0, 20 (with accents), 50, 51, 101 and 200 characters; cost centres 12 and
    // 9876543; two rows of 0.004 that write nothing but count in the total; 0.005 and 0.015.
    QList<SideRow> rows() const
    {
        return {side("D", "1234.5", QStringLiteral("Descrição curta çã"), QStringLiteral("12")),
                side("C", "1234.5", QString(50, QLatin1Char('a')), QStringLiteral("9876543")),
                side("D", "0.004", QStringLiteral("NADA"), QVariant(), 2),
                side("C", "0.004", QStringLiteral("NADA"), QVariant(), 2),
                side("D", "0.005", QStringLiteral("MEIO PAR")),
                side("C", "0.015", QString(51, QLatin1Char('b'))),
                side("D", "10", QString(100, QLatin1Char('c')) + QLatin1Char('C')),
                side("C", "10", QString(150, QLatin1Char('d')) + QString(50, QLatin1Char('e')), QStringLiteral("ABC")),
                side("D", "7", QString(), QVariant(), 3)};
    }
};

TEST_F(FixedRecords, CordilheiraSingle)
{
    run.dataFinal = QStringLiteral("15/02/2024");
    setSearch(rows());
    ExportarLayoutCordilheira(run);
    expectGolden(written(), QStringLiteral("cordilheira_single.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGeradoBloqueado()});
    // Every branch of the search, those of rows that write nothing included, at the period's end.
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(db.rows(QStringLiteral("SELECT DISTINCT DT_EXPORT FROM CTB_CONTROLE_EXPORTACAO")), QStringLiteral("2024-02-15"));
    for (const QByteArray &line : written().split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_EQ(line.size() - 1, line.startsWith('L') ? 199 : 100) << line.constData();
        }
    }
    EXPECT_TRUE(written().startsWith("CM29022024000000000249603Descri\xE7\xE3o           OUT"));
    EXPECT_NE(movimento, nullptr);
}

TEST_F(FixedRecords, CordilheiraMulti)
{
    run.multiFilial = true;
    QList<SideRow> two = {side("D", "1234.5", QStringLiteral("VENDA"), QStringLiteral("12")),
                          side("C", "1234.5", QStringLiteral("VENDA"), QStringLiteral("0101"), 3)};
    setSearch(two);
    ExportarLayoutCordilheira(run);
    expectGolden(written(), QStringLiteral("cordilheira_multi.txt"));
    for (const QByteArray &line : written().split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_EQ(line.size() - 1, 150) << line.constData();
        }
    }
    EXPECT_EQ(lockedBranches(), (QStringList{"1", "3"}));

    // A group without head office: its message, no file.
    QFile::remove(localFile(run.caminho));
    db.exec({QStringLiteral("DELETE FROM CTB_CONTROLE_EXPORTACAO")});
    boxes.clear();
    run.cdGrpEcon = 2;
    ExportarLayoutCordilheira(run);
    EXPECT_EQ(boxes.texts(), QStringList{msgSemMatrizGrupo()});
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(lockedBranches().isEmpty());
}

TEST_F(FixedRecords, EbsHeaderDateOfTheFirstRowAndTheRecordsetReleased)
{
    QList<SideRow> search = rows();
    search[0].data = QDate(2024, 5, 3);
    setSearch(search);
    run.dataFinal = QStringLiteral("31/05/2024");
    ExportarLayoutEbs(run);
    expectGolden(written(), QStringLiteral("ebs_file.txt"));
    EXPECT_TRUE(written().startsWith("CD03052024"));
    EXPECT_EQ(movimento, nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGeradoBloqueado()});
    boxes.clear();
    ExportarLayoutEbs(run);
    EXPECT_EQ(boxes.texts(), QStringList{msgSemDadosExportacao()});
}

// A branch without a CNPJ (a null CGC) writes fourteen blanks in its entries' CNPJ columns; the
// other branches keep theirs.
TEST_F(FixedRecords, CordilheiraMultiBranchWithoutCnpjWritesBlanks)
{
    run.multiFilial = true;
    setSearch({side("D", "10", QStringLiteral("SEM CNPJ"), QVariant(), 2),
               side("C", "10", QStringLiteral("COM CNPJ"), QVariant(), 3)});
    ExportarLayoutCordilheira(run);
    EXPECT_TRUE(db.errors.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGeradoBloqueado()});
    QStringList cnpjs;
    for (const QByteArray &line : written().split('\n'))
        if (line.startsWith('L'))
            cnpjs << QString::fromLatin1(line.mid(104, 14));
    EXPECT_EQ(cnpjs, (QStringList{QString(14, QLatin1Char(' ')), QStringLiteral("98765432000110")}));
    EXPECT_EQ(lockedBranches(), (QStringList{"2", "3"}));
}

// EBS gives up the window's search once its records are written, before the file is closed: a
// lock that then fails leaves the window without a search all the same.
TEST_F(FixedRecords, EbsReleasesTheSearchBeforeTheLock)
{
    setSearch(rows());
    db.execDirect(QStringLiteral("DROP TABLE CTB_CONTROLE_EXPORTACAO"));
    // The lock fails after the file stands: a warning, not the closing message, and the window
    // has no search left.
    EXPECT_NO_THROW(ExportarLayoutEbs(run));
    EXPECT_EQ(movimento, nullptr);
    EXPECT_TRUE(written().startsWith("CD05022024"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_NE(boxes.texts().first(), msgArquivoGeradoBloqueado());
}

// More records than the record number counts: refused before any file is opened.
TEST_F(FixedRecords, TooManyRecordsRefusedBeforeTheFile)
{
    QList<SideRow> many;
    for (int i = 0; i < 50000; ++i)
        many << side(i % 2 ? "C" : "D", "1", QStringLiteral("H"));
    setSearch(many);
    ExportarLayoutEbs(run);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(), msgRegistrosDemais(100001, 99999));
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(lockedBranches().isEmpty());
    EXPECT_NE(movimento, nullptr);
    // 49,999 records still fit.
    many.resize(49999);
    setSearch(many);
    boxes.clear();
    ExportarLayoutCordilheira(run);
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGeradoBloqueado()});
    EXPECT_TRUE(written().endsWith("99999\r\n"));
}

} // namespace
