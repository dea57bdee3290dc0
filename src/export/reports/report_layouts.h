#pragma once
// The checking reports of the export window: EST100 (the entries of the last search), EST114
// (balances per branch, date and movement), EST_114_01 (sales returns of a day) and EST107 (a
// sales-order sheet for checking goods). Each is one lasting instance, created on first use;
// every print hands it its rows.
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

// The rows of a recordset read in place, without a copy (the month's search holds hundreds of
// thousands of rows). The recordset must outlive every run of the report that reads it.
class RecordsetReportRows : public ReportRowSource {
public:
    explicit RecordsetReportRows(const Recordset &rs) : mRs(rs) {}
    int columnIndex(const QString &name) const override;
    int rowCount() const override;
    using ReportRowSource::value;
    QVariant value(int row, int column) const override;

private:
    const Recordset &mRs;
};

// Hands a report the rows of a recordset for as long as it lives, then takes them back, so the
// lasting report instance never keeps a recordset that is gone.
class ReportReadsRecordset {
public:
    ReportReadsRecordset(Report &report, const Recordset &rs);
    ~ReportReadsRecordset();
    ReportReadsRecordset(const ReportReadsRecordset &) = delete;
    ReportReadsRecordset &operator=(const ReportReadsRecordset &) = delete;

private:
    Report &mReport;
    RecordsetReportRows mRows;
};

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
