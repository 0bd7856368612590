// Powers, bisection roots and the beta scan, to the last digit of their stopping rules.
#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace quelmar
