#pragma once
// Rows of #MOV as the Prosoft passes hand them to their writers, fixed answers for the writers'
// lookups, and a writer run into bytes in memory.
#include "layout_test_support.h"
#include "layouts/prosoft_lookups.h"
#include "layouts/prosoft_record.h"
#include "layouts/prosoft_settlements.h"

#include <QHash>

// One row of a pass.
struct MovRow {
    QString tp = QStringLiteral("D");
    qint64 movimento = 1;
    qint64 filial = 1;
    QDate data{2026, 3, 5};
    QVariant nrDoc;
    QString valor = QStringLiteral("0"); // invariant decimal text
    QString hist;
    QString cntContabil;
    QString cntReduzida = QStringLiteral("0");
    QString cdCnt;
    QString cdCntRed = QStringLiteral("0");
    QString cdCntRedDebito = QStringLiteral("0");
    QVariant cntCentro;
    QVariant vlrCentro;
    QString orig;
    QVariant codVinc;
};

inline Recordset movRecordset(const QList<MovRow> &rows)
{
    const QList<DbColumn> columns = {
        {"CD_FILIAL", DbType::Integer},   {"DT_MOV", DbType::Date},        {"CD_MOVIMENTO", DbType::Integer},
        {"NR_DOC", DbType::Text},         {"VLR_LANC", DbType::Decimal},   {"TP_TRANSA", DbType::Text},
        {"HIST", DbType::Text},           {"CNT_CONTABIL", DbType::Text},  {"CNT_REDUZIDA", DbType::Text},
        {"CD_CNT", DbType::Text},         {"CD_CNT_RED", DbType::Text},    {"CD_CNT_RED_DEBITO", DbType::Text},
        {"CNT_CENTRO_CUSTO", DbType::Text}, {"VLR_CENTRO_CUSTO", DbType::Decimal}, {"ORIG_CONTA", DbType::Text},
        {"COD_VINC_ANT", DbType::Integer}};
    RecordsetValues values;
    for (const MovRow &r : rows) {
        for (QVariant v : {QVariant(r.filial), QVariant(r.data), QVariant(r.movimento), r.nrDoc, QVariant(r.valor),
                           QVariant(r.tp), QVariant(r.hist), QVariant(r.cntContabil), QVariant(r.cntReduzida),
                           QVariant(r.cdCnt), QVariant(r.cdCntRed), QVariant(r.cdCntRedDebito), r.cntCentro,
                           r.vlrCentro, QVariant(r.orig), r.codVinc})
            values.push(std::move(v));
    }
    return Recordset(columns, std::move(values));
}

// Lookups answered from tables of the test; every call is recorded.
class FixedLookups final : public Prosoft::Lookups {
public:
    QString linkedAccount(bool debito, qint64 filial, qint64 codVincAnt) override
    {
        calls << QStringLiteral("link %1 %2 %3").arg(debito ? QStringLiteral("D") : QStringLiteral("C")).arg(filial).arg(codVincAnt);
        return links.value(QStringLiteral("%1/%2").arg(debito ? 'D' : 'C').arg(codVincAnt));
    }
    Prosoft::InvoiceParty invoice(int movimento, qint64 filial, const QString &numero, const QDate &data) override
    {
        calls << QStringLiteral("nf %1 %2 %3 %4").arg(movimento).arg(filial).arg(numero, data.toString(Qt::ISODate));
        return invoices.value(numero);
    }
    Prosoft::TitleData title(qint64 filial, const QString &nrTit) override
    {
        calls << QStringLiteral("titulo %1 %2").arg(filial).arg(nrTit);
        return titles.value(nrTit);
    }

    QHash<QString, QString> links;                   // "D/item" or "C/item" -> reduced account
    QHash<QString, Prosoft::InvoiceParty> invoices;  // invoice number
    QHash<QString, Prosoft::TitleData> titles;       // title number
    QStringList calls;
};

using ProsoftWriterFn = void (*)(const Recordset &, Prosoft::PassOutput &);

// The bytes a writer appends for `rows`, the date and branch collections it fills.
struct WriterResult {
    QByteArray bytes;
    QStringList datas;
    QStringList filiais;
};

inline WriterResult runProsoftWriter(ProsoftWriterFn writer, const QList<MovRow> &rows, bool reduzida,
                                     Prosoft::Lookups &lookups)
{
    WriterResult result;
    ExportBytes bytes;
    LayoutRun run;
    run.contaReduzida = reduzida;
    run.datasExportadas = &result.datas;
    run.filiaisExportadas = &result.filiais;
    const Recordset rs = movRecordset(rows);
    Prosoft::PassOutput out(bytes, run, lookups);
    writer(rs, out);
    result.bytes = QByteArray(bytes.bytes().data(), bytes.bytes().size());
    return result;
}
