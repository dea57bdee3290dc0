#pragma once
// The fixed-column layouts "LayoutCordilheira" (single and multi-establishment) and "EBS": a
// header "C" with the total of the search, an entry record "L" per row of non-zero value and up to
// three history records "H", every record numbered; the branches of the run locked at the
// period's end. EBS releases the search recordset once the file is complete.
#include "export/export_dispatch.h"

#include <QString>

void ExportarLayoutCordilheira(LayoutRun &run);
void ExportarLayoutEbs(LayoutRun &run);

inline QString msgErroAbrirArquivoCordilheira() { return QStringLiteral("Erro ao abrir o arquivo para exportação !"); }
inline QString msgSemMatrizGrupo()
{
    return QStringLiteral("Não é possível gerar arquivo de exportação Multi-Estabelecimento para grupo econômico sem "
                          "filial configurada como Matriz.");
}
