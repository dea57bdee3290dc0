#pragma once
// The Prosoft export through the export road on the demo suite, over rows of its own in May 2030:
// the window's temporary search fills #MOV and the review grid, the key "Prosoft" set through the
// road's seam writes CTBLCTOS + group + period from #MOV in three passes; the lookups against the
// suite's tables. Included by the SQLite and the PostgreSQL test programs.
#include "common/sql_routines.h"
#include "export/export_dispatch.h"
#include "export/temporary_search.h"
#include "export_window_fixture.h"
#include "paint_watch.h"
#include "prosoft_test_support.h"
#include "table_hold.h"
#include "layouts/layout_common.h"
#include "layouts/layouts.h"
#include "layouts/prosoft_driver.h"
#include "layouts/prosoft_lookups.h"
#include "platform/system/paths.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace prosoftroad {

const QString kFile = QStringLiteral("C:\\ExportacaoContabil\\CTBLCTOS00101052030_a_31052030.txt");

// One side of a work-table entry of branch 1 in May 2030.
struct WorkRow {
    int lanc;
    char tp;
    int movimento;
    const char *valor;
    const char *conta;     // the side's analytic account
    int reduzida;          // its reduced account
    const char *hist;
    const char *origem;
    const char *nrDoc;     // SQL literal
    const char *nrDp;      // SQL literal
    const char *tipo;      // SQL literal
    int dia = 6;
};

const WorkRow kRows[] = {
    // Pass 1: a sale, an outgoing and an incoming stock movement with their invoices, a small entry.
    {9000001, 'C', 2, "100", "3.1.01.001", 3001, "VENDAS DO DIA", "CAIXA", "NULL", "NULL", "NULL"},
    {9000001, 'D', 2, "100", "1.1.01.002", 1002, "VENDAS DO DIA", "CAIXA", "NULL", "NULL", "NULL"},
    {9000002, 'C', 14, "50", "1.1.04.001", 1031, "SAIDA ESTOQUE", "NAT MOV 0-ESTOQUE", "'1234-1'", "NULL", "NULL"},
    {9000002, 'D', 14, "50", "4.1.01.001", 4001, "SAIDA ESTOQUE", "NAT MOV 0-ESTOQUE", "'1234-1'", "NULL", "NULL"},
    {9000003, 'C', 13, "60", "4.1.01.001", 4001, "ENTRADA ESTOQUE", "NAT MOV 0-ESTOQUE", "'1235'", "NULL", "NULL"},
    {9000003, 'D', 13, "60", "1.1.04.001", 1031, "ENTRADA ESTOQUE", "NAT MOV 0-ESTOQUE", "'1235'", "NULL", "NULL"},
    {9000004, 'C', 1, "7", "1.1.01.002", 1002, "AVULSO", "CAIXA", "NULL", "NULL", "NULL", 7},
    {9000004, 'D', 1, "7", "4.1.02.001", 4011, "AVULSO", "CAIXA", "NULL", "NULL", "NULL", 7},
    // Pass 2: a supplier payment with its title's discount and interest, an interest row whose
    // document holds an apostrophe.
    {9000010, 'D', 16, "1000", "2.1.01.001", 2001, "PAGAMENTO NF 777", "FORNECEDOR", "'777'", "'777'", "NULL"},
    {9000011, 'C', 16, "1000", "1.1.02.001", 1011, "PAGTO FORNECEDOR NF 777", "CNT BANC", "'777'", "'777'", "NULL"},
    {9000012, 'D', 16, "10", "4.1.03.001", 4101, "JUROS S/ DUPL. 777", "JUROS", "'O''77'", "'777'", "NULL"},
    // Pass 3: receipts of entry types X (by duplicate) and T (by document); type V in no pass.
    {9000020, 'C', 18, "100", "1.1.03.001", 1201, "RECBTO DUPLICATA 881", "RECEBER", "NULL", "'881'", "'X'"},
    {9000021, 'C', 18, "200", "1.1.03.002", 1202, "RECBTO DUPLICATA 881", "RECEBER", "NULL", "'881'", "'X'"},
    {9000022, 'D', 18, "300", "1.1.02.001", 1011, "RECBTO DUPLICATA 881", "CNT BANC", "NULL", "'881'", "'X'"},
    {9000023, 'C', 18, "40", "1.1.03.003", 1203, "RECBTO DOC D9", "RECEBER", "'D9'", "NULL", "'T'"},
    {9000024, 'C', 18, "9", "1.1.03.004", 1204, "RECBTO TIPO V", "RECEBER", "NULL", "'882'", "'V'"},
};

