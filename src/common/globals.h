#pragma once
// The program's shared state: the working context, the main connection, the connection values
// of the configuration file, the SQL parts and the last statement run. One instance for the run;
// resetGlobals() puts everything back to its state before the start window loaded (tests use it).
#include "platform/db/db_connection.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Working context, fixed by the start window.
extern qint16 gCdEmp;
extern qint16 gCdFilial;
extern qint32 gCdUsuario;

// Main connection of the run.
extern std::shared_ptr<DbConnection> gConexao;
// Link to a store's point-of-sale database, created on first use and kept for the run.
extern std::shared_ptr<DbConnection> gConexaoPDV;

// Configuration file and the chosen database entry (kept in clear in memory).
extern QString gArquivoIni;
extern QString gTipoBanco;
extern QString gServidor;
extern QString gBancoDados;
extern QString gUsuarioBanco;
extern QString gSenhaBanco;
extern qint16 gTipoConexao;
extern qint16 gAutenticaWindows;
extern qint32 gBancoSelecionado;
// Whether the loaded entry has opened the main connection in this run: until it has, the entry is
// read again from the file after the connection parameters were shown.
extern bool gEntradaConectou;
extern QString gStringConexao;

// SQL dialect of the configured kind.
extern QString gDelimitadorData;
extern QString gDelimitadorHora;
extern QString gFormatoData;
extern QString gFormatoDataBaseLocal;

// SQL parts and the last statement.
extern QString gStrCampos;
extern QString gStrTabelas;
extern QString gStrCriterio;
extern QString gStrOrdem;
extern QStringList gArrCampos;
extern QStringList gArrValores;
extern QString gSQL;

// Choice made in the error dialog.
extern QString gAcaoErro;
// Database version text shown by the error dialog (nothing fills it).
extern QString gVersaoBanco;

// Answers left by the discount- and procedure-authorisation dialogs (true: authorised).
extern bool gAutorizacaoDesconto;
extern bool gAutorizacaoProcedimento;

// Search dialog: the request's criteria table, the values the dialog hands back, the column whose
// non-positive values a search marks red, and the scratch recordset that several windows share.
// A table of values with rows 0..rows-1 and columns 0..cols-1; a table of no rows is "no table".
struct ValueTable {
    int rows = 0;
    int cols = 0;
    QList<QVariant> cells;
    ValueTable() = default;
    ValueTable(int rowCount, int colCount);
    bool isEmpty() const { return rows == 0; }
    // Out of range raises error 9 (subscript out of range).
    QVariant at(int row, int col) const;
    void set(int row, int col, const QVariant &value);
    // The one-cell table (0,0) = 0: the multi-pick answer when nothing was chosen.
    static ValueTable nothingChosen();
};
extern ValueTable gPesqCriterios;
extern QVariant gPesqRetorno1;
extern QVariant gPesqRetorno2;
extern QVariant gPesqRetorno3;
extern QVariant gPesqRetorno4;
extern QVariant gPesqRetorno5;
extern ValueTable gPesqSelecionados;
extern qint16 gPesqColunaDestaque;
// None at start; AbreRecordset's callers put a new recordset into it.
extern std::shared_ptr<Recordset> gRecordset;
// ---- Dynamic report: field definitions handed to CUBOAPRESENTACAO -------------------------------
// One column of a result set as the dynamic-report window is to show it. Tipo: 1 dimension, 2 date
// dimension, 3 summed fact, 4 aggregated fact, 5 calculated fact, anything else nothing.
struct CampoCubo {
    qint32 Tipo = 0;
    QString NomeCampo;
    QString Descricao;
    qint32 Agregacao = 0;
    QString Cor;          // a Windows colour value as text (red in the low byte); blank: none
    bool Negrito = false;
    bool Visivel = false;
    QString Formula;
    QString Formato;
    qint32 TipoDimensao = 0;
    quint8 CasasDecimais = 0;
    bool FlagDimensao = false;
};
// The hand-over buffer: a caller fills it (definitions, then one empty element) before it calls
// CarregaApresentacao; the window and the formula editor take it over and empty it.
extern QList<CampoCubo> gCamposCubo;

void resetGlobals();
