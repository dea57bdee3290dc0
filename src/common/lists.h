#pragma once
// The selection lists of the windows, their part without widgets: the statements of the list
// fillers (a query's list, the economic groups a user may see, the branches the user may work
// with, with their many optional filters, the branch drop-down), what a filler makes of a value
// read, and the display texts of a branch and of a user. The fillers themselves, which take the
// list controls, are in common/widgets/lists.h.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// ---- list fillers ----------------------------------------------------------------------------

// The statement of CarregaListaSQL.
QString listaSqlText(const QString &tabelas, const QString &campo, const QString &campoItemData,
                     const QString &condicao, const QString &ordem, bool semDistinct);

// An entry's text from a value read: trimmed of blanks, in capitals, or in proper-name case
// (a null then raises error 94).
QString listEntryText(const QVariant &value, bool nomeProprio);
// An entry's item data from a value read: a whole number (numbers rounded half to even, numeric
// text as a number); null, other text and values out of range raise the conversion's errors.
qint32 listItemData(const QVariant &value);

// ---- economic groups -------------------------------------------------------------------------

// Sets gStrTabelas, gStrCriterio and gStrOrdem for the groups list.
void montaSqlGruposEconomicos(qint32 cdUsuario, const QString &condicaoExtra, bool todos);

// ---- branches --------------------------------------------------------------------------------

// The filters of the branch list, in the order of CarregaListaFiliais' arguments 2 to 20.
struct FiltrosListaFiliais {
    qint16 cdGrpEcon = 0;
    bool selecionado = false;
    QString condicaoExtra;
    qint16 operadorLog = 0;
    qint16 todas = 0;
    qint16 especie1 = 0;
    QString listaGrpEcon;
    qint16 polo = 0;
    QString listaRegiaoFiscal;
    qint16 cdBandeira = 0;
    QString listaBandeiras;
    qint16 cdFilialDepo = 0;
    qint16 cdCtrDepo = 0;
    QString listaPedEletr;
    qint16 mostraCgc = 0;
    QString listaGrpPreco;
    QString listaRegiaoFilial;
    qint16 analiseDre = 0;
    qint16 incluiInativas = 0;
};

// The query of the branch list: item text, item data and ordering columns besides the parts.
struct SqlListaFiliais {
    QString tabelas;
    QString criterio;
    QString ordem;
    QString campo;
    QString campoItemData;
    QString ordemLista;   // the ordering passed to the filler (empty with mostraCgc 1)
};

// Builds the branch list's statement parts and writes gStrTabelas, gStrCriterio and gStrOrdem.
SqlListaFiliais montaSqlListaFiliais(const FiltrosListaFiliais &filtros);

// The tables and condition of the branch drop-down; also writes gStrOrdem.
struct SqlComboFiliais {
    QString tabelas;
    QString criterio;
};
SqlComboFiliais montaSqlComboFiliais(qint16 filialMatriz, qint16 operadorLog, qint16 especie1, qint16 matrizGrpEcon,
                                     qint16 usaFiltrosMatriz, const QString &condicaoExtra, qint16 todas);

// The display text of one branch in the given form; empty when no branch is found.
QString BuscaDadosFilial(quint8 formato, qint32 cdFilial = 0, const QString &cgc = QString());

// The user's name, trimmed and cut to 20 characters, or "Não definido".
QString BuscaNomeUsuario(qint32 cdUsuario);
