#include "suite/suite_generation.h"

#include <QRegularExpression>

namespace {

const char kFilter[] = "O.CD_EMP = {EMP} AND O.CD_FILIAL {FILIAIS} AND O.DT_MOV BETWEEN {INI} AND {FIM}";
const char kTargetFilter[] = "CD_EMP = {EMP} AND CD_FILIAL {FILIAIS} AND DT_MOV BETWEEN {INI} AND {FIM}";

// The SQLite forms name the rows through their keys: "key IN (SELECT key ... WHERE period)" reads
// the period from the covering index and then visits the rows in key order, so a month's rows
// are read and deleted front to back instead of jumping across the table once per branch and day.
const char kSqliteSource[] =
    "O.CD_MOV_ORIGEM IN (SELECT I.CD_MOV_ORIGEM FROM CTB_MOV_ORIGEM I WHERE I.CD_EMP = {EMP} AND I.CD_FILIAL {FILIAIS}"
    " AND I.DT_MOV BETWEEN {INI} AND {FIM})";
const char kSqliteTarget[] = "rowid IN (SELECT rowid FROM CTB_EXP_MOV WHERE {TARGET_FILTER})";

const char kDeleteCentroCusto[] =
    "DELETE FROM CTB_EXP_MOV_CENTRO_CUSTO WHERE CD_LANC IN (SELECT CD_LANC FROM CTB_EXP_MOV WHERE {TARGET_FILTER})";

const char kDeleteMovimento[] = "DELETE FROM CTB_EXP_MOV WHERE {TARGET}";

// The two sides of an entry: S.N 1 is the side the source books first (PRIMEIRO_LADO), 2 the
// other one.
const char kSides[] = "(SELECT 'C' AS PRIMEIRO, 1 AS N, 'C' AS LADO UNION ALL SELECT 'C', 2, 'D'"
                      " UNION ALL SELECT 'D', 1, 'D' UNION ALL SELECT 'D', 2, 'C') S";

// Two rows per source entry, credit and debit, with both account pairs on both rows and one
// entry number, the source's, on both: the two sides of an entry share CD_LANC, as every writer
// and report that pairs sides reads it. The entry's single cost centre goes on the side the source
// names. An apportioned entry carries its apportionment on the side the source books first
// (S.N 1): RATEIO_CENTRO_CUSTO 1 and the keys the share statements select on (ANO, CD_BC_LANC,
// COD_INTERNO). Those statements join the work table on CD_LANC, so keys on both sides would
// return every share twice; the other side keeps the title number NR_DP (the title filter finds
// both sides) but not its year, so the panel's statement, which selects on both, still finds one
// row. Its cost centres go to CTB_EXP_MOV_CENTRO_CUSTO once per entry.
// A side's ORIG_CONTA is the source's own for that side when it names one, else the kind's.
// The procedure named on a row is the source row's own where it has one (an entry that another
// procedure of the suite books under the same kind), else its kind's.
// The rows come out in entry order, first side first, so the work table grows at its end: SQLite
// by the join order (the source by its key as the outer loop, its lookups once per entry, and
// last, held there by CROSS JOIN, its two sides in S's order), PostgreSQL by the ORDER BY.
const char kInsertMovimento[] =
    "INSERT INTO CTB_EXP_MOV (CD_EMP, CD_FILIAL, CD_FILIAL_EXPORT, CD_FILIAL_CONTAB, CD_GRP_ECON,"
    " FILIAL_MTZ_GRP_ECON, CD_MOVIMENTO, MOVIMENTO, CD_LANC, TP_TRANSA, OPERACAO, OPERACAO_DEBITO, CD_CNT,"
    " CD_CNT_DEBITO, CD_CNT_RED, CD_CNT_RED_DEBITO, DT_MOV, HIST, VLR_LANC, DS_CENTRO_CUSTO, CNT_CENTRO_CUSTO,"
    " VLR_CENTRO_CUSTO, RATEIO_CENTRO_CUSTO, CD_CENTRO_CTB_REDU, ORIG_CONTA, COD_CONTA, NM_PROCEDURE, NR_DOC, NR_DP,"
    " ANO, CD_BC_LANC, DT_GERACAO, TIPO_LANCTO, CD_EVENTO, COD_INTERNO, LOTE)"
    " SELECT O.CD_EMP, O.CD_FILIAL, O.CD_FILIAL, F.CD_FILIAL_CONTAB, G.CD_GRP_ECON, GE.CD_FILIAL_MTZ,"
    " O.CD_MOVIMENTO, M.DS_MOVIMENTO,"
    " O.CD_MOV_ORIGEM, S.LADO, M.DS_OPERACAO_CRED, M.DS_OPERACAO_DEB,"
    " O.CD_CNT_CRED, O.CD_CNT_DEB, CAST(PC.CD_CNT_RED AS VARCHAR(200)), CAST(PD.CD_CNT_RED AS VARCHAR(200)),"
    " O.DT_MOV, O.HIST, O.VLR_LANC,"
    " CASE WHEN S.LADO = O.LADO_CENTRO_CUSTO THEN CC.DS_CENTRO_CTB END,"
    " CASE WHEN S.LADO = O.LADO_CENTRO_CUSTO THEN CC.CNT_CENTRO_CTB END,"
    " CASE WHEN S.LADO = O.LADO_CENTRO_CUSTO AND CC.CD_CENTRO_CTB IS NOT NULL THEN O.VLR_LANC END,"
    " CASE WHEN {OUTRO_LADO_RATEIO} THEN 0 ELSE O.RATEIO END,"
    " CASE WHEN S.LADO = O.LADO_CENTRO_CUSTO THEN CC.CD_CENTRO_CTB_REDU END,"
    " COALESCE(CASE WHEN S.LADO = 'C' THEN O.ORIG_CONTA_CRED ELSE O.ORIG_CONTA_DEB END, M.ORIG_CONTA),"
    " O.COD_CONTA, COALESCE(O.NM_PROCEDURE, M.NM_PROCEDURE), O.NR_DOC, O.NR_DP,"
    " CASE WHEN {OUTRO_LADO_RATEIO} THEN NULL ELSE O.ANO END,"
    " CASE WHEN {OUTRO_LADO_RATEIO} THEN NULL ELSE O.CD_BC_LANC END, {GERACAO},"
    " O.TIPO_LANCTO, O.CD_EVENTO, CASE WHEN {OUTRO_LADO_RATEIO} THEN NULL ELSE O.COD_INTERNO END, O.LOTE"
    " FROM CTB_MOV_ORIGEM O"
    " INNER JOIN CTB_MOVIMENTO M ON M.CD_MOVIMENTO = O.CD_MOVIMENTO"
    " INNER JOIN PRC_FILIAL F ON F.CD_EMP = O.CD_EMP AND F.CD_FILIAL = O.CD_FILIAL"
    " LEFT JOIN (SELECT CD_EMP, CD_FILIAL, MIN(CD_GRP_ECON) AS CD_GRP_ECON FROM PRC_GRP_ECON_PRC_FILIAL"
    " GROUP BY CD_EMP, CD_FILIAL) G ON G.CD_EMP = O.CD_EMP AND G.CD_FILIAL = O.CD_FILIAL"
    " LEFT JOIN PRC_GRP_ECON GE ON GE.CD_GRP_ECON = G.CD_GRP_ECON"
    " LEFT JOIN CTB_PLANO_CONTAS PC ON PC.CD_EMP = O.CD_EMP AND PC.CD_CNT = O.CD_CNT_CRED"
    " LEFT JOIN CTB_PLANO_CONTAS PD ON PD.CD_EMP = O.CD_EMP AND PD.CD_CNT = O.CD_CNT_DEB"
    " LEFT JOIN CTB_CENTRO_CUSTO CC ON CC.CD_EMP = O.CD_EMP AND CC.CD_CENTRO_CTB = O.CD_CENTRO_CTB"
    " CROSS JOIN {SIDES}"
    " WHERE S.PRIMEIRO = O.PRIMEIRO_LADO AND {SOURCE}{ORDER}";

// The cost centres of an entry: a payable's are those of the entry's item (a title whose shares
// span several items is one entry per item), a bank movement's all of its own.
const char kInsertCentroCusto[] =
    "INSERT INTO CTB_EXP_MOV_CENTRO_CUSTO (CD_LANC, CD_CENTRO_CTB)"
    " SELECT DISTINCT X.CD_MOV_ORIGEM, X.CD_CENTRO_CTB FROM ("
    " SELECT O.CD_MOV_ORIGEM, R.CD_CENTRO_CTB AS CD_CENTRO_CTB FROM CTB_MOV_ORIGEM O"
    " INNER JOIN PG_DESP_RAT_CENTRO_CUSTO R ON R.CD_PG_CRED = O.COD_INTERNO AND R.CD_DESP_REC = O.COD_CONTA"
    " WHERE O.RATEIO = 1 AND {SOURCE}"
    " UNION ALL"
    " SELECT O.CD_MOV_ORIGEM, B.CD_CENTRO_CTB FROM CTB_MOV_ORIGEM O"
    " INNER JOIN BC_LANC_RAT_CENTRO_CUSTO B ON B.CD_BC_LANC = O.CD_BC_LANC WHERE O.RATEIO = 1 AND {SOURCE}"
    " UNION ALL"
    " SELECT O.CD_MOV_ORIGEM, O.CD_CENTRO_CTB FROM CTB_MOV_ORIGEM O"
    " WHERE O.CD_CENTRO_CTB IS NOT NULL AND {SOURCE}"
    ") X ORDER BY 1, 2";

const char kDominio[] =
    "SELECT O.DT_MOV AS Dt_Mov, COALESCE(PD.CD_CNT_RED, 0) AS COD_CONTA_DEBITO,"
    " COALESCE(PC.CD_CNT_RED, 0) AS COD_CONTA_CREDITO, O.VLR_LANC AS Valor,"
    " COALESCE(M.COD_HISTORICO, 0) AS COD_HISTORICO, COALESCE(O.HIST, '') AS COMPLEMENTO_HISTORICO,"
    " CASE WHEN ROW_NUMBER() OVER (PARTITION BY O.DT_MOV ORDER BY O.CD_MOV_ORIGEM) = 1 THEN 1 ELSE 0 END"
    " AS INICIA_LOTE,"
    " COALESCE(F.CD_FILIAL_CONTAB, F.CD_FILIAL) AS CODIGO_FILIAL,"
    " CASE WHEN O.LADO_CENTRO_CUSTO = 'D' THEN COALESCE(CC.CD_CENTRO_CTB_REDU, 0) ELSE 0 END"
    " AS CENTRO_DE_CUSTO_DEBITO,"
    " CASE WHEN O.LADO_CENTRO_CUSTO = 'C' THEN COALESCE(CC.CD_CENTRO_CTB_REDU, 0) ELSE 0 END"
    " AS CENTRO_DE_CUSTO_CREDITO"
    " FROM CTB_MOV_ORIGEM O"
    " INNER JOIN CTB_MOVIMENTO M ON M.CD_MOVIMENTO = O.CD_MOVIMENTO"
    " INNER JOIN PRC_FILIAL F ON F.CD_EMP = O.CD_EMP AND F.CD_FILIAL = O.CD_FILIAL"
    " LEFT JOIN CTB_PLANO_CONTAS PC ON PC.CD_EMP = O.CD_EMP AND PC.CD_CNT = O.CD_CNT_CRED"
    " LEFT JOIN CTB_PLANO_CONTAS PD ON PD.CD_EMP = O.CD_EMP AND PD.CD_CNT = O.CD_CNT_DEB"
    " LEFT JOIN CTB_CENTRO_CUSTO CC ON CC.CD_EMP = O.CD_EMP AND CC.CD_CENTRO_CTB = O.CD_CENTRO_CTB"
    " WHERE O.CD_FILIAL = {FILIAL} AND O.DT_MOV BETWEEN {INI} AND {FIM} AND O.CD_MOVIMENTO = {MOV}"
    " AND M.FLAG_DOMINIO = 1"
    " ORDER BY O.DT_MOV, O.CD_MOV_ORIGEM";

QString dateLiteral(const QDate &date)
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// The branch condition of the SQLite forms. An empty list selects nothing, as "= ANY ('{}')" does.
QString branchCondition(const QList<int> &branches)
{
    QStringList codes;
    for (int branch : branches)
        codes << QString::number(branch);
    return codes.isEmpty() ? QStringLiteral("IN (NULL)") : QStringLiteral("IN (%1)").arg(codes.join(QLatin1Char(',')));
}

// The statements with the period and the back end's forms written in. Placeholders are
// replaced outermost first, so that a form may hold the period's placeholders.
QStringList fill(const QList<QPair<QString, QString>> &values)
{
    QStringList out;
    for (const char *text : {kDeleteCentroCusto, kDeleteMovimento, kInsertMovimento, kInsertCentroCusto}) {
        QString statement = QString::fromLatin1(text);
        statement.replace(QStringLiteral("{SIDES}"), QString::fromLatin1(kSides));
        statement.replace(QStringLiteral("{OUTRO_LADO_RATEIO}"), QStringLiteral("O.RATEIO = 1 AND S.N = 2"));
        for (const auto &value : values)
            statement.replace(value.first, value.second);
        out << statement;
    }
    return out;
}

} // namespace