class ProsoftRoad : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        installLayoutWriters();
        // The PostgreSQL schema lives for the whole test program: rows of an earlier test go first.
        const QStringList earlier = {
            "DELETE FROM CTB_EXP_MOV WHERE CD_LANC >= 9000000", "DELETE FROM PG_FORN WHERE CD_FORN = 99001",
            "DELETE FROM RC_CLI WHERE CD_CLI = 99001", "DELETE FROM EST_NF_ENT WHERE CD_NF = 990001",
            "DELETE FROM EST_NF_ENT_FORN WHERE CD_NF = 990001", "DELETE FROM EST_NF_SAI WHERE CD_NF = 990001",
            "DELETE FROM EST_NF_SAI_CLI WHERE CD_NF = 990001", "DELETE FROM PG_CRED WHERE CD_PG_CRED = 990001",
            "DELETE FROM PG_CRED_BAIXA WHERE CD_PG_CRED = 990001",
            // The duplicates of ProsoftRoad.DuplicateRowsGiveTheSameFileInEitherStoredOrder.
            "DELETE FROM PG_FORN WHERE CD_FORN = 99002", "DELETE FROM PG_FORN_CNT_CTB WHERE CD_FORN = 99001",
            "DELETE FROM EST_NF_ENT WHERE CD_NF = 990002", "DELETE FROM EST_NF_ENT_FORN WHERE CD_NF = 990002",
            "DELETE FROM EST_NF_SAI WHERE CD_NF = 990002", "DELETE FROM EST_NF_SAI_CLI WHERE CD_NF = 990002",
            "DELETE FROM PG_CRED WHERE CD_PG_CRED = 990002", "DELETE FROM PG_CRED_BAIXA WHERE CD_PG_CRED = 990002",
            "DELETE FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL WHERE CD_MOV_OP IN (990001, 990002)",
            "DELETE FROM GLB_DESP_REC WHERE CD_DESP_REC IN (99002, 99003)",
            "DELETE FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT >= '2030-01-01'"};
        for (const QString &sql : earlier)
            gConexao->execute(sql);
        for (const WorkRow &r : kRows)
            addWorkRow(r);
        // The invoices' other parties and the payable title, with parties of known CNPJ and CPF.
        const QStringList rows = {
            "INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (1, 99001, 'FORNECEDOR PROSOFT', '12.345.678/0001-95')",
            "INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF) VALUES (1, 99001, 'CLIENTE PROSOFT', '123.456.789-09')",
            "INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, STS_NF, CD_NT_MOV) VALUES (990001, 1, 1, 1235, '2030-05-06', 0, 1)",
            "INSERT INTO EST_NF_ENT_FORN (CD_NF, CD_FORN) VALUES (990001, 99001)",
            "INSERT INTO EST_NF_SAI (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_EMI) VALUES (990001, 1, 1, 1234, '2030-05-06')",
            "INSERT INTO EST_NF_SAI_CLI (CD_NF, CD_CLI, CD_MOV_OP) VALUES (990001, 99001, 2)",
            "INSERT INTO PG_CRED (CD_PG_CRED, CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_FORN) VALUES (990001, 1, 1, 777, 2030, 1, 99001)",
            "INSERT INTO PG_CRED_BAIXA (CD_PG_CRED, VLR_DESP_OUTR, VLR_DESC, VLR_JUROS) VALUES (990001, 0, 50, 10)",
        };
        for (const QString &sql : rows)
            gConexao->execute(sql);
        QFile::remove(Paths::localPath(kFile));
    }

    void TearDown() override
    {
        setExportLayoutKeyOverride(QString());
        ExportWindowOnDatabase::TearDown();
    }

    void addWorkRow(const WorkRow &r)
    {
        const bool credito = r.tp == 'C';
        const QString conta = QStringLiteral("'%1'").arg(QString::fromLatin1(r.conta));
        gConexao->execute(
            QStringLiteral("INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_GRP_ECON, CD_MOVIMENTO,"
                           " MOVIMENTO, CD_LANC, TP_TRANSA, OPERACAO, OPERACAO_DEBITO, CD_CNT, CD_CNT_DEBITO, CD_CNT_RED,"
                           " CD_CNT_RED_DEBITO, DT_MOV, HIST, VLR_LANC, ORIG_CONTA, NR_DOC, NR_DP, TIPO_LANCTO)"
                           " VALUES (1, 1, 1, 1, %1, 'MOVIMENTO %1', %2, '%3', 'OP C', 'OP D', %4, %5, %6, %7,"
                           " '2030-05-%8', '%9', %10, '%11', %12, %13, %14)")
                .arg(r.movimento)
                .arg(r.lanc)
                .arg(QChar::fromLatin1(r.tp))
                .arg(credito ? conta : QStringLiteral("NULL"), credito ? QStringLiteral("NULL") : conta,
                     credito ? QString::number(r.reduzida) : QStringLiteral("NULL"),
                     credito ? QStringLiteral("NULL") : QString::number(r.reduzida))
                .arg(r.dia, 2, 10, QLatin1Char('0'))
                .arg(QString::fromLatin1(r.hist), QString::fromLatin1(r.valor), QString::fromLatin1(r.origem),
                     QString::fromLatin1(r.nrDoc), QString::fromLatin1(r.nrDp), QString::fromLatin1(r.tipo)));
    }

    // "GRUPO SUL", branch 1, the given period, every kind listed; reduced accounts.
    CTB_EXP_LANCTO_CONT *openMay(const QString &start = QStringLiteral("01/05/2030"),
                                 const QString &end = QStringLiteral("31/05/2030"))
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        tickBranches(w, {1});
        setPeriod(w, start, end);
        w->CarregarMovimentosGerados();
        w->ChkTodosMovimentos->setChecked(true);
        w->CHK_CNT_REDUZIDA->setChecked(true);
        return w;
    }

    // A click on "Exportar" under the layout key; `byClick` false calls its handler, for a
    // button that no click reaches.
    void exportWithKey(CTB_EXP_LANCTO_CONT *w, const QString &key, bool byClick = true)
    {
        setExportLayoutKeyOverride(key);
        boxes.clear();
        boxes.answerNext(MessageBoxAnswer::Yes);
        if (byClick)
            clickButton(w->CMDEXPORTAR);
        else
            w->CMDEXPORTAR_Click();
    }

    // The sequence numbers of a file's lines, in order.
    static QStringList sequences(const QByteArray &bytes)
    {
        QStringList out;
        for (const QByteArray &line : bytes.split('\n'))
            if (line.startsWith("LC1"))
                out << QString::fromLatin1(line.mid(3, 5));
        return out;
    }

    QString lastBox() const { return boxes.texts().isEmpty() ? QString() : boxes.texts().last(); }
};

