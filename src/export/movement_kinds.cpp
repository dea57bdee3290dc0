/*
 * Holds the fixed catalogue of movement kinds, as code and name, and the subsets used by the
 * cash-closing and financial modes. Each is built once as a function-local static and returned by
 * reference. The lists pair codes with display names, and the two groups are code sets of their
 * own. withLinkedKinds adjusts a list of ticks so that a ticked Vendas kind also ticks the
 * CartaoDiversos kind.
 */
#include "export/movement_kinds.h"

namespace MovementKinds {

const QList<MovementKind> &fixedTable()
{
    // Codes run from 1 to 28 in order, each once. The static is initialised once, thread-safely
    // since C++11, and the reference stays valid for the program's life.
    static const QList<MovementKind> table = {
        {1, QStringLiteral("NAO DEFINIDO")},
        {2, QStringLiteral("MOVIMENTO DE VENDAS")},
        {3, QStringLiteral("MOVIMENTO RECBTO CREDIARIO - CHEQUES")},
        {4, QStringLiteral("RECBTO DIVERSOS - CARTAO")},
        {5, QStringLiteral("VENDAS - DEBITO")},
        {6, QStringLiteral("RECEBTO DIVERSOS CHEQUES")},
        {7, QStringLiteral("DEVOLUCAO DE VENDAS")},
        {8, QStringLiteral("DESPESAS")},
        {9, QStringLiteral("DOACAO DE VENDAS")},
        {10, QStringLiteral("COMISSOES DE CARTAO")},
        {11, QStringLiteral("TRANSFERÊNCIA DE DINHEIRO DA LOJA P/ MATRIZ")},
        {12, QStringLiteral("DIFERENCA DE CAIXA")},
        {13, QStringLiteral("MOVIMENTACAO ESTOQUE ENTRADA")},
        {14, QStringLiteral("MOVIMENTACAO ESTOQUE SAIDA")},
        {15, QStringLiteral("PAGAMENTO FORNECEDOR - APROPRIAR")},
        {16, QStringLiteral("PAGAMENTO FORNECEDOR")},
        {17, QStringLiteral("RECUPERACAO DE GLOSA")},
        {18, QStringLiteral("RECEBIMENTO DUPLICATA CLIENTE")},
        {19, QStringLiteral("PERDAS - GLOSA")},
        {20, QStringLiteral("MOVIMENTO BANCARIO - DESPESAS")},
        {21, QStringLiteral("MOVIMENTO BANCARIO - RECEITAS")},
        {22, QStringLiteral("DEPOSITO DE RECBTO CH. AVISTA")},
        {23, QStringLiteral("REDEPOSITO DE CHEQUE DEVOLVIDO")},
        {24, QStringLiteral("CHEQUE - ENVIO DE CHEQUE DEVOLVIDO PARA COBRANCA")},
        {25, QStringLiteral("RECEBIMENTO DE CHEQUE EM COBRANCA")},
        {26, QStringLiteral("RECEBIMENTO DE CHEQUE EM TESOURARIA")},
        {27, QStringLiteral("DEVOLUCAO CHEQUE")},
        {28, QStringLiteral("TRANSFERENCIAS BANCÁRIAS/MUTUOS/ADIANTAMENTOS")},
    };
    return table;
}

const QList<MovementKind> &cashClosingList()
{
    // Ordered for display rather than by code: 12 comes before 8.
    static const QList<MovementKind> list = {
        {2, QStringLiteral("MOVIMENTO DE VENDAS")},
        {4, QStringLiteral("RECBTO DIVERSOS - CARTAO")},
        {12, QStringLiteral("DIFERENCA DE CAIXA")},
        {8, QStringLiteral("DESPESAS")},
        {9, QStringLiteral("DOACAO DE VENDAS")},
        {10, QStringLiteral("COMISSOES DE CARTAO")},
        {11, QStringLiteral("TRANSFERÊNCIA DE DINHEIRO DA LOJA P/ MATRIZ")},
    };
    return list;
}

const QList<MovementKind> &financialList()
{
    static const QList<MovementKind> list = {
        {3, QStringLiteral("MOVIMENTO RECBTO CREDIARIO - CHEQUES ")},
        {6, QStringLiteral("RECEBTO DIVERSOS CHEQUES ")},
        {15, QStringLiteral("PAGAMENTO FORNECEDOR - APROPRIAR ")},
        {16, QStringLiteral("PAGAMENTO FORNECEDOR ")},
        {17, QStringLiteral("RECUPERACAO DE GLOSA ")},
        {18, QStringLiteral("RECEBIMENTO DUPLICATA CLIENTE ")},
        {19, QStringLiteral("PERDAS - GLOSA ")},
        {20, QStringLiteral("MOVIMENTO BANCARIO - DESPESAS ")},
        {21, QStringLiteral("MOVIMENTO BANCARIO - RECEITAS ")},
        {22, QStringLiteral("DEPOSITO DE RECBTO CH. AVISTA ")},
        {23, QStringLiteral("REDEPOSITO DE CHEQUE DEVOLVIDO ")},
        {24, QStringLiteral("CHEQUE - ENVIO DE CHEQUE DEVOLVIDO PARA COBRANCA ")},
        {25, QStringLiteral("RECEBIMENTO DE CHEQUE EM COBRANCA ")},
        {26, QStringLiteral("RECEBIMENTO DE CHEQUE EM TESOURARIA ")},
        {27, QStringLiteral("DEVOLUCAO CHEQUE ")},
        {28, QStringLiteral("TRANSFERENCIAS BANCÁRIAS/MUTUOS/ADIANTAMENTOS")},
    };
    return list;
}

const QList<qint32> &cashClosingGroup()
{
    // Codes only, in ascending order.
    static const QList<qint32> group = {2, 4, 8, 10, 11, 12, 13, 14};
    return group;
}

const QList<qint32> &financialGroup()
{
    static const QList<qint32> group = {3, 6, 15, 16, 18, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    return group;
}

QList<bool> withLinkedKinds(const QList<qint32> &codes, const QList<bool> &ticked, bool todosMovimentos)
{
    QList<bool> result = ticked;
    if (todosMovimentos || codes.isEmpty())
        return result;
    // indexOf finds only the first CartaoDiversos. If it is absent, or sits at a position `ticked`
    // has no entry for, the ticks are returned as given.
    const qsizetype linked = codes.indexOf(CartaoDiversos);
    if (linked < 0 || linked >= result.size())
        return result;
    // The loop stops at the shorter of `codes` and `ticked`. For example, codes {Vendas, K,
    // CartaoDiversos} with ticks {true, false, false} give {true, false, true}. An unticked Vendas
    // never unticks CartaoDiversos.
    for (qsizetype i = 0; i < codes.size() && i < ticked.size(); ++i)
        if (ticked[i] && codes[i] == Vendas)
            result[linked] = true;
    return result;
}

} // namespace MovementKinds
