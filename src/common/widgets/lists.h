#pragma once
// The selection lists of the windows: list boxes filled from a query or from a table, the
// economic groups and branches lists, the branch drop-down, the selected codes joined for SQL,
// select-all and single choice. Their statements are built by the plain functions of
// common/lists.h, which can be checked without a database or a display.
#include "common/lists.h"
#include "platform/ui/data_combo.h"
#include "platform/ui/list_box.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// Fills the list with the economic groups the user may see (montaSqlGruposEconomicos).
void CarregaGruposEconomicos(ListBox &lista, qint32 cdUsuario, bool selecionado = false,
                             const QString &condicaoExtra = QString(), bool todos = false);

// Fills the list with the branches the filters let through (montaSqlListaFiliais).
void CarregaListaFiliais(ListBox &lista, const FiltrosListaFiliais &filtros);
void CarregaListaFiliais(ListBox &lista, qint16 cdGrpEcon = 0, bool selecionado = false,
                         const QString &condicaoExtra = QString(), qint16 operadorLog = 0, qint16 todas = 0,
                         qint16 especie1 = 0, const QString &listaGrpEcon = QString(), qint16 polo = 0,
                         const QString &listaRegiaoFiscal = QString(), qint16 cdBandeira = 0,
                         const QString &listaBandeiras = QString(), qint16 cdFilialDepo = 0, qint16 cdCtrDepo = 0,
                         const QString &listaPedEletr = QString(), qint16 mostraCgc = 0,
                         const QString &listaGrpPreco = QString(), const QString &listaRegiaoFilial = QString(),
                         qint16 analiseDre = 0, qint16 incluiInativas = 0);

// Fills the branch drop-down (montaSqlComboFiliais).
void CarregaComboFiliais(DataCombo &combo, qint16 filialMatriz = -1, qint16 operadorLog = -1, qint16 especie1 = 0,
                         qint16 matrizGrpEcon = -1, qint16 usaFiltrosMatriz = -1,
                         const QString &condicaoExtra = QString(), const QVariant &reservado = QVariant(),
                         qint16 todas = 0);
