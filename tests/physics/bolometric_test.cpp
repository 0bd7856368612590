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
}

// Between two tabulated points the correction is the straight line through them in log T. Two
// points worked by hand, then the stars of the recorded sessions, each in an interval of its
// own, with the correction as their reports print it (%f, six decimals).
TEST(Bolometric, InsideAnIntervalTheCorrectionIsOnTheLineBetweenItsPoints) {
  // The table's decimals are rounded to binary, which moves a worked value by a few 1e-15.
  const double worked = 1e-14;
  const double printed = 5e-7;  // half a unit of the printed sixth decimal
  const struct {
    double xt;
    double expected;
    double tolerance;
    const char* from;
  } cases[] = {
      // From (4.03, -0.40) to (3.98, -0.25) the correction rises 0.15 mag over 0.05 dex, 3 mag
      // a dex; 0.03 dex below 4.03 it is -0.40 + 3 * 0.03 = -0.31.
      {4.0, -0.31, worked, "by hand"},
      // From (3.815, -0.04) to (3.79, -0.05) it falls 0.01 mag over 0.025 dex, 0.4 mag a dex;
      // 0.015 dex below 3.815 it is -0.04 - 0.4 * 0.015 = -0.046.
      {3.8, -0.046, worked, "by hand"},
      {std::log10(14500.0), -1.051628, printed, "Regulus_like, B7 III, entry_three_models.report"},
      {std::log10(13400.0), -0.836248, printed, "Rigel, B8 I, report_rigel.report"},
      {std::log10(10265.0), -0.344077, printed, "Sirius, A1 V, entry_sirius.report"},
      {std::log10(8190.0), -0.120387, printed, "Altair, A7, entry_second_run.out"},
      {std::log10(5780.0), -0.068072, printed, "the Sun as G2 V, entry_sun.report"},
      {std::log10(4595.0), -0.427145, printed, "Near_star, K4.5 II, entry_three_models.report"},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(bolometric(c.xt), c.expected, c.tolerance) << "log T = " << c.xt << ", " << c.from;
  }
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
