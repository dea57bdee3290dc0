#include "lookup_road_cases.h"
#include "lookup/search_rules.h"

INSTANTIATE_TEST_SUITE_P(Sqlite, LookupOnSuite, ::testing::Values(TestBackend::Sqlite), testBackendName);

namespace {

// On the main connection (the PostgreSQL kind reads through the point-of-sale road instead): a
// search after the link dropped says it could not read, not that nothing matched; the next press
// reads on the reopened connection.
TEST_P(LookupOnSuite, ASearchOnALostLinkSaysItCouldNotRead)
{
    drive([] { PesquisaCentroCusto(0); },
          [&](GLB_CONSULTA &d) {
              dropLink();
              search(d, 0, QStringLiteral("OPERACAO"));
              ASSERT_EQ(boxes.shown().size(), 1) << qPrintable(boxes.texts().join(QLatin1Char('|')));
              EXPECT_EQ(boxes.shown()[0].text, SearchRules::msgReadFailed());
              EXPECT_FALSE(boxes.shown()[0].details.isEmpty());
              EXPECT_TRUE(d.Frame1->isEnabled());
              boxes.clear();
              clickButton(d.CMD_PESQ);
              EXPECT_TRUE(boxes.shown().isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('|')));
              EXPECT_EQ(column(d, 0), QStringList{QStringLiteral("6")});
          });
    EXPECT_TRUE(errorDialogs.isEmpty());
}

} // namespace
