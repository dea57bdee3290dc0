#pragma once
// The export window on March of "GRUPO SUL" for tests that drop the link to the database under
// it (dropLink): a session opened again starts where the window's tables are.
#include "export_window_fixture.h"
#include "db_test_support.h"

class ExportWindowLosingLink : public ExportWindowOnDatabase {
protected:
    void SetUp() override
    {
        ExportWindowOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A session opened again starts in the demo suite's schema.
        if (postgres())
            gBancoDados = dbtest::postgresDataSourceWithSearchPath(QStringLiteral("QuendralExportSchema"),
                                                                   exporttest::postgresSchema() + QStringLiteral(",public"));
    }

    CTB_EXP_LANCTO_CONT *openForMarch()
    {
        CTB_EXP_LANCTO_CONT *w = open();
        if (!w)
            return nullptr;
        chooseGroup(w, QStringLiteral("GRUPO SUL"));
        setPeriod(w, QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
        return w;
    }
};
