#pragma once
// Shared pieces of the further layouts' tests: rows of the search recordset built field by field,
// a run of a writer over them (or over review-grid rows) on a suite database of its own, with the
// message boxes scripted and the file read back.
#include "export/export_dispatch.h"
#include "export/export_lock.h"
#include "platform/db/recordset.h"
#include "platform/text/regional.h"
#include "writers_test_support.h"

#include <QDate>
#include <QDir>
#include <memory>

// One row of the search recordset (one side of an entry).
struct SideRow {
    QString tp = QStringLiteral("D");
    QString cntContabil;
    QString cntReduzida = QStringLiteral("0");
    QString cdCnt;
    QString cdCntDebito;
    QString cdCntRed = QStringLiteral("0");
    QString cdCntRedDebito = QStringLiteral("0");
    QString valor = QStringLiteral("0");   // invariant decimal text
    QString hist;
    QString tipo;
    qint64 movimento = 1;
    QDate data{2024, 3, 5};
    qint64 lanc = 1;
    qint64 filial = 1;
    qint64 filialContab = 0;
    QString procedure;
    qint64 grupo = 1;
    qint64 matriz = 0;
    QVariant centro;                        // CNT_CENTRO_CUSTO; null by default
};

inline Recordset searchRecordset(const QList<SideRow> &rows)
{
    const QList<DbColumn> columns = {
        {"TP_TRANSA", DbType::Text},      {"CNT_CONTABIL", DbType::Text},   {"CNT_REDUZIDA", DbType::Text},
        {"CD_CNT", DbType::Text},         {"CD_CNT_DEBITO", DbType::Text},  {"CD_CNT_RED", DbType::Text},
        {"CD_CNT_RED_DEBITO", DbType::Text}, {"VLR_LANC", DbType::Decimal}, {"HIST", DbType::Text},
        {"TIPO_LANCTO", DbType::Text},    {"CD_MOVIMENTO", DbType::Integer}, {"DT_MOV", DbType::Date},
        {"CD_LANC", DbType::Integer},     {"CD_FILIAL", DbType::Integer},   {"CD_FILIAL_CONTAB", DbType::Integer},
        {"NM_PROCEDURE", DbType::Text},   {"CD_GRP_ECON", DbType::Integer}, {"FILIAL_MTZ_GRP_ECON", DbType::Integer},
        {"CNT_CENTRO_CUSTO", DbType::Text}};
    RecordsetValues values;
    for (const SideRow &r : rows) {
        for (QVariant v : {QVariant(r.tp), QVariant(r.cntContabil), QVariant(r.cntReduzida), QVariant(r.cdCnt),
                           QVariant(r.cdCntDebito), QVariant(r.cdCntRed), QVariant(r.cdCntRedDebito), QVariant(r.valor),
                           QVariant(r.hist), QVariant(r.tipo), QVariant(r.movimento), QVariant(r.data),
                           QVariant(r.lanc), QVariant(r.filial), QVariant(r.filialContab), QVariant(r.procedure),
                           QVariant(r.grupo), QVariant(r.matriz), r.centro})
            values.push(std::move(v));
    }
    return Recordset(columns, std::move(values));
}

// The two sides of one entry sharing its CD_LANC: the debit row first.
inline QList<SideRow> entrySides(qint64 lanc, const QString &valor, const QString &debito, const QString &credito,
                                   const QString &hist, qint64 filial = 1)
{
    SideRow d;
    d.tp = QStringLiteral("D");
    d.lanc = lanc;
    d.valor = valor;
    d.hist = hist;
    d.filial = filial;
    d.cdCntRedDebito = debito;
    d.cdCntRed = credito;
    d.cntReduzida = debito;
    d.cdCntDebito = QStringLiteral("3.1.1.01");
    d.cdCnt = QStringLiteral("1.1.1.02");
    d.cntContabil = d.cdCntDebito;
    SideRow c = d;
    c.tp = QStringLiteral("C");
    c.cntReduzida = credito;
    c.cntContabil = c.cdCnt;
    return {d, c};
}

// A writer's run on its own suite database (SQLite), the export folder made, Brazilian settings,
// the boxes scripted.
class LayoutRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Regional::setCurrent(RegionalSettings::brazilian());
        QDir().mkpath(localFile(exportFolder()));
        run.caminho = exportFolder() + QStringLiteral("Mov_01032024_a_31032024.txt");
        run.movimento = &movimento;
        run.grid = &cells;
        run.dataInicial = QStringLiteral("01/03/2024");
        run.dataFinal = QStringLiteral("31/03/2024");
        run.cdGrpEcon = 1;
        run.datasExportadas = &datas;
        run.filiaisExportadas = &filiais;
        run.regional = RegionalSettings::brazilian();
        run.progress = [this](int value, int maximum) { progress << std::pair(value, maximum); };
    }

    void setSearch(const QList<SideRow> &rows) { movimento = std::make_unique<Recordset>(searchRecordset(rows)); }
    QByteArray written() const { return readBytes(localFile(run.caminho)); }
    bool fileExists() const { return QFile::exists(localFile(run.caminho)); }

    // Branches with a lock row at the period's end.
    QStringList lockedBranches()
    {
        return db.rows(QStringLiteral("SELECT CD_FILIAL FROM CTB_CONTROLE_EXPORTACAO WHERE CD_EMP = 1 ORDER BY CD_FILIAL"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    // Branches 1 to 3 with accounting codes 12, none and 12; branch 1 the head office of group 1
    // with a CNPJ, group 2 without head office.
    void branchesWithCodes()
    {
        db.exec({QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, FILIAL_MTZ_GRP_ECON, CD_FILIAL_CONTAB) "
                                "VALUES (1, 1, '12.345.678/0001-90', 1, 12)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, FILIAL_MTZ_GRP_ECON, CD_FILIAL_CONTAB) "
                                "VALUES (1, 2, NULL, 0, NULL)"),
                 QStringLiteral("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, FILIAL_MTZ_GRP_ECON, CD_FILIAL_CONTAB) "
                                "VALUES (1, 3, '98.765.432/0001-10', 0, 12)"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 1, 1)"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 3, 1)"),
                 QStringLiteral("INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 2, 2)")});
    }

    SuiteDatabase db;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<Recordset> movimento;
    QList<ReviewRow> grid;
    ReviewTableCells cells{grid};
    QStringList datas, filiais;
    QList<std::pair<int, int>> progress;
    LayoutRun run;
};

// Compares a file's bytes with the golden file `name` of tests/data. Where they differ and
// QUENDRAL_GOLDEN_OUT names a folder, the bytes written go there under the same name, to be read
// and compared by eye.
inline void expectGolden(const QByteArray &actual, const QString &name)
{
    const QByteArray expected = goldenBytes(name);
    EXPECT_TRUE(actual == expected) << qPrintable(name) << " differs:\n" << actual.toStdString();
    const QString out = qEnvironmentVariable("QUENDRAL_GOLDEN_OUT");
    if (actual != expected && !out.isEmpty()) {
        QFile f(out + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(actual);
    }
}
