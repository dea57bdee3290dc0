#pragma once
// The "MM" layout: one fixed-width line per entry row of the review grid (date, debit block,
// credit block, value, history); warnings for rows without analytic account; no lock.
#include "export/export_dispatch.h"

void ExportarLayoutMM(LayoutRun &run);