bool parseBranchList(const QString &text, QList<int> *branches, QString *error)
{
    branches->clear();
    if (text.size() > 10000) {
        *error = QStringLiteral("Lista de filiais maior que 10000 caracteres.");
        return false;
    }
    if (text.trimmed().isEmpty())
        return true;
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!number.match(trimmed).hasMatch()) {
            *error = QStringLiteral("Lista de filiais inválida: %1").arg(text.left(200));
            branches->clear();
            return false;
        }
        const int code = trimmed.toInt();
        if (!branches->contains(code))
            branches->append(code);
    }
    return true;
}

QStringList generationStatements(SuiteDialect dialect)
{
    Q_ASSERT(dialect == SuiteDialect::Postgres);
    return fill({{QStringLiteral("{SOURCE}"), QString::fromLatin1(kFilter)},
                 {QStringLiteral("{TARGET}"), QString::fromLatin1(kTargetFilter)},
                 {QStringLiteral("{TARGET_FILTER}"), QString::fromLatin1(kTargetFilter)},
                 {QStringLiteral("{ORDER}"), QStringLiteral(" ORDER BY O.CD_MOV_ORIGEM, S.N")},
                 {QStringLiteral("{EMP}"), QStringLiteral("p_cd_emp")},
                 {QStringLiteral("{FILIAIS}"), QStringLiteral("= ANY (v_filiais)")},
                 {QStringLiteral("{INI}"), QStringLiteral("p_dt_ini")},
                 {QStringLiteral("{FIM}"), QStringLiteral("p_dt_fim")},
                 {QStringLiteral("{GERACAO}"), QStringLiteral("to_char(CURRENT_DATE, 'DD/MM/YYYY')")}});
}

