/*
 * Builds the SQL for the three Prosoft lookups and answers those lookups from gConexao for the
 * writers. Each lookup has a single statement for one question and a read-ahead statement that
 * lists many values per condition. DatabaseLookups runs the read-ahead statements in passRows,
 * through readEntries for pass 1 and readPayments for pass 2. It stores each answer in a hash
 * under a text key, built by the same key function the lookup methods use. linkedAccount, invoice
 * and title look in those hashes first and fall back to the single statement, so the cache only
 * helps when passRows runs before its pass's writer.
 */
#include "layouts/prosoft_lookups.h"

#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/regional_format.h"
#include "layouts/field_formats.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

#include <QSet>

#include <algorithm>

namespace Prosoft {

namespace {

// The values a statement that reads ahead lists at most in one condition.
constexpr qsizetype kListedValues = 500;

// The company code gCdEmp as decimal text, placed unquoted in every statement's CD_EMP condition.
QString company()
{
    return QString::number(gCdEmp);
}

// Opens `sql`; true with a row. A failure the user gave up ends the export.
bool openFirst(Recordset &rs, const QString &sql, QStringList &statements)
{
    // The statement is recorded before it runs, so statements() also lists one that failed.
    statements << sql;
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, sql, false))
        return true;
    // A false result with no open failure means the statement ran but gave no row. Only a failure
    // flagged by lastRecordsetOpenFailed becomes LookupGivenUp, which unwinds through the writer
    // and ends the export.
    if (lastRecordsetOpenFailed())
        throw LookupGivenUp{msgLeituraFalhou(QStringLiteral("os dados de um lançamento"))};
    return false;
}

QVariant valueOf(const Recordset &rs, int row, const char *field)
{
    // The column is found by name on each call; the K_ key columns of a read-ahead statement are
    // read this way too.
    return rs.valueAt(row, rs.fieldIndex(QString::fromLatin1(field)));
}

QString textOf(const Recordset &rs, int row, const char *field)
{
    const QVariant v = valueOf(rs, row, field);
    // A null column gives an empty text; any other value is rendered by RegionalFormat::plainText
    // and then trimmed.
    return v.isNull() ? QString() : RegionalFormat::plainText(v).trimmed();
}

Money moneyOf(const Recordset &rs, int row, const char *field)
{
    // When Money::fromVariant gives no value, the amount is zero, as TitleData's fields expect.
    return Money::fromVariant(valueOf(rs, row, field)).value_or(Money());
}

bool flagOf(const Recordset &rs, int row)
{
    // The flag counts as set only when the column reads as a non-zero amount; a value fromVariant
    // cannot read counts as not set.
    const std::optional<Money> flag = Money::fromVariant(valueOf(rs, row, "FLAG_NAO_GERAR"));
    return flag && !flag->isZero();
}

InvoiceParty partyOf(const Recordset &rs, int row)
{
    InvoiceParty party;
    // found marks a party that came from a row; a question that got no row keeps a default-built
    // InvoiceParty, whose found is false.
    party.found = true;
    party.semCodigo = flagOf(rs, row);
    party.cgcCpf = textOf(rs, row, "CGC_CPF");
    return party;
}

TitleData titleOf(const Recordset &rs, int row)
{
    TitleData title;
    title.found = true;
    title.semCodigo = flagOf(rs, row);
    title.cgcCpf = textOf(rs, row, "CGC_CPF");
    title.despesasOutras = moneyOf(rs, row, "VLR_DESP_OUTR");
    title.desconto = moneyOf(rs, row, "VLR_DESC");
    title.juros = moneyOf(rs, row, "VLR_JUROS");
    return title;
}

