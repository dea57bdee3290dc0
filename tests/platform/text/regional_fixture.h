#pragma once
// Every text test runs under Brazilian regional settings and puts back what was there before.
#include "platform/text/regional.h"

#include <gtest/gtest.h>

class BrazilianSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = Regional::current();
        Regional::setCurrent(RegionalSettings::brazilian());
    }
    void TearDown() override { Regional::setCurrent(mSaved); }

private:
    RegionalSettings mSaved;
};

template <typename Param>
class BrazilianSettingsP : public BrazilianSettings, public ::testing::WithParamInterface<Param> {};

inline std::string caseName(const char *name) { return std::string(name); }

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