// The temporary search and then the key "Prosoft": the file of the three blocks, byte for byte,
// replacing an earlier file of that name; no lock; the dates and branches recorded.
TEST_P(ProsoftRoad, TemporarySearchThenProsoftWritesTheThreeBlocks)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    ASSERT_EQ(w->lastSearchKind(), ExportSearchKind::Temporary);
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled());
    QDir().mkpath(Paths::localPath(exportFolder()));
    {
        QFile old(Paths::localPath(kFile));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier file\r\n");
    }
    exportWithKey(w, QStringLiteral("Prosoft"));
    EXPECT_EQ(w->LBL_CAMINHO->text(), kFile);
    expectGolden(readFile(kFile), QStringLiteral("prosoft_road.txt"));
    EXPECT_EQ(lastBox(), msgArquivoGerado()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->mArquivoProsoft, 0);
    EXPECT_FALSE(w->mGerandoProsoft);
    EXPECT_TRUE(w->LBL_STATUS->text().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CTB_CONTROLE_EXPORTACAO WHERE DT_EXPORT = '2030-05-31'")), 0);
    EXPECT_TRUE(w->mDatasExportadas.contains(QStringLiteral("06/05/2030")));
    EXPECT_TRUE(w->mDatasExportadas.contains(QStringLiteral("07/05/2030")));
    EXPECT_EQ(w->mFiliaisExportadas, QStringList{QStringLiteral("1")});

    // A second export writes the same file again.
    exportWithKey(w, QStringLiteral("Prosoft"));
    expectGolden(readFile(kFile), QStringLiteral("prosoft_road.txt"));
}

// The grid shows #MOV's rows (positive values only), columns 28 to 30 empty; a second run empties
// #MOV first, so the grid and the table hold the same rows again.
TEST_P(ProsoftRoad, TemporarySearchFillsTheGridFromMov)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        w->PesquisarLancamentosTemporaria();
        const FlexGridModel &grid = w->reviewGrid();
        int entries = 0;
        for (int r = 1; r < grid.rows(); ++r) {
            if (grid.cellByteLength(r, ReviewCol::Filial) == 0)
                continue;
            ++entries;
            for (int c : {ReviewCol::CodInterno, ReviewCol::Lote, ReviewCol::TitParcelado})
                EXPECT_TRUE(grid.textMatrix(r, c).isEmpty()) << r << "/" << c;
        }
        EXPECT_EQ(entries, int(std::size(kRows)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM #MOV")), qint64(std::size(kRows)));
        EXPECT_EQ(w->mRsMovimento->recordCount(), int(std::size(kRows)));
        EXPECT_FALSE(w->LBL_TOTAL_CRED->text().isEmpty());
    }
}

// The CFOP statement goes into mSql from the window's selection and filter boxes and runs
// nowhere; the temporary search leaves mSql alone. A title number that cannot be written keeps
// mSql as it was, with the box's message.
TEST_P(ProsoftRoad, CfopStatementIsOnlyWrittenIntoMsql)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->mSql = QStringLiteral("anterior");
    w->PesquisarLancamentosTemporaria();
    EXPECT_EQ(w->mSql, QStringLiteral("anterior"));
    w->CboTipoPesq->setCurrentIndex(TipoPesquisaValor::MaiorQue);
    w->TxtVlrIni->setText(QStringLiteral("55"));
    w->TxtCtrDupl->setText(QStringLiteral("777"));
    const QString lastStatement = gSQL;
    boxes.clear();
    w->PesquisaMovimento();
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(gSQL, lastStatement);
    EXPECT_TRUE(w->mSql.startsWith(QStringLiteral(" INSERT INTO #CFOP SELECT CTB_EXP_MOV.CD_EMP,"))) << qPrintable(w->mSql);
    EXPECT_TRUE(w->mSql.endsWith(QStringLiteral("  ORDER BY CD_FILIAL,CTB_EXP_MOV.DT_MOV, CD_MOVIMENTO ,NR_DOC, TP_TRANSA")));
    EXPECT_TRUE(w->mSql.contains(QStringLiteral("  WHERE CD_FILIAL_EXPORT IN (1)  AND CD_MOVIMENTO IN (")));
    EXPECT_TRUE(w->mSql.contains(QStringLiteral("  AND VLR_LANC > 0  AND CTB_EXP_MOV.VLR_LANC >  55  AND NR_DP > 777  ORDER BY")))
        << qPrintable(w->mSql);
    EXPECT_FALSE(ExisteTabela(QStringLiteral("#CFOP")));

    const QString built = w->mSql;
    w->TxtCtrDupl->setText(QStringLiteral("7 OR 1=1"));
    w->PesquisaMovimento();
    EXPECT_EQ(boxes.texts(), QStringList{filterProblemMessage(FilterProblem::CtrDupl)});
    EXPECT_EQ(w->mSql, built);
}

