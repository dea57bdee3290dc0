/*
 * Builds the SQL parts behind the selection lists and turns values read from a recordset into list
 * entries. The montaSql builders write their parts into the shared gStrTabelas, gStrCriterio and
 * gStrOrdem; montaSqlComboFiliais writes only gStrOrdem and returns its other parts. A caller must
 * therefore read these parts before another builder runs. BuscaDadosFilial and BuscaNomeUsuario
 * run their own queries. The conversion helpers raise numbered run-time errors (invalid use of
 * Null, type mismatch, overflow) in the manner of the system's own conversions.
 */
#include "common/lists.h"

#include "common/error_road.h"
#include "common/globals.h"
#include "common/sql_routines.h"
#include "common/text_routines.h"
#include "platform/core/integer_types.h"
#include "platform/core/run_time_error.h"
#include "platform/db/recordset.h"
#include "platform/text/grid_value_text.h"

#include <QLocale>
#include <cmath>

namespace {
constexpr qint32 kInvalidUseOfNull = 94;
constexpr qint32 kOverflow = 6;

// Trim as the system does it: blanks only.
QString trimBlanks(const QString &text)
{
    // Only the space character is removed, unlike QString::trimmed: "\t a " gives "\t a".
    qsizetype start = 0, end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString num(qint64 n)
{
    return QString::number(n);
}

[[noreturn]] void raiseNull()
{
    throw RunTimeError(kInvalidUseOfNull, programErrorSource(), QStringLiteral("Invalid use of Null"));
}

// A value read into a 32-bit whole number: numbers rounded half to even, numeric text as a
// number; NULL, other text and values out of range raise the conversion's errors.
qint32 toLong(const QVariant &value)
{
    if (value.isNull())
        raiseNull();
    bool ok = false;
    double d = 0;
    // Integer types convert directly, and a Bool becomes -1 for true and 0 for false.
    if (isIntegerType(value.typeId())) {
        d = double(value.toLongLong());
        ok = true;
    } else if (value.typeId() == QMetaType::Bool) {
        d = value.toBool() ? -1 : 0;
        ok = true;
    } else {
        // Text is parsed in the C locale first and then in the system locale. So "2.5", and "2,5"
        // under a locale with a decimal comma, both read as 2.5.
        const QString text = value.toString().trimmed();
        d = QLocale::c().toDouble(text, &ok);
        if (!ok)
            d = QLocale().toDouble(text, &ok);
    }
    if (!ok)
        throw RunTimeError(RunTimeErrorNumber::TypeMismatch, programErrorSource(), QStringLiteral("Type mismatch"));
    // Under the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    // The range check runs after rounding, so 2147483647.4 passes as 2147483647, but 2147483647.5
    // rounds to 2147483648 and overflows.
    const double rounded = std::nearbyint(d);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        throw RunTimeError(kOverflow, programErrorSource(), QStringLiteral("Overflow"));
    return qint32(rounded);
}

QString valueText(const QVariant &value)
{
    // A null reads as empty text; every other value goes through gridValueText.
    return value.isNull() ? QString() : gridValueText(value);
}

// VB's Format of a text with "&" placeholders, filled from the right: each "&" takes one
// character or nothing, other pattern characters are written as they are, and characters left
// over go in front.
QString formatPlaceholders(const QString &text, const QString &pattern)
{
    QString out;
    // The text and the pattern are walked together from the right. "123" against
    // "&&.&&&.&&&/&&&&-&&" gives "../1-23", because unfilled & vanish while literals stay. "ABC"
    // against "&-&" gives "B-C", then the leftover "A" in front: "AB-C".
    qsizetype next = text.size() - 1;
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        if (pattern.at(i) == QLatin1Char('&')) {
            if (next >= 0)
                out.prepend(text.at(next--));
        } else {
            out.prepend(pattern.at(i));
        }
    }
    if (next >= 0)
        out.prepend(text.left(next + 1));
    return out;
}
} // namespace

// ---- list fillers ----------------------------------------------------------------------------

