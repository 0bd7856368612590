// The bolometric correction over its table and outside it.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/physics.h"

namespace quelmar {
namespace {

TEST(Bolometric, TableIntervalsPointsAndCaps) {
  const struct {
    double xt;
    double expected;
  } cases[] = {
      {std::log10(5770.0), -0.06882418684426847},
      {4.0, (4.03 - 4.0) * ((-0.25 - -0.40) / (4.03 - 3.98)) + -0.40},
      {3.8, (3.815 - 3.8) * ((-0.05 - -0.04) / (3.815 - 3.79)) + -0.04},
      {4.48, -3.17},
      {4.50, -3.34},
      {4.51, -3.34},
      {9.0, -3.34},
      {3.42, -4.2},
      {std::log10(2630.0), -4.2},
      {0.0, -4.2},
      {std::log10(30000.0), -3.1486972849255004},
      {3.815, -0.04},
      {-INFINITY, -4.2},
      {INFINITY, -3.34},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bolometric(c.xt), c.expected) << "log T = " << c.xt;
  }
  EXPECT_NEAR(bolometric(4.0), -0.31, 1e-15);
  EXPECT_NEAR(bolometric(3.8), -0.046, 1e-15);
}

TEST(Bolometric, StaysBetweenItsExtremes) {
  for (double xt = 3.3; xt <= 4.6; xt += 0.001) {
    const double bc = bolometric(xt);
    EXPECT_LE(bc, -0.04) << xt;
    EXPECT_GE(bc, -4.2) << xt;
  }
}

}  // namespace
}  // namespace quelmar
