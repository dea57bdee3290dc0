#include "layouts/prosoft_lookups.h"

#include "common/date_literals.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "export/regional_format.h"
#include "layouts/layout_common.h"
#include "platform/db/recordset.h"

namespace Prosoft {

namespace {

QString company()
{
    return QString::number(gCdEmp);
}

// Opens `sql`; true with a row. A failure the user gave up ends the export.
bool openFirst(Recordset &rs, const QString &sql, qint64 &statements)
{
    ++statements;
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, sql, false))
        return true;
    if (lastRecordsetOpenFailed())
        throw LookupGivenUp{msgLeituraFalhou(QStringLiteral("os dados de um lançamento"))};
    return false;
}

QString textOf(const Recordset &rs, const char *field)
{
    const QVariant v = rs.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : RegionalFormat::plainText(v).trimmed();
}

Money moneyOf(const Recordset &rs, const char *field)
{
    return Money::fromVariant(rs.value(QString::fromLatin1(field))).value_or(Money());
}

bool flagOf(const Recordset &rs)
{
    const std::optional<Money> flag = Money::fromVariant(rs.value(QStringLiteral("FLAG_NAO_GERAR")));
    return flag && !flag->isZero();
}

QString quotedText(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString linkedAccountSql(bool debito, qint64 filial, qint64 codVincAnt)
{
    const QString side = debito ? QStringLiteral("DEB") : QStringLiteral("CRED");
    return QStringLiteral("SELECT D.CD_CNT_CTB_RED AS CD_CNT_CTB_RED_%1, D.NR_CNT AS NR_CNT_%1,"
                          " D.CD_DESP_REC AS CD_DESP_REC_%1"
                          " FROM GLB_MOV_OP_CNT_CTB_PRC_FILIAL L"
                          " INNER JOIN GLB_DESP_REC D ON D.CD_EMP = %2 AND D.CD_DESP_REC = L.CD_CTA_%1_VINC"
                          " WHERE L.CD_FILIAL = %3 AND L.CD_CTA_%1 = %4")
        .arg(side, company())
        .arg(filial)
        .arg(codVincAnt);
}

QString invoiceSql(int movimento, qint64 filial, const QString &numero, const QDate &data)
{
    const bool entrada = movimento == 13;
    return QStringLiteral("SELECT ISNULL(C.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT, 0) AS FLAG_NAO_GERAR,"
                          " ISNULL(N.CGC_CPF, '') AS CGC_CPF"
                          " FROM %1 N INNER JOIN GLB_MOV_OP_CNT_CTB C ON C.CD_MOV_OP = N.CD_MOV_OP AND C.TIPO_CONTA = 0"
                          " WHERE N.CD_EMP = %2 AND N.CD_FILIAL = %3 AND N.%4 = %5 AND N.%6 = %7")
        .arg(entrada ? QStringLiteral("V_EST_NF_ENT") : QStringLiteral("V_EST_NF_SAI"), company())
        .arg(filial)
        .arg(entrada ? QStringLiteral("NR_NF") : QStringLiteral("NF_NF"), numero,
             entrada ? QStringLiteral("DT_ENT") : QStringLiteral("DT_EMI_NF"), FormataDataSQL(data));
}

QString titleSql(qint64 filial, const QString &nrTit)
{
    return QStringLiteral("SELECT V.VLR_DESP_OUTR, F.CGC_CPF, V.VLR_DESC, V.VLR_JUROS,"
                          " ISNULL(C.FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT, 0) AS FLAG_NAO_GERAR"
                          " FROM V_PG_CRED V"
                          " INNER JOIN PG_FORN F ON F.CD_EMP = V.CD_EMP AND F.CD_FORN = V.CD_FORN"
                          " LEFT JOIN PG_FORN_CNT_CTB C ON C.CD_EMP = F.CD_EMP AND C.CD_FORN = F.CD_FORN"
                          " WHERE V.CD_EMP = %1 AND V.CD_FILIAL = %2 AND V.NR_TIT = %3")
        .arg(company())
        .arg(filial)
        .arg(quotedText(nrTit));
}

QString DatabaseLookups::linkedAccount(bool debito, qint64 filial, qint64 codVincAnt)
{
    Recordset rs;
    if (!openFirst(rs, linkedAccountSql(debito, filial, codVincAnt), mStatements))
        return QString();
    return textOf(rs, debito ? "CD_CNT_CTB_RED_DEB" : "CD_CNT_CTB_RED_CRED");
}

InvoiceParty DatabaseLookups::invoice(int movimento, qint64 filial, const QString &numero, const QDate &data)
{
    InvoiceParty party;
    Recordset rs;
    if (!openFirst(rs, invoiceSql(movimento, filial, numero, data), mStatements))
        return party;
    party.found = true;
    party.semCodigo = flagOf(rs);
    party.cgcCpf = textOf(rs, "CGC_CPF");
    return party;
}

TitleData DatabaseLookups::title(qint64 filial, const QString &nrTit)
{
    TitleData title;
    Recordset rs;
    if (!openFirst(rs, titleSql(filial, nrTit), mStatements))
        return title;
    title.found = true;
    title.semCodigo = flagOf(rs);
    title.cgcCpf = textOf(rs, "CGC_CPF");
    title.despesasOutras = moneyOf(rs, "VLR_DESP_OUTR");
    title.desconto = moneyOf(rs, "VLR_DESC");
    title.juros = moneyOf(rs, "VLR_JUROS");
    return title;
}

} // namespace Prosoft
