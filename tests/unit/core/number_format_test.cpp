// The printed form of single-precision numbers: sign or space, seven
// significant digits, plain or E notation, one trailing space.
#include <gtest/gtest.h>

#include <limits>

#include "core/number_format.h"

namespace vorsk {
namespace {

struct NumberCase {
    float value;
    const char* printed;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.printed << '"'; }

class NumberFormatTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormatTest, PrintsValueAsTheConsoleDoes) {
    EXPECT_EQ(formatNumber(GetParam().value), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NumberFormatTest,
    ::testing::Values(
        // Whole numbers: digits only, a space in place of a plus sign.
        NumberCase{60.0f, " 60 "}, NumberCase{5.0f, " 5 "}, NumberCase{0.0f, " 0 "},
        NumberCase{-0.0f, " 0 "}, NumberCase{-5.0f, "-5 "}, NumberCase{100.0f, " 100 "},
        // Seven digits before the point still print plainly; eight do not.
        NumberCase{1234567.0f, " 1234567 "}, NumberCase{9999999.0f, " 9999999 "},
        NumberCase{12345678.0f, " 1.234568E+07 "}, NumberCase{1e7f, " 1E+07 "},
        NumberCase{16777216.0f, " 1.677722E+07 "},
        // Fractions: no leading zero, trailing zeros of the digits dropped.
        NumberCase{0.5f, " .5 "}, NumberCase{0.05f, " .05 "}, NumberCase{-123.25f, "-123.25 "},
        NumberCase{1.234567f, " 1.234567 "}, NumberCase{12.34567f, " 12.34567 "},
        NumberCase{2.0f / 3.0f, " .6666667 "},
        // The last significant digit at most seven places after the point.
        NumberCase{0.1234567f, " .1234567 "}, NumberCase{0.0001234f, " .0001234 "},
        NumberCase{1e-7f, " .0000001 "}, NumberCase{0.01234567f, " 1.234567E-02 "},
        NumberCase{0.00012345f, " 1.2345E-04 "}, NumberCase{1e-8f, " 1E-08 "},
        // Rounding the seventh digit can carry into a new leading digit.
        NumberCase{1.9999999f, " 2 "}, NumberCase{19.999998f, " 20 "},
        NumberCase{0.99999994f, " .9999999 "},
        // Extremes of single precision, the smallest denormal included.
        NumberCase{1.5e-10f, " 1.5E-10 "}, NumberCase{-1.5e-10f, "-1.5E-10 "},
        NumberCase{3.4e38f, " 3.4E+38 "},
        NumberCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
        NumberCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
        // Not numbers at all: a word in the number's place, never garbage.
        NumberCase{std::numeric_limits<float>::infinity(), " Inf "},
        NumberCase{-std::numeric_limits<float>::infinity(), "-Inf "},
        NumberCase{std::numeric_limits<float>::quiet_NaN(), " NaN "},
        NumberCase{-std::numeric_limits<float>::quiet_NaN(), " NaN "}));

}  // namespace
}  // namespace vorsk
