#include "layouts/dominio_writer.h"
#include "layouts/layout_common.h"
#include "layout_test_support.h"

#include <QThreadPool>

namespace {

SideRow dominioRow(const char *tp, const char *tipo, qint64 movimento, const char *valor, const char *conta,
                     const char *hist, QDate data = QDate(2024, 3, 5), qint64 filialContab = 12)
{
    SideRow r;
    r.tp = QString::fromLatin1(tp);
    r.tipo = QString::fromLatin1(tipo);
    r.movimento = movimento;
    r.valor = QString::fromLatin1(valor);
    r.cntReduzida = QString::fromLatin1(conta);
    r.cntContabil = QStringLiteral("3.1.1.01");
    r.hist = QString::fromUtf8(hist);
    r.data = data;
    r.filialContab = filialContab;
    return r;
}

class DominioWriter : public LayoutRunFixture {
protected:
    void SetUp() override
    {
        LayoutRunFixture::SetUp();
        run.contaReduzida = true;
    }
};

// Group X (credit first, then debit and two credits), kind 8 with an empty side on each line,
// kind 16 with and without its header, another row with a ";" in its history and 1000.50.
TEST_F(DominioWriter, GroupsAndBatchHeaders)
{
    // An entry of its own, whose debit is not in the export.
    SideRow first = dominioRow("C", "X", 3, "10.00", "5678", "CREDITO ANTES", QDate(2024, 3, 4));
    first.lanc = 0;
    SideRow pg = dominioRow("C", "V", 16, "30.00", "4444", "PAGAMENTO");
    pg.procedure = QStringLiteral("P_EXP_CTB_MOV_PG_CRED");
    SideRow vendas = dominioRow("C", "V", 16, "30.00", "4445", "VENDA A PRAZO");
    vendas.procedure = QStringLiteral("P_EXP_CTB_MOV_VENDAS");
    setSearch({first, dominioRow("D", "X", 3, "100.50", "1234", "PAGTO FORNECEDOR"),
               dominioRow("C", "X", 3, "100.50", "5678", "PAGTO FORNECEDOR"),
               dominioRow("C", "X", 3, "100.50", "5679", "PAGTO FORNECEDOR"),
               dominioRow("C", "X", 3, "0", "5680", "ZERO"),
               dominioRow("D", "X", 8, "20.00", "1111", "TRANSFERENCIA"),
               dominioRow("C", "X", 8, "20.00", "2222", "TRANSFERENCIA"),
               dominioRow("D", "V", 16, "30.00", "4443", "VENDA A PRAZO"), vendas, pg,
               dominioRow("D", "", 1, "1000.5", "3333", "VENDA; LOJA Ação"),
               dominioRow("C", "", 1, "0.015", "3334", "MEIO CENTAVO")});
    ExportarLayoutDominio(run);
    expectGolden(written(), QStringLiteral("dominio_group_x.txt"));
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGerado()});
    // Nothing recorded, nothing locked.
    EXPECT_TRUE(datas.isEmpty());
    EXPECT_TRUE(filiais.isEmpty());
    EXPECT_TRUE(lockedBranches().isEmpty());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), std::pair(0, 14));
}

// A credit line's debit account, its own entry's (the entry's last debit row before it): an analytic
// account as it stands, an empty one as 0; a credit of value 0 or a row of neither side between
// them does not change it.
TEST_F(DominioWriter, EntryDebitAccount)
{
    run.contaReduzida = false;
    SideRow analytic = dominioRow("D", "X", 3, "5.00", "", "A");
    analytic.cntContabil = QStringLiteral("3.1.1.01");
    SideRow credit = dominioRow("C", "X", 3, "5.00", "", "B");
    credit.cntContabil = QStringLiteral("1.1.1.02");
    SideRow empty = dominioRow("D", "X", 3, "6.00", "", "C");
    empty.cntContabil = QString();
    SideRow credit2 = credit;
    credit2.valor = QStringLiteral("6.00");
    SideRow other = credit2;
    other.tp = QStringLiteral("X");
    SideRow zero = credit2;
    zero.valor = QStringLiteral("0.004");
    setSearch({analytic, credit, zero, other, empty, credit2});
    ExportarLayoutDominio(run);
    // The zero credit and the row of no side open batches of their own (their keys differ) but
    // write no line.
    EXPECT_EQ(written(), QByteArray("I;05/03/2024;X;12\r\nL;5,00;3.1.1.01;1.1.1.02;;B\r\nI;05/03/2024;X;12\r\n"
                                    "I;05/03/2024;X;12\r\nL;6,00;0000000;1.1.1.02;;B\r\n"));
}

