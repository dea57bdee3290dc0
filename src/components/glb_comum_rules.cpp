/*
 * Parses the comma-separated parameter text of the generic registration window and derives from it
 * the listing SQL, headers and cells, the code formats and masks, the record criteria and the
 * messages. Each function is pure over ComumParametros plus the company number, and the window
 * calls them in turn. Parse failures are thrown as RunTimeError numbers 9, 13 and 6.
 */
#include "components/glb_comum_rules.h"

#include "platform/core/run_time_error.h"
#include "platform/db/sql_literal.h"
#include "platform/text/vb_format.h"
#include "platform/ui/flex_grid.h"

#include <cmath>

namespace {

constexpr qint32 kSubscriptOutOfRange = 9;
constexpr qint32 kTypeMismatch = 13;
constexpr qint32 kOverflow = 6;

[[noreturn]] void raise(qint32 number, const char *text)
{
    throw RunTimeError(number, programErrorSource(), QString::fromLatin1(text));
}

QString item(const QStringList &items, int index)
{
    // Only the upper bound needs a check, since callers pass fixed non-negative indices.
    if (index >= items.size())
        raise(kSubscriptOutOfRange, "Subscript out of range");
    return items.at(index);
}

QString regimeTexto(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Values 0 to 4 have captions; any other number or NULL gives an empty cell.
    switch (value.toLongLong()) {
    case 0: return QStringLiteral("Não definido");
    case 1: return QStringLiteral("Simples Nacional");
    case 2: return QStringLiteral("Simples Nacional - Excesso");
    case 3: return QStringLiteral("Lucro Presumido");
    case 4: return QStringLiteral("Lucro Real");
    default: return QString();
    }
}

QString flagTexto(const QVariant &value)
{
    // Only a trimmed "0" or "1" has a caption; any other value shows blank.
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text == QLatin1String("0"))
        return QStringLiteral("Não");
    if (text == QLatin1String("1"))
        return QStringLiteral("Sim");
    return QString();
}

QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

bool booleanoParametro(const QString &texto)
{
    // Case and surrounding blanks are ignored for the words; other text must be numeric, and any
    // nonzero number, such as "-1", reads as true.
    const QString word = texto.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("verdadeiro"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("falso"))
        return false;
    if (!Vb::isNumeric(texto))
        raise(kTypeMismatch, "Type mismatch");
    return Vb::cDbl(texto) != 0;
}

void aplicaParametrosComum(const QString &parametros, ComumParametros &p)
{
    // Items 0 to 9 are required, so fewer than ten items raise 9; item 10 is optional.
    const QStringList items = parametros.split(QLatin1Char(','));
    p.mNomeEntidade = item(items, 0);
    p.mTitulo = item(items, 1);
    p.mArtigo = item(items, 2);
    p.mTabela = item(items, 3);
    p.mCampoCodigo = item(items, 4);
    p.mMascaraCodigo = item(items, 5);
    // A '&' anywhere in the mask marks the code as text, quoted with an apostrophe in SQL.
    p.mAspasCodigo = p.mMascaraCodigo.contains(QLatin1Char('&')) ? QStringLiteral("'") : QString();
    p.mCampoDescricao = item(items, 6);
    p.mTamanhoDescricao = item(items, 7);
    const QString semEmpresa = item(items, 8);
    if (!Vb::isNumeric(semEmpresa))
        raise(kTypeMismatch, "Type mismatch");
    // Rounded with the current rounding mode (by default half to even, so "2.5" gives 2), then
    // limited to 0..255 or raising 6.
    const double number = std::nearbyint(Vb::cDbl(semEmpresa));
    if (number < 0 || number > 255)
        raise(kOverflow, "Overflow");
    p.mSemEmpresa = quint8(number);
    p.mCamposExtras = booleanoParametro(item(items, 9));
    // A missing eleventh item leaves the case mode off.
    p.mManterCaixa = items.size() > 10 ? booleanoParametro(items.at(10)) : false;
}

bool temCamposExtras(const QString &tabela)
{
    // The tables with extra columns are exactly those listed in colunasExtras.
    return !colunasExtras(tabela).isEmpty();
}

