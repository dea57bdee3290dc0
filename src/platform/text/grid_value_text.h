#pragma once
#include <QString>
#include <QVariant>

// The text a grid shows for a stored value: text as it is, numbers in the regional form without
// grouping, a date as dd/mm/yyyy (with the time when it has one), empty and null as "".
QString gridValueText(const QVariant &value);
