/*
 * Fills a suite database with a month of demo data. Generator writes the companies, branches,
 * groups, users, settings, rights, chart of accounts, cost centres, export locks and fiscal notes,
 * then the month's source accounting movement with its payable titles and bank entries. Every
 * random value comes from one splitmix64 stream seeded from the options, so a seed gives the same
 * data only while the draws keep their order. Each table goes through TableWriter, which batches
 * rows into multi-row INSERTs and throws GenerationFailure on a column mismatch or a failed
 * statement. generateDemoData runs the generator and the other demo row writers inside one
 * transaction, and createSuiteDatabase creates the schema first and analyzes the tables on
 * PostgreSQL.
 */
#include "suite/demo_generator.h"

#include "suite/demo_components_rows.h"
#include "suite/demo_locks_rows.h"
#include "suite/demo_lookup_rows.h"
#include "suite/demo_parameters_rows.h"
#include "suite/demo_parties_rows.h"
#include "suite/demo_prosoft_rows.h"
#include "suite/suite_schema.h"

#include "platform/db/sql_literal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace {

// The failure text is kept as a std::string via toStdString. generateDemoData catches only this
// type and converts what() back with fromStdString for the caller.
struct GenerationFailure : std::runtime_error {
    explicit GenerationFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// splitmix64: the same sequence on every platform for a seed.
class Random {
public:
    // The state starts as the seed itself. next() adds a fixed nonzero increment before mixing, so
    // consecutive states always differ, even from seed 0.
    explicit Random(quint64 seed) : mState(seed) {}
    quint64 next()
    {
        // The state advances first, so the very first value is already the mix of seed plus the
        // increment, not of the raw seed.
        quint64 z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    // lo must not exceed hi. For range64(50000, 900000), the modulus is 850001, so the result runs
    // from 50000 to 900000 cents, that is 500.00 to 9000.00.
    qint64 range64(qint64 lo, qint64 hi) { return lo + qint64(next() % quint64(hi - lo + 1)); }
    // next() % 100 gives 0 to 99. chance(60) is true for the 60 residues 0 to 59; chance(0) is
    // never true and chance(100) always is. Every call consumes one draw whatever the result.
    bool chance(int percent) { return int(next() % 100) < percent; }

private:
    quint64 mState;
};

// SQL literals, the same text for both back ends.
QString N() { return QStringLiteral("NULL"); }
QString I(qint64 value) { return QString::number(value); }
// Text goes through the platform's sqlTextLiteral, so quoting stays the same on both back ends.
// This matters for the apostrophes and double quotes in kAwkwardHistories.
QString T(const QString &text) { return sqlTextLiteral(text); }
// An invalid (null) QDate becomes NULL. A valid date becomes the quoted yyyy-MM-dd text, so 5
// March 2025 is written as the literal of "2025-03-05".
QString D(const QDate &date) { return date.isValid() ? T(date.toString(QStringLiteral("yyyy-MM-dd"))) : N(); }
// Renders cents as a decimal with two places. For 12345, whole is 123 and part is 45, giving
// "123.45". For -150, whole is -1 and part is 50, giving "-1.50". For -5, whole is 0, so the sign
// is added by hand, giving "-0.05".
QString M(qint64 cents)
{
    const qint64 whole = cents / 100;
    const qint64 part = qAbs(cents % 100);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 && whole == 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(part, 2, 10, QLatin1Char('0'));
}
// Used wherever a zero code means unset: reduced account and centre numbers, the branch accounting
// code, and the optional codes of a source entry.
QString Ni(int value) { return value == 0 ? N() : I(value); }   // 0 stands for "no value"

// Rows of one table written as multi-row INSERT statements.
class TableWriter {
public:
    // The column count is the number of commas plus one, so "CD_USU, NM_USU, STS_USU" gives 3.
    // Column lists must therefore hold only the separating commas.
    TableWriter(QSqlDatabase &db, const QString &table, const QString &columns)
        : mDb(db), mPrefix(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns)),
          mColumnCount(int(columns.count(QLatin1Char(','))) + 1)
    {
    }
    // Flushes the rows still pending when the writer leaves scope. It skips the flush while an
    // exception is unwinding, so a second failure cannot be thrown during unwinding.
    // noexcept(false) lets a failed flush throw GenerationFailure from the destructor to
    // generateDemoData. Writers that are never flushed by hand rely on this.
    ~TableWriter() noexcept(false)
    {
        if (std::uncaught_exceptions() == 0)
            flush();
    }

