// The dynamic report's query files (.qcv): the cube saved whole and opened again. A file is read
// and checked into a cube of its own; the grid takes it only when all of it succeeded.
#include "analysis/cubo_apresentacao.h"

#include "platform/pivot/export/query_file.h"

void CUBOAPRESENTACAO::saveQueryFile(const QString &path)
{
    Pivot::writeQueryFile(cube(), path);
}

void CUBOAPRESENTACAO::openQueryFile(const QString &path)
{
    cube() = Pivot::readQueryFile(path);
}