QString quotedText(QString text)
{
    // Doubles every single quote so a title number enters the statement as one literal: O'B
    // becomes 'O''B'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

template <typename T, typename Text>
QString listOf(const QList<T> &values, Text text)
{
    QStringList items;
    items.reserve(values.size());
    for (const T &v : values)
        items << text(v);
    return items.join(QStringLiteral(", "));
}

QString numbers(const QList<qint64> &values)
{
    return listOf(values, [](qint64 v) { return QString::number(v); });
}

template <typename T>
QList<T> sortedValues(const QSet<T> &set)
{
    // Sorting makes the IN lists, and so the text of each statement, the same for the same set
    // whatever the hash order.
    QList<T> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// The pieces of at most kListedValues values of a list.
template <typename T, typename Read>
void inPieces(const QList<T> &values, Read read)
{
    // Slices by index: 1203 values give reads of 500, 500 and 203, and an empty list makes no read
    // at all.
    for (qsizetype first = 0; first < values.size(); first += kListedValues)
        read(values.mid(first, kListedValues));
}

// Opens a statement that reads ahead; true with rows. A failure the user gave up ends the export.
bool openAll(Recordset &rs, const QString &sql, QStringList &statements)
{
    // A statement that opened but gave no row returns false, the same as one that could not open;
    // the caller then reads nothing from it.
    return openFirst(rs, sql, statements) && rs.recordCount() > 0;
}

QDate dateOf(const QVariant &v)
{
    // The date column may come back as a date-time, a text or a date. Each is reduced to a QDate
    // so it meets the key built from the row's own date.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

QString linkedKey(bool debito, qint64 filial, qint64 codigo)
{
    // Keys a link question by side, branch and item: debit, branch 3, item 42 gives D/3/42.
    // readEntries builds the same key from a returned row, so both must keep this form.
    return QStringLiteral("%1/%2/%3").arg(debito ? QLatin1Char('D') : QLatin1Char('C')).arg(filial).arg(codigo);
}

QString invoiceKey(int movimento, qint64 filial, qint64 numero, const QDate &data)
{
    // The date enters as its Julian day number, so the key does not depend on any date format.
    return QStringLiteral("%1/%2/%3/%4").arg(movimento).arg(filial).arg(numero).arg(data.toJulianDay());
}

QString titleKey(qint64 filial, const QString &nrTit)
{
    // The title number enters as text, so 7 and 007 are different keys.
    return QString::number(filial) + QLatin1Char('/') + nrTit;
}

// The invoice number of a lookup as the statement compares it; false when it is no number that
// fits (its single statement answers it).
bool invoiceNumberValue(const QString &numero, qint64 &value)
{
    // A number that fails here, because it has a non-digit or is too large for qint64, is left out
    // of the read-ahead. Its single statement answers it later.
    if (!FieldFormat::isDigitsOnly(numero))
        return false;
    bool ok = false;
    value = numero.toLongLong(&ok);
    return ok;
}

} // namespace

// For example, 1234-A gives 1234, and a document without a dash is only trimmed.
QString invoiceNumber(const QString &nrDoc)
{
    const qsizetype dash = nrDoc.indexOf(QLatin1Char('-'));
    return (dash < 0 ? nrDoc : nrDoc.left(dash)).trimmed();
}

namespace {

// Where a question matches several rows, the first is taken: each statement lists its rows in the
// order of the key of the table that multiplies them, so that the first is one row whatever order
// the rows were stored in and whatever the back end. A link's rows are those of every nature and
// account type of the branch (GLB_MOV_OP_CNT_CTB_PRC_FILIAL's key; the item joined is one row).
const char kLinkOrder[] = "L.CD_MOV_OP, L.TIPO_CONTA, L.CD_FILIAL";
// An invoice's rows are the invoices of one number and date (its nature's row is one).
const char kInvoiceOrder[] = " ORDER BY N.CD_NF";
// A title's rows are its parcels (PG_CRED's key), each with every account type of its supplier.
const char kTitleOrder[] = " ORDER BY V.CD_PG_CRED, C.TP_CNT_CTB";

} // namespace

QString linkedAccountSql(bool debito, qint64 filial, qint64 codVincAnt)
{
    // The side picks the column pair: DEB reads CD_CTA_DEB and CD_CTA_DEB_VINC, CRED reads the
    // credit pair. The result column gets the same suffix, which is the name linkedAccount reads.
    const QString side = debito ? QStringLiteral("DEB") : QStringLiteral("CRED");
    // The two-argument arg fills every %1 and the %2; each later single arg fills the lowest
    // placeholder left, so the calls must follow the order %3, %4, %5.
    return QStringLiteral("SELECT D.CD_CNT_CTB_RED AS CD_CNT_CTB_RED_%1, D.NR_CNT AS NR_CNT_%1,"
                          " D.CD_DESP_REC AS CD_DESP_REC_%1"
                          " FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL L"
                          " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = %2 AND D.CD_DESP_REC = L.CD_CTA_%1_VINC"
                          " WHERE L.CD_FILIAL = %3 AND L.CD_CTA_%1 = %4"
                          " ORDER BY %5")
        .arg(side, company())
        .arg(filial)
        .arg(codVincAnt)
        .arg(QLatin1String(kLinkOrder));
}

QString linkedAccountsSql(bool debito, const QList<qint64> &filiais, const QList<qint64> &codigos)
{
    const QString side = debito ? QStringLiteral("DEB") : QStringLiteral("CRED");
    // Branches and item codes are independent lists, so rows for a branch-and-code pair that no
    // stock row had may also come back. They are stored like the others and hold what that pair's
    // single statement would give.
    return QStringLiteral("SELECT L.CD_FILIAL AS K_FILIAL, L.CD_CTA_%1 AS K_CODIGO, D.CD_CNT_CTB_RED AS CD_CNT_CTB_RED_%1"
                          " FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL L"
                          " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = %2 AND D.CD_DESP_REC = L.CD_CTA_%1_VINC"
                          " WHERE L.CD_FILIAL IN (%3) AND L.CD_CTA_%1 IN (%4)"
                          " ORDER BY %5")
        .arg(side, company(), numbers(filiais), numbers(codigos), QLatin1String(kLinkOrder));
}

namespace {

// The parts of the invoice statements of kind 13 (incoming) or 14 (outgoing): view, number, date.
struct InvoiceView {
    QString view, number, date;
};

InvoiceView invoiceView(int movimento)
{
    // Kind 13 reads the incoming-invoice view by entry date; any other kind reads the outgoing
    // view by issue date.
    if (movimento == 13)
        return {QStringLiteral("V_EST_NF_ENT"), QStringLiteral("NR_NF"), QStringLiteral("DT_ENT")};
    return {QStringLiteral("V_EST_NF_SAI"), QStringLiteral("NF_NF"), QStringLiteral("DT_EMI_NF")};
}

const char kInvoiceFrom[] = " FROM %1 N INNER JOIN GLB_MOV_OP_CNT_CTB C ON C.CD_MOV_OP = N.CD_MOV_OP AND C.TIPO_CONTA = 0";
const char kInvoiceColumns[] = "ISNULL(C.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT, 0) AS FLAG_NAO_GERAR,"
                               " ISNULL(N.CGC_CPF, '') AS CGC_CPF";

} // namespace

QString invoiceSql(int movimento, qint64 filial, const QString &numero, const QDate &data)
{
    const InvoiceView v = invoiceView(movimento);
    // The number goes in unquoted and is compared as a number; invoicePartyCode only sends digit
    // text here.
    return QStringLiteral("SELECT ") + QLatin1String(kInvoiceColumns) + QString::fromLatin1(kInvoiceFrom).arg(v.view)
           + QStringLiteral(" WHERE N.CD_EMP = %1 AND N.CD_FILIAL = %2 AND N.%3 = %4 AND N.%5 = %6")
                 .arg(company())
                 .arg(filial)
                 .arg(v.number, numero, v.date, FormataDataSQL(data))
           + QLatin1String(kInvoiceOrder);
}

QString invoicesSql(int movimento, const QList<qint64> &filiais, const QList<qint64> &numeros, const QList<QDate> &datas)
{
    const InvoiceView v = invoiceView(movimento);
    // Branches, numbers and dates are three independent IN lists, so a row may match values taken
    // from different stock rows. The key built from its K_ columns still names exactly the
    // question it answers.
    return QStringLiteral("SELECT N.CD_FILIAL AS K_FILIAL, N.%1 AS K_NUMERO, N.%2 AS K_DATA, ").arg(v.number, v.date)
           + QLatin1String(kInvoiceColumns) + QString::fromLatin1(kInvoiceFrom).arg(v.view)
           + QStringLiteral(" WHERE N.CD_EMP = %1 AND N.CD_FILIAL IN (%2) AND N.%3 IN (%4) AND N.%5 IN (%6)")
                 .arg(company(), numbers(filiais), v.number, numbers(numeros), v.date,
                      listOf(datas, [](const QDate &d) { return FormataDataSQL(d); }))
           + QLatin1String(kInvoiceOrder);
}

namespace {

const char kTitleSelect[] = "SELECT %1V.VLR_DESP_OUTR, F.CGC_CPF, V.VLR_DESC, V.VLR_JUROS,"
                            " ISNULL(C.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT, 0) AS FLAG_NAO_GERAR"
                            " FROM V_PG_CRED V"
                            " INNER JOIN PG_FORN F ON F.CD_EMP = V.CD_EMP AND F.CD_FORN = V.CD_FORN"
                            " LEFT JOIN PG_FORN_CNT_CTB C ON C.CD_EMP = F.CD_EMP AND C.CD_FORN = F.CD_FORN";

} // namespace

QString titleSql(qint64 filial, const QString &nrTit)
{
    // arg with an empty text removes the %1 slot, leaving the plain column list of the single
    // statement.
    return QString::fromLatin1(kTitleSelect).arg(QString())
           + QStringLiteral(" WHERE V.CD_EMP = %1 AND V.CD_FILIAL = %2 AND V.NR_TIT = %3")
                 .arg(company())
                 .arg(filial)
                 .arg(quotedText(nrTit))
           + QLatin1String(kTitleOrder);
}

QString titlesSql(const QList<qint64> &filiais, const QStringList &titulos)
{
    return QString::fromLatin1(kTitleSelect).arg(QStringLiteral("V.CD_FILIAL AS K_FILIAL, V.NR_TIT AS K_TITULO, "))
           + QStringLiteral(" WHERE V.CD_EMP = %1 AND V.CD_FILIAL IN (%2) AND V.NR_TIT IN (%3)")
                 .arg(company(), numbers(filiais), listOf(titulos, quotedText))
           + QLatin1String(kTitleOrder);
}

void DatabaseLookups::passRows(Pass pass, const Recordset &rows)
{
    // Pass::Recebimentos reads nothing ahead, so any question its writer asks runs a single
    // statement.
    if (pass == Pass::Lancamentos)
        readEntries(rows);
    else if (pass == Pass::Pagamentos)
        readPayments(rows);
}

// Pass 1 asks for the linked accounts of the stock rows' items and for the other parties of their
// invoices: every stock row's are read, on both sides.
void DatabaseLookups::readEntries(const Recordset &rows)
{
    // The enum below gives the positions of these names, so the two lists must keep the same
    // order.
    const SearchColumns c(rows, {"CD_FILIAL", "DT_MOV", "CD_MOVIMENTO", "NR_DOC", "COD_VINC_ANT"});
    enum { FILIAL, DATA, MOVIMENTO, NR_DOC, COD_VINC };
    QSet<qint64> linkFiliais, codigos;
    QSet<QString> linkAsked;
    // One group of sets per stock kind, indexed by movimento - 13: 0 for kind 13, 1 for kind 14.
    struct Invoices {
        QSet<qint64> filiais, numeros;
        QSet<QDate> datas;
        QSet<QString> asked;
    } invoices[2]; // kinds 13 and 14
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int movimento = int(c.integer(r, MOVIMENTO));
        // Only stock rows can ask for a link or an invoice, so rows of every other kind are
        // skipped.
        if (movimento != 13 && movimento != 14)
            continue;
        const qint64 filial = c.integer(r, FILIAL);
        // Both sides are read ahead because the writer asks for the debit side on debit rows and
        // the credit side on credit rows.
        if (!c.isNull(r, COD_VINC)) {
            const qint64 codigo = c.integer(r, COD_VINC);
            linkFiliais.insert(filial);
            codigos.insert(codigo);
            linkAsked.insert(linkedKey(true, filial, codigo));
            linkAsked.insert(linkedKey(false, filial, codigo));
        }
        const QDate data = c.date(r, DATA);
        qint64 numero = 0;
        // Without a valid date or a number that fits, the invoice is not read ahead; if the writer
        // asks for it, its single statement runs then.
        if (!data.isValid() || !invoiceNumberValue(invoiceNumber(c.text(r, NR_DOC)), numero))
            continue;
        Invoices &kind = invoices[movimento - 13];
        kind.filiais.insert(filial);
        kind.numeros.insert(numero);
        kind.datas.insert(data);
        kind.asked.insert(invoiceKey(movimento, filial, numero, data));
    }

    if (!codigos.isEmpty()) {
        // The branch list goes whole into every piece; only the item codes are split into pieces
        // of kListedValues.
        const QList<qint64> filiais = sortedValues(linkFiliais);
        for (const bool debito : {true, false}) {
            const char *field = debito ? "CD_CNT_CTB_RED_DEB" : "CD_CNT_CTB_RED_CRED";
            inPieces(sortedValues(codigos), [&](const QList<qint64> &piece) {
                Recordset rs;
                if (!openAll(rs, linkedAccountsSql(debito, filiais, piece), mStatements))
                    return;
                for (int r = 0; r < rs.recordCount(); ++r) {
                    const QString key = linkedKey(debito, valueOf(rs, r, "K_FILIAL").toLongLong(),
                                                  valueOf(rs, r, "K_CODIGO").toLongLong());
                    // The first row of a key is kept. That matches the single statement's first
                    // row, because all rows of one code come from the same piece and are listed in
                    // kLinkOrder.
                    if (!mLinked.contains(key))
                        mLinked.insert(key, textOf(rs, r, field));
                }
            });
        }
        // Every key that was asked but got no row is stored as empty, so the writer never runs a
        // single statement for it.
        for (const QString &key : std::as_const(linkAsked))
            if (!mLinked.contains(key))
                mLinked.insert(key, QString());
    }

    for (int movimento : {13, 14}) {
        const Invoices &kind = invoices[movimento - 13];
        if (kind.asked.isEmpty())
            continue;
        const QList<qint64> filiais = sortedValues(kind.filiais);
        const QList<QDate> datas = sortedValues(kind.datas);
        inPieces(sortedValues(kind.numeros), [&](const QList<qint64> &piece) {
            Recordset rs;
            if (!openAll(rs, invoicesSql(movimento, filiais, piece, datas), mStatements))
                return;
            for (int r = 0; r < rs.recordCount(); ++r) {
                const QString key = invoiceKey(movimento, valueOf(rs, r, "K_FILIAL").toLongLong(),
                                               valueOf(rs, r, "K_NUMERO").toLongLong(), dateOf(valueOf(rs, r, "K_DATA")));
                // The first row of a key is kept, the lowest CD_NF among its invoices, as in
                // invoiceSql.
                if (!mInvoices.contains(key))
                    mInvoices.insert(key, partyOf(rs, r));
            }
        });
        for (const QString &key : kind.asked)
            if (!mInvoices.contains(key))
                mInvoices.insert(key, InvoiceParty());
    }
}

// Pass 2 asks for the title of every row.
void DatabaseLookups::readPayments(const Recordset &rows)
{
    const SearchColumns c(rows, {"CD_FILIAL", "NR_DOC"});
    QSet<qint64> filiais;
    QSet<QString> titulos, asked;
    for (int r = 0; r < rows.recordCount(); ++r) {
        // 0 and 1 are the positions of CD_FILIAL and NR_DOC in the list above.
        const qint64 filial = c.integer(r, 0);
        const QString nrTit = c.text(r, 1);
        filiais.insert(filial);
        titulos.insert(nrTit);
        asked.insert(titleKey(filial, nrTit));
    }
    // A pass without rows runs no statement.
    if (asked.isEmpty())
        return;
    const QList<qint64> filialList = sortedValues(filiais);
    inPieces(sortedValues(titulos), [&](const QStringList &piece) {
        Recordset rs;
        if (!openAll(rs, titlesSql(filialList, piece), mStatements))
            return;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QVariant titulo = valueOf(rs, r, "K_TITULO");
            const QString key = titleKey(valueOf(rs, r, "K_FILIAL").toLongLong(),
                                         titulo.isNull() ? QString() : RegionalFormat::plainText(titulo));
            if (!mTitles.contains(key))
                mTitles.insert(key, titleOf(rs, r));
        }
    });
    for (const QString &key : std::as_const(asked))
        if (!mTitles.contains(key))
            mTitles.insert(key, TitleData());
}

