#include "common/globals.h"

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
qint32 gBancoSelecionado = -1;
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
    gCamposCubo.clear();
}
