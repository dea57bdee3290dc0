#pragma once
// What the generic registration window GLB_COMUM knows without its widgets: the parameter text
// that describes the table, the statements of its listing, record load, save, delete and in-use
// check, the grid's cells and the copy text.
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>
#include <optional>

class FlexGridModel;

// The members the parameter text sets (InicializaVariaveis).
struct ComumParametros {
    QString mNomeEntidade;
    QString mTitulo;
    QString mArtigo;
    QString mTabela;
    QString mCampoCodigo;
    QString mMascaraCodigo;
    QString mCampoDescricao;
    QString mTamanhoDescricao;
    quint8 mSemEmpresa = 0;
    bool mCamposExtras = false;
    bool mManterCaixa = false;
    QString mAspasCodigo; // "'" for a text code (the mask holds "&"), empty for a numeric one
};

// Splits `parametros` at every "," and stores the items in order. Fewer than ten items raise
// error 9 at the first missing one (the items before it are stored); item 8 that is not a number
// raises 13 and one outside 0 to 255 raises 6; items 9 and 10 that are not Booleans (true/false
// in words, or a number) raise 13.
void aplicaParametrosComum(const QString &parametros, ComumParametros &p);

// A Boolean item: true or false in words (either language), or a number where non-zero is true.
bool booleanoParametro(const QString &texto);

// The tables with extra fields, and the one with extra insert columns.
namespace ComumTabela {
inline QString tpForn() { return QStringLiteral("PG_TP_FORN"); }
inline QString banco() { return QStringLiteral("BC_BANCO"); }
inline QString grupoEconomico() { return QStringLiteral("PRC_GRP_ECON"); }
inline QString papel() { return QStringLiteral("EST_ARV_MERC_PAPEL"); }
inline QString regiaoFiscal() { return QStringLiteral("PRC_REGIAO_FISCAL"); }
inline QString especialidades() { return QStringLiteral("GLB_ESPECIALIDADES"); }
inline QString descClasCliente() { return QStringLiteral("EST_PROD_PRECO_DESC_CLAS_CLIENTE"); }
inline QString prateleira() { return QStringLiteral("EST_PROD_PRT"); }
inline QString gaveta() { return QStringLiteral("EST_PROD_GVT"); }
} // namespace ComumTabela

// Whether the table is one of the six with extra fields.
bool temCamposExtras(const QString &tabela);
// The columns the record load reads beyond code and description (extra fields on).
QStringList colunasExtras(const QString &tabela);

// The mask of the code with every "#" made "0" (the listing's and the load's format).
QString mascaraFormato(const QString &mascara);
// Qt's input mask for a text code's mask ("#" digit, "&" any character), both optional.
QString mascaraEntradaTexto(const QString &mascara);

// The code as a cell shows it: a numeric code zero-padded by the mask (never cut), a text code as
// it is stored.
QString codigoFormatado(const QVariant &codigo, const ComumParametros &p);

// The listing's statement, its headers and its cells.
QString sqlListagem(const ComumParametros &p, qint32 cdEmp);
bool listagemRegiaoFiscal(const ComumParametros &p);
QStringList cabecalhosListagem(const ComumParametros &p);
QStringList celulasListagem(const Recordset &rs, const ComumParametros &p);

// The company part of a condition ("CD_EMP = 1 AND "), empty for a table without company column.
QString condicaoEmpresa(const ComumParametros &p, qint32 cdEmp);
// "code = value": a numeric code as its number (the leading number of the text, 0 for none), a
// text code as a text literal of the code given.
QString condicaoCodigo(const ComumParametros &p, const QString &codigo);
// The code's value as a statement writes it.
QString valorCodigo(const ComumParametros &p, const QString &codigo);

// Numeric value of a text: its leading number, blanks ignored, 0 when there is none.
double valorNumerico(const QString &texto);

// The in-use check of a delete (EST_PROD_PRT, EST_PROD_GVT): the tables joined and the condition;
// nothing for the other tables.
struct ConsultaEmUso {
    QString campos;
    QString tabelas;
    QString criterio;
};
std::optional<ConsultaEmUso> consultaEmUso(const QString &tabela, qint32 cdEmp, const QString &codigo);

// The grid's copy text: every row from the header, cells joined by tabs (no tab while the row's
// text so far is blank), each row followed by CR LF LF.
QString textoCopiaComum(const FlexGridModel &grid);

// Texts of the window.
inline QString msgDadosCopiadosComum()
{
    return QStringLiteral("Os dados foram copiados para memória ! Você já pode descarregar no Excel !");
}
QString msgPesquisaComum(const QString &titulo);
inline QString msgSalvarRegistro() { return QStringLiteral("Deseja salvar o registro atual?"); }
inline QString msgGravacaoNaoConcluida() { return QStringLiteral("Gravação de registro não concluída!"); }
inline QString msgSairSemSalvar() { return QStringLiteral("Registro não foi Salvo Deseja Realmente Sair?"); }
inline QString msgRegistroEmUso()
{
    return QStringLiteral("Não foi possivel excluir o registro. Registro em uso, para prosseguir com a excluisão, "
                          "revise os produtos vinculados.");
}
inline QString msgQuantidadeMinimaBoleto()
{
    return QStringLiteral("Por padrão a quantidade minima de notas fiscais a serem impressas no boleto é de 0(zero).");
}
QString msgNomeInvalido(const ComumParametros &p);
QString msgCodigoInvalido(const ComumParametros &p);
QString msgConfirmaExclusao(const ComumParametros &p);
