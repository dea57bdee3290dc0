#pragma once
// The temporary-table search run on the suite database, the same cases on SQLite and on
// PostgreSQL: each test program instantiates them for its back end.
#include "export/temporary_search.h"

#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "platform/text/win1252.h"
#include "suite/suite_schema.h"
#include "database_fixture.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

// The suite database opened the way the program opens it, with two branches: branch 1
// linked to economic groups 1 and 2, branch 2 to group 1.
class TemporarySearch : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 3;
        connectEmptySuite();
        ASSERT_FALSE(HasFatalFailure());
        const QStringList rows = {
            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT) VALUES (1, 1, 'LOJA 1')",
            "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT) VALUES (1, 2, 'LOJA 2')",
            "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 1)",
            "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 1, 2)",
            "INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 2, 1)",
        };
        for (const QString &s : rows)
            gConexao->execute(s);
        // Branch 1 on the 1st and 2nd, branch 2 on the 2nd and 3rd; a zero value and a row of
        // another month stay out.
        addEntry(1, 1, 'D', "2026-03-01", "100.10", "'NF1'", "'123'", "'VENDA' || char(9) || 'X'", "NULL");
        addEntry(1, 2, 'C', "2026-03-01", "100.10", "'NF1'", "'123'", "'VENDA'", "NULL");
        addEntry(1, 3, 'C', "2026-03-02", "30.10", "NULL", "NULL", "'CARTAO'", "55");
        addEntry(2, 4, 'C', "2026-03-02", "7.00", "''", "'456'", "NULL", "NULL");
        addEntry(2, 5, 'C', "2026-03-03", "9.00", "'NF9'", "'456'", "NULL", "NULL");
        addEntry(2, 6, 'C', "2026-03-03", "0", "''", "NULL", "NULL", "NULL");
        addEntry(2, 7, 'C', "2026-04-01", "9.00", "''", "NULL", "NULL", "NULL");
    }
    void addEntry(int filial, int lanc, char lado, const char *data, const char *valor, const char *nrDoc,
                  const char *nrDp, const char *hist, const char *bcLanc)
    {
        gConexao->execute(
            QStringLiteral("INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_MOVIMENTO, MOVIMENTO, CD_LANC,"
                           " TP_TRANSA, OPERACAO, OPERACAO_DEBITO, CD_CNT, CD_CNT_DEBITO, CD_CNT_RED, DT_MOV, HIST,"
                           " VLR_LANC, NR_DOC, NR_DP, ANO, CD_BC_LANC, CD_EVENTO) VALUES (1, %1, %1, 2, 'MOVIMENTO DE VENDAS',"
                           " %2, '%3', 'OP C', 'OP D', '1.1', '2.2', NULL, '%4', %5, %6, %7, %8, 2026, %9, 77)")
                .arg(filial)
                .arg(lanc)
                .arg(QChar::fromLatin1(lado))
                .arg(QString::fromLatin1(data), QString::fromLatin1(hist), QString::fromLatin1(valor),
                     QString::fromLatin1(nrDoc), QString::fromLatin1(nrDp), QString::fromLatin1(bcLanc)));
    }

    SearchSelection march(qint32 grupo = 1) const
    {
        SearchSelection s;
        s.filiais = {1, 2};
        s.movimentos = {2};
        s.dataInicialLiteral = QStringLiteral("'2026-03-01'");
        s.dataFinalLiteral = QStringLiteral("'2026-03-31'");
        s.cdGrpEcon = grupo;
        return s;
    }

    static QStringList lancs(const Recordset &rs)
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.valueAt(r, 1).toString() + QLatin1Char('/') + rs.valueAt(r, 5).toString();
        return out;
    }

    qint64 movRows() { return gConexao->openRecordset(QStringLiteral("SELECT COUNT(*) FROM #MOV")).valueAt(0, 0).toLongLong(); }

    QList<ErrorDialogContent> &errors = errorDialogs;
};