    void add(const QStringList &values)
    {
        // A row with the wrong number of values fails at once, naming the statement prefix and
        // both counts. It does not fail later as an SQL error.
        if (values.size() != mColumnCount)
            throw GenerationFailure(QStringLiteral("%1: %2 values for %3 columns").arg(mPrefix).arg(values.size()).arg(mColumnCount));
        mRows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
        // A statement never holds more than 200 rows. Larger tables, such as the source movement,
        // are written in several INSERTs as rows arrive.
        if (mRows.size() >= 200)
            flush();
    }
    void flush()
    {
        // With nothing pending, flush does nothing. A hand flush followed by the destructor
        // therefore writes the rows only once.
        if (mRows.isEmpty())
            return;
        const QString statement = mPrefix + mRows.join(QLatin1Char(','));
        // The rows are cleared before execution. A failed statement is not retried by the
        // destructor, which skips flushing during the unwinding anyway.
        mRows.clear();
        QSqlQuery query(mDb);
        if (!query.exec(statement))
            throw GenerationFailure(query.lastError().text() + QLatin1Char('\n') + statement.left(300));
    }

private:
    QSqlDatabase &mDb;
    QString mPrefix;
    int mColumnCount;
    QStringList mRows;
};

// ---- Fixed data of the chain ----------------------------------------------------------------

struct Account {
    const char *code;
    // Written through Ni, so 0 becomes NULL in CD_CNT_RED.
    int reduced;   // 0: no reduced number
    const char *description;
};

const Account kAccounts[] = {
    {"1.1.01.001", 1001, "CAIXA GERAL"},
    {"1.1.01.002", 1002, "CAIXA DAS LOJAS"},
    {"1.1.02.001", 1011, "BANCO DO POVO C/C"},
    {"1.1.02.002", 1012, "BANCO CENTRAL DO SUL C/C"},
    {"1.1.03.001", 1021, "CLIENTES - CREDIARIO"},
    {"1.1.03.002", 1022, "CARTOES A RECEBER"},
    {"1.1.03.003", 1023, "CHEQUES A RECEBER"},
    {"1.1.03.004", 1024, "CHEQUES DEVOLVIDOS"},
    {"1.1.03.005", 1025, "CHEQUES EM COBRANCA"},
    {"1.1.04.001", 1031, "ESTOQUE DE MERCADORIAS"},
    {"1.1.05.001", 1041, "ADIANTAMENTOS A FORNECEDORES"},
    {"1.1.05.002", 0, "MUTUOS ENTRE FILIAIS"},
    {"2.1.01.001", 2001, "FORNECEDORES"},
    {"2.1.01.002", 2002, "FORNECEDORES A APROPRIAR"},
    {"3.1.01.001", 3001, "RECEITA DE VENDAS"},
    {"3.1.01.002", 3002, "DEVOLUCAO DE VENDAS"},
    {"3.1.02.001", 3011, "RECEITAS FINANCEIRAS"},
    {"3.1.02.002", 3012, "RECUPERACAO DE GLOSA"},
    {"4.1.01.001", 4001, "CUSTO DAS MERCADORIAS VENDIDAS"},
    {"4.1.02.001", 4011, "DESPESAS GERAIS"},
    {"4.1.02.002", 4012, "DESPESAS BANCARIAS"},
    {"4.1.02.003", 4013, "COMISSOES DE CARTAO"},
    {"4.1.02.004", 4014, "DOACOES"},
    {"4.1.02.005", 4015, "PERDAS COM GLOSA"},
    {"4.1.02.006", 4016, "DIFERENCA DE CAIXA"},
    {"4.1.02.007", 4017, "ALUGUEIS"},
    {"4.1.02.008", 4018, "ENERGIA ELETRICA"},
    {"4.1.02.009", 4019, "MATERIAL DE LIMPEZA"},
};

// The extra rows fillEntry adds for a kind. CostCentre adds a random centre on the debit side.
// Payable adds a payable title through makeTitle. Bank adds a BC_LANC row through makeBank.
enum class Extra { None, CostCentre, Payable, Bank };

struct Kind {
    int code;
    const char *text;
    // Account codes from kAccounts, copied into each entry's CD_CNT_DEB and CD_CNT_CRED by
    // fillEntry.
    const char *debit;
    const char *credit;
    const char *procedure;
    const char *origin;
    const char *operation;
    // Relative weight in the weighted draw of writeMovement. The weights add up to totalWeight,
    // and kind 2's weight of 20 makes sales the most frequent kind.
    int weight;
    // Bounds, in cents, of the entry value drawn by fillEntry. Titles and apportioned bank entries
    // replace the drawn value with the sum of their shares.
    int minCents;
    int maxCents;
    // Written as FLAG_DOMINIO 1 or 0.
    bool dominio;
    Extra extra;
    const char *history;   // %1 date, %2 document, %3 branch
};

// The suite's procedure that books the payment of a title's further items (supplier payments,
// kind 16, of a title of several items).
const char kTitlePaymentProcedure[] = "P_EXP_CTB_MOV_PG_CRED";

// The codes run 1 to 28 in array order. kind() indexes this array by code minus 1, and
// writeMovement's first pass walks n % 28 + 1, so both depend on exactly this order and count.
const Kind kKinds[] = {
    {1, "NAO DEFINIDO", "4.1.02.001", "1.1.01.002", "P_EXP_CTB_EXP_MOV_CAIXA", "CAIXA", "LANCAMENTO AVULSO", 1, 500, 50000, false, Extra::None, "LANCAMENTO SEM CLASSIFICACAO %3"},
    {2, "MOVIMENTO DE VENDAS", "1.1.01.002", "3.1.01.001", "P_EXP_CTB_EXP_MOV_VENDAS", "CAIXA", "VENDA A VISTA", 20, 20000, 2500000, true, Extra::None, "VENDAS DO DIA %1 - LOJA %3"},
    {3, "MOVIMENTO RECBTO CREDIARIO - CHEQUES", "1.1.03.003", "1.1.03.001", "P_EXP_CTB_EXP_MOV_FINANCEIRO", "FINANCEIRO", "RECEBIMENTO CREDIARIO", 5, 5000, 300000, true, Extra::None, "RECBTO CREDIARIO EM CHEQUE DOC %2"},
    {4, "RECBTO DIVERSOS - CARTAO", "1.1.03.002", "3.1.01.001", "P_EXP_CTB_EXP_MOV_VENDAS", "CAIXA", "VENDA CARTAO DE CREDITO", 12, 5000, 900000, true, Extra::None, "VENDAS CARTAO %1 LOTE %2"},
    {5, "VENDAS - DEBITO", "1.1.03.002", "3.1.01.001", "P_EXP_CTB_EXP_MOV_VENDAS", "CAIXA", "VENDA CARTAO DE DEBITO", 8, 5000, 600000, true, Extra::None, "VENDAS DEBITO %1 - LOJA %3"},
    {6, "RECEBTO DIVERSOS CHEQUES", "1.1.03.003", "1.1.03.001", "P_EXP_CTB_EXP_MOV_FINANCEIRO", "FINANCEIRO", "RECEBIMENTO EM CHEQUE", 3, 5000, 200000, true, Extra::None, "RECBTO DIVERSOS CHEQUE %2"},
    {7, "DEVOLUCAO DE VENDAS", "3.1.01.002", "1.1.01.002", "P_EXP_CTB_EXP_MOV_VENDAS", "CAIXA", "DEVOLUCAO DE VENDA", 3, 1000, 80000, true, Extra::None, "DEVOLUCAO NF %2 DE %1"},
    {8, "DESPESAS", "4.1.02.001", "1.1.01.002", "P_EXP_CTB_EXP_MOV_CAIXA", "CAIXA", "DESPESA PAGA NO CAIXA", 6, 500, 60000, true, Extra::CostCentre, "DESPESA CAIXA DOC %2 - LOJA %3"},
    {9, "DOACAO DE VENDAS", "4.1.02.004", "1.1.04.001", "P_EXP_CTB_EXP_MOV_VENDAS", "ESTOQUE", "DOACAO", 1, 1000, 30000, true, Extra::None, "DOACAO DE MERCADORIAS %1"},
    {10, "COMISSOES DE CARTAO", "4.1.02.003", "1.1.03.002", "P_EXP_CTB_EXP_MOV_VENDAS", "FINANCEIRO", "COMISSAO ADMINISTRADORA", 4, 500, 40000, true, Extra::None, "COMISSAO CARTAO %1"},
    {11, "TRANSFERÊNCIA DE DINHEIRO DA LOJA P/ MATRIZ", "1.1.01.001", "1.1.01.002", "P_EXP_CTB_EXP_MOV_CAIXA", "CAIXA", "TRANSFERENCIA P/ MATRIZ", 3, 50000, 1500000, true, Extra::None, "TRANSF. LOJA %3 P/ MATRIZ EM %1"},
    {12, "DIFERENCA DE CAIXA", "4.1.02.006", "1.1.01.002", "P_EXP_CTB_EXP_MOV_CAIXA", "CAIXA", "QUEBRA DE CAIXA", 2, 100, 5000, true, Extra::CostCentre, "DIFERENCA DE CAIXA %1"},
    {13, "MOVIMENTACAO ESTOQUE ENTRADA", "1.1.04.001", "4.1.01.001", "P_EXP_CTB_EXP_MOV_ESTOQUE", "ESTOQUE", "ENTRADA DE ESTOQUE", 3, 10000, 800000, false, Extra::None, "ENTRADA ESTOQUE NF %2"},
    {14, "MOVIMENTACAO ESTOQUE SAIDA", "4.1.01.001", "1.1.04.001", "P_EXP_CTB_EXP_MOV_ESTOQUE", "ESTOQUE", "SAIDA DE ESTOQUE", 3, 10000, 800000, false, Extra::None, "SAIDA ESTOQUE %1"},
    {15, "PAGAMENTO FORNECEDOR - APROPRIAR", "4.1.02.007", "2.1.01.002", "P_EXP_CTB_EXP_MOV_PAGAR", "PAGAR", "APROPRIACAO DE DESPESA", 3, 10000, 900000, true, Extra::Payable, "APROPRIACAO NF %2 FORNECEDOR"},
    {16, "PAGAMENTO FORNECEDOR", "2.1.01.001", "1.1.02.001", "P_EXP_CTB_EXP_MOV_PAGAR", "PAGAR", "PAGAMENTO A FORNECEDOR", 5, 10000, 900000, true, Extra::Payable, "PAGTO NF %2 - FORNECEDOR"},
    {17, "RECUPERACAO DE GLOSA", "1.1.03.002", "3.1.02.002", "P_EXP_CTB_EXP_MOV_FINANCEIRO", "FINANCEIRO", "RECUPERACAO DE GLOSA", 1, 500, 20000, true, Extra::None, "RECUPERACAO GLOSA %1"},
    {18, "RECEBIMENTO DUPLICATA CLIENTE", "1.1.02.001", "1.1.03.001", "P_EXP_CTB_EXP_MOV_FINANCEIRO", "RECEBER", "RECEBIMENTO DE DUPLICATA", 3, 5000, 500000, true, Extra::None, "RECBTO DUPLICATA %2"},
    {19, "PERDAS - GLOSA", "4.1.02.005", "1.1.03.002", "P_EXP_CTB_EXP_MOV_FINANCEIRO", "FINANCEIRO", "PERDA POR GLOSA", 1, 500, 20000, true, Extra::None, "GLOSA CARTAO %1"},
    {20, "MOVIMENTO BANCARIO - DESPESAS", "4.1.02.002", "1.1.02.002", "P_EXP_CTB_EXP_MOV_BANCARIO", "BANCO", "DEBITO EM CONTA", 3, 1000, 300000, true, Extra::Bank, "DEBITO BANCARIO %1"},
    {21, "MOVIMENTO BANCARIO - RECEITAS", "1.1.02.002", "3.1.02.001", "P_EXP_CTB_EXP_MOV_BANCARIO", "BANCO", "CREDITO EM CONTA", 2, 1000, 300000, true, Extra::Bank, "RENDIMENTO APLICACAO %1"},
    {22, "DEPOSITO DE RECBTO CH. AVISTA", "1.1.02.001", "1.1.03.003", "P_EXP_CTB_EXP_MOV_CHEQUES", "BANCO", "DEPOSITO DE CHEQUES", 2, 5000, 500000, true, Extra::None, "DEPOSITO CHEQUES A VISTA %1"},
    {23, "REDEPOSITO DE CHEQUE DEVOLVIDO", "1.1.02.001", "1.1.03.004", "P_EXP_CTB_EXP_MOV_CHEQUES", "BANCO", "REDEPOSITO", 1, 5000, 200000, true, Extra::None, "REDEPOSITO CHEQUE %2"},
    {24, "CHEQUE - ENVIO DE CHEQUE DEVOLVIDO PARA COBRANCA", "1.1.03.005", "1.1.03.004", "P_EXP_CTB_EXP_MOV_CHEQUES", "FINANCEIRO", "ENVIO PARA COBRANCA", 1, 5000, 200000, true, Extra::None, "CHEQUE %2 ENVIADO P/ COBRANCA"},
    {25, "RECEBIMENTO DE CHEQUE EM COBRANCA", "1.1.02.001", "1.1.03.005", "P_EXP_CTB_EXP_MOV_CHEQUES", "BANCO", "RECEBIMENTO COBRANCA", 1, 5000, 200000, true, Extra::None, "RECBTO CHEQUE EM COBRANCA %2"},
    {26, "RECEBIMENTO DE CHEQUE EM TESOURARIA", "1.1.01.001", "1.1.03.004", "P_EXP_CTB_EXP_MOV_CHEQUES", "CAIXA", "RECEBIMENTO TESOURARIA", 1, 5000, 200000, true, Extra::None, "RECBTO TESOURARIA CHEQUE %2"},
    {27, "DEVOLUCAO CHEQUE", "1.1.03.004", "1.1.02.001", "P_EXP_CTB_EXP_MOV_CHEQUES", "BANCO", "CHEQUE DEVOLVIDO", 1, 5000, 200000, true, Extra::None, "CHEQUE DEVOLVIDO %2 ALINEA 11"},
    {28, "TRANSFERENCIAS BANCÁRIAS/MUTUOS/ADIANTAMENTOS", "1.1.05.001", "1.1.02.001", "P_EXP_CTB_EXP_MOV_BANCARIO", "BANCO", "TRANSFERENCIA ENTRE CONTAS", 1, 50000, 2000000, true, Extra::Bank, "TRANSF. ENTRE CONTAS %1"},
};

// Histories that the writers must clean or cut: accents, "/", commas, apostrophes, double quotes,
// tabs, line feeds and more than 120 characters.
const char *const kAwkwardHistories[] = {
    "PAGTO NF 10/2026 FORNECEDOR SÃO JOÃO ALIMENTAÇÃO LTDA",
    "DESPESA COM D'ÁVILA MATERIAIS, \"PROMOÇÃO\" DE VERÃO",
    "DEPÓSITO\tCHEQUES\tPRÉ-DATADOS",
    "RECEBIMENTO CARTÃO\nLOTE 55/2026\r\nCONFERIDO",
    "SERVIÇO DE MANUTENÇÃO PREVENTIVA DOS EQUIPAMENTOS DE REFRIGERAÇÃO DA LOJA, CONFORME CONTRATO 2026/044,"
    " PARCELA ÚNICA, REFERENTE AO MÊS CORRENTE E AO AJUSTE DO ÍNDICE",
    "CAFÉ, AÇÚCAR E ÁGUA P/ COPA - 'REEMBOLSO' À GERÊNCIA",
};

struct Branch {
    int company;
    int code;
    const char *corporate;
    const char *trade;
    // nullptr text fields, like this one, phone, tax number and start date, are written as NULL by
    // writeCompanies.
    const char *listName;   // nullptr: none
    const char *phone;
    const char *address;
    const char *taxNumber;
    int status;
    int species;
    int operatorLog;
    int dre;
    int headOffice;
    int groupHeadOffice;
    const char *startDate;
    int accountingCode;   // 0: none
};

// Company 1 has branches 1 to 10 and company 2 has branches 101 and 102. Row order sets
// ORDEM_LST_FILIAL as 10, 20, and so on. Branch 10 has status 1. Branch 8 has no tax number, no
// start date and no accounting code. Branch 5 has accounting code 0, written as NULL.
const Branch kBranches[] = {
    {1, 1, "LOJAS QUENDRAL DO SUL LTDA", "QUENDRAL MATRIZ", "MATRIZ CENTRO", "(51) 3333-1000", "RUA DOS ANDRADAS, 1000 - CENTRO", "12345678000190", 0, 1, 0, 1, 1, 1, "2020-01-02", 1},
    {1, 2, "LOJAS QUENDRAL DO SUL LTDA - ZONA NORTE", "QUENDRAL ZONA NORTE", "LOJA ZONA NORTE", "(51) 3333-1002", "AV. ASSIS BRASIL, 2200", "12345678000270", 0, 1, 0, 1, 0, 0, "2020-03-01", 2},
    {1, 3, "LOJAS QUENDRAL DO SUL LTDA - CANOAS", "QUENDRAL CANOAS", "LOJA CANOAS", "(51) 3472-1003", "AV. GUILHERME SCHELL, 300", "12345678000350", 0, 0, 0, 1, 0, 0, "2021-05-10", 3},
    {1, 4, "LOJAS QUENDRAL DO SUL LTDA - NOVO HAMBURGO", "QUENDRAL NOVO HAMBURGO", nullptr, "(51) 3594-1004", "RUA JOAQUIM NABUCO, 45", "12345678000430", 0, 0, 1, 0, 0, 0, "2021-08-02", 4},
    {1, 5, "LOJAS QUENDRAL DO SUL LTDA - CAXIAS", "QUENDRAL CAXIAS", "LOJA CAXIAS DO SUL", "(54) 3221-1005", "RUA SINIMBU, 1500", "12345678000501", 0, 1, 0, 1, 0, 0, "2022-02-01", 0},
    {1, 6, "LOJAS QUENDRAL DO SUL LTDA - PASSO FUNDO", "QUENDRAL PASSO FUNDO", "LOJA PASSO FUNDO", nullptr, "AV. BRASIL, 800", "12345678000684", 0, 1, 0, 1, 0, 1, "2022-06-01", 6},
    {1, 7, "LOJA CENTRO", "QUENDRAL SANTA MARIA", "LOJA SANTA MARIA", "(55) 3222-1007", "RUA DO ACAMPAMENTO, 77", "12345678000765", 0, 0, 0, 0, 0, 0, "2023-01-09", 7},
    {1, 8, "LOJAS QUENDRAL DO SUL LTDA - PELOTAS", "QUENDRAL PELOTAS", "LOJA PELOTAS", "(53) 3225-1008", "RUA XV DE NOVEMBRO, 600", nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0},
    {1, 9, "LOJAS QUENDRAL DO SUL LTDA - DEPOSITO", "QUENDRAL DEPOSITO", "CENTRO DE DISTRIBUICAO", "(51) 3333-1009", "RODOVIA BR-116, KM 12", "12345678000927", 0, 2, 1, 0, 0, 1, "2020-01-02", 9},
    {1, 10, "LOJAS QUENDRAL DO SUL LTDA - LAJEADO", "QUENDRAL LAJEADO", "LOJA LAJEADO (FECHADA)", "(51) 3714-1010", "RUA JULIO DE CASTILHOS, 10", "12345678001060", 1, 0, 0, 0, 0, 0, "2019-03-01", 10},
    {2, 101, "COMERCIAL VALE DO TAQUARI S.A.", "VALE DO TAQUARI", "VALE MATRIZ", "(51) 3700-0101", "RUA BENTO GONCALVES, 101", "98765432000110", 0, 1, 0, 0, 1, 1, "2024-01-02", 101},
    {2, 102, "COMERCIAL VALE DO TAQUARI S.A. - ESTRELA", "VALE ESTRELA", "VALE ESTRELA", "(51) 3700-0102", "RUA 13 DE MAIO, 102", "98765432000200", 0, 1, 0, 0, 0, 0, "2024-01-02", 102},
};

// Branches of company 1 that move, in the order entries are spread over them.
const int kMovingBranches[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

struct CostCentre {
    int code;
    int reduced;   // 0: none
    const char *description;
    const char *account;
};

// The same centres are written for both companies. Centre 8 has no reduced number, so its
// CD_CENTRO_CTB_REDU is NULL. The draws in makeTitle, makeBank and fillEntry pick centres by index
// into this array.
const CostCentre kCostCentres[] = {
    {1, 501, "ADMINISTRATIVO", "0101"},
    {2, 502, "COMERCIAL", "0102"},
    {3, 503, "FINANCEIRO", "0103"},
    {4, 504, "LOGISTICA", "0201"},
    {5, 505, "MARKETING", "0202"},
    {6, 506, "LOJAS - OPERACAO", "0301"},
    {7, 507, "RECURSOS HUMANOS", "0302"},
    {8, 0, "PROJETOS ESPECIAIS", "12"},
};

// The expense items that titles and bank movements are apportioned to: items of GLB_DESP_REC,
// which the lookup rows write for both companies, each with its accounts.
const int kItemCodes[] = {1, 2, 3, 4, 5, 6, 7};

// ---- Generation --------------------------------------------------------------------------------

class Generator {
public:
    // mFirst is the first day of options.month, whatever day the option carries. mDays is that
    // month's length, and all movement and fiscal dates fall between mFirst and mFirst + mDays -
    // 1.
    Generator(QSqlDatabase &db, const DemoOptions &options)
        : mDb(db), mOptions(options), mRandom(options.seed),
          mFirst(QDate(options.month.year(), options.month.month(), 1)), mDays(mFirst.daysInMonth())
    {
    }

    // Only writeFiscalNotes and writeMovement draw from mRandom, in that order. An extra or moved
    // draw in the fiscal notes therefore changes every value of the movement for the same seed.
    void run()
    {
        writeCompanies();
        writeGroupsAndUsers();
        writeSettingsAndRights();
        writeAccounting();
        writeLocks();
        writeFiscalNotes();
        writeMovement();
    }

private:
    void writeCompanies()
    {
        TableWriter emp(mDb, QStringLiteral("PRC_EMP"), QStringLiteral("CD_EMP, RZ_EMP, NM_FANT, CGC, TP_CTR_PERC_DESC"));
        emp.add({I(1), T(QStringLiteral("LOJAS QUENDRAL DO SUL LTDA")), T(QStringLiteral("LOJAS QUENDRAL DO SUL")),
                 T(QStringLiteral("12345678000190")), I(0)});
        emp.add({I(2), T(QStringLiteral("COMERCIAL VALE DO TAQUARI S.A.")), T(QStringLiteral("VALE DO TAQUARI")),
                 T(QStringLiteral("98765432000110")), I(1)});
        // The companies are flushed before PRC_FILIAL is written, so they reach the database
        // before any branch row.
        emp.flush();
        TableWriter filial(mDb, QStringLiteral("PRC_FILIAL"),
                           QStringLiteral("CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, NM_FILIAL_LISTA, ORDEM_LST_FILIAL, TEL,"
                                          " END_FILILAL, CGC, STS_FILIAL, ESPECIE_FILIAL, FLAG_OPERADOR_LOG,"
                                          " FLAG_ANALISE_DRE, FILIAL_MTZ, FILIAL_MTZ_GRP_ECON, DT_INI_SISTEMA,"
                                          " CD_FILIAL_CONTAB"));
        // A null const char* becomes NULL. Other text is read as UTF-8, although the branch texts
        // shown are plain ASCII.
        auto text = [](const char *value) { return value ? T(QString::fromUtf8(value)) : N(); };
        int order = 0;
        for (const Branch &b : kBranches) {
            // order counts from 1, so the list order is 10 for the first branch, 20 for the
            // second, and up to 120 for branch 102.
            ++order;
            filial.add({I(b.company), I(b.code), text(b.corporate), text(b.trade), text(b.listName), I(order * 10),
                        text(b.phone), text(b.address), text(b.taxNumber), I(b.status), I(b.species),
                        I(b.operatorLog), I(b.dre), I(b.headOffice), I(b.groupHeadOffice),
                        b.startDate ? T(QString::fromLatin1(b.startDate)) : N(), Ni(b.accountingCode)});
        }
    }

    void writeGroupsAndUsers()
    {
        TableWriter grp(mDb, QStringLiteral("PRC_GRP_ECON"),
                        QStringLiteral("CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON, CD_EMP, CD_FILIAL_MTZ"));
        grp.add({I(1), T(QStringLiteral("GRUPO SUL")), I(0), I(1), I(1)});
        grp.add({I(2), T(QStringLiteral("GRUPO NORTE")), I(0), I(1), I(6)});
        grp.add({I(3), T(QStringLiteral("GRUPO LOGISTICA")), I(0), I(1), I(9)});
        grp.add({I(4), T(QStringLiteral("GRUPO VALE DO TAQUARI")), I(0), I(2), I(101)});
        grp.add({I(5), T(QStringLiteral("GRUPO EXTINTO")), I(1), I(1), I(10)});
        grp.flush();
        TableWriter members(mDb, QStringLiteral("PRC_GRP_ECON_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_GRP_ECON"));
        // Branch 5 belongs to groups 1 and 2, and branch 10 to groups 3 and 5, the latter being
        // the inactive group. Branches 1 to 9 of company 1 each sit in at least one active group.
        for (int b : {1, 2, 3, 4, 5})
            members.add({I(1), I(b), I(1)});
        for (int b : {5, 6, 7, 8})
            members.add({I(1), I(b), I(2)});
        for (int b : {9, 10})
            members.add({I(1), I(b), I(3)});
        members.add({I(1), I(10), I(5)});
        for (int b : {101, 102})
            members.add({I(2), I(b), I(4)});
        members.flush();

        TableWriter users(mDb, QStringLiteral("GLB_USU"), QStringLiteral("CD_USU, NM_USU, STS_USU"));
        users.add({I(1), T(QStringLiteral("ADMINISTRADOR")), I(0)});
        users.add({I(2), T(QStringLiteral("MARIA APARECIDA DOS SANTOS SILVA")), I(0)});
        users.add({I(3), T(QStringLiteral("JOÃO PEREIRA")), I(0)});
        users.add({I(4), T(QStringLiteral("CARLOS ANTIGO")), I(1)});
        users.flush();
        TableWriter userGroups(mDb, QStringLiteral("GLB_USU_PRC_GRP_ECON"), QStringLiteral("CD_USU, CD_GRP_ECON"));
        for (int g : {1, 2, 3, 4, 5})
            userGroups.add({I(1), I(g)});
        userGroups.add({I(2), I(1)});
        userGroups.add({I(3), I(2)});
        userGroups.flush();
        TableWriter userBranches(mDb, QStringLiteral("GLB_USU_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_USU"));
        // User 1 is linked to every branch of both companies. Users 2 and 3 each see four branches
        // of company 1, and inactive user 4 sees only branch 1.
        for (const Branch &b : kBranches)
            userBranches.add({I(b.company), I(b.code), I(1)});
        for (int b : {1, 2, 3, 4})
            userBranches.add({I(1), I(b), I(2)});
        for (int b : {5, 6, 7, 8})
            userBranches.add({I(1), I(b), I(3)});
        userBranches.add({I(1), I(1), I(4)});
        userBranches.flush();

        TableWriter banners(mDb, QStringLiteral("PRC_BANDEIRA_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_BANDEIRA"));
        TableWriter hubs(mDb, QStringLiteral("TELE_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, FILIAL_POLO"));
        TableWriter fiscal(mDb, QStringLiteral("PRC_REGIAO_FISCAL_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_REGIAO_FISCAL"));
        TableWriter regions(mDb, QStringLiteral("PRC_REGIAO_FILIAL_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_REGIAO_FILIAL"));
        TableWriter depot(mDb, QStringLiteral("PRC_CTR_DEPO_PRC_FILIAL"), QStringLiteral("CD_EMP, CD_CTR_DEPO, CD_FILIAL"));
        TableWriter orders(mDb, QStringLiteral("PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_CTR"));
        TableWriter prices(mDb, QStringLiteral("EST_PRECIFICACAO_GRP_PRECO_FILIAL"), QStringLiteral("CD_EMP, CD_FILIAL, CD_GRUPO"));
        // These links cover only branches 1 to 8, so the depot branch 9 and the closed branch 10
        // get none. Split points such as b <= 4 divide the branches between codes 1 and 2.
        for (int b = 1; b <= 8; ++b) {
            banners.add({I(1), I(b), I(b <= 5 ? 1 : 2)});
            fiscal.add({I(1), I(b), I(b <= 4 ? 1 : 2)});
            regions.add({I(1), I(b), I(b <= 3 ? 10 : 20)});
            depot.add({I(1), I(1), I(b)});
            orders.add({I(1), I(b), I(b <= 4 ? 1 : 2)});
            prices.add({I(1), I(b), I(b <= 4 ? 1 : 2)});
        }
        // The hub flag covers branches 1 to 10 and is 1 only for branches 1 and 6.
        for (int b = 1; b <= 10; ++b)
            hubs.add({I(1), I(b), I(b == 1 || b == 6 ? 1 : 0)});
        TableWriter depots(mDb, QStringLiteral("PRC_CTR_DEPO"), QStringLiteral("CD_EMP, CD_CTR_DEPO, CD_FILIAL_DEPO, DS_CTR_DEPO"));
        // This row and every writer above it that was not flushed by hand are flushed by their
        // destructors when the function returns.
        depots.add({I(1), I(1), I(9), T(QStringLiteral("CENTRO DE DISTRIBUICAO BR-116"))});
    }

    void writeSettingsAndRights()
    {
        TableWriter company(mDb, QStringLiteral("PRC_EMP_CONFIG"), QStringLiteral("CD_EMP, CD_CHAVE, VALOR"));
        // All eight settings go to company 1. The empty password is written as an empty text
        // literal, not NULL.
        const QList<QPair<QString, QString>> settings = {
            {QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS"), QStringLiteral("QUENDRAL")},
            // No password setting: the connection check of the configuration file leaves the file alone.
            {QStringLiteral("ACESSO_SENHA_BANCO_DE_DADOS"), QString()},
            {QStringLiteral("ACESSO_SERVIDOR_BANCO_DE_DADOS"), QStringLiteral("LOCALHOST")},
            {QStringLiteral("ACESSO_NOME_BANCO_DE_DADOS"), QStringLiteral("QUENDRAL")},
            {QStringLiteral("FLAG_BLOQUEIA_CADASTRO_CLIENTE_CPD_ZERADO"), QStringLiteral("0")},
            {QStringLiteral("SERVIDOR_SMTP_ZOLM"), QStringLiteral("LOCALHOST")},
            {QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL"), QStringLiteral("0")},
            {QStringLiteral("FORMATO_DATA_BASE_LOCAL"), QStringLiteral("DD/MM/YYYY")},
        };
        for (const auto &setting : settings)
            company.add({I(1), T(setting.first), T(setting.second)});
        // Company 2 gets only IGNORAR_CENTRO_CUSTO_EXP_CONTABIL, set to 1, where company 1 has 0.
        company.add({I(2), T(QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL")), T(QStringLiteral("1"))});
        company.flush();
        TableWriter branch(mDb, QStringLiteral("PRC_FILIAL_CONFIG"), QStringLiteral("CD_EMP, CD_FILIAL, CD_CHAVE, VALOR"));
        // Branch 3 of company 1 sets the same key to 1, so that branch differs from its company's
        // value of 0.
        branch.add({I(1), I(3), T(QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL")), T(QStringLiteral("1"))});
        branch.flush();

        const QDate registered(2024, 1, 15);
        TableWriter forms(mDb, QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM, NM_FRM, DS_CAPTION, TP_FRM, QT_ACESSOS, DT_ULT_ALT"));
        forms.add({I(1), T(QStringLiteral("GLB_IMP_CTB")), T(QStringLiteral("QUIVRA EXPORTAÇÃO CONTÁBIL")), I(0), I(1), D(registered)});
        forms.add({I(2), T(QStringLiteral("CTB_EXP_LANCTO_CONT")),
                   T(QStringLiteral("CONTABILIDADE - EXPORTAR MOVIMENTO CONTÁBIL - ZEMBRAVEL")), I(0), I(1), D(registered)});
        forms.add({I(3), T(QStringLiteral("CTB_CONF")), T(QStringLiteral("PARÂMETROS DA EXPORTAÇÃO CONTÁBIL")), I(0), I(1), D(registered)});
        forms.add({I(4), T(QStringLiteral("MDI_MENU")), T(QStringLiteral("QUIVRA")), I(0), I(1), D(registered)});
        forms.flush();
        TableWriter keys(mDb, QStringLiteral("GLB_CHAVE_FRM"), QStringLiteral("CD_FRM, CD_CHAVE, TIPO_PARAMETRO"));
        keys.add({I(2), T(QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL")), I(0)});
        keys.add({I(4), T(QStringLiteral("ACESSO_USUARIO_BANCO_DE_DADOS")), I(0)});
        keys.flush();

        TableWriter groups(mDb, QStringLiteral("GLB_GRP_USU"), QStringLiteral("CD_GRP, DS_GRP, TD_PRIV, STS_GRP"));
        groups.add({I(1), T(QStringLiteral("ADMINISTRADORES")), I(1), I(0)});
        groups.add({I(2), T(QStringLiteral("CONTABILIDADE")), I(0), I(0)});
        groups.add({I(3), T(QStringLiteral("FISCAL")), I(0), I(0)});
        groups.add({I(4), T(QStringLiteral("ANTIGOS USUARIOS")), I(0), I(1)});
        groups.flush();
        TableWriter members(mDb, QStringLiteral("GLB_USU_GRP"), QStringLiteral("CD_USU, CD_GRP"));
        // Each user joins the group of the same number, so inactive user 4 lands in inactive group
        // 4.
        for (int u = 1; u <= 4; ++u)
            members.add({I(u), I(u)});
        members.flush();
        TableWriter rights(mDb, QStringLiteral("GLB_PROCD"), QStringLiteral("CD_GRP, CD_FRM, PROCD, STS_PROCD"));
        rights.add({I(2), I(2), I(1), I(1)});   // accounting may open the export window
        rights.add({I(3), I(3), I(1), I(1)});   // fiscal may open and save the parameters
        rights.add({I(3), I(3), I(2), I(1)});
        rights.add({I(3), I(2), I(1), I(0)});   // a right that is not granted
        rights.add({I(4), I(2), I(1), I(1)});   // granted to an inactive group
        rights.flush();
        TableWriter procedures(mDb, QStringLiteral("GLB_PROCD_OUTR"), QStringLiteral("CD_OUTR_PROCD, DS_OUTR_PROCD"));
        procedures.add({I(9), T(QStringLiteral("CONCESSAO DE DESCONTO"))});
        procedures.flush();
        TableWriter grants(mDb, QStringLiteral("GLB_GRP_USU_AUTR"), QStringLiteral("CD_GRP, CD_PROCD, TP_PROCD"));
        grants.add({I(2), I(9), I(1)});
        grants.flush();
        TableWriter sellers(mDb, QStringLiteral("FP_FUNC"), QStringLiteral("CD_FUN, NM_FUN, PERC_DESC"));
        // PERC_DESC is written as raw numeric text, not quoted. The third seller gets NULL.
        sellers.add({I(1), T(QStringLiteral("VENDEDOR UM")), QStringLiteral("10")});
        sellers.add({I(2), T(QStringLiteral("VENDEDOR DOIS")), QStringLiteral("5.5")});
        sellers.add({I(3), T(QStringLiteral("VENDEDOR TRES")), N()});
        sellers.flush();
        TableWriter products(mDb, QStringLiteral("EST_PROD"), QStringLiteral("CD_PROD, DS_PROD"));
        const char *names[] = {"ARROZ TIPO 1 5KG", "FEIJAO PRETO 1KG", "CAFE TORRADO 500G", "OLEO DE SOJA 900ML", "ACUCAR CRISTAL 5KG"};
        for (int p = 0; p < 5; ++p)
            products.add({I(p + 1), T(QString::fromLatin1(names[p]))});
        products.flush();
        TableWriter discounts(mDb, QStringLiteral("EST_PROD_TBL_DESC_PADRAO"), QStringLiteral("CD_EMP, CD_FILIAL, CD_PROD, PERC_DESC"));
        // Product 1 has rows for branch 0 and branch 1 with different percentages. Product 2 has
        // only a branch-0 row.
        discounts.add({I(1), I(0), I(1), QStringLiteral("5")});
        discounts.add({I(1), I(1), I(1), QStringLiteral("7.5")});
        discounts.add({I(1), I(0), I(2), QStringLiteral("3")});
    }

    void writeAccounting()
    {
        TableWriter plan(mDb, QStringLiteral("CTB_PLANO_CONTAS"), QStringLiteral("CD_EMP, CD_CNT, CD_CNT_RED, DS_CNT"));
        // The 28 accounts are written once per company, 56 rows in all, with identical codes and
        // descriptions.
        for (int company : {1, 2})
            for (const Account &a : kAccounts)
                plan.add({I(company), T(QString::fromLatin1(a.code)), Ni(a.reduced), T(QString::fromLatin1(a.description))});
        plan.flush();
        TableWriter centres(mDb, QStringLiteral("CTB_CENTRO_CUSTO"),
                            QStringLiteral("CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB, CNT_CENTRO_CTB"));
        for (int company : {1, 2})
            for (const CostCentre &c : kCostCentres)
                centres.add({I(company), I(c.code), Ni(c.reduced), T(QString::fromLatin1(c.description)),
                             T(QString::fromLatin1(c.account))});
        centres.flush();
        TableWriter kinds(mDb, QStringLiteral("CTB_MOVIMENTO"),
                          QStringLiteral("CD_MOVIMENTO, DS_MOVIMENTO, NM_PROCEDURE, ORIG_CONTA, DS_OPERACAO_CRED,"
                                         " DS_OPERACAO_DEB, COD_HISTORICO, FLAG_DOMINIO"));
        // Each kind gets credit and debit operation texts built from its operation, such as
        // "DEVOLUCAO DE VENDA - CREDITO". COD_HISTORICO is code * 10 + 1, so kind 7 gets 71.
        for (const Kind &k : kKinds) {
            const QString operation = QString::fromLatin1(k.operation);
            kinds.add({I(k.code), T(QString::fromUtf8(k.text)), T(QString::fromLatin1(k.procedure)),
                       T(QString::fromLatin1(k.origin)), T(operation + QStringLiteral(" - CREDITO")),
                       T(operation + QStringLiteral(" - DEBITO")), I(k.code * 10 + 1), I(k.dominio ? 1 : 0)});
        }
    }

    void writeLocks()
    {
        // The last day of the month before the demo month. For a January demo month this is 31
        // December of the previous year.
        const QDate previousEnd = mFirst.addDays(-1);
        TableWriter locks(mDb, QStringLiteral("CTB_CONTROLE_EXPORTACAO"),
                          QStringLiteral("CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO, CD_USU_FECHAMENTO, DT_FECHAMENTO,"
                                         " CD_USU_LIBERACAO, DT_LIBERACAO"));
        // Branches 1, 2, 5 and 6 are closed up to previousEnd and not released ('N'). Branch 3 is
        // released ('S') with a release user and date. Branch 4 has LIBERADO NULL. Branch 1 also
        // has a later close on the month's fifth day.
        for (int b : {1, 2, 5, 6})
            locks.add({I(1), I(b), D(previousEnd), T(QStringLiteral("N")), I(1), D(mFirst.addDays(2)), N(), N()});
        locks.add({I(1), I(3), D(previousEnd), T(QStringLiteral("S")), I(1), D(mFirst.addDays(2)), I(1), D(mFirst.addDays(4))});
        locks.add({I(1), I(4), D(previousEnd), N(), I(1), D(mFirst.addDays(2)), N(), N()});
        locks.add({I(1), I(1), D(mFirst.addDays(4)), T(QStringLiteral("N")), I(1), D(mFirst.addDays(6)), N(), N()});
        locks.flush();
        TableWriter fiscal(mDb, QStringLiteral("CTB_EXP_CTR"),
                           QStringLiteral("CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, DT_CAD, CD_USU, LIBERADO, CD_USU_LIBERACAO, DT_CAD_LIBERACAO"));
        // Fiscal export controls for branches 1 to 3 on the second day, covering the three
        // LIBERADO cases: 'N', 'S' with release user and date, and NULL.
        fiscal.add({I(1), I(1), D(mFirst.addDays(1)), I(0), D(mFirst.addDays(3)), I(1), T(QStringLiteral("N")), N(), N()});
        fiscal.add({I(1), I(2), D(mFirst.addDays(1)), I(0), D(mFirst.addDays(3)), I(1), T(QStringLiteral("S")), I(1), D(mFirst.addDays(5))});
        fiscal.add({I(1), I(3), D(mFirst.addDays(1)), I(0), D(mFirst.addDays(3)), I(1), N(), N(), N()});
        fiscal.flush();
        TableWriter closed(mDb, QStringLiteral("PRC_FILIAL_EST_FECHA"), QStringLiteral("CD_EMP, CD_FILIAL, ANO_FECHA, MES_FECHA"));
        // Every moving branch is closed for previousEnd's year and month. For a March 2025 demo
        // month, that gives 2025 and 2.
        for (int b : kMovingBranches)
            closed.add({I(1), I(b), I(previousEnd.year()), I(previousEnd.month())});
        closed.flush();
        TableWriter counts(mDb, QStringLiteral("EST_PROD_BALAN"), QStringLiteral("CD_BALAN, CD_EMP, CD_FILIAL, DT_CAD, STS_BALAN"));
        // Both counts fall on mFirst + mDays - 3, day 29 of a 31-day month. Branch 1's count has
        // status 2 and branch 2's has status 1.
        counts.add({I(1), I(1), I(1), D(mFirst.addDays(mDays - 3)), I(2)});
        counts.add({I(2), I(1), I(2), D(mFirst.addDays(mDays - 3)), I(1)});
        counts.flush();
        TableWriter inventory(mDb, QStringLiteral("EST_PROD_INVENTARIO"), QStringLiteral("DT_REF, CD_EMP, CD_FILIAL"));
        inventory.add({D(previousEnd), I(1), I(1)});
        inventory.flush();
        TableWriter reconciliation(mDb, QStringLiteral("BC_LANC_DT_CONC_BLQ"), QStringLiteral("DT_LANCTO"));
        reconciliation.add({D(previousEnd)});
        reconciliation.flush();
        TableWriter dueDates(mDb, QStringLiteral("PG_CRED_VENCTO_BLQ"), QStringLiteral("DT_VENCTO"));
        // A single due date 20 days before the month starts.
        dueDates.add({D(mFirst.addDays(-20))});
    }

    // For every day and every moving branch, writes one purchase note (nature 1). With 60% chance
    // it adds a return not linked to any sale, whose accounting date is the next day. With 60%
    // chance it adds a returned sale: a sale note, its return note of the same net value, and the
    // link between them. These draws come before the movement's in mRandom.
    void writeFiscalNotes()
    {
        TableWriter ops(mDb, QStringLiteral("GLB_MOV_OP"), QStringLiteral("CD_MOV_OP, DS_MOV_OP, TP_MOV_OP_TRANSA, TP_MOV"));
        ops.add({I(1), T(QStringLiteral("COMPRA PARA REVENDA")), I(0), I(1)});
        ops.add({I(2), T(QStringLiteral("VENDA DE MERCADORIA")), I(0), I(2)});
        ops.add({I(11), T(QStringLiteral("DEVOLUCAO DE VENDA")), I(0), I(11)});
        ops.add({I(12), T(QStringLiteral("DEVOLUCAO DE VENDA - TRANSFERENCIA")), I(1), I(11)});
        ops.flush();
        TableWriter entries(mDb, QStringLiteral("EST_NF_ENT"),
                            QStringLiteral("CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_ENT, DT_CONTABILIZAR, VLR_NF, STS_NF, CD_NT_MOV"));
        TableWriter sales(mDb, QStringLiteral("EST_NF_SAI"), QStringLiteral("CD_NF, CD_EMP, CD_FILIAL, NR_NF, DT_EMI, VLR_NF, VLR_LIQ"));
        TableWriter links(mDb, QStringLiteral("EST_NF_SAI_NF_ENT"), QStringLiteral("CD_EMP, CD_FILIAL, CD_NF_ENT, CD_NF_SAI"));
        int entry = 0;
        int sale = 0;
        for (int day = 0; day < mDays; ++day) {
            const QDate date = mFirst.addDays(day);
            for (int b : kMovingBranches) {
                // A purchase note, a return not yet linked to a sale, and a returned sale.
                entries.add({I(++entry), I(1), I(b), I(100000 + entry), D(date), D(date), M(mRandom.range64(50000, 900000)), I(0), I(1)});
                if (mRandom.chance(60))
                    entries.add({I(++entry), I(1), I(b), I(100000 + entry), D(date), D(date.addDays(1)),
                                 M(mRandom.range64(1000, 60000)), I(0), I(11)});
                if (mRandom.chance(60)) {
                    const qint64 value = mRandom.range64(1000, 80000);
                    // The sale happens 1 to 20 days before the return, so early in the month it
                    // can fall in the previous month.
                    const QDate sold = date.addDays(-mRandom.range(1, 20));
                    // The sale's gross value is the net value plus 500 cents. The return note
                    // below carries the net value.
                    sales.add({I(++sale), I(1), I(b), I(500000 + sale), D(sold), M(value + 500), M(value)});
                    entries.add({I(++entry), I(1), I(b), I(100000 + entry), D(date), D(date), M(value), I(0), I(11)});
                    // entry now holds the return note just added, linking that note to the sale
                    // numbered sale.
                    links.add({I(1), I(b), I(entry), I(sale)});
                }
            }
        }
        // A cancelled return and a return through a transfer operation: neither is listed.
        entries.add({I(++entry), I(1), I(1), I(100000 + entry), D(mFirst), D(mFirst), M(12345), I(1), I(11)});
        // The cancelled return has STS_NF 1. This one uses operation 12, the return through a
        // transfer (TP_MOV_OP_TRANSA 1).
        entries.add({I(++entry), I(1), I(1), I(100000 + entry), D(mFirst), D(mFirst), M(23456), I(0), I(12)});
    }

    // ---- The month's source movement ----

    struct Entry {
        int branch = 1;
        int company = 1;
        QDate date;
        const Kind *kind = nullptr;
        qint64 cents = 0;
        QString history;
        QString document;       // empty: no document (NULL or '' by nrDocEmpty)
        // Only read when document is empty: true writes '' and false writes NULL.
        bool documentEmptyText = false;
        // Set only by makeTitle, as the nine-character title number. Empty is written as NULL.
        QString nrDp;
        int year = 0;
        // CD_BC_LANC of the bank entry made by makeBank. Zero, written as NULL, for every other
        // entry.
        int bank = 0;
        int item = 0;
        // The instalment id from makeTitle: the first instalment for kind 15 and the paid one for
        // kind 16. Zero (NULL) otherwise.
        int internal = 0;
        // Drawn only for kinds 2, 4 and 5, from 1 to 400. Zero (NULL) for the rest.
        int batch = 0;
        // Empty is written as NULL. Otherwise "N", "E", or the kind-driven "X" and "V".
        QString entryType;
        int event = 0;
        int costCentre = 0;
        // "D" when costCentre is set, empty (NULL) otherwise.
        QString costCentreSide;
        // 1 when the value is split over several item or centre shares. Written as a plain 0 or 1,
        // never NULL.
        int apportioned = 0;
        // The side PRIMEIRO_LADO names. fillEntry draws C or D evenly, and writeFixedEntries
        // forces it.
        QString firstSide = QStringLiteral("C");
        QString debit;
        QString credit;
        // The suite procedure that books the entry, when not its kind's own (empty).
        QString procedure;
        // A title whose shares span several expense items: the item and value of each of its
        // entries (one per item, written in this order). Empty for every other entry.
        QList<QPair<int, qint64>> itemEntries;
    };

    // A payable title with its instalments, items and cost-centre shares. The entry's value is the
    // whole title (appropriation) or the paid instalment (payment); a title of several items is
    // booked as one entry per item, each with that item's part of the value.
    void makeTitle(Entry &e, int items, int instalments, bool oneCentrePerItem)
    {
        // The title number is the running count of titles, so NR_DP 1 becomes "000000001". Every
        // title is unique within the month whatever its company or branch.
        const int title = ++mTitles;
        const int number = title;   // title number of the payables tables
        e.nrDp = QStringLiteral("00%1").arg(number, 7, 10, QLatin1Char('0'));
        e.year = e.date.year();
        // The title is registered 0 to 25 days before the entry date, and its due dates count from
        // that day.
        const QDate registered = e.date.addDays(-mRandom.range(0, 25));
        // Company 2 buys from its one supplier (the draw is kept, so the rest of the month stays
        // as the seed makes it).
        const int drawnSupplier = mRandom.range(1, 60);
        const int supplier = e.company == 2 ? 1 : drawnSupplier;
        const int invoice = mRandom.range(1000, 99999);
        // Cents of each item and cost centre, split into instalments.
        QList<int> itemCodes;
        // Draws distinct items from the seven codes until there are `items` of them. Callers ask
        // for at most 3, so the loop ends.
        while (itemCodes.size() < items) {
            const int code = kItemCodes[mRandom.range(0, int(std::size(kItemCodes)) - 1)];
            if (!itemCodes.contains(code))
                itemCodes << code;
        }
        struct Share {
            int item;
            int centre;
            qint64 cents;
        };
        QList<Share> shares;
        for (int item : itemCodes) {
            // With oneCentrePerItem, each item takes a single centre. Otherwise 1 to 3 distinct
            // centres are drawn from the eight.
            const int centres = oneCentrePerItem ? 1 : mRandom.range(1, 3);
            QList<int> used;
            while (used.size() < centres) {
                const int centre = kCostCentres[mRandom.range(0, int(std::size(kCostCentres)) - 1)].code;
                if (!used.contains(centre))
                    used << centre;
            }
            for (int centre : used)
                shares << Share{item, centre, qint64(mRandom.range(100, 3000)) * 100 * instalments};
        }
        qint64 total = 0;
        QHash<int, qint64> perItem;
        for (const Share &s : shares) {
            total += s.cents;
            perItem[s.item] += s.cents;
        }
        // One row per item with that item's total over all its centres.
        for (auto it = perItem.constBegin(); it != perItem.constEnd(); ++it)
            mRatTitle->add({I(e.company), I(e.branch), I(number), I(e.year), I(it.key()), M(it.value())});
        int firstInstalment = 0;
        // The paid instalment is drawn for every title, but only kind 16 uses it as the entry's
        // value and internal code.
        int paid = mRandom.range(1, instalments);
        qint64 paidCents = 0;
        QHash<int, qint64> paidPerItem;
        for (int parc = 1; parc <= instalments; ++parc) {
            const int id = ++mInstalments;
            if (parc == 1)
                firstInstalment = id;
            qint64 instalmentCents = 0;
            for (const Share &s : shares) {
                // Exact, because every share is a multiple of instalments. The instalment values
                // therefore add up to the title total.
                const qint64 part = s.cents / instalments;
                instalmentCents += part;
                if (parc == paid)
                    paidPerItem[s.item] += part;
                mRatCentre->add({I(id), I(s.item), I(s.centre), M(part)});
            }
            // The due date is 30 days per instalment after registration: instalment 2 is due 60
            // days after it.
            mTitlesWriter->add({I(id), I(e.company), I(e.branch), I(number), I(e.year), I(parc), D(registered),
                                I(invoice), I(supplier), D(registered.addDays(30 * parc)), M(instalmentCents)});
            if (parc == paid) {
                paidCents = instalmentCents;
                if (e.kind->code == 16)
                    e.internal = id;
            }
        }
        e.item = itemCodes.first();
        e.document = QString::number(invoice);
        e.apportioned = shares.size() > 1 ? 1 : 0;
        // Kind 15 books the whole title against its first instalment. Kind 16, the only other
        // Payable kind, books the paid instalment's value.
        if (e.kind->code == 15) {
            e.internal = firstInstalment;
            e.cents = total;
        } else {
            e.cents = paidCents;
        }
        e.itemEntries.clear();
        // Only titles with more than one item get item entries. Each entry holds that item's total
        // for kind 15 or its paid part for kind 16, in the order the items were drawn.
        if (itemCodes.size() > 1) {
            for (int item : itemCodes)
                e.itemEntries << qMakePair(item, e.kind->code == 15 ? perItem.value(item) : paidPerItem.value(item));
        }
        // A single share puts its centre on the entry's debit side. Apportioned titles leave the
        // centre to the share tables.
        if (!e.apportioned) {
            e.costCentre = shares.first().centre;
            e.costCentreSide = QStringLiteral("D");
        }
    }

    void makeBank(Entry &e, bool apportion)
    {
        // The bank entry code is the running count of bank entries, starting at 1.
        e.bank = ++mBankEntries;
        e.document.clear();   // bank entries are found by their bank entry code
        if (apportion) {
            // Two or three distinct centres. Each share has its own value of 5.00 to 500.00. The
            // first share's item is always 4, and later shares draw theirs.
            const int centres = mRandom.range(2, 3);
            QList<int> used;
            qint64 total = 0;
            while (used.size() < centres) {
                const int centre = kCostCentres[mRandom.range(0, int(std::size(kCostCentres)) - 1)].code;
                if (used.contains(centre))
                    continue;
                used << centre;
                const qint64 cents = qint64(mRandom.range(500, 50000));
                const int item = used.size() == 1 ? 4 : kItemCodes[mRandom.range(0, int(std::size(kItemCodes)) - 1)];
                mBankShares->add({I(e.bank), I(item), I(centre), M(cents)});
                total += cents;
            }
            // The apportioned entry's value becomes the sum of its shares, replacing the value
            // fillEntry drew. Its item is set to 4 to match the first share.
            e.cents = total;
            e.item = 4;
            e.apportioned = 1;
        }
        // Written after any apportioning, so the BC_LANC value equals the source entry's value.
        // The history must be set before this call.
        mBankWriter->add({I(e.bank), I(e.company), I(e.branch), D(e.date), M(e.cents), T(e.history)});
    }

    QString historyFor(const Entry &e)
    {
        // Uses literal replace rather than arg. A document that itself contains "%" is inserted as
        // it stands.
        QString text = QString::fromLatin1(e.kind->history);
        text.replace(QStringLiteral("%1"), e.date.toString(QStringLiteral("dd/MM/yyyy")));
        text.replace(QStringLiteral("%2"), e.document.isEmpty() ? QStringLiteral("S/N") : e.document);
        // The branch number is padded to three digits: branch 2 gives "002" and branch 101 gives
        // "101". So "VENDAS DO DIA %1 - LOJA %3" for branch 2 reads "... - LOJA 002".
        text.replace(QStringLiteral("%3"), QStringLiteral("%1").arg(e.branch, 3, 10, QLatin1Char('0')));
        return text;
    }

    // The entry's values for its kind; with `extras`, also its payable title or bank entry.
    void fillEntry(Entry &e, bool extras = true)
    {
        // Draws in a fixed order: value, document, first side, batch, entry type, event, cost
        // centre, title, empty document, history, bank. With extras false, the title and bank
        // draws are skipped, but every other draw still happens.
        const Kind &k = *e.kind;
        e.debit = QString::fromLatin1(k.debit);
        e.credit = QString::fromLatin1(k.credit);
        e.cents = mRandom.range64(k.minCents, k.maxCents);
        e.document = QString::number(mRandom.range(1000, 999999));
        e.firstSide = mRandom.chance(50) ? QStringLiteral("C") : QStringLiteral("D");
        if (k.code == 2 || k.code == 4 || k.code == 5)
            e.batch = mRandom.range(1, 400);
        // The entry type is NULL 10% of the time, otherwise "N" 95% and "E" 5%. The second draw is
        // taken only when the first gives no NULL.
        e.entryType = mRandom.chance(10) ? QString() : (mRandom.chance(95) ? QStringLiteral("N") : QStringLiteral("E"));
        // The entry types the accounting layouts batch by: "X" for the cash expenses (kind 8) and
        // the transfers to the head office, "V" for the supplier payments (kind 16). Set from the
        // kind, after the draw, so the rest of the month stays as the seed makes it.
        if (k.code == 8 || k.code == 11)
            e.entryType = QStringLiteral("X");
        else if (k.code == 16)
            e.entryType = QStringLiteral("V");
        // Events 1 to 30 on about 15% of entries, otherwise zero (NULL).
        if (mRandom.chance(15))
            e.event = mRandom.range(1, 30);
        if (k.extra == Extra::CostCentre) {
            e.costCentre = kCostCentres[mRandom.range(0, int(std::size(kCostCentres)) - 1)].code;
            e.costCentreSide = QStringLiteral("D");
        }
        if (extras && k.extra == Extra::Payable) {
            // Instalment titles are booked whole (kind 15); payments pay one instalment.
            const bool instalments = k.code == 15 && mRandom.chance(30);
            // Instalments happen only for kind 15, 30% of the time. Such titles get at least 2
            // items, 2 or 3 instalments and one centre per item. Otherwise a title gets 1 item, or
            // 2 to 3 items 30% of the time.
            const int items = mRandom.chance(30) ? mRandom.range(2, 3) : 1;
            makeTitle(e, instalments ? qMax(items, 2) : items, instalments ? mRandom.range(2, 3) : 1, instalments);
        }
        // Entries without a document: NULL or an empty text. The entries of a title of several
        // items keep theirs: the writer's share statement of a payable gives the shares of every
        // item of the title, and the title's document is what leaves its other entries out.
        if (mRandom.chance(3)) {
            // Chooses NULL or '' for a cleared document. Title entries with item entries keep
            // their document but still consume this draw.
            e.documentEmptyText = mRandom.chance(50);
            if (e.itemEntries.isEmpty())
                e.document.clear();
        }
        // The history is an awkward history 5% of the time, otherwise the kind's template. It is
        // filled after the title, so %2 shows the title's invoice number.
        e.history = mRandom.chance(5) ? QString::fromUtf8(kAwkwardHistories[mRandom.range(0, int(std::size(kAwkwardHistories)) - 1)])
                                      : historyFor(e);
        // Only kind 20 can apportion a bank entry, with 40% chance. Kinds 21 and 28 keep the value
        // drawn above.
        if (extras && k.extra == Extra::Bank)
            makeBank(e, k.code == 20 && mRandom.chance(40));
    }

    void writeEntry(const Entry &e)
    {
        // Most entries are one source row. An entry with item entries becomes one row per item,
        // each a copy with that item's code and value.
        if (e.itemEntries.isEmpty()) {
            writeSource(e);
            return;
        }
        bool first = true;
        for (const auto &[item, cents] : e.itemEntries) {
            // A full copy, so the shared fields (document, title number, centre and sides) repeat
            // on every item row.
            Entry part = e;
            part.item = item;
            part.cents = cents;
            // A supplier payment of a title of several items: the suite books the first item's
            // entry as the payment and the others through the title's own procedure, which the
            // accounting layouts keep in the payment's batch.
            if (!first && e.kind->code == 16)
                part.procedure = QString::fromLatin1(kTitlePaymentProcedure);
            first = false;
            writeSource(part);
        }
    }

    void writeSource(const Entry &e)
    {
        // A non-empty document is quoted text. An empty one is '' when documentEmptyText is set
        // and NULL otherwise.
        const QString document = e.document.isEmpty() ? (e.documentEmptyText ? T(QString()) : N()) : T(e.document);
        // mEntries numbers the source rows from 1 and also counts them for writeMovement. The 23
        // values must match the column list of CTB_MOV_ORIGEM.
        mSource->add({I(++mEntries), I(e.company), I(e.branch), D(e.date), I(e.kind->code), T(e.credit), T(e.debit),
                      T(e.history), M(e.cents), document, e.nrDp.isEmpty() ? N() : T(e.nrDp), Ni(e.year),
                      Ni(e.bank), Ni(e.item), Ni(e.internal), Ni(e.batch),
                      e.entryType.isEmpty() ? N() : T(e.entryType), Ni(e.event), Ni(e.costCentre),
                      e.costCentreSide.isEmpty() ? N() : T(e.costCentreSide), I(e.apportioned), T(e.firstSide),
                      e.procedure.isEmpty() ? N() : T(e.procedure)});
    }

    // Depends on kKinds holding codes 1 to 28 in order. A code outside that range reads past the
    // array.
    const Kind *kind(int code) const { return &kKinds[code - 1]; }

    // Entries every demo holds whatever the scale: the cases the writers and views must handle.
    void writeFixedEntries()
    {
        // Both fixed payments and bank expenses fall on the month's fifth day.
        const QDate day5 = mFirst.addDays(4);
        // The same pair is written once per first side: "C" on branch 1 and "D" on branch 2.
        for (const QString &side : {QStringLiteral("C"), QStringLiteral("D")}) {
            // An apportioned payment of a title with two items over several cost centres.
            Entry payment;
            payment.branch = side == QLatin1String("C") ? 1 : 2;
            payment.date = day5;
            payment.kind = kind(16);
            // Extras are off, so fillEntry draws no title of its own. makeTitle below then makes a
            // two-item, single-instalment title with 1 to 3 centres per item.
            fillEntry(payment, false);
            makeTitle(payment, 2, 1, false);
            // Already 1, since two items always give more than one share. It is set again so the
            // case holds whatever makeTitle draws.
            payment.apportioned = 1;
            payment.firstSide = side;
            // The document is the title's invoice number set by makeTitle. The history is built
            // after it for that reason.
            payment.history = QStringLiteral("PAGTO NF %1/2026 - RATEIO ENTRE CENTROS DE CUSTO").arg(payment.document);
            writeEntry(payment);
            // An apportioned bank expense.
            Entry bank;
            bank.branch = payment.branch;
            bank.date = day5;
            bank.kind = kind(20);
            // fillEntry draws the kind 20 value, but makeBank with apportion replaces it with the
            // sum of 2 to 3 centre shares.
            fillEntry(bank, false);
            bank.firstSide = side;
            bank.history = QStringLiteral("TARIFAS BANCARIAS RATEADAS %1").arg(day5.toString(QStringLiteral("dd/MM/yyyy")));
            makeBank(bank, true);
            writeEntry(bank);
        }
        // An instalment title with two items, booked whole.
        Entry title;
        title.branch = 1;
        title.date = mFirst.addDays(6);
        title.kind = kind(15);
        fillEntry(title, false);
        // Two items, three instalments, one centre per item. As kind 15, the entry carries the
        // whole title and the first instalment id, in two item rows.
        makeTitle(title, 2, 3, true);
        title.firstSide = QStringLiteral("C");
        title.history = QStringLiteral("APROPRIACAO NF %1 EM 3 PARCELAS").arg(title.document);
        writeEntry(title);
        // No document, an account without a reduced number, and each awkward history.
        int day = 0;
        for (const char *history : kAwkwardHistories) {
            Entry e;
            // The branches alternate 1, 2, 1, ... and the dates follow the first days of the
            // month, wrapping by mDays.
            e.branch = 1 + (day % 2);
            e.date = mFirst.addDays(day++ % mDays);
            e.kind = kind(8);
            // Kind 8 adds only a debit-side centre, so each of these is a single source row. Its
            // drawn history is then replaced.
            fillEntry(e);
            e.history = QString::fromUtf8(history);
            writeEntry(e);
        }
        Entry noDocument;
        noDocument.branch = 1;
        noDocument.date = mFirst.addDays(9);
        noDocument.kind = kind(8);
        fillEntry(noDocument);
        // Clears whatever fillEntry left, so this row is written with a NULL document.
        noDocument.document.clear();
        noDocument.documentEmptyText = false;
        writeEntry(noDocument);
        // A copy written as a second row with the same values, differing only in an empty-text
        // document.
        Entry emptyDocument = noDocument;
        emptyDocument.documentEmptyText = true;
        writeEntry(emptyDocument);
        Entry noReduced;
        noReduced.branch = 1;
        noReduced.date = mFirst.addDays(9);
        noReduced.kind = kind(28);
        // Kind 28 is a Bank kind, so fillEntry also writes a non-apportioned BC_LANC row for it.
        fillEntry(noReduced);
        // The one account of the chart without a reduced number, on purpose: the month's only
        // zero-account warning.
        noReduced.debit = QStringLiteral("1.1.05.002");
        writeEntry(noReduced);
    }

    void writeMovement()
    {
        // Each writer is a local whose address is kept in a member, so the fill helpers can add
        // rows to them. The writers flush any remaining rows when this function returns, in
        // reverse order of declaration.
        TableWriter source(mDb, QStringLiteral("CTB_MOV_ORIGEM"),
                           QStringLiteral("CD_MOV_ORIGEM, CD_EMP, CD_FILIAL, DT_MOV, CD_MOVIMENTO, CD_CNT_CRED, CD_CNT_DEB,"
                                          " HIST, VLR_LANC, NR_DOC, NR_DP, ANO, CD_BC_LANC, COD_CONTA, COD_INTERNO, LOTE,"
                                          " TIPO_LANCTO, CD_EVENTO, CD_CENTRO_CTB, LADO_CENTRO_CUSTO, RATEIO, PRIMEIRO_LADO,"
                                          " NM_PROCEDURE"));
        TableWriter titles(mDb, QStringLiteral("PG_CRED"),
                           QStringLiteral("CD_PG_CRED, CD_EMP, CD_FILIAL, NR_DP, ANO, PARC, DT_CAD, NR_NF, CD_FORN, DT_VENCTO, VLR_PARC"));
        TableWriter ratTitle(mDb, QStringLiteral("PG_DESP_RAT_PG_CRED"),
                             QStringLiteral("CD_EMP, CD_FILIAL, NR_DP, ANO, CD_DESP_REC, VLR_RAT_DESP"));
        TableWriter ratCentre(mDb, QStringLiteral("PG_DESP_RAT_CENTRO_CUSTO"),
                              QStringLiteral("CD_PG_CRED, CD_DESP_REC, CD_CENTRO_CTB, VLR_RAT_CENTRO_CUSTO"));
        TableWriter bank(mDb, QStringLiteral("BC_LANC"), QStringLiteral("CD_BC_LANC, CD_EMP, CD_FILIAL, DT_LANCTO, VLR_LANC, HIST"));
        TableWriter bankShares(mDb, QStringLiteral("BC_LANC_RAT_CENTRO_CUSTO"),
                               QStringLiteral("CD_BC_LANC, CD_DESP_REC, CD_CENTRO_CTB, VLR_DESP"));
        mSource = &source;
        mTitlesWriter = &titles;
        mRatTitle = &ratTitle;
        mRatCentre = &ratCentre;
        mBankWriter = &bank;
        mBankShares = &bankShares;

        // The fixed cases come first, so their source codes and title numbers are the lowest of
        // the month.
        writeFixedEntries();
        int totalWeight = 0;
        for (const Kind &k : kKinds)
            totalWeight += k.weight;
        // Counts entries, not rows: item entries can add more than one row per entry. For example,
        // with workRows 1000 and 17 rows already written, 483 entries are drawn. The count never
        // falls below 56, two full passes of 28 kinds.
        const int wanted = qMax(mOptions.workRows / 2 - mEntries, 28 * 2);
        for (int n = 0; n < wanted; ++n) {
            Entry e;
            // Every kind on every moving branch first, then by weight.
            if (n < 28 * int(std::size(kMovingBranches))) {
                e.kind = kind(n % 28 + 1);
                e.branch = kMovingBranches[(n / 28) % int(std::size(kMovingBranches))];
            } else {
                // A weighted pick. Subtracting weights until pick reaches zero maps pick 1 to kind
                // 1 (weight 1), and picks 2 to 21 to kind 2 (weight 20).
                int pick = mRandom.range(1, totalWeight);
                for (const Kind &k : kKinds) {
                    pick -= k.weight;
                    if (pick <= 0) {
                        e.kind = &k;
                        break;
                    }
                }
                // About 2% of weighted entries go to company 2, split evenly between branches 101
                // and 102. The rest spread over the moving branches of company 1.
                if (mRandom.chance(2)) {
                    e.company = 2;
                    e.branch = mRandom.chance(50) ? 101 : 102;
                } else {
                    e.branch = kMovingBranches[mRandom.range(0, int(std::size(kMovingBranches)) - 1)];
                }
            }
            e.date = mFirst.addDays(mRandom.range(0, mDays - 1));
            fillEntry(e);
            writeEntry(e);
        }
        // Clears the pointer to the source writer before that writer is destroyed at the end of
        // the function.
        mSource = nullptr;
    }

    QSqlDatabase &mDb;
    DemoOptions mOptions;
    Random mRandom;
    QDate mFirst;
    int mDays;
    int mEntries = 0;
    int mTitles = 0;
    int mInstalments = 0;
    int mBankEntries = 0;
    TableWriter *mSource = nullptr;
    TableWriter *mTitlesWriter = nullptr;
    TableWriter *mRatTitle = nullptr;
    TableWriter *mRatCentre = nullptr;
    TableWriter *mBankWriter = nullptr;
    TableWriter *mBankShares = nullptr;
};

} // namespace

bool generateDemoData(QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    // If no transaction can be started, the rows are written without one and nothing is rolled
    // back on failure.
    const bool transaction = db.transaction();
    try {
        // A temporary generator. Its writers are locals of its methods, so they have all flushed
        // by the time run returns.
        Generator(db, options).run();
        // The lookup writer reports through an out-parameter. The other writers below return their
        // failure text, empty on success.
        if (QString failure; !writeLookupDemoRows(db, options, &failure)) throw GenerationFailure(failure);
        if (const QString failed = writeDemoComponentRows(db, options.seed); !failed.isEmpty()) throw GenerationFailure(failed);
        if (const QString failed = writeDemoParameterRows(db, options.seed); !failed.isEmpty()) throw GenerationFailure(failed);
        if (const QString failed = writeDemoLocksRows(db, options.month, options.seed); !failed.isEmpty()) throw GenerationFailure(failed);
        if (const QString failed = writeDemoPartyRows(db, options); !failed.isEmpty()) throw GenerationFailure(failed);
        if (const QString failed = writeDemoProsoftRows(db, options.seed); !failed.isEmpty()) throw GenerationFailure(failed);
    } catch (const GenerationFailure &failure) {
        if (transaction)
            db.rollback();
        if (error)
            *error = QString::fromStdString(failure.what());
        return false;
    }
    // A commit that fails is reported as the database's error. Its rows cannot be counted on.
    if (transaction && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

bool createSuiteDatabase(QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    // The dialect is read from the connection once and then used for both the schema and the
    // analyze step.
    const SuiteDialect dialect = suiteDialectOf(db);
    // The schema must exist before the data. Either failure has already set *error.
    if (!createSuiteSchema(db, dialect, error) || !generateDemoData(db, options, error))
        return false;
    // A freshly loaded PostgreSQL database has no planner statistics until autovacuum comes by:
    // until then the search's correlated counts over the titles run for minutes. Measure the
    // tables now, as a database in use has them measured.
    if (dialect == SuiteDialect::Postgres) {
        QSqlQuery query(db);
        for (const SuiteTableInfo &table : suiteTables()) {
            // Stops at the first table that fails to analyze. The data stays committed, but the
            // function returns false.
            if (!query.exec(QStringLiteral("ANALYZE ") + table.name)) {
                if (error)
                    *error = query.lastError().text();
                return false;
            }
        }
    }
    return true;
}
