#pragma once
// The per-row lookups of the Prosoft writers: the linked account of a stock row's item, the other
// party of a stock row's invoice and the payable title of a supplier payment. The writers ask an
// interface, so they can be tested over fixed answers; the database form reads the answers of a
// whole pass set-wise, a few statements through AbreRecordset on gConexao, before its writer runs.
#include "platform/text/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class Recordset;

namespace Prosoft {

// The passes of the export, in their order.
enum class Pass { Lancamentos, Pagamentos, Recebimentos };

// The invoice number of a stock row's document: the text before its first "-", trimmed.
QString invoiceNumber(const QString &nrDoc);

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
    // The rows of `pass` are about to be written: a form that reads ahead reads here what the
    // writer of those rows may ask.
    virtual void passRows(Pass pass, const Recordset &rows)
    {
        Q_UNUSED(pass);
        Q_UNUSED(rows);
    }
    // The reduced account of the item linked, for the branch, to item `codVincAnt` on the debit
    // (`debito`) or credit side; empty when there is no link or the linked item has none.
    virtual QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) = 0;
    // Invoice `numero` (digits only) of kind 13 (incoming, by entry date) or 14 (outgoing, by
    // issue date) of the branch.
    virtual InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) = 0;
    // The title numbered `nrTit` (any text) of the branch.
    virtual TitleData title(qint64 filial, const QString &nrTit) = 0;
};

// The statement of one answer, as the database form runs it for a question it did not read ahead.
QString linkedAccountSql(bool debito, qint64 filial, qint64 codVincAnt);
QString invoiceSql(int movimento, qint64 filial, const QString &numero, const QDate &data);
QString titleSql(qint64 filial, const QString &nrTit);

// The statements that read ahead: the conditions of the single statements above, each value a
// list, and the values compared given back as the columns K_FILIAL, K_CODIGO (the item code),
// K_NUMERO (the invoice number), K_DATA (its date) and K_TITULO (the title number). A row answers
// the question whose values it gives back; a question with several rows takes the first, as its
// single statement does. Both list a question's rows by the key of the table that multiplies them
// (the link's nature and account type, the invoice's CD_NF, the title's CD_PG_CRED and its
// supplier's account type), so the row taken is the same on every back end whatever order the
// rows were stored in.
QString linkedAccountsSql(bool debito, const QList<qint64> &filiais, const QList<qint64> &codigos);
QString invoicesSql(int movimento, const QList<qint64> &filiais, const QList<qint64> &numeros, const QList<QDate> &datas);
QString titlesSql(const QList<qint64> &filiais, const QStringList &titulos);

// The lookups on gConexao. Each pass's answers are read before its writer runs (passRows): every
// question its rows may ask, a few statements a pass; a question not read ahead runs its single
// statement. A statement that
// fails (given up in the error dialog, or a lost link) raises LookupGivenUp, which says the
// database could not be read: the export ends without a file.
class DatabaseLookups final : public Lookups {
public:
    void passRows(Pass pass, const Recordset &rows) override;
    QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) override;
    InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) override;
    TitleData title(qint64 filial, const QString &nrTit) override;

    // The statements run so far, in their order.
    const QStringList &statements() const { return mStatements; }

private:
    void readEntries(const Recordset &rows);
    void readPayments(const Recordset &rows);

    QStringList mStatements;
    // The answers read ahead, by question; a question read ahead without a row is answered by
    // an empty answer.
    QHash<QString, QString> mLinked;
    QHash<QString, InvoiceParty> mInvoices;
    QHash<QString, TitleData> mTitles;
};

} // namespace Prosoft
