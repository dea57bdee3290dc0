/*
 * Writes the LC1 lines of the supplier-payment and client-receipt passes from their recordsets,
 * row by row in the order given. Both writers carry account registers across rows: a row sets the
 * register of its side (and, for payments, of its kind), and a line takes its accounts from the
 * registers as they stand at its row, so its debit and credit may come from earlier rows. Every
 * row, written or not, records its date and branch and moves the progress. Each line goes to
 * PassOutput, which numbers it.
 */
#include "layouts/prosoft_settlements.h"

#include "common/text_routines.h"
#include "platform/db/recordset.h"

namespace Prosoft {

namespace {

// Compared with ORIG_CONTA: a supplier row gets the title's gross-up and, on the debit side, the
// supplier code as counterparty.
const QString kFornecedor = QStringLiteral("FORNECEDOR");


// Indices in the order of the names passed to SearchColumns in GravarPagamentosProsoft; the two
// lists must stay aligned.
enum PaymentColumn {
    P_CNT_REDUZIDA, P_TP_TRANSA, P_VLR_LANC, P_HIST, P_CD_MOVIMENTO, P_NR_DOC, P_DT_MOV, P_CD_FILIAL,
    P_CNT_CONTABIL, P_ORIG_CONTA, P_VLR_CENTRO_CUSTO, P_CNT_CENTRO_CUSTO,
};

// Indices in the order of the names passed to SearchColumns in GravarRecebimentosProsoft; the two
// lists must stay aligned.
enum ReceiptColumn {
    R_CNT_REDUZIDA, R_TP_TRANSA, R_VLR_LANC, R_HIST, R_DT_MOV, R_CD_FILIAL, R_CNT_CONTABIL,
    R_VLR_CENTRO_CUSTO, R_CNT_CENTRO_CUSTO,
};

} // namespace

void GravarPagamentosProsoft(const Recordset &rs, PassOutput &out)
{
    const SearchColumns c(rs, {"CNT_REDUZIDA", "TP_TRANSA", "VLR_LANC", "HIST", "CD_MOVIMENTO", "NR_DOC", "DT_MOV",
                               "CD_FILIAL", "CNT_CONTABIL", "ORIG_CONTA", "VLR_CENTRO_CUSTO", "CNT_CENTRO_CUSTO"});
    const bool reduzida = out.contaReduzida();
    Lookups &lookups = out.lookups();

    // Registers carried across rows, titles and dates: each keeps the reduced account of the row
    // that set it and that row's analytic account.
    AccountRegister debito, fornecedor, despesaBancaria, banco, desconto;
    QString debitoAnalitica, debitoCentro, creditoCentro;

    const int rows = rs.recordCount();
    for (int r = 0; r < rows; ++r) {
        const int row = r + 1;
        const QDate data = c.date(r, P_DT_MOV);
        const qint64 filial = c.integer(r, P_CD_FILIAL);
        out.record(data, filial);
        const QString historico = historyField(c.text(r, P_HIST));
        const bool bancaria = historico.startsWith(prefixoDespesaBancaria());
        const bool descontoObtido = historico.startsWith(prefixoDesconto());

        // The title of the row: its supplier's code and its amounts (0 and no code when not found).
        const TitleData titulo = lookups.title(filial, c.text(r, P_NR_DOC));
        QString codigo = titulo.found ? SoNumeros(titulo.cgcCpf) : QString();
        // The counterparty columns hold 14 characters (74-87), so a longer code stops the pass
        // rather than being cut.
        if (codigo.size() > 14)
            throw FieldTooWide{row, QStringLiteral("terceiro"), codigo};
        if (titulo.semCodigo)
            codigo.clear();

        const QString origem = c.text(r, P_ORIG_CONTA);
        Money valor = c.money(r, P_VLR_LANC);
        // Example: 1000.00 paid, other expenses 10.00, interest 5.00 and discount 20.00 give 1000
        // + 10 + 5 - 20 = 995.00.
        if (origem == kFornecedor)
            valor = valor + titulo.despesasOutras + titulo.juros - titulo.desconto;

        const AccountRegister proprio{c.text(r, P_CNT_REDUZIDA), c.text(r, P_CNT_CONTABIL)};
        const QString centro = costCentreField(c.money(r, P_VLR_CENTRO_CUSTO), c.text(r, P_CNT_CENTRO_CUSTO), row,
                                               "centro de custo");
        const bool linhaDebito = c.text(r, P_TP_TRANSA) == QLatin1String("D");
        // A debit row sets either the bank-charge register or the plain debit register (and the
        // supplier register for supplier rows). The analytic account and cost centre are taken
        // from a debit row of either kind.
        if (linhaDebito) {
            if (bancaria) {
                despesaBancaria = proprio;
            } else {
                debito = proprio;
                if (origem == kFornecedor)
                    fornecedor = proprio;
            }
            debitoAnalitica = proprio.analytic;
            debitoCentro = centro;
        } else {
            // Only payment and discount credits set a register; any other credit row changes just
            // the credit cost centre.
            if (historico.startsWith(prefixoPagamento()))
                banco = proprio;
            else if (descontoObtido)
                desconto = proprio;
            creditoCentro = centro;
        }

        // A discount row writes even on the credit side, taking its debit account and cost centre
        // from the latest debit row.
        if (linhaDebito || descontoObtido) {
            Lc1Line line;
            line.date = data;
            // Reduced mode chooses between the bank-charge and plain debit registers; analytic
            // mode takes the analytic account of the latest debit row of either kind.
            line.debitAccount = reduzida ? accountField(bancaria ? despesaBancaria.reduced : debito.reduced, true, row,
                                                        "conta débito")
                                         : accountField(debitoAnalitica, false, row, "conta débito");
            // Example: a bank-charge debit is credited to the latest plain debit account, an
            // interest debit to the latest supplier account, and any other debit to the bank of
            // the latest payment credit.
            const AccountRegister &credito = descontoObtido                           ? desconto
                                             : bancaria                               ? debito
                                             : historico.startsWith(prefixoJuros()) ? fornecedor
                                                                                      : banco;
            line.creditAccount = accountField(credito.pick(reduzida), reduzida, row, "conta crédito");
            // The supplier code goes on the debit side for supplier debits and discount credits,
            // and on the credit side for bank charges.
            if ((linhaDebito && origem == kFornecedor) || (!linhaDebito && descontoObtido))
                line.debitParty = codigo;
            if (linhaDebito && bancaria)
                line.creditParty = codigo;
            line.debitCostCentre = debitoCentro;
            line.creditCostCentre = creditoCentro;
            line.amount = valor;
            line.history = historico;
            out.writeLine(line, row);
        }
        out.progress(r + 1, rows);
    }
}

void GravarRecebimentosProsoft(const Recordset &rs, PassOutput &out)
{
    const SearchColumns c(rs, {"CNT_REDUZIDA", "TP_TRANSA", "VLR_LANC", "HIST", "DT_MOV", "CD_FILIAL", "CNT_CONTABIL",
                               "VLR_CENTRO_CUSTO", "CNT_CENTRO_CUSTO"});
    const bool reduzida = out.contaReduzida();
    AccountRegister debito, credito;
    QString debitoCentro, creditoCentro;

    const int rows = rs.recordCount();
    // The bar starts at 0 before the first row, so it also resets when there are no rows.
    out.progress(0, rows);
    for (int r = 0; r < rows; ++r) {
        const int row = r + 1;
        if (r == 0)
            out.status(QStringLiteral("Gerando registros..."));
        const QDate data = c.date(r, R_DT_MOV);
        out.record(data, c.integer(r, R_CD_FILIAL));
        const QString historico = historyField(c.text(r, R_HIST));
        const AccountRegister proprio{c.text(r, R_CNT_REDUZIDA), c.text(r, R_CNT_CONTABIL)};
        const QString centro = costCentreField(c.money(r, R_VLR_CENTRO_CUSTO), c.text(r, R_CNT_CENTRO_CUSTO), row,
                                               "centro de custo");
        const QString lado = c.text(r, R_TP_TRANSA);
        // Any side other than "D" counts as a credit for the registers, but only "C" writes a
        // line.
        if (lado == QLatin1String("D")) {
            debito = proprio;
            debitoCentro = centro;
        } else {
            credito = proprio;
            creditoCentro = centro;
        }
        // A credit row closes the pair: it debits the latest debit row's account and cost centre.
        // A credit before any debit row uses registers not yet set.
        if (lado == QLatin1String("C")) {
            Lc1Line line;
            line.date = data;
            line.debitAccount = accountField(debito.pick(reduzida), reduzida, row, "conta débito");
            line.creditAccount = accountField(credito.pick(reduzida), reduzida, row, "conta crédito");
            line.debitCostCentre = debitoCentro;
            line.creditCostCentre = creditoCentro;
            line.amount = c.money(r, R_VLR_LANC);
            line.history = historico;
            out.writeLine(line, row);
        }
        out.progress(r + 1, rows);
    }
}

} // namespace Prosoft