// Transfers of group X, each entry with accounts of its own, its two rows read in either order:
// each credit line carries its own entry's debit account, and the file is the same whatever the
// order of an entry's rows.
struct EntryOrderCase {
    const char *name;
    const char *creditFirst; // per entry, in CD_LANC order: 'C' when its credit row comes first
};

void PrintTo(const EntryOrderCase &c, std::ostream *os) { *os << c.name; }

class DominioEntryOrder : public DominioWriter, public ::testing::WithParamInterface<EntryOrderCase> {};

TEST_P(DominioEntryOrder, EachCreditLineTakesItsOwnEntrysDebit)
{
    struct Entry {
        qint64 lanc;
        const char *valor, *debito, *credito, *hist;
    };
    // The first two share movement kind, value and date: one batch.
    const Entry entries[] = {{10, "100.00", "1001", "2001", "TRANSF 10"},
                             {11, "100.00", "1002", "2002", "TRANSF 11"},
                             {12, "50.00", "1003", "2003", "TRANSF 12"},
                             {13, "75.25", "1004", "2004", "TRANSF 13"}};
    QList<SideRow> rows;
    for (size_t i = 0; i < std::size(entries); ++i) {
        const Entry &e = entries[i];
        SideRow d = dominioRow("D", "X", 3, e.valor, e.debito, e.hist);
        SideRow c = dominioRow("C", "X", 3, e.valor, e.credito, e.hist);
        d.lanc = c.lanc = e.lanc;
        if (GetParam().creditFirst[i] == 'C')
            rows << c << d;
        else
            rows << d << c;
    }
    setSearch(rows);
    ExportarLayoutDominio(run);
    const QByteArray first = written();
    EXPECT_EQ(first, QByteArray("I;05/03/2024;X;12\r\nL;100,00;0001001;0002001;;TRANSF 10\r\n"
                                "L;100,00;0001002;0002002;;TRANSF 11\r\n"
                                "I;05/03/2024;X;12\r\nL;50,00;0001003;0002003;;TRANSF 12\r\n"
                                "I;05/03/2024;X;12\r\nL;75,25;0001004;0002004;;TRANSF 13\r\n"));
    EXPECT_EQ(boxes.texts(), QStringList{msgArquivoGerado()});
    // The same rows again: the same bytes.
    QFile::remove(localFile(run.caminho));
    ExportarLayoutDominio(run);
    EXPECT_EQ(written(), first);
}

INSTANTIATE_TEST_SUITE_P(Orders, DominioEntryOrder,
                         ::testing::Values(EntryOrderCase{"DebitFirst", "DDDD"}, EntryOrderCase{"CreditFirst", "CCCC"},
                                           EntryOrderCase{"CreditFirstThenDebitFirst", "CDCD"},
                                           EntryOrderCase{"DebitFirstThenCreditFirst", "DCDC"},
                                           EntryOrderCase{"CreditFirstAfterADebitFirst", "DCCD"}),
                         [](const ::testing::TestParamInfo<EntryOrderCase> &info) { return std::string(info.param.name); });

