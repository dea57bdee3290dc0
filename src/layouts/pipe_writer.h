#pragma once
// The pipe-delimited layout (keys "QUIVRA", "Config" and every key the dispatch does not know):
// one "|L|" line per entry row of the review grid and a "|C|" line after a row with a positive
// cost-centre value; warnings for rows without analytic account; the branches of the file locked
// at the period's end.
#include "export/export_dispatch.h"

void ExportarLayoutQuivra(LayoutRun &run);
