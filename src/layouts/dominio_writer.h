#pragma once
// The "Dominio" layout: semicolon-separated batch headers ("I") and entry lines ("L") from the
// search recordset, batched by entry type, movement kind and the window's two mode boxes. Records
// no exported date or branch and locks nothing.
#include "export/export_dispatch.h"

#include <QString>

void ExportarLayoutDominio(LayoutRun &run);

inline QString msgErroAbrirArquivoDominio() { return QStringLiteral("Erro ao abrir o arquivo para exportação!"); }