// An entry whose credits come before and after its debit, an entry of two debits with its credit
// between them, and a credit whose entry has no debit (it takes no other entry's).
TEST_F(DominioWriter, CreditsAroundTheirEntrysDebits)
{
    const auto row = [](const char *tp, qint64 lanc, const char *conta, const char *hist) {
        SideRow r = dominioRow(tp, "X", 3, "10.00", conta, hist);
        r.lanc = lanc;
        return r;
    };
    setSearch({row("C", 20, "2001", "A"), row("D", 20, "1001", "A"), row("C", 20, "2002", "A"),
               row("D", 21, "1002", "B"), row("C", 21, "2003", "B"), row("D", 21, "1003", "B"),
               row("C", 22, "2004", "C"), row("C", 23, "2005", "D"), row("D", 23, "1004", "D")});
    ExportarLayoutDominio(run);
    EXPECT_EQ(written(), QByteArray("I;05/03/2024;X;12\r\nL;10,00;0001001;0002001;;A\r\nL;10,00;0001001;0002002;;A\r\n"
                                    "L;10,00;0001002;0002003;;B\r\nL;10,00;0000000;0002004;;C\r\n"
                                    "L;10,00;0001004;0002005;;D\r\n"));
}

TEST_F(DominioWriter, CashClosingHeadersPerDateAndAccountingBranch)
{
    run.fechamentoCaixa = true;
    setSearch({dominioRow("D", "", 1, "10", "1", "A"), dominioRow("C", "", 1, "10", "2", "A"),
               dominioRow("D", "", 3, "7", "3", "B", QDate(2024, 3, 5), 13),
               dominioRow("D", "", 1, "8", "4", "C", QDate(2024, 3, 6), 13)});
    ExportarLayoutDominio(run);
    expectGolden(written(), QStringLiteral("dominio_cash_closing.txt"));
}

TEST_F(DominioWriter, FinancialHeadersOnlyForTheHeadOffice)
{
    run.movimentoFinanceiro = true;
    SideRow branch = dominioRow("D", "", 1, "10", "1", "FILIAL");
    branch.matriz = 0;
    SideRow head = dominioRow("D", "", 1, "11", "2", "MATRIZ");
    head.matriz = 1;
    SideRow sameKey = head;
    sameKey.hist = QStringLiteral("MESMA");
    setSearch({branch, head, sameKey});
    ExportarLayoutDominio(run);
    EXPECT_EQ(written(), QByteArray("L;10,00;0000001;;;FILIAL\r\nI;05/03/2024;V;12\r\nL;11,00;0000002;;;MATRIZ\r\n"
                                    "L;11,00;0000002;;;MESMA\r\n"));
}

TEST_F(DominioWriter, NothingToWriteAndUnwritableFolder)
{
    ExportarLayoutDominio(run); // no search
    EXPECT_EQ(boxes.texts(), QStringList{msgSemDadosExportacao()});
    EXPECT_FALSE(fileExists());
    boxes.clear();
    setSearch({dominioRow("D", "", 1, "10", "1", "A")});
    run.caminho = exportFolder() + QStringLiteral("falta\\Mov.txt");
    ExportarLayoutDominio(run);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Erro ao abrir o arquivo para exportação!\r\nNão foi possível "
                                                        "gravar o arquivo \"C:\\ExportacaoContabil\\falta\\Mov.txt\": "
                                                        "a pasta não existe.")});
}

// The same rows with every text kept as UTF-8 bytes, as a search read from SQLite keeps them.
Recordset withUtf8Texts(const Recordset &rs)
{
    std::vector<RecordsetColumn> data;
    for (int col = 0; col < rs.fieldCount(); ++col) {
        const DbType type = rs.columns().at(col).type;
        RecordsetColumn column(type);
        for (int row = 0; row < rs.recordCount(); ++row) {
            const QVariant v = rs.valueAt(row, col);
            if (v.isNull()) {
                column.appendNull();
            } else if (type == DbType::Text) {
                const QByteArray utf8 = v.toString().toUtf8();
                column.appendUtf8(utf8.constData(), utf8.size());
            } else {
                column.appendVariant(v);
            }
        }
        data.push_back(std::move(column));
    }
    return Recordset(rs.columns(), std::move(data));
}

