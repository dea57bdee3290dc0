#pragma once
// The selection lists of the windows: list boxes filled from a query or from a table, the
// economic groups a user may see, the branches the user may work with (with their many optional
// filters), the branch drop-down, the selected codes joined for SQL, select-all and single
// choice, and the display texts of a branch and of a user.
//
// The statement texts are built by plain functions (the *Sql helpers) that the fillers use, so
// they can be checked without a database.
#include "platform/ui/data_combo.h"
#include "platform/ui/list_box.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// ---- list fillers ----------------------------------------------------------------------------

// The statement of CarregaListaSQL.
QString listaSqlText(const QString &tabelas, const QString &campo, const QString &campoItemData,
                     const QString &condicao, const QString &ordem, bool semDistinct);

// Clears the list and fills it from the query: item text the first column trimmed, in capitals
// (or in proper-name case), item data the second column when `campoItemData` is given, every
// item selected when `selecionado`. The first item becomes current, which runs the list's click.
void CarregaListaSQL(ListBox &lista, const QString &tabelas, const QString &campo, const QString &campoItemData,
                     const QString &condicao, const QString &ordem, bool selecionado = false, bool semDistinct = false,
                     bool nomeProprio = false);

// Clears the list and adds, in row order, every row whose column 0 is not blank, with column 1
// (when not empty) as item data. A table of a single row loads that row.
void CarregaListaArray(ListBox &lista, const QList<QStringList> &matriz, bool selecionado = false);

// The item data of the selected items joined by "," in list order, in parentheses unless
// `semParenteses`; empty text when nothing is selected.
QString MontaListaSelecionados(const ListBox &lista, bool semParenteses = false);

// Every item selected or deselected; the first item becomes current.
void MarcaTodosLista(ListBox &lista, bool marcar);

// Deselects every selected item whose item data differs from that of item `indice`.
void DesmarcaOutrosItensLista(ListBox &lista, int indice);

// ---- economic groups -------------------------------------------------------------------------

// Sets gStrTabelas, gStrCriterio and gStrOrdem for the groups list.
void montaSqlGruposEconomicos(qint32 cdUsuario, const QString &condicaoExtra, bool todos);

void CarregaGruposEconomicos(ListBox &lista, qint32 cdUsuario, bool selecionado = false,
                             const QString &condicaoExtra = QString(), bool todos = false);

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

void CarregaListaFiliais(ListBox &lista, const FiltrosListaFiliais &filtros);
void CarregaListaFiliais(ListBox &lista, qint16 cdGrpEcon = 0, bool selecionado = false,
                         const QString &condicaoExtra = QString(), qint16 operadorLog = 0, qint16 todas = 0,
                         qint16 especie1 = 0, const QString &listaGrpEcon = QString(), qint16 polo = 0,
                         const QString &listaRegiaoFiscal = QString(), qint16 cdBandeira = 0,
                         const QString &listaBandeiras = QString(), qint16 cdFilialDepo = 0, qint16 cdCtrDepo = 0,
                         const QString &listaPedEletr = QString(), qint16 mostraCgc = 0,
                         const QString &listaGrpPreco = QString(), const QString &listaRegiaoFilial = QString(),
                         qint16 analiseDre = 0, qint16 incluiInativas = 0);

// The tables and condition of the branch drop-down; also writes gStrOrdem.
struct SqlComboFiliais {
    QString tabelas;
    QString criterio;
};
SqlComboFiliais montaSqlComboFiliais(qint16 filialMatriz, qint16 operadorLog, qint16 especie1, qint16 matrizGrpEcon,
                                     qint16 usaFiltrosMatriz, const QString &condicaoExtra, qint16 todas);

void CarregaComboFiliais(DataCombo &combo, qint16 filialMatriz = -1, qint16 operadorLog = -1, qint16 especie1 = 0,
                         qint16 matrizGrpEcon = -1, qint16 usaFiltrosMatriz = -1,
                         const QString &condicaoExtra = QString(), const QVariant &reservado = QVariant(),
                         qint16 todas = 0);

// The display text of one branch in the given form; empty when no branch is found.
QString BuscaDadosFilial(quint8 formato, qint32 cdFilial = 0, const QString &cgc = QString());

// The user's name, trimmed and cut to 20 characters, or "Não definido".
QString BuscaNomeUsuario(qint32 cdUsuario);
