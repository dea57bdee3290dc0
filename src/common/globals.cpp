/*
 * Defines the shared state declared in globals.h with its starting values, and resetGlobals writes
 * those same values back. A global added here needs a matching line in resetGlobals, or a test
 * that resets between cases would see a value left over from the previous case. It also implements
 * ValueTable, a table whose cells are stored row by row in one list and checked against its bounds
 * on every access; the search dialog's criteria and picks use it.
 */
#include "common/globals.h"

#include "platform/core/run_time_error.h"

qint16 gCdEmp = 0;
qint16 gCdFilial = 0;
qint32 gCdUsuario = 0;

std::shared_ptr<DbConnection> gConexao;
std::shared_ptr<DbConnection> gConexaoPDV;

QString gArquivoIni;
QString gTipoBanco;
QString gServidor;
QString gBancoDados;
QString gUsuarioBanco;
QString gSenhaBanco;
qint16 gTipoConexao = 0;
qint16 gAutenticaWindows = 0;
// -1 means no database entry has been chosen yet, and resetGlobals restores -1 rather than 0.
qint32 gBancoSelecionado = -1;
bool gEntradaConectou = false;
QString gStringConexao;

QString gDelimitadorData;
QString gDelimitadorHora;
QString gFormatoData;
QString gFormatoDataBaseLocal;

QString gStrCampos;
QString gStrTabelas;
QString gStrCriterio;
QString gStrOrdem;
QStringList gArrCampos;
QStringList gArrValores;
QString gSQL;

QString gAcaoErro;
QString gVersaoBanco;

bool gAutorizacaoDesconto = false;
bool gAutorizacaoProcedimento = false;

// Search dialog.
ValueTable::ValueTable(int rowCount, int colCount)
    : rows(rowCount), cols(colCount), cells(qsizetype(rowCount) * colCount)
{
}

// Cells are stored row-major, so in a 3-column table (row 2, col 1) is cell 2*3+1 = 7.
QVariant ValueTable::at(int row, int col) const
{
    // Both ends are checked before indexing, so a negative row or column raises error 9 instead of
    // reaching the list.
    if (row < 0 || row >= rows || col < 0 || col >= cols)
        throw RunTimeError(9, QStringLiteral("Quendral"), QStringLiteral("Subscript out of range"));
    return cells.at(qsizetype(row) * cols + col);
}

void ValueTable::set(int row, int col, const QVariant &value)
{
    if (row < 0 || row >= rows || col < 0 || col >= cols)
        throw RunTimeError(9, QStringLiteral("Quendral"), QStringLiteral("Subscript out of range"));
    cells[qsizetype(row) * cols + col] = value;
}

ValueTable ValueTable::nothingChosen()
{
    // The result has one row, so isEmpty is false: "nothing chosen" stays distinct from the
    // default, rowless "no table".
    ValueTable table(1, 1);
    table.set(0, 0, 0);
    return table;
}

ValueTable gPesqCriterios;
QVariant gPesqRetorno1;
QVariant gPesqRetorno2;
QVariant gPesqRetorno3;
QVariant gPesqRetorno4;
QVariant gPesqRetorno5;
ValueTable gPesqSelecionados;
qint16 gPesqColunaDestaque = 0;
std::shared_ptr<Recordset> gRecordset;
QList<CampoCubo> gCamposCubo;

void resetGlobals()
{
    gCdEmp = 0;
    gCdFilial = 0;
    gCdUsuario = 0;
    gConexao.reset();
    gConexaoPDV.reset();
    gArquivoIni.clear();
    gTipoBanco.clear();
    gServidor.clear();
    gBancoDados.clear();
    gUsuarioBanco.clear();
    gSenhaBanco.clear();
    gTipoConexao = 0;
    gAutenticaWindows = 0;
    gBancoSelecionado = -1;
    gEntradaConectou = false;
    gStringConexao.clear();
    gDelimitadorData.clear();
    gDelimitadorHora.clear();
    gFormatoData.clear();
    gFormatoDataBaseLocal.clear();
    gStrCampos.clear();
    gStrTabelas.clear();
    gStrCriterio.clear();
    gStrOrdem.clear();
    gArrCampos.clear();
    gArrValores.clear();
    gSQL.clear();
    gAcaoErro.clear();
    gVersaoBanco.clear();
    gAutorizacaoDesconto = false;
    gAutorizacaoProcedimento = false;
    // A default ValueTable has zero rows and cols and an empty cell list.
    gPesqCriterios = ValueTable();
    gPesqRetorno1 = QVariant();
    gPesqRetorno2 = QVariant();
    gPesqRetorno3 = QVariant();
    gPesqRetorno4 = QVariant();
    gPesqRetorno5 = QVariant();
    gPesqSelecionados = ValueTable();
    gPesqColunaDestaque = 0;
    gRecordset.reset();
    gCamposCubo.clear();
}
