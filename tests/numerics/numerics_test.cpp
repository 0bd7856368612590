// Powers, bisection roots and the beta scan, to the last digit of their stopping rules.
#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <limits>
#include <string>

#include "format/format.h"

namespace quelmar {
namespace {

TEST(NthPower, RepeatedMultiplication) {
  const struct {
    double x;
    int n;
    double expected;
  } cases[] = {
      {0, 0, 1},     {2, -2, 0.25}, {3.7, 1, 3.7},
      {2, 10, 1024}, {-2, 3, -8},   {10, -3, 1.0 / (10.0 * 10.0 * 10.0)},
      {0, 5, 0},     {1.5, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nthpower(c.x, c.n), c.expected) << c.x << "^" << c.n;
  }
}

TEST(NthRoot, StopsAtTheFirstMidpointWithinTolerance) {
  const struct {
    double xx;
    int nn;
    double expected;
  } cases[] = {
      {15, 10, 1.311019423002528}, {-4, 2, -1.9999999981373549},
      {0, 3, 0.001953125},         {1e-12, 3, 0.001953125},
      {1e-06, 3, 0.010009765625},  {1, 3, 1.0000000018626451},
      {8, 3, 2.0000000000157723},  {1e30, 3, 1e10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nthroot(c.xx, c.nn), c.expected) << "root " << c.nn << " of " << c.xx;
  }
}

TEST(CubeRoot, CarriesTheSign) {
  EXPECT_EQ(cuberoot(0), 0.001953125);
  EXPECT_EQ(cuberoot(1e-12), 0.001953125);
  EXPECT_EQ(cuberoot(1e-06), 0.010009765625);
  EXPECT_EQ(cuberoot(1), 1.0000000018626451);
  EXPECT_EQ(cuberoot(8), 2.0000000000157723);
  EXPECT_EQ(cuberoot(-8), -2.0000000000157723);
  EXPECT_TRUE(std::isnan(cuberoot(std::nan(""))));
}

TEST(FindBeta, ScanResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const double last = 0.9999999999998996;
  const struct {
    double fbeta;
    double expected;
  } cases[] = {
      {0.003, 0.9970333333332333},
      {1, 0.72449999999993},
      {0, last},
      {-1, last},
      {-1e7, last},
      // Beyond every candidate's reach within 1e8: the least error, the first on ties. Where
      // the squared difference overflows, every error is infinite and the first one wins.
      {1e12, 0.0010000000000000002},
      {inf, 3.3333333333333335e-05},
      {1e300, 3.3333333333333335e-05},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findbeta(c.fbeta), c.expected) << "fbeta = " << c.fbeta;
  }
  EXPECT_EQ(findbeta(std::nan("")), last);
}

// A value as the report prints it with "%e".
std::string printed(const char* format, ...) {
  char buf[64];
  std::va_list args;
  va_start(args, format);
  const int n = formatline(buf, sizeof buf, format, args);
  va_end(args);
  return n < 0 ? "(unformatted)" : std::string(buf, static_cast<std::size_t>(n));
}

// Every operation with NaNs of either sign and with the operands that form a NaN, and what the
// report prints for the result: the NaN that the written operation gives on x86-64, where a
// NaN operand passes through (the first when both are), a NaN formed from numbers has its sign
// bit set, and a negation flips the sign.
TEST(NanRule, PrintedSignOfEveryOperation) {
  const double inf = std::numeric_limits<double>::infinity();
  const double pnan = std::numeric_limits<double>::quiet_NaN();
  const double nnan = -pnan;
  const struct {
    const char* what;
    double value;
    const char* text;
  } cases[] = {
      {"+nan + -nan", nanadd(pnan, nnan), "nan"},
      {"-nan + +nan", nanadd(nnan, pnan), "-nan"},
      {"1 + -nan", nanadd(1, nnan), "-nan"},
      {"+nan + 1", nanadd(pnan, 1), "nan"},
      {"inf + -inf", nanadd(inf, -inf), "-nan"},
      {"1 + 2", nanadd(1, 2), "3.000000e+00"},
      {"+nan - -nan", nansub(pnan, nnan), "nan"},
      {"-nan - +nan", nansub(nnan, pnan), "-nan"},
      {"1 - +nan", nansub(1, pnan), "nan"},
      {"inf - inf", nansub(inf, inf), "-nan"},
      {"0 - 0", nansub(0, 0), "0.000000e+00"},
      {"+nan * -nan", nanmul(pnan, nnan), "nan"},
      {"-nan * +nan", nanmul(nnan, pnan), "-nan"},
      {"-2 * +nan", nanmul(-2, pnan), "nan"},
      {"0 * inf", nanmul(0, inf), "-nan"},
      {"-inf * 0", nanmul(-inf, 0), "-nan"},
      {"-0 * 5", nanmul(-0.0, 5), "-0.000000e+00"},
      {"+nan / -nan", nandiv(pnan, nnan), "nan"},
      {"-nan / +nan", nandiv(nnan, pnan), "-nan"},
      {"0 / 0", nandiv(0, 0), "-nan"},
      {"inf / -inf", nandiv(inf, -inf), "-nan"},
      {"1 / 0", nandiv(1, 0), "inf"},
      {"-(+nan)", nanneg(pnan), "-nan"},
      {"-(-nan)", nanneg(nnan), "nan"},
      {"-(0 / 0)", nanneg(nandiv(0, 0)), "nan"},
      {"-(0)", nanneg(0), "-0.000000e+00"},
      {"sqrt(-1)", nansqrt(-1), "-nan"},
      {"sqrt(-inf)", nansqrt(-inf), "-nan"},
      {"sqrt(+nan)", nansqrt(pnan), "nan"},
      {"sqrt(-nan)", nansqrt(nnan), "-nan"},
      {"sqrt(-0)", nansqrt(-0.0), "-0.000000e+00"},
      {"sqrt(6.25)", nansqrt(6.25), "2.500000e+00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printed("%e", c.value), c.text) << c.what;
}

// A formula written once for both number types: its numbers are the plain formula's, its NaNs
// those of its written order, however the compiler arranges the plain one.
TEST(NanRule, FormulaEvaluatedAgainForItsNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double pnan = std::numeric_limits<double>::quiet_NaN();
  const double nnan = -pnan;
  const auto negatedproduct = [](auto x, auto y) { return -(x * y) / 4; };
  const auto sumofproducts = [](auto x, auto y, auto z) { return x * y + z * y; };
  const auto rootofdifference = [](auto x, auto y) {
    using std::sqrt;
    return sqrt(x - y) * 2;
  };
  const struct {
    const char* what;
    double value;
    const char* text;
  } cases[] = {
      {"-(0 * inf) / 4", withnanrule(negatedproduct, 0.0, inf), "nan"},
      {"-(-nan * 1) / 4", withnanrule(negatedproduct, nnan, 1.0), "nan"},
      {"-(3 * 2) / 4", withnanrule(negatedproduct, 3.0, 2.0), "-1.500000e+00"},
      {"+nan * 1 + -nan * 1", withnanrule(sumofproducts, pnan, 1.0, nnan), "nan"},
      {"-nan * 1 + +nan * 1", withnanrule(sumofproducts, nnan, 1.0, pnan), "-nan"},
      {"1 * inf + 1 * -inf", withnanrule(sumofproducts, 1.0, inf, -1.0), "-nan"},
      {"2 * 3 + 4 * 3", withnanrule(sumofproducts, 2.0, 3.0, 4.0), "1.800000e+01"},
      {"sqrt(1 - 2) * 2", withnanrule(rootofdifference, 1.0, 2.0), "-nan"},
      {"sqrt(inf - inf) * 2", withnanrule(rootofdifference, inf, inf), "-nan"},
      {"sqrt(6 - 2) * 2", withnanrule(rootofdifference, 6.0, 2.0), "4.000000e+00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printed("%e", c.value), c.text) << c.what;
}

}  // namespace
}  // namespace quelmar
