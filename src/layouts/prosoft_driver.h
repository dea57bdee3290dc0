#pragma once
// The Prosoft export: one file of "LC1" lines written from the temporary table #MOV in three
// passes, each read by its own statement on gConexao (the only connection that sees #MOV) and
// numbered from 00001: entries of every kind but 16 and 18, supplier payments (16), client
// receipts (18, entry types 'X' and 'T'). No zero-account warning and no export lock.
#include "export/export_dispatch.h"
#include "layouts/prosoft_lookups.h"

#include <QString>

class ExportBytes;

namespace Prosoft {

inline QString msgErroAbrirArquivoProsoft() { return QStringLiteral("Erro ao abrir o arquivo para exportação."); }
inline QString statusLancamentos() { return QStringLiteral("Gerando registros diversos..."); }
inline QString statusPagamentos() { return QStringLiteral("Gerando registros de pagamentos de fornecedor..."); }
inline QString statusRecebimentos() { return QStringLiteral("Gerando registros de recebimento de duplicata Cliente..."); }

// The three pass statements with the value filter `filtro` (conditions that begin with "  AND"
// on VLR_LANC, NR_DP and NR_DOC). Rows that tie on a pass's order come by CD_LANC; a null
// document sorts first on every back end.
QString pass1Sql(const QString &filtro);
QString pass2Sql(const QString &filtro);
QString pass3Sql(const QString &filtro);

// The lines of the three passes into `file`, the value filter rebuilt from the last search's
// filter boxes before each pass. A statement that fails (given up in the error dialog, or a lost
// link) raises LookupGivenUp, a value without room FieldTooWide. Gives the lines each pass wrote.
struct PassLines {
    int lancamentos = 0;
    int pagamentos = 0;
    int recebimentos = 0;
};
PassLines writePasses(ExportBytes &file, const LayoutRun &run, Lookups &lookups);

} // namespace Prosoft

// ExportarLayoutProsoft: the file named by LBL_CAMINHO, written whole or not at all, and
// "Arquivo gerado com sucesso!". A pass without rows writes nothing; a pass or lookup statement
// given up in the error dialog ends the export without a file or a success message.
void ExportarLayoutProsoft(LayoutRun &run);