// Each layout reads its own search's result: another key after the temporary search, and
// "Prosoft" after the ordinary search, are refused before any file is written.
TEST_P(ProsoftRoad, LayoutsRefuseTheOtherSearchsResult)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    const QString dominio = QStringLiteral("C:\\ExportacaoContabil\\Mov_01052030_a_31052030.txt");
    QFile::remove(Paths::localPath(dominio));
    for (const char *key : {"Dominio", "EBS", ""}) {
        exportWithKey(w, QString::fromLatin1(key));
        EXPECT_EQ(lastBox(), msgPesquisaCorrespondente(false)) << key;
        EXPECT_FALSE(QFile::exists(Paths::localPath(dominio))) << key;
    }
    clickButton(w->CmdRealizarPesquisa);
    ASSERT_EQ(w->lastSearchKind(), ExportSearchKind::Ordinary);
    exportWithKey(w, QStringLiteral("Prosoft"));
    EXPECT_EQ(lastBox(), msgPesquisaCorrespondente(true));
    EXPECT_FALSE(QFile::exists(Paths::localPath(kFile)));
}

// #MOV lost behind the window's back (a reconnection drops it): the first pass fails, the export
// ends with no file and no success message.
TEST_P(ProsoftRoad, MovDroppedEndsTheExportWithoutAFile)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    gConexao->execute(QStringLiteral("DROP TABLE #MOV"));
    exportWithKey(w, QStringLiteral("Prosoft"));
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(Paths::localPath(kFile)));
    EXPECT_FALSE(boxes.texts().contains(msgArquivoGerado()));
    EXPECT_TRUE(boxes.texts().contains(msgLeituraFalhou(QStringLiteral("o movimento"))))
        << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_EQ(w->mArquivoProsoft, 0);
}

// A reduced account of six digits has no room in its five columns (its last five would name
// another account): one box naming the row and the field, and the earlier file stays as it was.
TEST_P(ProsoftRoad, ValueWithoutRoomKeepsNoFile)
{
    addWorkRow({9000030, 'C', 2, "5", "3.1.01.001", 3001, "VENDA", "CAIXA", "NULL", "NULL", "NULL", 8});
    addWorkRow({9000030, 'D', 2, "5", "1.1.01.009", 123456, "VENDA", "CAIXA", "NULL", "NULL", "NULL", 8});
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    QDir().mkpath(Paths::localPath(exportFolder()));
    {
        QFile old(Paths::localPath(kFile));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier file\r\n");
    }
    exportWithKey(w, QStringLiteral("Prosoft"));
    EXPECT_EQ(lastBox(), msgCampoSemEspaco(10, QStringLiteral("conta débito"), QStringLiteral("123456")));
    EXPECT_FALSE(boxes.texts().contains(msgArquivoGerado()));
    EXPECT_EQ(readFile(kFile), QByteArray("an earlier file\r\n"));
    EXPECT_EQ(w->mArquivoProsoft, 0);
}

// A value filter of the search narrows the three passes alike; each block numbers from 00001.
TEST_P(ProsoftRoad, ValueFilterNarrowsEveryPass)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->CboTipoPesq->setCurrentIndex(TipoPesquisaValor::MaiorQue);
    w->TxtVlrIni->setText(QStringLiteral("55"));
    w->PesquisarLancamentosTemporaria();
    // Later changes of the boxes do not reach the export.
    w->TxtVlrIni->setText(QStringLiteral("1"));
    exportWithKey(w, QStringLiteral("Prosoft"));
    const QByteArray bytes = readFile(kFile);
    // Sale and incoming stock; the supplier's line; the two receipts of type X.
    EXPECT_EQ(sequences(bytes), (QStringList{"00001", "00002", "00001", "00001", "00002"}));
    EXPECT_FALSE(bytes.contains("SAIDA ESTOQUE"));
    EXPECT_FALSE(bytes.contains("RECBTO DOC D9"));
    EXPECT_TRUE(bytes.contains("960.00PAGAMENTO NF 777"));
}

