#pragma once
// The checking reports of the export window: EST100 (the entries of the last search), EST114
// (balances per branch, date and movement), EST_114_01 (sales returns of a day) and EST107 (a
// sales-order sheet for checking goods). Each is one lasting instance, created on first use;
// every print refills it with its rows.
#include "platform/report/report.h"

#include <QString>
#include <functional>

class Recordset;

// The database server's current date as "dd/mm/yyyy", asked once per page by the page headers
// of EST100 and EST_114_01. The default asks the server (FormataDataSQL, value only); tests and
// the benchmark install a fixed date. An empty function restores the default.
using ServerDateSource = std::function<QString()>;
ServerDateSource setServerDateSource(ServerDateSource source);
QString serverDateText();

// The rows of a recordset, all of them, in its order (the cursor is left where it was).
ReportRows rowsFromRecordset(const Recordset &rs);

class EST100 : public Report {
public:
    EST100();
};

class EST114 : public Report {
public:
    EST114();
};

class EST_114_01 : public Report {
public:
    EST_114_01();
};

class EST107 : public Report {
public:
    EST107();
};

// The lasting instances.
EST100 &est100();
EST114 &est114();
EST_114_01 &est114_01();
EST107 &est107();

// "Página " followed by the page number written with a leading blank, as the page footers show it.
QString pageFooterText(int pageNumber);