QString listaSqlText(const QString &tabelas, const QString &campo, const QString &campoItemData,
                     const QString &condicao, const QString &ordem, bool semDistinct)
{
    // The row count is capped at 32767, with DISTINCT unless semDistinct. For example, tables "T",
    // field "NM", item data "CD", no condition and ordering "NM" give "Select DISTINCT top 32767
    // NM,CD From T Order By NM".
    QString sql = semDistinct ? QStringLiteral("Select  top 32767 ") : QStringLiteral("Select DISTINCT top 32767 ");
    sql += campo;
    if (!campoItemData.isEmpty())
        sql += QLatin1Char(',') + campoItemData;
    sql += QStringLiteral(" From ") + tabelas;
    if (!condicao.isEmpty())
        sql += QStringLiteral(" Where ") + condicao;
    if (!ordem.isEmpty())
        sql += QStringLiteral(" Order By ") + ordem;
    return sql;
}

QString listEntryText(const QVariant &value, bool nomeProprio)
{
    // Without proper-name case a null gives an empty entry. With it, a null raises error 94 before
    // any formatting.
    if (!nomeProprio)
        return trimBlanks(valueText(value)).toUpper();
    if (value.isNull())
        raiseNull();
    QString name = trimBlanks(valueText(value));
    return FormataNomeProprio(name);
}

qint32 listItemData(const QVariant &value)
{
    return toLong(value);
}

// ---- economic groups -------------------------------------------------------------------------

void montaSqlGruposEconomicos(qint32 cdUsuario, const QString &condicaoExtra, bool todos)
{
    if (todos) {
        gStrTabelas = QStringLiteral(" PRC_GRP_ECON ");
        gStrCriterio = QStringLiteral(" PRC_GRP_ECON.STS_GRP_ECON = 0");
    } else {
        gStrTabelas = QStringLiteral("PRC_GRP_ECON,GLB_USU_PRC_GRP_ECON ");
        gStrCriterio = QStringLiteral("GLB_USU_PRC_GRP_ECON.CD_GRP_ECON = PRC_GRP_ECON.CD_GRP_ECON ")
                       + QStringLiteral(" AND GLB_USU_PRC_GRP_ECON.CD_USU = ") + num(cdUsuario)
                       + QStringLiteral(" AND PRC_GRP_ECON.STS_GRP_ECON = 0");
        if (!trimBlanks(condicaoExtra).isEmpty())
            gStrCriterio += QLatin1Char(' ') + condicaoExtra;
    }
    gStrOrdem = QStringLiteral(" NM_GRP_ECON");
}

// ---- branches --------------------------------------------------------------------------------

