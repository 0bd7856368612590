// The exponential core search, which forms its trials' cube roots side by side, against the
// search written one trial at a time: the same core dimensions, bit for bit, over many random
// stars and the stars where the search is ill-conditioned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "numerics/numerics.h"
#include "physics/onetrialcore.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {
namespace {

std::uint64_t bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

model star(double x, double mu, double radiusrsun, double masssun, double lsunratio) {
  model m = {};
  m.chem.x = x;
  m.chem.mu = mu;
  m.lmr.xrstar = radiusrsun * rsun;
  m.lmr.xmstar = masssun * msun;
  m.lmr.bclratio = lsunratio;
  return m;
}

void expectsamebits(const model& m) {
  const exponentialcore got = exponentialcoreof(m);
  const exponentialcore want = onetrialatatime(m);
  const double exponentialcore::*fields[] = {
      &exponentialcore::ratio,   &exponentialcore::scale,       &exponentialcore::scalersun,
      &exponentialcore::density, &exponentialcore::temperature, &exponentialcore::pressure};
  for (auto f : fields)
    ASSERT_EQ(bits(got.*f), bits(want.*f))
        << "x=" << m.chem.x << " mu=" << m.chem.mu << " R=" << m.lmr.xrstar << " M=" << m.lmr.xmstar
        << " L=" << m.lmr.bclratio << ": " << got.*f << " vs " << want.*f;
}

TEST(ExponentialCoreSearch, SameBitsAsOneTrialAtATimeOverRandomStars) {
  std::mt19937_64 gen(20261223);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 400; ++i) {
    // Progenitor-like stars and far beyond: masses 0.1 .. 1000 Msun, radii 0.01 .. 1000 Rsun,
    // luminosities 1e-3 .. 1e7 Lsun, any hydrogen fraction, molecular weights 0.5 .. 2.5.
    const model m = star(unit(gen), 0.5 + 2 * unit(gen), std::pow(10.0, -2 + 5 * unit(gen)),
                         std::pow(10.0, -1 + 4 * unit(gen)), std::pow(10.0, -3 + 10 * unit(gen)));
    expectsamebits(m);
  }
}

TEST(ExponentialCoreSearch, SameBitsWhereTheSearchDegenerates) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const model cases[] = {
      star(0.0, 1.3, 5.0, 8.0, 3000.0),    // no hydrogen: no trial beats the start
      star(1.0, 0.5, 5.0, 8.0, 3000.0),    // all hydrogen
      star(0.7, 0.6, 5.0, 8.0, 0.0),       // nothing observed
      star(0.7, 0.6, 0.0, 8.0, 3000.0),    // no radius: every trial divides by zero
      star(0.7, 0.6, 5.0, 0.0, 3000.0),    // no mass
      star(0.7, 0.6, 5.0, -8.0, 3000.0),   // a negative mass: negative cube roots
      star(0.7, nan, 5.0, 8.0, 3000.0),    // an undefined molecular weight
      star(0.7, 0.6, 5.0, 8.0, inf),       // an infinite luminosity
      star(0.7, 0.6, 1e30, 1e30, 3000.0),  // huge radii overflow the trial volume
      star(-1.0, 0.6, 5.0, 8.0, 3000.0),   // X = -1: 2/(X + 1) is infinite
  };
  for (const model& m : cases)
    expectsamebits(m);
}

// A star of infinite mass and radius: the printed central conditions of the last trial are NaNs
// whose sign the written arithmetic decides, the same in every build. R/a = inf/inf forms a NaN
// (sign bit set), the negation of its cube flips it, and that NaN of exp passes through the
// density's products ahead of the one formed by R**3 - a**3 = inf - inf; the report prints
// "nan". The ratio a/R = inf/inf is a formed NaN: "-nan".
TEST(ExponentialCoreSearch, NanSignsOfAnInfiniteStarAreThoseOfTheWrittenOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const exponentialcore core = exponentialcoreof(star(0.7, 0.6, inf, inf, inf));
  for (double v : {core.density, core.temperature, core.pressure}) {
    EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(std::signbit(v));
  }
  EXPECT_TRUE(std::isnan(core.ratio));
  EXPECT_TRUE(std::signbit(core.ratio));
}

}  // namespace
}  // namespace quelmar
