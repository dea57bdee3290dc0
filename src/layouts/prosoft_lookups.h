#pragma once
// The per-row lookups of the Prosoft writers: the linked account of a stock row's item, the other
// party of a stock row's invoice and the payable title of a supplier payment. The writers ask an
// interface, so they can be tested over fixed answers; the database form runs one statement per
// call through AbreRecordset on gConexao.
#include "platform/text/money.h"

#include <QDate>
#include <QString>

namespace Prosoft {

// The other party of an invoice, through its movement nature.
struct InvoiceParty {
    bool found = false;
    bool semCodigo = false; // the nature's FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT is set
    QString cgcCpf;         // empty when null
};

// A payable title with its supplier.
struct TitleData {
    bool found = false;
    bool semCodigo = false; // the supplier's FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT is set
    QString cgcCpf;         // empty when null
    Money despesasOutras;   // VLR_DESP_OUTR, 0 when null
    Money desconto;         // VLR_DESC
    Money juros;            // VLR_JUROS
};

class Lookups {
public:
    virtual ~Lookups() = default;
    // The reduced account of the item linked, for the branch, to item `codVincAnt` on the debit
    // (`debito`) or credit side; empty when there is no link or the linked item has none.
    virtual QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) = 0;
    // Invoice `numero` (digits only) of kind 13 (incoming, by entry date) or 14 (outgoing, by
    // issue date) of the branch.
    virtual InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) = 0;
    // The title numbered `nrTit` (any text) of the branch.
    virtual TitleData title(qint64 filial, const QString &nrTit) = 0;
};

// The statements, as the database form runs them.
QString linkedAccountSql(bool debito, qint64 filial, qint64 codVincAnt);
QString invoiceSql(int movimento, qint64 filial, const QString &numero, const QDate &data);
QString titleSql(qint64 filial, const QString &nrTit);

// The lookups on gConexao. A statement that fails (given up in the error dialog, or a lost link)
// raises LookupGivenUp, which says the database could not be read: the export ends without a file.
class DatabaseLookups final : public Lookups {
public:
    QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) override;
    InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) override;
    TitleData title(qint64 filial, const QString &nrTit) override;

    // The statements run so far.
    qint64 statements() const { return mStatements; }

private:
    qint64 mStatements = 0;
};

} // namespace Prosoft