QStringList colunasExtras(const QString &tabela)
{
    if (tabela == ComumTabela::tpForn())
        return {QStringLiteral("TP_FORN")};
    if (tabela == ComumTabela::banco())
        return {QStringLiteral("STS_BANCO"), QStringLiteral("QTD_NF_IMPRESSAO_BOLETO")};
    if (tabela == ComumTabela::grupoEconomico())
        return {QStringLiteral("STS_GRP_ECON")};
    if (tabela == ComumTabela::papel())
        return {QStringLiteral("TP_PAPEL")};
    if (tabela == ComumTabela::regiaoFiscal())
        return {QStringLiteral("TIPO_REGIME_EMPRESA"), QStringLiteral("FLAG_FRETE_BASE_ICMS"),
                QStringLiteral("FLAG_GERAR_IMPOSTO_RETIDO")};
    if (tabela == ComumTabela::especialidades())
        return {QStringLiteral("SIGLA"), QStringLiteral("CD_ESPECIALIDADE")};
    return {};
}

QString mascaraFormato(const QString &mascara)
{
    QString out = mascara;
    // Each '#' becomes the Format digit '0', so "####" pads 7 to "0007".
    out.replace(QLatin1Char('#'), QLatin1Char('0'));
    return out;
}

QString mascaraEntradaTexto(const QString &mascara)
{
    QString out;
    // '#' becomes a required digit '0' in the Qt input mask and '&' an optional character 'x'; any
    // other character is escaped so it stays literal, so "&&-##" gives "xx\-00".
    for (QChar c : mascara) {
        if (c == QLatin1Char('#'))
            out += QLatin1Char('0');
        else if (c == QLatin1Char('&'))
            out += QLatin1Char('x');
        else
            out += QLatin1Char('\\') + c; // any other character stands for itself
    }
    return out;
}

QString codigoFormatado(const QVariant &codigo, const ComumParametros &p)
{
    if (codigo.isNull())
        return QString();
    // A text code is shown as stored, without the mask.
    if (!p.mAspasCodigo.isEmpty())
        return codigo.toString();
    const QString pattern = mascaraFormato(p.mMascaraCodigo);
    // A code read as text is first reduced to its numeric value, truncated to an integer, and then
    // formatted.
    if (codigo.metaType().id() == QMetaType::QString)
        return Vb::format(qint64(valorNumerico(codigo.toString())), pattern);
    return Vb::formatValue(codigo, pattern);
}

bool listagemRegiaoFiscal(const ComumParametros &p)
{
    return p.mCamposExtras && p.mTabela == ComumTabela::regiaoFiscal();
}

QString sqlListagem(const ComumParametros &p, qint32 cdEmp)
{
    // Code field CD, description DS, table T, company 5 and mSemEmpresa 0 give "SELECT CD, DS FROM
    // T WHERE CD_EMP = 5 ORDER BY DS".
    QString sql = QStringLiteral("SELECT ") + p.mCampoCodigo + QStringLiteral(", ") + p.mCampoDescricao;
    // The fiscal-region listing adds three columns, with a NULL regime read as 0.
    if (listagemRegiaoFiscal(p))
        sql += QStringLiteral(", ISNULL(TIPO_REGIME_EMPRESA, 0) AS TP_REGIME, FLAG_FRETE_BASE_ICMS, "
                              "FLAG_GERAR_IMPOSTO_RETIDO");
    sql += QStringLiteral(" FROM ") + p.mTabela;
    if (p.mSemEmpresa == 0)
        sql += QStringLiteral(" WHERE CD_EMP = ") + QString::number(cdEmp);
    sql += QStringLiteral(" ORDER BY ") + p.mCampoDescricao;
    return sql;
}

QStringList cabecalhosListagem(const ComumParametros &p)
{
    if (listagemRegiaoFiscal(p))
        return {QStringLiteral("Código"), QStringLiteral("Descrição") + blanks(112), QStringLiteral("Regime Tributário"),
                QStringLiteral("Compõe frete na base ICMS?"), QStringLiteral("Gera imposto retido?") + blanks(27)};
    return {QStringLiteral("Código"), QStringLiteral("Descrição") + blanks(p.mCamposExtras ? 244 : 248)};
}

QStringList celulasListagem(const Recordset &rs, const ComumParametros &p)
{
    const QVariant descricao = rs.value(1);
    QStringList cells{codigoFormatado(rs.value(0), p), descricao.isNull() ? QString() : descricao.toString()};
    if (listagemRegiaoFiscal(p))
        cells << regimeTexto(rs.value(2)) << flagTexto(rs.value(3)) << flagTexto(rs.value(4));
    return cells;
}

double valorNumerico(const QString &texto)
{
    return Vb::val(texto);
}

QString condicaoEmpresa(const ComumParametros &p, qint32 cdEmp)
{
    // Ends with " AND " so that condicaoCodigo can follow it directly.
    return p.mSemEmpresa == 0 ? QStringLiteral("CD_EMP = %1 AND ").arg(cdEmp) : QString();
}

