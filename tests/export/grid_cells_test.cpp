#include "export/grid_cells.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportCellNumbers, ReadUnderTheRegionalSettings)
{
    const RegionalSettings br = RegionalSettings::brazilian();
    EXPECT_EQ(cellNumber("0,50", br), Money::fromCents(50));
    EXPECT_EQ(cellNumber("1.234,50", br), Money::fromCents(123450));
    EXPECT_EQ(cellNumber("007", br), Money::fromCents(700));
    EXPECT_EQ(cellNumber("", br), Money());
    EXPECT_EQ(cellNumber("abc", br), Money());
    EXPECT_EQ(cellNumber(" 12 ", br), Money::fromCents(1200));
    EXPECT_EQ(cellNumber("5-", br), Money::fromCents(-500));
    EXPECT_EQ(cellInteger("40000", br), 40000);
    EXPECT_FALSE(readCellNumber("1,2,3", br).has_value());
}

// A cell read as its UTF-8 bytes (the window's grid) gives what its text gives, also where a
// separator is not ASCII (a no-break space for grouping) and for texts the quick reading leaves to
// the regional reader.
TEST(ExportCellNumbers, Utf8BytesReadAsTheirText)
{
    RegionalSettings nbsp = RegionalSettings::brazilian();
    nbsp.groupSeparator = QChar(0x00A0);
    const char *const texts[] = {"0,50", "1.234,50", "007", "", "abc", " 12 ", "5-", "(3,5)", "+2", "-1.234,56789",
                                 "1,2,3", ",5", "5,", "-", "123456789012345", "1\u00a0234,5", "1.234", "\u00e9",
                                 "12\u20ac"};
    for (const RegionalSettings &rs : {RegionalSettings::brazilian(), nbsp}) {
        for (const char *text : texts) {
            const QString s = QString::fromUtf8(text);
            EXPECT_EQ(readCellNumberUtf8(s.toUtf8(), rs), readCellNumber(s, rs)) << text;
        }
    }
}

} // namespace