QString DatabaseLookups::linkedAccount(bool debito, qint64 filial, qint64 codVincAnt)
{
    // A question that was read ahead, with or without a row, is answered here without touching the
    // database.
    if (const auto it = mLinked.constFind(linkedKey(debito, filial, codVincAnt)); it != mLinked.constEnd())
        return it.value();
    Recordset rs;
    // No row gives an empty account, the same answer a read-ahead question without a row gets.
    if (!openFirst(rs, linkedAccountSql(debito, filial, codVincAnt), mStatements))
        return QString();
    return textOf(rs, 0, debito ? "CD_CNT_CTB_RED_DEB" : "CD_CNT_CTB_RED_CRED");
}

InvoiceParty DatabaseLookups::invoice(int movimento, qint64 filial, const QString &numero, const QDate &data)
{
    qint64 value = 0;
    // The cache is tried only when its key can be built; an invalid date or a number that does not
    // fit goes straight to the single statement.
    if (data.isValid() && invoiceNumberValue(numero, value))
        if (const auto it = mInvoices.constFind(invoiceKey(movimento, filial, value, data)); it != mInvoices.constEnd())
            return it.value();
    Recordset rs;
    if (!openFirst(rs, invoiceSql(movimento, filial, numero, data), mStatements))
        return InvoiceParty();
    return partyOf(rs, 0);
}

TitleData DatabaseLookups::title(qint64 filial, const QString &nrTit)
{
    if (const auto it = mTitles.constFind(titleKey(filial, nrTit)); it != mTitles.constEnd())
        return it.value();
    Recordset rs;
    if (!openFirst(rs, titleSql(filial, nrTit), mStatements))
        return TitleData();
    return titleOf(rs, 0);
}

} // namespace Prosoft
