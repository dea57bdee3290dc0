#pragma once
// The simplified layout: for every ticked movement kind and, within it, every ticked branch, the
// suite procedure P_GERA_MOV_VENDAS_DOMINIO is run for the period and each row it returns becomes
// one line of ten fields, each followed by ";". Windows-1252, CR LF after every line, the file
// written whole or not at all. No export lock.
#include "export/export_dispatch.h"
#include "export/grid_cells.h"
#include "platform/files/export_file.h"

#include <QList>
#include <QString>
#include <functional>

class Recordset;

struct SimplifiedOptions {
    QString caminho;            // LBL_CAMINHO: the file, a Windows path
    QList<qint64> movimentos;   // ItemData of the ticked kinds of LstMovimento, in list order
    QList<qint64> filiais;      // ItemData of the ticked branches of LST_FILIAL, in list order
    QString dataInicial;        // the period of the last search, "dd/mm/yyyy"
    QString dataFinal;
    RegionalSettings regional = Regional::current();
};

enum class ProcedureRun { Rows, NoRows, Failed };
// Runs one procedure call into `rs`. The default goes through AbreRecordset (complete statement,
// no time-out); a failure the user cancels in the error dialog is Failed.
using SimplifiedRunner = std::function<ProcedureRun(Recordset &rs, const QString &statement)>;
ProcedureRun runSimplifiedCall(Recordset &rs, const QString &statement);

// "EXEC P_GERA_MOV_VENDAS_DOMINIO <branch>,<start>,<end>,<kind>", dates as FormataDataSQL writes them.
QString simplifiedProcedureCall(qint64 filial, const QString &dataInicial, const QString &dataFinal, qint64 movimento);

// Appends one line per row of `rs`, in order, CR LF included; `afterRow` receives the count of
// rows written so far.
void appendSimplifiedLines(ExportFile &file, const Recordset &rs, const RegionalSettings &regional = Regional::current(),
                           const std::function<void(int)> &afterRow = {});

// Outcome of one run.
enum class SimplifiedResult { Written, NoData, OpenFailed, CallFailed, WriteFailed };

// ExportarLayoutSimplificado: the calls in order, the lines, the file committed only when every
// call ran; the messages ("Erro ao abrir o arquivo para exportação !" or "Erro ao gravar o arquivo
// para exportação.", each followed by the file and the cause, "Não há dados para geração de
// arquivo, neste movimento.", "Arquivo gerado com sucesso!", or the failure of a call, after which
// no file is kept). `mSql` receives each call's text.
SimplifiedResult ExportarLayoutSimplificado(const SimplifiedOptions &options, QString &mSql,
                                            const ExportProgress &progress = {},
                                            const SimplifiedRunner &runner = runSimplifiedCall);

inline QString msgErroAbrirArquivoSimplificado() { return QStringLiteral("Erro ao abrir o arquivo para exportação !"); }
inline QString msgSemDados() { return QStringLiteral("Não há dados para geração de arquivo, neste movimento."); }
inline QString msgArquivoGerado() { return QStringLiteral("Arquivo gerado com sucesso!"); }
QString msgFalhaProcedimento(qint64 movimento, qint64 filial);
