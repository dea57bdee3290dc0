#pragma once
// A suite database with the whole suite schema and no rows, for the tests of the form registry,
// the permission check and the date rules (and the parameters' saves).
#include "common/connection.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "database_fixture.h"
#include "db_test_support.h"
#include "platform/core/run_time_error.h"
#include "platform/ini/private_profile.h"
#include "suite/suite_schema.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

class SuiteDatabaseTest : public SuiteDatabaseFixture {
protected:
    void SetUp() override
    {
        SuiteDatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectEmptySuite();
        ASSERT_FALSE(HasFatalFailure());
        gCdEmp = 1;
        gCdFilial = 1;
        gCdUsuario = 7;
        gSQL.clear();
    }
};