QString valorCodigo(const ComumParametros &p, const QString &codigo)
{
    if (!p.mAspasCodigo.isEmpty())
        return sqlTextLiteral(codigo);
    // A numeric code is written as its value truncated to an integer, with no quotes.
    return QString::number(qint64(valorNumerico(codigo)));
}

QString condicaoCodigo(const ComumParametros &p, const QString &codigo)
{
    return p.mCampoCodigo + QStringLiteral(" = ") + valorCodigo(p, codigo);
}

std::optional<ConsultaEmUso> consultaEmUso(const QString &tabela, qint32 cdEmp, const QString &codigo)
{
    // Only shelves and drawers have a usage query; the sum of the joined company columns is
    // positive when any joined row exists.
    const QString numero = QString::number(qint64(valorNumerico(codigo)));
    if (tabela == ComumTabela::prateleira()) {
        return ConsultaEmUso{
            QStringLiteral("A.CD_PRT"),
            QStringLiteral("EST_PROD_PRT A"
                           " LEFT JOIN EST_PROD_CPL B ON B.CD_EMP = A.CD_EMP AND B.PRAT = A.CD_PRT"
                           " LEFT JOIN EST_PROD_PRT_PRC_FILIAL C ON C.CD_EMP = A.CD_EMP AND C.CD_PRT = A.CD_PRT"
                           " LEFT JOIN EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL D ON D.CD_EMP = A.CD_EMP AND D.CD_PRT = A.CD_PRT"),
            QStringLiteral("A.CD_EMP = %1 AND A.CD_PRT = %2 AND (ISNULL(B.CD_EMP, 0) + ISNULL(C.CD_EMP, 0) + "
                           "ISNULL(D.CD_EMP, 0)) > 0")
                .arg(cdEmp)
                .arg(numero)};
    }
    if (tabela == ComumTabela::gaveta()) {
        return ConsultaEmUso{
            QStringLiteral("A.CD_GVT"),
            QStringLiteral("EST_PROD_GVT A"
                           " LEFT JOIN EST_PROD_CPL B ON B.CD_EMP = A.CD_EMP AND B.GAV = A.CD_GVT"
                           " LEFT JOIN EST_PROD_GVT_PRC_FILIAL C ON C.CD_EMP = A.CD_EMP AND C.CD_GVT = A.CD_GVT"),
            QStringLiteral("A.CD_EMP = %1 AND A.CD_GVT = %2 AND (ISNULL(B.CD_EMP, 0) + ISNULL(C.CD_EMP, 0)) > 0")
                .arg(cdEmp)
                .arg(numero)};
    }
    return std::nullopt;
}

QString textoCopiaComum(const FlexGridModel &grid)
{
    QString out;
    for (int row = 0; row < grid.rows(); ++row) {
        QString line;
        for (int col = 0; col < grid.cols(); ++col) {
            // A tab goes in only once the line holds non-blank text, so leading empty cells add no
            // separators.
            if (!line.trimmed().isEmpty())
                line += QLatin1Char('\t');
            line += grid.textMatrix(row, col);
        }
        // Each row ends with CR LF followed by one more LF.
        out += line + QStringLiteral("\r\n\n");
    }
    return out;
}

QString msgPesquisaComum(const QString &titulo)
{
    return QStringLiteral("O Formulário Cadastro ") + titulo + QStringLiteral(", ja possue pesquisa interna")
           + QStringLiteral("\r\n")
           + QStringLiteral(" na   parte   inferior   do  formulário,   para  alteração  click duplo na linha")
           + QStringLiteral("\r\n") + QStringLiteral("correspondente a qual deseja alterar.");
}

QString msgNomeInvalido(const ComumParametros &p)
{
    // The article completes the gendered words: "a" gives "Nome da <entity> inválida".
    return QStringLiteral("Nome d") + p.mArtigo + QLatin1Char(' ') + p.mNomeEntidade + QStringLiteral(" inválid")
           + p.mArtigo;
}

QString msgCodigoInvalido(const ComumParametros &p)
{
    return QStringLiteral("Código d") + p.mArtigo + QLatin1Char(' ') + p.mNomeEntidade + QStringLiteral(" inválid")
           + p.mArtigo;
}

QString msgConfirmaExclusao(const ComumParametros &p)
{
    return QStringLiteral("Confirma exclusão d") + p.mArtigo + QLatin1Char(' ') + p.mNomeEntidade + QLatin1Char('?');
}
