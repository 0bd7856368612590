// The two core searches, which decide their winners from bounds and by halving, against the
// searches written one trial at a time: the same core dimensions, bit for bit, over many random
// stars, the stars where a search is ill-conditioned, and luminosities that put the least
// error on a trial or between two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "crmath/crmath.h"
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

// Luminosities at which the search's choice is closest to a tie: those of trials themselves (an
// error of zero there) and the midpoints of neighbours, with a few doubles either side.
TEST(ExponentialCoreSearch, SameBitsAtLuminositiesThatTieTrials) {
  std::mt19937_64 gen(20261226);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 12; ++i) {
    model m = star(unit(gen), 0.5 + 2 * unit(gen), std::pow(10.0, -1 + 2 * unit(gen)),
                   std::pow(10.0, 0.5 + 1.5 * unit(gen)), 1.0);
    for (int kk : {1, 2, 250, 441, 600, 999, 1000}) {
      const double here = onetrialluminosity(m, kk);
      const double next = onetrialluminosity(m, kk < 1000 ? kk + 1 : kk);
      for (double l : {here, (here + next) / 2}) {
        for (double v : {std::nextafter(l, 0.0), l, std::nextafter(l, 2 * l + 1)}) {
          m.lmr.bclratio = v;
          expectsamebits(m);
        }
      }
    }
  }
}

model uniformstar(double x, double radiusrsun, double density, double tc, double lsunratio) {
  model m = {};
  m.chem.x = x;
  m.lmr.xrstar = radiusrsun * rsun;
  m.central.densitycentral = density;
  m.tcfinal = tc;
  m.lmr.bclratio = lsunratio;
  return m;
}

// The uniform core's light at trial kk, as the loop forms it, for the luminosities of ties.
double uniformtrialluminosity(const model& m, int kk) {
  const double fourpithirds = 4.188786666666666;
  const double x = m.chem.x, ro = m.central.densitycentral, t = m.tcfinal;
  const double u = cuberoot(1e6 / t);
  const double s = std::sqrt(1e6 / t);
  double epsilonmks = 0.413 * x * x * ro * u * u * crexp(-33.81 * u);
  epsilonmks = (0.25 * std::sqrt(ro) * s * s * s + 1) * epsilonmks;
  const double ar = m.lmr.xrstar * kk / 1000.0;
  const double aball = fourpithirds * ar * ar * ar;
  return aball * ro * epsilonmks / lsun;
}

TEST(UniformCoreSearch, SameWinnerAsTheLoopOfAThousandTrials) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 gen(20261227);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<model> stars;
  for (int i = 0; i < 300; ++i)
    stars.push_back(uniformstar(
        unit(gen), std::pow(10.0, -2 + 5 * unit(gen)), std::pow(10.0, 1 + 7 * unit(gen)),
        std::pow(10.0, 6 + 2 * unit(gen)), std::pow(10.0, -4 + 12 * unit(gen))));
  // Luminosities on a trial's light and between two, where the loop's choice is a near tie.
  for (int i = 0; i < 10; ++i) {
    const model base = uniformstar(unit(gen), std::pow(10.0, unit(gen)),
                                   std::pow(10.0, 4 + 2 * unit(gen)), 1.5e7, 1.0);
    for (int kk : {1, 2, 500, 990, 991, 999, 1000}) {
      const double here = uniformtrialluminosity(base, kk);
      const double next = uniformtrialluminosity(base, kk < 1000 ? kk + 1 : kk);
      for (double l : {here, (here + next) / 2}) {
        for (double v : {std::nextafter(l, 0.0), l, std::nextafter(l, 2 * l + 1)}) {
          model m = base;
          m.lmr.bclratio = v;
          stars.push_back(m);
        }
      }
    }
  }
  // And where the search degenerates: no light, no radius, no density, a light beyond every
  // trial's, undefined or infinite values.
  stars.push_back(uniformstar(0.7, 1.0, 1.5e5, 1.5e7, 0.0));
  stars.push_back(uniformstar(0.7, 0.0, 1.5e5, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, 0.0, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.0, 1.0, 1.5e5, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, 1.5e5, 1.5e7, 1e30));
  stars.push_back(uniformstar(0.7, 1.0, 1.5e5, 1.5e7, -1.0));
  stars.push_back(uniformstar(0.7, 1e30, 1.5e5, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, 1.5e5, 1.5e7, nan));
  stars.push_back(uniformstar(0.7, inf, 1.5e5, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, inf, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, 1.5e5, 0.0, 1.0));
  stars.push_back(uniformstar(0.7, -1.0, 1.5e5, 1.5e7, 1.0));
  stars.push_back(uniformstar(0.7, 1.0, -1.5e5, 1.5e7, 1.0));
  for (const model& m : stars) {
    const uniformcore core = uniformcoreof(m);
    ASSERT_EQ(core.winner, uniformwinneronetrialatatime(m))
        << "x=" << m.chem.x << " R=" << m.lmr.xrstar << " ro=" << m.central.densitycentral
        << " T=" << m.tcfinal << " L=" << m.lmr.bclratio;
    EXPECT_EQ(core.fails, core.winner > 990);
  }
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
