#pragma once
// The four search set-ups: cost centres, clients, expense and revenue items, suppliers. Each
// describes one search of the suite database, opens the search dialog modally with it and returns
// when the dialog has closed; the choice comes back in gPesqRetorno1 (single pick) or
// gPesqSelecionados (multi pick).
//
// The requests are built by plain functions (the SAP setting passed in as its text), so their
// statement texts are tested without a window.
#include "common/globals.h"

#include <QString>

// One search request as a set-up hands it over.
struct SearchRequest {
    ValueTable criteria;     // for gPesqCriterios
    QString caption;         // Cab_Frm
    QString header;          // CAB_GRID
    QString col1 = QStringLiteral("0");
    QString col2;
    QString campos;          // for gStrCampos
    QString tabelas;         // for gStrTabelas
    QString criterio;        // for gStrCriterio
    qint16 tpCons = 0;
};

// Whether the company setting GLB_PESQUISA_CODIGO_SAP switches the SAP code field on: its
// leading number is not 0.
bool sapCodeSearchOn(const QString &setting);
// The setting's text, read for the main frame at company level.
QString sapCodeSetting();

SearchRequest centroCustoRequest(qint16 tpCons, qint16 cdEmp);
SearchRequest clienteRequest(qint16 tpCons, qint16 semAdmCartao, const QString &origem, bool sap, qint16 cdEmp);
SearchRequest despesaReceitaRequest(qint16 tpCons, qint16 tipo, qint16 cdEmp);
SearchRequest fornecedorRequest(bool multiSelecao, bool incluiInativos, const QString &condicaoExtra, bool sap,
                                qint16 cdEmp);

// The set-ups as the parameters window calls them.
void PesquisaCentroCusto(qint16 tpCons);
void PesquisaCliente(qint16 tpCons, qint16 semAdmCartao, const QString &origem);
void PesquisaDespesaReceita(qint16 tpCons, qint16 tipo);
void PesquisaFornecedor(bool multiSelecao, bool incluiInativos, const QString &condicaoExtra);

// Puts the request into the shared parts (gPesqCriterios, gStrCampos, gStrTabelas,
// gStrCriterio), hands it to the dialog and shows the dialog modally.
void openSearch(const SearchRequest &request);
