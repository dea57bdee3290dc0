#pragma once
// The "RADAR" layout: one comma-separated line per row of the search recordset with both
// analytic accounts, a cost-centre line after it where the row has one; warnings for rows
// without accounts; the branches of the run locked at the period's end; the search recordset
// released once the file is complete.
#include "export/export_dispatch.h"

void ExportarLayoutRadar(LayoutRun &run);
