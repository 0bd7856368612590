// The one number rule: the extent of a decimal number in text, its correctly rounded value, and
// which whole texts are numbers.
#include "numbers/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quelmar {
namespace {

const double inf = std::numeric_limits<double>::infinity();

TEST(DecimalValue, ConvertsTheLongestDecimalPrefix) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"3", 3.0},
      {"2.9", 2.9},
      {"-0.5", -0.5},
      {"+7", 7.0},
      {"1e2", 100.0},
      {"1E+2", 100.0},
      {"2.5e-3", 2.5e-3},
      {"2x", 2.0},
      {"abc", 0.0},
      {"", 0.0},
      {".5", 0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"-", 0.0},
      {"+.e5", 0.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1ex", 1.0},
      {"0x10", 0.0},
      {"inf", 0.0},
      {"-inf", 0.0},
      {"nan", 0.0},
      {"infinity", 0.0},
      {" 5", 0.0},
      {"1e999", inf},
      {"-1e999", -inf},
      {"99999", 99999.0},
      {"8.6LY", 8.6},
      {"-26.74", -26.74},
      {"0.1", 0.1},
      {"1e-400", 0.0},
      {"12.5.3", 12.5},
      {"1_000", 1.0},
      {"1,5", 1.0},
      {"03", 3.0},
      // Subnormal values are kept, rounded to the nearest one there is.
      {"1e-320", 0x0.00000000007e8p-1022},
      {"4.9e-324", 0x0.0000000000001p-1022},
      {"2.4703282292062328e-324", 0x0.0000000000001p-1022},
      {"2.4703282292062327e-324", 0.0},
      // The midpoint between 1 and the next double rounds to even; a digit far past any buffer's
      // end decides it.
      {"1.00000000000000011102230246251565404236316680908203125", 1.0},
      {"1.000000000000000111022302462515654042363166809082031250000000000000000000001",
       0x1.0000000000001p+0},
      {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decimalvalue(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(DecimalValue, AZeroKeepsTheSignWritten) {
  const struct {
    const char* text;
    bool negative;
  } cases[] = {{"-0", true}, {"-0.0e5", true},  {"-1e-400", true},
               {"0", false}, {"1e-400", false}, {"-x", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(decimalvalue(c.text), 0.0) << c.text;
    EXPECT_EQ(std::signbit(decimalvalue(c.text)), c.negative) << c.text;
  }
}

TEST(DecimalLength, EndsWhereTheNumberEnds) {
  const struct {
    const char* text;
    std::size_t length;
  } cases[] = {
      {"3", 1},    {"-2.5e-3x", 7}, {"1e", 1},    {"1e+", 1}, {".5.", 2},  {"5.", 2},
      {"+.e5", 0}, {"0x10", 1},     {"", 0},      {"e5", 0},  {"1.e5", 4}, {"1_0", 1},
      {" 1", 0},   {"-", 0},        {"1E-07", 5}, {"+0", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decimallength(c.text), c.length) << "text \"" << c.text << "\"";
}

// A whole text is a number when nothing stands before or after the number and its value is
// finite; a tiny value is a number, an overflowing one is not.
TEST(DecimalNumber, TakesAWholeFiniteNumberOnly) {
  const struct {
    const char* text;
    bool taken;
    double value;
  } cases[] = {
      {"3.0", true, 3.0},
      {".5", true, 0.5},
      {"5.", true, 5.0},
      {"+3", true, 3.0},
      {"03", true, 3.0},
      {"1.e5", true, 1e5},
      {"1e-320", true, 0x0.00000000007e8p-1022},
      {"1e-400", true, 0.0},
      {"2x", false, 0},
      {"1e", false, 0},
      {"", false, 0},
      {" 3", false, 0},
      {"3 ", false, 0},
      {"1e999", false, 0},
      {"-1e999", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x10", false, 0},
      {"1_000", false, 0},
      {"1,5", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(decimalnumber(c.text, v), c.taken) << "text \"" << c.text << "\"";
    if (c.taken) {
      EXPECT_EQ(v, c.value) << "text \"" << c.text << "\"";
    }
  }
}

}  // namespace
}  // namespace quelmar