struct ModeCase {
    const char *name;
    bool fechamentoCaixa;
    bool movimentoFinanceiro;
};

class DominioBlocks : public DominioWriter, public ::testing::WithParamInterface<ModeCase> {
protected:
    // A month of a few thousand rows in entries of seven sides (a debit, credits, one of value 0,
    // one of no side), so that blocks start inside an entry: group X of kinds 3 and 8, kind 16 with
    // both procedures, plain rows; empty, blank and analytic accounts; ";" and accents in the
    // histories.
    QList<SideRow> month(int rows) const
    {
        QList<SideRow> out;
        for (int i = 0; i < rows; ++i) {
            const int batch = i / 7, side = i % 7;
            static const char *const kTipos[] = {"X", "X", "V", ""};
            static const qint64 kMovimentos[] = {3, 8, 16, 1};
            // Every third batch reads a credit before its debit.
            const int debitSide = batch % 3 == 1 ? 1 : 0;
            const char *tp = side == debitSide ? "D" : side == 5 ? "X" : "C";
            const QByteArray valor = side == 4 ? QByteArray("0.004") : QByteArray::number(batch % 50 + 10) + ".05";
            const QByteArray conta = i % 13 == 0 ? QByteArray() : i % 17 == 0 ? QByteArray("  ")
                                     : i % 19 == 0 ? QByteArray("3.1.1.01") : QByteArray::number(1000 + i % 700);
            const QByteArray hist = "PAGTO NF " + QByteArray::number(i) + "; Ação " + QByteArray(i % 60, 'x');
            SideRow r = dominioRow(tp, kTipos[batch % 4], kMovimentos[batch % 4], valor.constData(), conta.constData(),
                                   hist.constData(), QDate(2024, 3, i * 28 / rows + 1), batch / 20 % 5);
            r.procedure = batch % 8 == 2 ? QStringLiteral("P_EXP_CTB_MOV_PG_CRED") : QStringLiteral("P_EXP_CTB_MOV_VENDAS");
            r.matriz = batch / 3 % 2;
            r.grupo = batch / 40 % 3;
            r.lanc = batch;
            out << r;
        }
        return out;
    }
};

// Lines formatted in blocks on the thread pool are the bytes of one pass, whether the search keeps
// its texts as texts or as UTF-8 bytes: the batch headers and the entries' debit accounts carry
// across the blocks' bounds.
TEST_P(DominioBlocks, SameBytesAsOnePass)
{
    run.fechamentoCaixa = GetParam().fechamentoCaixa;
    run.movimentoFinanceiro = GetParam().movimentoFinanceiro;
    const QList<SideRow> rows = month(6000);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto runOver = [&](bool utf8, int poolThreads) {
        pool->setMaxThreadCount(poolThreads);
        boxes.clear();
        QFile::remove(localFile(run.caminho));
        const Recordset texts = searchRecordset(rows);
        movimento = std::make_unique<Recordset>(utf8 ? withUtf8Texts(texts) : searchRecordset(rows));
        ExportarLayoutDominio(run);
        pool->setMaxThreadCount(threads);
        return std::pair(written(), boxes.texts());
    };
    const auto onePass = runOver(false, 1);
    EXPECT_GE(onePass.first.count("\r\n"), 4000);
    EXPECT_EQ(onePass.second, QStringList{msgArquivoGerado()});
    for (const bool utf8 : {false, true}) {
        const auto blocks = runOver(utf8, 4);
        EXPECT_TRUE(blocks.first == onePass.first) << utf8;
        EXPECT_EQ(blocks.second, onePass.second) << utf8;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DominioBlocks,
                         ::testing::Values(ModeCase{"Plain", false, false}, ModeCase{"CashClosing", true, false},
                                           ModeCase{"Financial", false, true}),
                         [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

} // namespace