// The first run creates #MOV; the next runs empty it first, so no row is counted twice. Branch 1,
// linked to two groups, is copied once for the chosen group.
TEST_P(TemporarySearch, SecondRunEmptiesTheTableFirst)
{
    EXPECT_FALSE(ExisteTabela(tabelaMov()));
    // By branch, date, kind, document and side: the credit of entry 1 before its debit.
    const QStringList expected = {"1/2", "1/1", "1/3", "2/4", "2/5"};
    for (int run = 1; run <= 3; ++run) {
        Recordset rs;
        ASSERT_TRUE(preencheTabelaMov(rs, march(), QString())) << "run " << run;
        EXPECT_EQ(lancs(rs), expected) << "run " << run;
        EXPECT_EQ(movRows(), expected.size()) << "run " << run;
    }
    EXPECT_TRUE(errors.isEmpty());
    // The copy is not the last statement of the SQL routines, and it ran with no time limit.
    EXPECT_EQ(gSQL, leituraMovSql());
}

// #MOV's row: its 35 columns in table order, the history's control characters blanked, the
// document as stored (no bank entry in its place) and the event always 0.
TEST_P(TemporarySearch, RowsHoldTheTableColumns)
{
    Recordset rs;
    ASSERT_TRUE(preencheTabelaMov(rs, march(), QString()));
    ASSERT_EQ(rs.fieldCount(), 35);
    const QStringList names = {"CD_EMP", "CD_FILIAL", "MOVIMENTO", "OPERACAO", "CNT_CONTABIL", "CD_LANC",
                               "CNT_REDUZIDA", "CD_CNT_RED", "CD_CNT", "CD_CNT_RED_DEBITO", "CD_CNT_DEBITO", "DT_MOV",
                               "HIST", "VLR_LANC", "TP_TRANSA", "DS_CENTRO_CUSTO", "CNT_CENTRO_CUSTO",
                               "VLR_CENTRO_CUSTO", "RATEIO_CENTRO_CUSTO", "ORIG_CONTA", "COD_CONTA", "NM_PROCEDURE",
                               "CD_FILIAL_EXPORT", "CD_FILIAL_CONTAB", "CD_MOVIMENTO", "CD_GRP_ECON",
                               "FILIAL_MTZ_GRP_ECON", "NR_DOC", "NR_DP", "ANO", "CD_BC_LANC", "DT_GERACAO",
                               "CD_CENTRO_CTB_REDU", "TIPO_LANCTO", "CD_EVENTO"};
    for (int c = 0; c < 35; ++c)
        EXPECT_EQ(rs.columns()[c].name.toUpper(), names[c]) << c;
    EXPECT_FALSE(rs.hasField(QStringLiteral("COD_INTERNO")) || rs.hasField(QStringLiteral("LOTE")) || rs.hasField(QStringLiteral("TIT_PARCELADO")));
    // Row 1: the debit side of entry 1.
    EXPECT_EQ(rs.valueAt(1, 3).toString(), QStringLiteral("OP D"));
    EXPECT_EQ(rs.valueAt(1, 4).toString(), QStringLiteral("2.2"));
    EXPECT_EQ(rs.valueAt(1, 6).toString(), QStringLiteral("0"));
    EXPECT_EQ(rs.valueAt(1, 12).toString(), QStringLiteral("VENDA X"));
    EXPECT_EQ(rs.valueAt(1, 34).toInt(), 0);
    // Row 2: no document but a bank entry: the document stays empty.
    EXPECT_TRUE(rs.valueAt(2, 27).toString().isEmpty());
    EXPECT_EQ(rs.valueAt(2, 30).toInt(), 55);
    EXPECT_EQ(rs.valueAt(2, 3).toString(), QStringLiteral("OP C"));
    EXPECT_EQ(rs.valueAt(2, 4).toString(), QStringLiteral("1.1"));
}

// The stored filter of the window (aspasNrDp 0): with "Maior que", a start value and a title
// number, values above the start value and titles equal to the number.
TEST_P(TemporarySearch, StoredFilterKeepsTitlesEqualToTheNumber)
{
    FilterBoxes caixas;
    caixas.comparison = TipoPesquisaValor::MaiorQue;
    caixas.vlrIni = QStringLiteral("8");
    caixas.ctrDupl = QStringLiteral("456");
    const FilterCondition filtro = MontarFiltroValores(caixas, 0);
    ASSERT_TRUE(filtro.ok());
    Recordset rs;
    ASSERT_TRUE(preencheTabelaMov(rs, march(), filtro.text));
    EXPECT_EQ(lancs(rs), QStringList{QStringLiteral("2/5")});
}