QStringList generationStatements(int company, const QList<int> &branches, const QDate &start, const QDate &end,
                                 const QDate &generationDay)
{
    const QString in = branchCondition(branches);
    return fill({{QStringLiteral("{SOURCE}"), QString::fromLatin1(kSqliteSource)},
                 {QStringLiteral("{TARGET}"), QString::fromLatin1(kSqliteTarget)},
                 {QStringLiteral("{TARGET_FILTER}"), QString::fromLatin1(kTargetFilter)},
                 {QStringLiteral("{ORDER}"), QString()},
                 {QStringLiteral("{EMP}"), QString::number(company)},
                 {QStringLiteral("{FILIAIS}"), in},
                 {QStringLiteral("{INI}"), dateLiteral(start)},
                 {QStringLiteral("{FIM}"), dateLiteral(end)},
                 {QStringLiteral("{GERACAO}"),
                  QLatin1Char('\'') + generationDay.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'')}});
}

QString generationSizeStatement(int company, const QList<int> &branches, const QDate &start, const QDate &end)
{
    const QString in = branchCondition(branches);
    QString statement = QStringLiteral("SELECT (SELECT COUNT(*) FROM CTB_EXP_MOV WHERE {TARGET_FILTER}),"
                                       " (SELECT COUNT(*) FROM CTB_MOV_ORIGEM O WHERE {FILTER}),"
                                       " (SELECT COUNT(*) FROM CTB_EXP_MOV)");
    statement.replace(QStringLiteral("{TARGET_FILTER}"), QString::fromLatin1(kTargetFilter));
    statement.replace(QStringLiteral("{FILTER}"), QString::fromLatin1(kFilter));
    statement.replace(QStringLiteral("{EMP}"), QString::number(company));
    statement.replace(QStringLiteral("{FILIAIS}"), in);
    statement.replace(QStringLiteral("{INI}"), dateLiteral(start));
    statement.replace(QStringLiteral("{FIM}"), dateLiteral(end));
    return statement;
}

