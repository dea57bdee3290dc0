#pragma once
// The error road shared by the exports of DatabaseExport (private to its sources).
#include "components/database_export.h"

#include "platform/core/run_time_error.h"

// Thrown once the listener left an error set: the export ends there.
struct DatabaseExportStopped {};

struct DatabaseExport::Run {
    DatabaseExport &self;
    qint32 format;
    bool success = true;

    // Runs one step; false when it failed and the listener cleared the error.
    template <typename Step>
    bool step(Step &&body)
    {
        try {
            body();
            return true;
        } catch (const RunTimeError &error) {
            ExportErrorRecord record{error.number(), error.source(), error.description(), error.message()};
            Q_EMIT self.ExportError(format, record);
            if (record.isSet())
                throw DatabaseExportStopped{};
            success = false;
            return false;
        }
    }
};

// The move to the first record. The recordset lets an empty set "move" there; the export treats
// it as the failure it is (no current record).
void moveToFirstRecord(Recordset &rs);

// "Object variable not set": a recordset, progress bar or workbook that is missing.
RunTimeError objectNotSet();
