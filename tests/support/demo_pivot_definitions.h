#pragma once
// The demo field definitions of the dynamic report over the work table CTB_EXP_MOV of company 1,
// as a calling window would hand them over: the column names serve as display names. Branch and
// movement kind on rows, the side on columns, the reduced account in the filter area, the date
// with its parts, the amount summed (with its hidden percent twin), the count fact Cbqtde_count
// and the average of the cost-centre amount. The tests and the benchmark share them.
#include "common/globals.h"

#include <QList>
#include <QString>

class Recordset;

namespace DemoPivot {

// The calling window's name passed with the definitions.
inline QString callingWindow() { return QStringLiteral("CTB_EXP_MOV"); }
// The definitions, then the empty element that ends a table.
QList<CampoCubo> definitions();
// The columns the definitions read, as the select list.
QString fields();
// Company 1's rows of the branches and the period (dates as SQL literals), with an amount above 0
// (the review grid's rows).
QString criterion(const QList<qint32> &branches, const QString &startLiteral, const QString &endLiteral);
// Opens the rows through AbreRecordset on gConexao; true when rows came back.
bool openRows(Recordset &rs, const QString &criterion);

} // namespace DemoPivot