QString dominioStatement(SuiteDialect dialect)
{
    Q_ASSERT(dialect == SuiteDialect::Postgres);
    QString statement = QString::fromLatin1(kDominio);
    statement.replace(QStringLiteral("{FILIAL}"), QStringLiteral("p_filial"));
    statement.replace(QStringLiteral("{INI}"), QStringLiteral("p_dt_ini"));
    statement.replace(QStringLiteral("{FIM}"), QStringLiteral("p_dt_fim"));
    statement.replace(QStringLiteral("{MOV}"), QStringLiteral("p_movimento"));
    return statement;
}

QString dominioStatement(int branch, const QDate &start, const QDate &end, int kind)
{
    QString statement = QString::fromLatin1(kDominio);
    statement.replace(QStringLiteral("{FILIAL}"), QString::number(branch));
    statement.replace(QStringLiteral("{INI}"), dateLiteral(start));
    statement.replace(QStringLiteral("{FIM}"), dateLiteral(end));
    statement.replace(QStringLiteral("{MOV}"), QString::number(kind));
    return statement;
}

QStringList dominioColumns()
{
    return {QStringLiteral("Dt_Mov"),
            QStringLiteral("COD_CONTA_DEBITO"),
            QStringLiteral("COD_CONTA_CREDITO"),
            QStringLiteral("Valor"),
            QStringLiteral("COD_HISTORICO"),
            QStringLiteral("COMPLEMENTO_HISTORICO"),
            QStringLiteral("INICIA_LOTE"),
            QStringLiteral("CODIGO_FILIAL"),
            QStringLiteral("CENTRO_DE_CUSTO_DEBITO"),
            QStringLiteral("CENTRO_DE_CUSTO_CREDITO")};
}