SqlListaFiliais montaSqlListaFiliais(const FiltrosListaFiliais &f)
{
    QString tabelas;
    QString criterio;
    // With todas nonzero, all of PRC_FILIAL is taken with no condition; only especie1 below can
    // add one.
    if (f.todas != 0) {
        tabelas = QStringLiteral("PRC_FILIAL");
    } else {
        const bool porGrupo = !trimBlanks(f.listaGrpEcon).isEmpty() || f.cdGrpEcon > 0;
        const bool porBandeira = !trimBlanks(f.listaBandeiras).isEmpty() || f.cdBandeira > 0;
        const bool porPedido = !trimBlanks(f.listaPedEletr).isEmpty();

        // Plain assignments replace the table list and += appends to it, so the order of these
        // steps decides which tables remain when several filters are set. A bandeira filter
        // replaces the group tables. A depot code replaces everything chosen before it, and a
        // pedido list replaces that in turn. The polo, region and price-group lists append.
        tabelas = porGrupo ? QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_GRP_ECON_PRC_FILIAL, GLB_USU_PRC_GRP_ECON ")
                           : QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL ");
        if (porBandeira)
            tabelas = QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_BANDEIRA_PRC_FILIAL ");
        if (f.polo == -1)
            tabelas += QStringLiteral(", TELE_PRC_FILIAL");
        if (!f.listaRegiaoFiscal.isEmpty())
            tabelas += QStringLiteral(", PRC_REGIAO_FISCAL_PRC_FILIAL");
        if (!f.listaRegiaoFilial.isEmpty())
            tabelas += QStringLiteral(", PRC_REGIAO_FILIAL_PRC_FILIAL");
        if (f.cdCtrDepo > 0 || f.cdFilialDepo > 0)
            tabelas = QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, V_PRC_FILIAL_DEPOSITO");
        if (porPedido)
            tabelas = QStringLiteral("GLB_USU_FILIAL, PRC_FILIAL, PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL ");
        if (!f.listaGrpPreco.isEmpty())
            tabelas += QStringLiteral(", EST_PRECIFICACAO_GRP_PRECO_FILIAL");

        // Each of the group, bandeira and pedido blocks assigns criterio rather than appending, so
        // of the three only the last that applies is kept. Each ends in " AND " so that the user
        // join below follows it directly.
        if (porGrupo) {
            criterio = QStringLiteral("PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP ")
                       + QStringLiteral(" AND PRC_FILIAL.CD_FILIAL = PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL ")
                       + QStringLiteral(" AND GLB_USU_FILIAL.CD_USU = GLB_USU_PRC_GRP_ECON.CD_USU")
                       + QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = GLB_USU_PRC_GRP_ECON.CD_GRP_ECON");
            if (f.cdGrpEcon > 0)
                criterio += QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = ") + num(f.cdGrpEcon);
            else if (!trimBlanks(f.listaGrpEcon).isEmpty())
                criterio += QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN ( ") + f.listaGrpEcon
                            + QLatin1Char(')');
            criterio += QStringLiteral(" AND ");
        }
        if (porBandeira) {
            criterio = QStringLiteral("PRC_FILIAL.CD_EMP = PRC_BANDEIRA_PRC_FILIAL.CD_EMP ")
                       + QStringLiteral(" AND PRC_FILIAL.CD_FILIAL = PRC_BANDEIRA_PRC_FILIAL.CD_FILIAL ");
            if (f.cdBandeira > 0)
                criterio += QStringLiteral(" AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA= ") + num(f.cdBandeira);
            else if (!trimBlanks(f.listaBandeiras).isEmpty())
                criterio += QStringLiteral(" AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA IN ( ") + f.listaBandeiras
                            + QLatin1Char(')');
            criterio += QStringLiteral(" AND ");
        }
        if (porPedido) {
            criterio = QStringLiteral("PRC_FILIAL.CD_EMP = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_EMP ")
                       + QStringLiteral(" AND PRC_FILIAL.CD_FILIAL = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_FILIAL ")
                       + QStringLiteral(" AND PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_CTR IN ( ") + f.listaPedEletr
                       + QLatin1Char(')') + QStringLiteral(" AND ");
        }

        // Whatever came before, the result is limited to branches that GLB_USU_FILIAL links to the
        // current user gCdUsuario in company gCdEmp.
        criterio += QStringLiteral(" GLB_USU_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND")
                    + QStringLiteral(" GLB_USU_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND")
                    + QStringLiteral(" GLB_USU_FILIAL.CD_EMP =") + num(gCdEmp)
                    + QStringLiteral(" AND GLB_USU_FILIAL.CD_USU =") + num(gCdUsuario);
        if (f.incluiInativas == 0)
            criterio += QStringLiteral(" AND PRC_FILIAL.STS_FILIAL=0");
        if (f.polo == -1)
            criterio += QStringLiteral(" AND TELE_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND")
                        + QStringLiteral(" TELE_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL")
                        + QStringLiteral(" AND TELE_PRC_FILIAL.FILIAL_POLO=1");
        if (!f.listaRegiaoFiscal.isEmpty())
            criterio += QStringLiteral(" AND PRC_REGIAO_FISCAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND")
                        + QStringLiteral(" PRC_REGIAO_FISCAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL")
                        + QStringLiteral(" AND PRC_REGIAO_FISCAL_PRC_FILIAL.CD_REGIAO_FISCAL IN (")
                        + f.listaRegiaoFiscal + QLatin1Char(')');
        if (!f.listaRegiaoFilial.isEmpty())
            criterio += QStringLiteral(" AND PRC_REGIAO_FILIAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND")
                        + QStringLiteral(" PRC_REGIAO_FILIAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL")
                        + QStringLiteral(" AND PRC_REGIAO_FILIAL_PRC_FILIAL.CD_REGIAO_FILIAL IN (")
                        + f.listaRegiaoFilial + QLatin1Char(')');
        if (f.operadorLog == -1)
            criterio += QStringLiteral(" AND PRC_FILIAL.FLAG_OPERADOR_LOG=0");
        if (f.cdFilialDepo > 0)
            criterio += QStringLiteral(" AND PRC_FILIAL.CD_EMP = V_PRC_FILIAL_DEPOSITO.CD_EMP AND")
                        + QStringLiteral(" PRC_FILIAL.CD_FILIAL = V_PRC_FILIAL_DEPOSITO.CD_FILIAL")
                        + QStringLiteral(" AND CD_FILIAL_DEPO = ") + num(f.cdFilialDepo);
        if (!f.listaGrpPreco.isEmpty())
            criterio += QStringLiteral(" AND EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND")
                        + QStringLiteral(" EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL")
                        + QStringLiteral(" AND EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_GRUPO IN (") + f.listaGrpPreco
                        + QLatin1Char(')');
        if (f.cdCtrDepo > 0)
            criterio += QStringLiteral(" AND PRC_FILIAL.CD_EMP = V_PRC_FILIAL_DEPOSITO.CD_EMP AND")
                        + QStringLiteral(" PRC_FILIAL.CD_FILIAL = V_PRC_FILIAL_DEPOSITO.CD_FILIAL")
                        + QStringLiteral(" AND CD_CTR_DEPO = ") + num(f.cdCtrDepo);
        if (f.analiseDre == 1)
            criterio += QStringLiteral(" AND PRC_FILIAL.FLAG_ANALISE_DRE = 1");
        // condicaoExtra is appended after a blank with no connector, so it must start with its own
        // AND.
        if (!trimBlanks(f.condicaoExtra).isEmpty())
            criterio += QLatin1Char(' ') + f.condicaoExtra;
    }
    // This applies whether or not todas is set. With todas the criterion is still empty, so no AND
    // is added and the species condition stands alone.
    if (f.especie1 != 0) {
        if (!trimBlanks(criterio).isEmpty())
            criterio += QStringLiteral(" AND ");
        criterio += QStringLiteral(" PRC_FILIAL.ESPECIE_FILIAL = 1");
    }

    SqlListaFiliais sql;
    sql.tabelas = tabelas;
    sql.criterio = criterio;
    sql.ordem = QStringLiteral(" PRC_FILIAL.ORDEM_LST_FILIAL");
    // With mostraCgc 1, the text joins the branch code, passed through DBO.F_PAD_STRING, with the
    // CGC, falling back to NM_FANT when that expression is null. ordemLista stays empty then.
    // Otherwise the list name falls back to NM_FANT, the item data also carries ORDEM_LST_FILIAL,
    // and the ordering is passed on to the filler.
    if (f.mostraCgc == 1) {
        sql.campo = QStringLiteral("ISNULL((DBO.F_PAD_STRING(convert(varchar,PRC_FILIAL.CD_FILIAL,10),'0',4,0)+ ' / ' "
                                   "+ PRC_FILIAL.CGC),NM_FANT) NM_FANT");
        sql.campoItemData = QStringLiteral("PRC_FILIAL.CD_FILIAL ");
    } else {
        sql.campo = QStringLiteral("ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT");
        sql.campoItemData = QStringLiteral("PRC_FILIAL.CD_FILIAL , PRC_FILIAL.ORDEM_LST_FILIAL ");
        sql.ordemLista = sql.ordem;
    }
    // The globals receive the same parts that the function returns.
    gStrTabelas = sql.tabelas;
    gStrCriterio = sql.criterio;
    gStrOrdem = sql.ordem;
    return sql;
}

SqlComboFiliais montaSqlComboFiliais(qint16 filialMatriz, qint16 operadorLog, qint16 especie1, qint16 matrizGrpEcon,
                                     qint16 usaFiltrosMatriz, const QString &condicaoExtra, qint16 todas)
{
    SqlComboFiliais sql;
    if (todas != 0) {
        sql.tabelas = QStringLiteral(" PRC_FILIAL F ");
    } else {
        // Joins the user's branches to their economic groups and to the user's group links. Only
        // active branches are taken, unless todas is set.
        sql.tabelas = QStringLiteral("GLB_USU_FILIAL u ") + QStringLiteral(" INNER JOIN PRC_FILIAL f ON ")
                      + QStringLiteral("  U.CD_EMP = F.CD_EMP AND ") + QStringLiteral("  U.CD_FILIAL = F.CD_FILIAL ")
                      + QStringLiteral(" INNER JOIN PRC_GRP_ECON_PRC_FILIAL e ON") + QStringLiteral(" F.CD_FILIAL = E.CD_FILIAL")
                      + QStringLiteral(" INNER JOIN GLB_USU_PRC_GRP_ECON  ge ON")
                      + QStringLiteral(" E.CD_GRP_ECON = GE.CD_GRP_ECON");
        sql.criterio = QStringLiteral("  U.CD_USU = GE.CD_USU") + QStringLiteral(" AND U.CD_EMP =") + num(gCdEmp)
                       + QStringLiteral(" AND U.CD_USU =") + num(gCdUsuario) + QStringLiteral(" AND F.STS_FILIAL=0");
    }
    // Every term starts with " AND ". While the criterion is still empty (todas set), the first
    // term loses that prefix. For example, todas 1 with especie1 1 gives the criterion
    // "ESPECIE_FILIAL = 1".
    QStringList terms;
    if (especie1 != 0) {
        terms << QStringLiteral(" AND ESPECIE_FILIAL = 1");
    } else if (usaFiltrosMatriz == -1) {
        if (filialMatriz != -1)
            terms << QStringLiteral(" AND F.FILIAL_MTZ =") + num(filialMatriz);
        if (operadorLog != -1)
            terms << QStringLiteral(" AND F.FLAG_OPERADOR_LOG =1");
        if (matrizGrpEcon != -1)
            terms << QStringLiteral(" AND F.FILIAL_MTZ_GRP_ECON =") + num(matrizGrpEcon);
    } else {
        terms << QStringLiteral(" AND ESPECIE_FILIAL IN( 0,1 )");
    }
    for (const QString &term : terms) {
        if (sql.criterio.isEmpty())
            sql.criterio = term.mid(QStringLiteral(" AND ").size());
        else
            sql.criterio += term;
    }
    // condicaoExtra is appended after two blanks with no connector.
    if (!condicaoExtra.isEmpty())
        sql.criterio += QStringLiteral("  ") + condicaoExtra;
    // Only the ordering goes to the globals here; the tables and criterion come back in the
    // result.
    gStrOrdem = QStringLiteral(" F.ORDEM_LST_FILIAL");
    return sql;
}

// ---- display texts ---------------------------------------------------------------------------

QString BuscaDadosFilial(quint8 formato, qint32 cdFilial, const QString &cgc)
{
    // The field list, tables and criterion are left in the shared globals as well as being used
    // for the query.
    gStrCampos = QStringLiteral("PRC_FILIAL.RZ_FILIAL,") + QStringLiteral(" PRC_FILIAL.NM_FANT,  ")
                 + QStringLiteral(" PRC_FILIAL.TEL,") + QStringLiteral(" PRC_FILIAL.CD_FILIAL,")
                 + QStringLiteral(" PRC_FILIAL.END_FILILAL,") + QStringLiteral(" PRC_FILIAL.CGC");
    gStrTabelas = QStringLiteral("PRC_FILIAL");
    gStrCriterio = QStringLiteral("PRC_FILIAL.CD_EMP=") + num(gCdEmp);
    // Without a CGC prefix, the branch is looked up by code, where cdFilial 0 means the current
    // gCdFilial. With a prefix, it matches any branch whose CGC starts with it.
    if (trimBlanks(cgc).isEmpty()) {
        gStrCriterio += QStringLiteral(" AND PRC_FILIAL.CD_FILIAL=") + num(cdFilial == 0 ? gCdFilial : cdFilial);
    } else {
        // The typed prefix enters the statement as the text of a literal, apostrophes doubled.
        QString prefix = cgc;
        prefix.replace(QLatin1Char('\''), QStringLiteral("''"));
        gStrCriterio += QStringLiteral(" AND PRC_FILIAL.CGC LIKE '") + prefix + QStringLiteral("%'");
    }
    Recordset rs;
    // A failed open, or a lookup that finds no branch, returns empty text.
    if (!AbreRecordset(rs, gStrTabelas, gStrCampos, gStrCriterio, QString(), false, false, QString(), false))
        return QString();

    // joined reads a null as empty text, for parts of combined texts. alone raises error 94 on a
    // null, for forms that show a single field.
    auto joined = [&](const char *name) { return valueText(rs.value(QString::fromLatin1(name))); };
    auto alone = [&](const char *name) {
        const QVariant &v = rs.value(QString::fromLatin1(name));
        if (v.isNull())
            raiseNull();
        return valueText(v);
    };
    // Form 5 pads the code to three digits, so branch 7 gives "007 - " followed by RZ_FILIAL. Form
    // 8 masks the CGC through formatPlaceholders. Any form not listed here, such as 1, 2, 4 or 6,
    // shows NM_FANT alone.
    switch (formato) {
    case 0: return joined("RZ_FILIAL") + QStringLiteral(" - FONE: ") + joined("TEL");
    case 3: return alone("RZ_FILIAL");
    case 5: {
        const qint32 code = toLong(rs.value(QStringLiteral("CD_FILIAL")));
        return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')) + QStringLiteral(" - ") + joined("RZ_FILIAL");
    }
    case 7: return joined("NM_FANT") + QStringLiteral(" - ") + joined("END_FILILAL");
    case 8:
        return joined("NM_FANT") + QStringLiteral(" - ")
               + formatPlaceholders(joined("CGC"), QStringLiteral("&&.&&&.&&&/&&&&-&&"));
    case 9: return joined("RZ_FILIAL") + QStringLiteral(" - ") + joined("CGC");
    case 10: return alone("CGC");
    default: return alone("NM_FANT");
    }
}

QString BuscaNomeUsuario(qint32 cdUsuario)
{
    QString nome;
    // Each error goes to TrataErro. When it returns true the query runs again; when it returns
    // false the name is returned as it stands, which is empty here. A missing connection is raised
    // as an error too, so it takes the same path.
    for (;;) {
        try {
            gSQL = QStringLiteral("SELECT GLB_USU.NM_USU FROM GLB_USU WHERE GLB_USU.CD_USU=") + num(cdUsuario);
            if (!gConexao)
                throw RunTimeError(RunTimeErrorNumber::Fail, programErrorSource(), QStringLiteral("Connection closed"));
            Recordset rs = gConexao->openRecordset(gSQL);
            if (rs.recordCount() > 0) {
                rs.moveFirst();
                // The first field is trimmed of blanks and cut to 20 characters. When no row is
                // found the name is "Não definido".
                nome = trimBlanks(rs.field(0).text()).left(20);
            } else {
                nome = QStringLiteral("Não definido");
            }
            return nome;
        } catch (const RunTimeError &erro) {
            bool escolheuConexao = false;
            if (TrataErro(erro, true, false, false, escolheuConexao, false, QString()))
                continue;
            return nome;
        }
    }
}