// A period without rows: nothing is found, and an export still writes an empty file and the
// success message.
TEST_P(ProsoftRoad, NoRowsGiveAnEmptyFile)
{
    CTB_EXP_LANCTO_CONT *w = openMay(QStringLiteral("01/06/2030"), QStringLiteral("30/06/2030"));
    ASSERT_NE(w, nullptr);
    const int item = w->LstMovimento->addEntry(QStringLiteral("MOVIMENTO DE VENDAS"));
    w->LstMovimento->setItemData(item, 2);
    w->LstMovimento->setSelected(item, true);
    w->PesquisarLancamentosTemporaria();
    EXPECT_EQ(lastBox(), QStringLiteral("Registro solicitado não localizado."));
    // A search that found nothing leaves "Exportar" disabled; the temporary search is reached by
    // no control either, so its export is called as that road calls it.
    EXPECT_FALSE(w->CMDEXPORTAR->isEnabled());
    exportWithKey(w, QStringLiteral("Prosoft"), false);
    const QString file = QStringLiteral("C:\\ExportacaoContabil\\CTBLCTOS00101062030_a_30062030.txt");
    EXPECT_TRUE(QFile::exists(Paths::localPath(file)));
    EXPECT_TRUE(readFile(file).isEmpty());
    EXPECT_EQ(lastBox(), msgArquivoGerado());
}

