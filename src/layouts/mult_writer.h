#pragma once
// The "Mult" layout: one comma-separated line per entry of the search recordset (its first row),
// with the branch's accounting code and both reduced accounts; warnings for entries whose two
// reduced accounts are 0; the branches of the run locked at the period's end.
#include "export/export_dispatch.h"

void ExportarLayoutMult(LayoutRun &run);
