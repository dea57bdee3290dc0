// The printer control codes: every sequence of both printer languages byte for byte, and the
// refusal of any other printer kind.
#include "components/char_imp.h"

#include "platform/core/run_time_error.h"

#include <gtest/gtest.h>

namespace {

using Property = QByteArray (CharImp::*)() const;

// Each case pairs a CharImp property with the bytes it should give for kind 1 and for kind 2.
struct SequenceCase {
    const char *name;
    Property property;
    QByteArray escp; // kind 1
    QByteArray pcl;  // kind 2
};

// Appends each int as one byte, so control codes such as 27 and an embedded 0 are kept in the
// array.
QByteArray b(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Every PCL sequence starts with ESC (27). Landscape has no ESC/P sequence, so kind 1 gives an
// empty array for it.
const SequenceCase kSequences[] = {
    {"Comp17Lig", &CharImp::Comp17Lig, b({15}), b({27}) + "(s16.67H"},
    {"Comp17Desl", &CharImp::Comp17Desl, b({18}), b({27}) + "(s10H"},
    {"Comp20Lig", &CharImp::Comp20Lig, b({27, 'M', 15}), b({27}) + "(s16.67H"},
    {"Comp20Desl", &CharImp::Comp20Desl, b({18, 27, 'P'}), b({27}) + "(s10H"},
    {"Comp12Lig", &CharImp::Comp12Lig, b({27, 'M'}), b({27}) + "(s12H"},
    {"Comp12Desl", &CharImp::Comp12Desl, b({27, 'P'}), b({27}) + "(s10H"},
    {"EnfLig", &CharImp::EnfLig, b({27, 'E'}), b({27}) + "(s3B"},
    {"EnfDesl", &CharImp::EnfDesl, b({27, 'F'}), b({27}) + "(s-3B"},
    {"ExpLig", &CharImp::ExpLig, b({27, 'W', 1}), b({27}) + "(s3B"},
    {"ExpDesl", &CharImp::ExpDesl, b({27, 'W', 0}), b({27}) + "(s-3B"},
    {"Lin8Lig", &CharImp::Lin8Lig, b({27, '0'}), b({27}) + "(s1P"},
    {"Lin8Desl", &CharImp::Lin8Desl, b({27, '2'}), b({27}) + "(s0P"},
    {"LandsLig", &CharImp::LandsLig, QByteArray(), b({27}) + "&l1O"},
    {"LandsDesl", &CharImp::LandsDesl, QByteArray(), b({27}) + "&l0O"},
};

class CharImpSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CharImpSequence, GivesTheBytesOfEachPrinterKind)
{
    const SequenceCase &c = GetParam();
    CharImp imp;
    imp.setImpressora(1);
    // The bytes are compared as spaced hex, so a mismatch shows byte by byte. The same object is
    // switched between kinds with setImpressora.
    EXPECT_EQ((imp.*c.property)().toHex(' '), c.escp.toHex(' ')) << "ESC/P";
    imp.setImpressora(2);
    EXPECT_EQ((imp.*c.property)().toHex(' '), c.pcl.toHex(' ')) << "PCL";
}

TEST_P(CharImpSequence, RefusesAnyOtherPrinterKind)
{
    const SequenceCase &c = GetParam();
    CharImp fresh;
    // A new object starts at kind 0, which is refused like any kind other than 1 or 2.
    EXPECT_EQ(fresh.Impressora(), 0);
    for (qint32 kind : {0, 3, -1}) {
        fresh.setImpressora(kind);
        try {
            (fresh.*c.property)();
            ADD_FAILURE() << "kind " << kind << " gave a sequence";
        } catch (const RunTimeError &error) {
            // Each refused kind must throw RunTimeError number 5. Any other exception type escapes
            // and fails the test.
            EXPECT_EQ(error.number(), 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllProperties, CharImpSequence, ::testing::ValuesIn(kSequences),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CharImp, ExpandedOffKeepsItsTrailingZeroByte)
{
    CharImp imp;
    imp.setImpressora(1);
    // For kind 1 the "expanded off" sequence ends in a 0 byte, and the size check confirms that
    // this byte is part of the result.
    const QByteArray off = imp.ExpDesl();
    ASSERT_EQ(off.size(), 3);
    EXPECT_EQ(off.at(2), '\0');
    imp.setImpressora(2);
    EXPECT_EQ(imp.Impressora(), 2);
}

} // namespace
