#pragma once
// The "FORTES" layout (".ct"): a header "05", an entry record per entry row of the review grid
// with up to four history continuations, and a trailer "9" with the record count and the credit
// total; warnings for rows without analytic account; the branches of the file locked at the
// period's end.
#include "export/export_dispatch.h"

void ExportarLayoutFortes(LayoutRun &run);
