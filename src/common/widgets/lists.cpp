/*
 * Fills list boxes and drop-downs from queries or string tables and reads list selections back.
 * The economic-group and branch loaders build their SQL through the montaSql functions and hand
 * its parts to CarregaListaSQL or CarregaDataCombo. CarregaGruposEconomicos depends on
 * montaSqlGruposEconomicos leaving its parts in the globals gStrTabelas, gStrCriterio and
 * gStrOrdem, which are read right after it.
 */
#include "common/widgets/lists.h"

#include "common/globals.h"
#include "common/sql_routines.h"
#include "common/widgets/grid_routines.h"
#include "platform/db/recordset.h"

void CarregaListaSQL(ListBox &lista, const QString &tabelas, const QString &campo, const QString &campoItemData,
                     const QString &condicao, const QString &ordem, bool selecionado, bool semDistinct,
                     bool nomeProprio)
{
    lista.clearList();
    const QString sql = listaSqlText(tabelas, campo, campoItemData, condicao, ordem, semDistinct);
    Recordset rs;
    // Only the ready statement is passed; when the open fails the list stays empty.
    if (AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, sql, false)) {
        const bool withData = !campoItemData.isEmpty();
        for (int row = 0; row < rs.recordCount(); ++row) {
            const int index = lista.addEntry(listEntryText(rs.valueAt(row, 0), nomeProprio));
            if (withData)
                lista.setItemData(index, listItemData(rs.valueAt(row, 1)));
            if (selecionado)
                lista.setSelected(index, true);
        }
    }
    // The first item becomes current only when there is one.
    if (lista.listCount() > 0)
        lista.setListIndex(0);
}

void CarregaListaArray(ListBox &lista, const QList<QStringList> &matriz, bool selecionado)
{
    lista.clearList();
    // Every row loads, a table of a single row too.
    for (const QStringList &row : matriz) {
        // value() gives empty text for a missing column, so an empty row is skipped and a row
        // without column 1 gets no item data. Blankness is judged on the converted entry text, but
        // the raw text is added.
        const QString text = row.value(0);
        if (listEntryText(text, false).isEmpty())
            continue;
        const int index = lista.addEntry(text);
        const QString data = row.value(1);
        if (data.size() > 0)
            lista.setItemData(index, listItemData(data));
        lista.setSelected(index, selecionado);
    }
}

QString MontaListaSelecionados(const ListBox &lista, bool semParenteses)
{
    QStringList codes;
    for (int i = 0; i < lista.listCount(); ++i)
        if (lista.selected(i))
            codes << QString::number(lista.itemData(i));
    if (codes.isEmpty())
        return QString();
    const QString joined = codes.join(QLatin1Char(','));
    // Selected items with data 3 and 7 give "(3,7)", or "3,7" with semParenteses.
    return semParenteses ? joined : QLatin1Char('(') + joined + QLatin1Char(')');
}

void MarcaTodosLista(ListBox &lista, bool marcar)
{
    // An empty list returns before setting a current item.
    if (lista.listCount() == 0)
        return;
    for (int i = 0; i < lista.listCount(); ++i)
        lista.setSelected(i, marcar);
    lista.setListIndex(0);
}

void DesmarcaOutrosItensLista(ListBox &lista, int indice)
{
    // Items sharing the kept item's data stay selected, duplicates included; item indice itself
    // keeps its state.
    const qint32 kept = lista.itemData(indice);
    for (int i = 0; i < lista.listCount(); ++i)
        if (lista.selected(i) && lista.itemData(i) != kept)
            lista.setSelected(i, false);
}

void CarregaGruposEconomicos(ListBox &lista, qint32 cdUsuario, bool selecionado, const QString &condicaoExtra,
                             bool todos)
{
    lista.clearList();
    // The call leaves the statement's parts in the globals read on the next line.
    montaSqlGruposEconomicos(cdUsuario, condicaoExtra, todos);
    CarregaListaSQL(lista, gStrTabelas, QStringLiteral("NM_GRP_ECON"), QStringLiteral("PRC_GRP_ECON.CD_GRP_ECON"),
                    gStrCriterio, gStrOrdem, selecionado, false, false);
}

void CarregaListaFiliais(ListBox &lista, const FiltrosListaFiliais &filtros)
{
    lista.clearList();
    const SqlListaFiliais sql = montaSqlListaFiliais(filtros);
    CarregaListaSQL(lista, sql.tabelas, sql.campo, sql.campoItemData, sql.criterio, sql.ordemLista,
                    filtros.selecionado, false, false);
    if (lista.listCount() > 0 && lista.listIndex() != 0)
        lista.setListIndex(0);
}

void CarregaListaFiliais(ListBox &lista, qint16 cdGrpEcon, bool selecionado, const QString &condicaoExtra,
                         qint16 operadorLog, qint16 todas, qint16 especie1, const QString &listaGrpEcon, qint16 polo,
                         const QString &listaRegiaoFiscal, qint16 cdBandeira, const QString &listaBandeiras,
                         qint16 cdFilialDepo, qint16 cdCtrDepo, const QString &listaPedEletr, qint16 mostraCgc,
                         const QString &listaGrpPreco, const QString &listaRegiaoFilial, qint16 analiseDre,
                         qint16 incluiInativas)
{
    FiltrosListaFiliais f;
    f.cdGrpEcon = cdGrpEcon;
    f.selecionado = selecionado;
    f.condicaoExtra = condicaoExtra;
    f.operadorLog = operadorLog;
    f.todas = todas;
    f.especie1 = especie1;
    f.listaGrpEcon = listaGrpEcon;
    f.polo = polo;
    f.listaRegiaoFiscal = listaRegiaoFiscal;
    f.cdBandeira = cdBandeira;
    f.listaBandeiras = listaBandeiras;
    f.cdFilialDepo = cdFilialDepo;
    f.cdCtrDepo = cdCtrDepo;
    f.listaPedEletr = listaPedEletr;
    f.mostraCgc = mostraCgc;
    f.listaGrpPreco = listaGrpPreco;
    f.listaRegiaoFilial = listaRegiaoFilial;
    f.analiseDre = analiseDre;
    f.incluiInativas = incluiInativas;
    CarregaListaFiliais(lista, f);
}

void CarregaComboFiliais(DataCombo &combo, qint16 filialMatriz, qint16 operadorLog, qint16 especie1,
                         qint16 matrizGrpEcon, qint16 usaFiltrosMatriz, const QString &condicaoExtra,
                         const QVariant & /*reservado*/, qint16 todas)
{
    const SqlComboFiliais sql =
        montaSqlComboFiliais(filialMatriz, operadorLog, especie1, matrizGrpEcon, usaFiltrosMatriz, condicaoExtra, todas);
    // The order is whatever gStrOrdem holds at the call, and with 0 no text is set; the result is
    // ignored.
    CarregaDataCombo(combo, sql.tabelas, QStringLiteral("F.NM_FILIAL_LISTA NM_FANT, F.CD_FILIAL"), sql.criterio,
                     gStrOrdem, 0);
}
