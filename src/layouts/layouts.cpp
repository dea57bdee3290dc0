/*
 * Binds each of nine export writer kinds to its layout function through setLayoutWriter, so the
 * export dispatch can reach writers defined in the layout files. installLayoutWriters has to run
 * before an export of one of these kinds is dispatched to its writer.
 */
#include "layouts/layouts.h"

#include "export/export_dispatch.h"
#include "layouts/dominio_writer.h"
#include "layouts/fixed_records_writer.h"
#include "layouts/fortes_writer.h"
#include "layouts/mm_writer.h"
#include "layouts/mult_writer.h"
#include "layouts/pipe_writer.h"
#include "layouts/prosoft_driver.h"
#include "layouts/radar_writer.h"

void installLayoutWriters()
{
    setLayoutWriter(ExportWriter::Ebs, ExportarLayoutEbs);
    setLayoutWriter(ExportWriter::Mult, ExportarLayoutMult);
    setLayoutWriter(ExportWriter::Quivra, ExportarLayoutQuivra);
    setLayoutWriter(ExportWriter::MM, ExportarLayoutMM);
    setLayoutWriter(ExportWriter::Fortes, ExportarLayoutFortes);
    setLayoutWriter(ExportWriter::Radar, ExportarLayoutRadar);
    setLayoutWriter(ExportWriter::Dominio, ExportarLayoutDominio);
    setLayoutWriter(ExportWriter::Cordilheira, ExportarLayoutCordilheira);
    setLayoutWriter(ExportWriter::Prosoft, ExportarLayoutProsoft);
}