// The demo month (March 2026, every branch of the group): the file is written, not refused (its
// cost-centre and reduced accounts fit their five columns), its three blocks each numbered from
// 00001; the kind-14 debits of branch 1 take the account of the linked item; the payments steered
// by their histories (bank, interest, bank charges, discounts) and the receipts of types X and T.
TEST_P(ProsoftRoad, DemoMonthIsWritten)
{
    CTB_EXP_LANCTO_CONT *w = openMay(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
    ASSERT_NE(w, nullptr);
    tickBranches(w, items(w->LST_FILIAL));
    clickButton(w->CMD_GERAR);
    w->ChkTodosMovimentos->setChecked(true);
    w->PesquisarLancamentosTemporaria();
    ASSERT_GT(w->mRsMovimento->recordCount(), 0);
    exportWithKey(w, QStringLiteral("Prosoft"));
    const QString file = QStringLiteral("C:\\ExportacaoContabil\\CTBLCTOS00101032026_a_31032026.txt");
    EXPECT_EQ(w->LBL_CAMINHO->text(), file);
    EXPECT_EQ(lastBox(), msgArquivoGerado()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    const QByteArray bytes = readFile(file);
    const QStringList seq = sequences(bytes);
    EXPECT_GT(seq.size(), 100);
    EXPECT_EQ(seq.count(QStringLiteral("00001")), 3) << "entries, payments and receipts";
    bool linked = false;
    for (const QByteArray &line : bytes.split('\n'))
        linked = linked || (line.mid(68, 5) == "04002");
    EXPECT_TRUE(linked);
    for (const char *history : {"PAGTO FORNECEDOR NF", "JUROS S/ DUPL.", "DESPESAS BANCARIAS", "DESCONTOS OBTIDOS",
                                "despesas bancarias", "RECBTO DUPLICATA"})
        EXPECT_TRUE(bytes.contains(history)) << history;
    EXPECT_TRUE(errors.isEmpty());
}

// The export waits for the database on a thread of its own: while another program holds the
// tables its first pass reads (PostgreSQL: the expense items; SQLite: the whole file), the window
// repaints and takes no click or key (a branch's box, the start date, "Gerar"); once released,
// the export goes on by itself, shows each pass's progress, and writes the same file.
TEST_P(ProsoftRoad, ExportPaintsWhileItsStatementsWaitAndTakesNoInput)
{
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    ASSERT_TRUE(w->CMDEXPORTAR->isEnabled());
    const QList<qint32> branches = ticked(w->LST_FILIAL);
    const QString start = w->MskDtInicial->text();
    int generations = 0;
    QObject::connect(w->CMD_GERAR, &QPushButton::clicked, w, [&] { ++generations; });
    setExportLayoutKeyOverride(QStringLiteral("Prosoft"));
    boxes.clear();
    boxes.answerNext(MessageBoxAnswer::Yes);

    TableHold hold(postgres(), postgres() ? QString() : gConexao->target().database, 4000,
                   QStringLiteral("GLB_DESP_REC"));
    ASSERT_TRUE(hold.held());
    PaintWatch watch(w);
    bool paintedWhileHeld = false;
    int barMaximum = -1;
    QStringList statusTexts;
    watch.onPaint = [&] {
        if (!w->busy())
            return;
        const QString status = w->LBL_STATUS->text();
        if (statusTexts.isEmpty() || statusTexts.last() != status)
            statusTexts << status;
        barMaximum = std::max(barMaximum, w->ProgressBar1->maximum());
        if (paintedWhileHeld || !gConexao->runningAside())
            return;
        paintedWhileHeld = true;
        QTest::mouseClick(w->LST_FILIAL->viewport(), Qt::LeftButton, Qt::NoModifier,
                          listItemCheckRect(w->LST_FILIAL, 0).center());
        QTest::keyClicks(w->MskDtInicial, QStringLiteral("02"));
        QTest::mouseClick(w->CMD_GERAR, Qt::LeftButton);
        hold.release();
    };
    clickButton(w->CMDEXPORTAR);
    watch.onPaint = nullptr;

    EXPECT_TRUE(paintedWhileHeld) << "the window did not paint while the export waited for the database";
    EXPECT_TRUE(statusTexts.contains(Prosoft::statusLancamentos())) << qPrintable(statusTexts.join('|'));
    EXPECT_GT(barMaximum, 0);
    EXPECT_EQ(generations, 0);
    EXPECT_EQ(ticked(w->LST_FILIAL), branches);
    EXPECT_EQ(w->MskDtInicial->text(), start);
    EXPECT_FALSE(w->busy());
    expectGolden(readFile(kFile), QStringLiteral("prosoft_road.txt"));
    EXPECT_EQ(lastBox(), msgArquivoGerado()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(errors.isEmpty());
}

// The lookups against the suite's tables: the branch's item link, the invoices' parties by number
// and date, the title with its settlement amounts; a title number with an apostrophe is a text.
TEST_P(ProsoftRoad, LookupsReadTheSuiteTables)
{
    Prosoft::DatabaseLookups lookups;
    EXPECT_EQ(lookups.linkedAccount(true, 1, 1), QStringLiteral("4002"));
    EXPECT_EQ(lookups.linkedAccount(false, 1, 11), QStringLiteral("3102"));
    EXPECT_EQ(lookups.linkedAccount(true, 2, 1), QString());
    const Prosoft::InvoiceParty saida = lookups.invoice(14, 1, QStringLiteral("1234"), QDate(2030, 5, 6));
    EXPECT_TRUE(saida.found);
    EXPECT_FALSE(saida.semCodigo);
    EXPECT_EQ(saida.cgcCpf, QStringLiteral("123.456.789-09"));
    EXPECT_FALSE(lookups.invoice(14, 1, QStringLiteral("1234"), QDate(2030, 5, 7)).found);
    const Prosoft::InvoiceParty entrada = lookups.invoice(13, 1, QStringLiteral("1235"), QDate(2030, 5, 6));
    EXPECT_EQ(entrada.cgcCpf, QStringLiteral("12.345.678/0001-95"));
    const Prosoft::TitleData titulo = lookups.title(1, QStringLiteral("777"));
    EXPECT_TRUE(titulo.found);
    EXPECT_EQ(titulo.desconto, Money::fromInvariantText(QStringLiteral("50")).value());
    EXPECT_EQ(titulo.juros, Money::fromInvariantText(QStringLiteral("10")).value());
    EXPECT_TRUE(titulo.despesasOutras.isZero());
    EXPECT_FALSE(lookups.title(1, QStringLiteral("O'77")).found);
    EXPECT_EQ(lookups.statements().size(), 8);
    EXPECT_TRUE(errors.isEmpty());
}

// The answers read ahead for a pass's rows are the single statements' answers, question by
// question (the branch's item links on both sides, invoices by kind, branch, number and date, titles
// by branch and number, apostrophe included, found or not), read in a few statements; asking them
// runs no further statement.
TEST_P(ProsoftRoad, LookupsReadAheadGiveTheSingleStatementsAnswers)
{
    const auto row = [](qint64 movimento, qint64 filial, const QDate &data, const char *nrDoc, QVariant codVinc) {
        MovRow r;
        r.movimento = movimento;
        r.filial = filial;
        r.data = data;
        r.nrDoc = QString::fromUtf8(nrDoc);
        r.codVinc = std::move(codVinc);
        return r;
    };
    const QDate day6(2030, 5, 6), day7(2030, 5, 7);
    const Recordset entries = movRecordset({row(14, 1, day6, "1234-1", 1), row(13, 1, day6, "1235", 11),
                                            row(14, 2, day6, "1234", 1), row(14, 1, day7, "1234", QVariant()),
                                            row(13, 1, day6, "12X5", QVariant()), row(2, 1, day6, "1235", 1)});
    const Recordset payments = movRecordset({row(16, 1, day6, "777", QVariant()), row(16, 1, day6, "O'77", QVariant()),
                                             row(16, 2, day6, "777", QVariant())});
    Prosoft::DatabaseLookups ahead;
    ahead.passRows(Prosoft::Pass::Lancamentos, entries);
    ahead.passRows(Prosoft::Pass::Pagamentos, payments);
    const qsizetype readAhead = ahead.statements().size();
    EXPECT_LE(readAhead, 5) << qPrintable(ahead.statements().join('\n'));
    Prosoft::DatabaseLookups single;
    const struct {
        bool debito;
        qint64 filial, codigo;
    } links[] = {{true, 1, 1}, {false, 1, 1}, {true, 1, 11}, {false, 1, 11}, {true, 2, 1}, {false, 2, 1}};
    for (const auto &l : links)
        EXPECT_EQ(ahead.linkedAccount(l.debito, l.filial, l.codigo), single.linkedAccount(l.debito, l.filial, l.codigo))
            << l.debito << " " << l.filial << " " << l.codigo;
    const struct {
        int movimento;
        qint64 filial;
        const char *numero;
        QDate data;
    } invoices[] = {{14, 1, "1234", day6}, {13, 1, "1235", day6}, {14, 2, "1234", day6}, {14, 1, "1234", day7}};
    for (const auto &i : invoices) {
        const Prosoft::InvoiceParty a = ahead.invoice(i.movimento, i.filial, QString::fromLatin1(i.numero), i.data);
        const Prosoft::InvoiceParty b = single.invoice(i.movimento, i.filial, QString::fromLatin1(i.numero), i.data);
        EXPECT_EQ(std::tuple(a.found, a.semCodigo, a.cgcCpf), std::tuple(b.found, b.semCodigo, b.cgcCpf))
            << i.movimento << " " << i.filial << " " << i.numero;
    }
    for (const auto &[filial, titulo] : {std::pair{1, "777"}, std::pair{1, "O'77"}, std::pair{2, "777"}}) {
        const Prosoft::TitleData a = ahead.title(filial, QString::fromLatin1(titulo));
        const Prosoft::TitleData b = single.title(filial, QString::fromLatin1(titulo));
        EXPECT_EQ(std::tuple(a.found, a.semCodigo, a.cgcCpf, a.despesasOutras, a.desconto, a.juros),
                  std::tuple(b.found, b.semCodigo, b.cgcCpf, b.despesasOutras, b.desconto, b.juros))
            << filial << " " << titulo;
    }
    // The road's data answers some of them: the comparison is not of empty answers alone.
    EXPECT_EQ(ahead.linkedAccount(true, 1, 1), QStringLiteral("4002"));
    EXPECT_TRUE(ahead.invoice(13, 1, QStringLiteral("1235"), day6).found);
    EXPECT_TRUE(ahead.title(1, QStringLiteral("777")).found);
    EXPECT_EQ(ahead.statements().size(), readAhead) << "a question read ahead ran a statement of its own";
    EXPECT_TRUE(errors.isEmpty());
}

// Rows that answer one lookup twice, stored in either order: a second parcel of title 777 (another
// supplier, other settlement amounts, a year whose index entry comes first), two account types of
// the title's supplier of which only the first writes its code, a second incoming and a second
// outgoing invoice of the same number and date (another party; a nature without code), and two
// links of one item for the branch. Each lookup takes the row of the lowest key (the title's
// CD_PG_CRED and account type, the invoice's CD_NF, the link's nature), read ahead or by its own
// statement: the file is the road's own, byte for byte, whichever row was stored first, on
// either back end.
TEST_P(ProsoftRoad, DuplicateRowsGiveTheSameFileInEitherStoredOrder)
{
    gConexao->execute(QStringLiteral(
        "INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (1, 99002, 'OUTRO FORNECEDOR', '98.765.432/0001-10')"));
    gConexao->execute(QStringLiteral("INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED)"
                                     " VALUES (1, 99002, 'VINCULO A', '9.9.9.002', 7001), (1, 99003, 'VINCULO B', '9.9.9.003', 7002)"));
    // Each duplicated answer: the row of the lowest key, then the other one.
    const QStringList first[] = {
        {"INSERT INTO PG_CRED (CD_PG_CRED, CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_FORN) VALUES (990001, 1, 1, 777, 2030, 1, 99001)",
         "INSERT INTO PG_CRED_BAIXA (CD_PG_CRED, VLR_DESP_OUTR, VLR_DESC, VLR_JUROS) VALUES (990001, 0, 50, 10)"},
        {"INSERT INTO PG_FORN_CNT_CTB (CD_EMP, CD_FORN, TP_CNT_CTB, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT) VALUES (1, 99001, 1, 0)"},
        {"INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, STS_NF, CD_NT_MOV) VALUES (990001, 1, 1, 1235, '2030-05-06', 0, 1)",
         "INSERT INTO EST_NF_ENT_FORN (CD_NF, CD_FORN) VALUES (990001, 99001)"},
        {"INSERT INTO EST_NF_SAI (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_EMI) VALUES (990001, 1, 1, 1234, '2030-05-06')",
         "INSERT INTO EST_NF_SAI_CLI (CD_NF, CD_CLI, CD_MOV_OP) VALUES (990001, 99001, 2)"},
        {"INSERT INTO GLB_MOV_OP_CNT_CTB_PRC_FILIAL (CD_MOV_OP, TIPO_CONTA, CD_FILIAL, CD_CTA_DEB, CD_CTA_DEB_VINC)"
         " VALUES (990001, 0, 1, 99001, 99002)"},
    };
    const QStringList second[] = {
        {"INSERT INTO PG_CRED (CD_PG_CRED, CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, CD_FORN) VALUES (990002, 1, 1, 777, 2029, 1, 99002)",
         "INSERT INTO PG_CRED_BAIXA (CD_PG_CRED, VLR_DESP_OUTR, VLR_DESC, VLR_JUROS) VALUES (990002, 3.33, 43.34, 2.22)"},
        {"INSERT INTO PG_FORN_CNT_CTB (CD_EMP, CD_FORN, TP_CNT_CTB, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT) VALUES (1, 99001, 2, 1)"},
        {"INSERT INTO EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, STS_NF, CD_NT_MOV) VALUES (990002, 1, 1, 1235, '2030-05-06', 0, 1)",
         "INSERT INTO EST_NF_ENT_FORN (CD_NF, CD_FORN) VALUES (990002, 99002)"},
        {"INSERT INTO EST_NF_SAI (CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_EMI) VALUES (990002, 1, 1, 1234, '2030-05-06')",
         "INSERT INTO EST_NF_SAI_CLI (CD_NF, CD_CLI, CD_MOV_OP) VALUES (990002, 99001, 12)"},
        {"INSERT INTO GLB_MOV_OP_CNT_CTB_PRC_FILIAL (CD_MOV_OP, TIPO_CONTA, CD_FILIAL, CD_CTA_DEB, CD_CTA_DEB_VINC)"
         " VALUES (990002, 0, 1, 99001, 99003)"},
    };
    const QStringList removeDuplicates = {
        "DELETE FROM PG_CRED WHERE CD_PG_CRED IN (990001, 990002)", "DELETE FROM PG_CRED_BAIXA WHERE CD_PG_CRED IN (990001, 990002)",
        "DELETE FROM PG_FORN_CNT_CTB WHERE CD_FORN = 99001",
        "DELETE FROM EST_NF_ENT WHERE CD_NF IN (990001, 990002)", "DELETE FROM EST_NF_ENT_FORN WHERE CD_NF IN (990001, 990002)",
        "DELETE FROM EST_NF_SAI WHERE CD_NF IN (990001, 990002)", "DELETE FROM EST_NF_SAI_CLI WHERE CD_NF IN (990001, 990002)",
        "DELETE FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL WHERE CD_MOV_OP IN (990001, 990002)"};
    const auto run = [](const QStringList &statements) {
        for (const QString &sql : statements)
            gConexao->execute(sql);
    };
    CTB_EXP_LANCTO_CONT *w = openMay();
    ASSERT_NE(w, nullptr);
    w->PesquisarLancamentosTemporaria();
    for (const bool lowestFirst : {true, false}) {
        SCOPED_TRACE(lowestFirst ? "the lowest key stored first" : "the lowest key stored last");
        run(removeDuplicates);
        for (size_t i = 0; i < std::size(first); ++i) {
            run(lowestFirst ? first[i] : second[i]);
            run(lowestFirst ? second[i] : first[i]);
        }
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM V_PG_CRED WHERE CD_FILIAL = 1 AND NR_TIT = '777'")), 2);

        QFile::remove(Paths::localPath(kFile));
        exportWithKey(w, QStringLiteral("Prosoft"));
        expectGolden(readFile(kFile), QStringLiteral("prosoft_road.txt"));
        EXPECT_EQ(lastBox(), msgArquivoGerado()) << qPrintable(boxes.texts().join(QLatin1Char('|')));

        // Each question read ahead and by its own statement.
        const auto row = [](qint64 movimento, const char *nrDoc, QVariant codVinc) {
            MovRow r;
            r.movimento = movimento;
            r.data = QDate(2030, 5, 6);
            r.nrDoc = QString::fromLatin1(nrDoc);
            r.codVinc = std::move(codVinc);
            return r;
        };
        Prosoft::DatabaseLookups ahead, single;
        ahead.passRows(Prosoft::Pass::Lancamentos, movRecordset({row(13, "1235", 99001), row(14, "1234", QVariant())}));
        ahead.passRows(Prosoft::Pass::Pagamentos, movRecordset({row(16, "777", QVariant())}));
        for (Prosoft::Lookups *lookups : {static_cast<Prosoft::Lookups *>(&ahead), static_cast<Prosoft::Lookups *>(&single)}) {
            SCOPED_TRACE(lookups == &ahead ? "read ahead" : "single statements");
            EXPECT_EQ(lookups->linkedAccount(true, 1, 99001), QStringLiteral("7001"));
            const Prosoft::TitleData titulo = lookups->title(1, QStringLiteral("777"));
            EXPECT_EQ(std::tuple(titulo.found, titulo.semCodigo, titulo.cgcCpf, titulo.desconto, titulo.juros),
                      std::tuple(true, false, QStringLiteral("12.345.678/0001-95"),
                                 Money::fromInvariantText(QStringLiteral("50")).value(),
                                 Money::fromInvariantText(QStringLiteral("10")).value()));
            const Prosoft::InvoiceParty entrada = lookups->invoice(13, 1, QStringLiteral("1235"), QDate(2030, 5, 6));
            EXPECT_EQ(entrada.cgcCpf, QStringLiteral("12.345.678/0001-95"));
            const Prosoft::InvoiceParty saida = lookups->invoice(14, 1, QStringLiteral("1234"), QDate(2030, 5, 6));
            EXPECT_EQ(std::tuple(saida.semCodigo, saida.cgcCpf), std::tuple(false, QStringLiteral("123.456.789-09")));
        }
        EXPECT_EQ(ahead.statements().size(), 5) << qPrintable(ahead.statements().join('\n'));
    }
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace prosoftroad
