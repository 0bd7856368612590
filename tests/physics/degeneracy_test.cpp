// The degeneracy codes of profile rows, which decide most rows from bounds on the cube of the
// density's bisection root and from the least relativistic density, against the rule written
// row by row: every row's crlog10, its root by the full bisection, the root's cube and the
// comparison with the row's threshold. Random profiles, and rows whose threshold ties the
// cube, lies a double either side of it or of the bounds, densities about the relativistic
// limit and beyond the bounds' range, and values that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "crmath/crmath.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {
namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The cube root as the bisection's rule states it, every halving's power formed, at most 200.
double fullbisectioncuberoot(double v) {
  double xu = v;
  double sign = 1.0;
  if (xu < 0) {
    sign = -1.0;
    xu = -xu;
  }
  double lower = 0.0;
  double upper = xu < 1 ? 1.0 : 1.5 * std::sqrt(xu);
  int doitagain = 1;
  double midpnt = 0.0;
  for (int i = 0; i < 200 && doitagain == 1; ++i) {
    midpnt = (upper - lower) / 2 + lower;
    const double diff = midpnt * midpnt * midpnt - xu;
    doitagain = std::fabs(diff) > 1e-08 ? 1 : 0;
    if (diff < 0) lower = midpnt;
    if (diff > 0) upper = midpnt;
  }
  return sign * midpnt;
}

double cubeofroot(double v) {
  const double root = fullbisectioncuberoot(v);
  return root * root * root;
}

// The threshold kT/(k1 mu_e m_H) a row compares with the cube of its density's root.
double thresholdat(double t, const degeneracylimits& limits) {
  return k * t / limits.k1muemh;
}

// The degeneracy code of one row, as the rule states it.
int plaincode(double ro, double t, const degeneracylimits& limits) {
  if (!(ro > 0.003)) return 0;
  if (crlog10(ro) > limits.lgro) return 1;
  return thresholdat(t, limits) < cubeofroot(ro) ? 2 : 0;
}

struct row {
  double ro, t;
};

// Every row's code against the rule, the rows taken in profiles of up to profilerows.
void expectplaincodes(const std::vector<row>& rows, const degeneracylimits& limits) {
  for (std::size_t first = 0; first < rows.size(); first += profilerows) {
    const int count = static_cast<int>(std::min<std::size_t>(profilerows, rows.size() - first));
    double ro[profilerows], t[profilerows];
    int codes[profilerows];
    for (int i = 0; i < count; ++i) {
      ro[i] = rows[first + i].ro;
      t[i] = rows[first + i].t;
    }
    degeneracycodes(ro, t, count, limits, codes);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(codes[i], plaincode(ro[i], t[i], limits))
          << "ro=" << ro[i] << " t=" << t[i] << " threshold=" << thresholdat(t[i], limits)
          << " cube=" << cubeofroot(ro[i]) << " lgro=" << limits.lgro
          << " k1muemh=" << limits.k1muemh;
  }
}

// Temperatures whose thresholds lie nearest a target: the greatest one below it, those equal to
// it and the least one above it, found by walking the temperature a double at a time (the
// threshold never falls as it grows). Whether the target itself was met is returned in hit.
std::vector<double> temperaturesabout(double target, const degeneracylimits& limits, bool& hit) {
  std::vector<double> found;
  hit = false;
  double t = target * limits.k1muemh / k;
  for (int step = 0; step < 64 && thresholdat(t, limits) >= target; ++step)
    t = std::nextafter(t, -inf);
  for (int step = 0; step < 64 && thresholdat(t, limits) < target; ++step) {
    const double next = std::nextafter(t, inf);
    if (thresholdat(next, limits) >= target) found.push_back(t);
    t = next;
  }
  for (int step = 0; step < 64 && thresholdat(t, limits) == target; ++step) {
    found.push_back(t);
    hit = true;
    t = std::nextafter(t, inf);
  }
  found.push_back(t);
  return found;
}

// Rows of density ro whose thresholds lie about the cube of its root (a tie, a double either
// side), about the density itself, about each bound and between the cube and the density.
void addrowsabout(double ro, const degeneracylimits& limits, std::vector<row>& rows, int& ties) {
  const double cube = cubeofroot(ro);
  std::vector<double> targets = {cube, ro, (cube + ro) / 2};
  double below, above;
  if (cuberootcubebounds(ro, below, above)) {
    targets.push_back(below);
    targets.push_back(above);
  }
  for (double target : targets) {
    bool hit = false;
    for (double t : temperaturesabout(target, limits, hit))
      rows.push_back({ro, t});
    if (hit && target == cube) ++ties;
  }
}

// The densities about the relativistic limit of a finite lgro: the least whose crlog10 exceeds
// it, found by walking from 10**lgro, and two doubles either side.
std::vector<double> aboutrelativisticlimit(const degeneracylimits& limits) {
  double limit = std::pow(10.0, limits.lgro);
  if (!(limit > 0 && std::isfinite(limit))) return {};
  while (limit > 0 && crlog10(limit) > limits.lgro)
    limit = std::nextafter(limit, 0.0);
  while (!(crlog10(limit) > limits.lgro))
    limit = std::nextafter(limit, inf);
  const double below = std::nextafter(limit, 0.0), above = std::nextafter(limit, inf);
  return {std::nextafter(below, 0.0), below, limit, above, std::nextafter(above, inf)};
}

// The limits of a star whose every density above 0.003 is tested for the non-relativistic
// case (the relativistic limit out of reach), with a threshold of the temperature itself.
degeneracylimits widelimits() {
  return {400.0, 1.0, k};
}

TEST(DegeneracyCodes, CubeBoundsHoldTheBisectionRootsCube) {
  std::vector<double> densities = {1e-6, 0.003, 1.0, 8.0, 27.0, 1e100};
  for (double v = 1e-6; v < 1e100; v *= 1.0137)
    densities.push_back(v);
  for (double v : densities) {
    for (double d : {std::nextafter(v, 0.0), v, std::nextafter(v, inf)}) {
      if (d < 1e-6 || d > 1e100) continue;
      double below = nan, above = nan;
      ASSERT_TRUE(cuberootcubebounds(d, below, above)) << d;
      const double cube = cubeofroot(d);
      ASSERT_LE(below, cube) << d;
      ASSERT_LE(cube, above) << d;
    }
  }
  for (double v : {0.0, -0.0, 9.9e-7, std::nextafter(1e-6, 0.0), std::nextafter(1e100, inf), 1e300,
                   inf, -1.0, -inf, nan}) {
    double below = 1.0, above = 2.0;
    EXPECT_FALSE(cuberootcubebounds(v, below, above)) << v;
    EXPECT_EQ(below, 1.0);
    EXPECT_EQ(above, 2.0);
  }
}

TEST(DegeneracyCodes, SameCodesAsTheRuleOverRandomProfiles) {
  std::mt19937_64 gen(20261230);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int star = 0; star < 300; ++star) {
    const degeneracylimits limits = degeneracylimitsof(unit(gen));
    std::vector<row> rows;
    for (int i = 0; i < profilerows; ++i) {
      // Densities from below the cut to past the relativistic limit; half the rows with a
      // temperature of a star's profile, half with a threshold within 1e-9 of the density.
      const double ro = std::pow(10.0, -3 + 10 * unit(gen));
      const double t = i % 2 == 0 ? std::pow(10.0, 3 + 7 * unit(gen))
                                  : ro * (1 + 2e-9 * (unit(gen) - 0.5)) * limits.k1muemh / k;
      rows.push_back({ro, t});
    }
    expectplaincodes(rows, limits);
  }
}

TEST(DegeneracyCodes, SameCodesWhereTheThresholdMeetsTheCubeOrTheBounds) {
  std::mt19937_64 gen(20261231);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> densities = {0.003,  std::nextafter(0.003, 1.0),
                                   0.0031, 0.5,
                                   1.0,    8.0,
                                   27.0,   1000.0,
                                   1.5e5,  9.2e5,
                                   1e6,    1e8,
                                   1e12,   1e20,
                                   1e45,   1e99,
                                   1e100};
  for (int i = 0; i < 200; ++i)
    densities.push_back(std::pow(10.0, -2.5 + 102.5 * unit(gen)));
  int ties = 0;
  for (const degeneracylimits& limits :
       {widelimits(), degeneracylimitsof(0.0), degeneracylimitsof(0.7), degeneracylimitsof(1.0)}) {
    std::vector<row> rows;
    for (double ro : densities)
      addrowsabout(ro, limits, rows, ties);
    for (double ro : aboutrelativisticlimit(limits))
      addrowsabout(ro, limits, rows, ties);
    expectplaincodes(rows, limits);
  }
  // The rows must include thresholds equal to the cube, or the ties are not tested.
  EXPECT_GT(ties, 100);
}

TEST(DegeneracyCodes, SameCodesForValuesBeyondTheBoundsAndNotNumbers) {
  const double densities[] = {0.0,
                              -0.0,
                              -1.0,
                              std::numeric_limits<double>::denorm_min(),
                              1e-6,
                              0.003,
                              std::nextafter(1e100, inf),
                              1e150,
                              1e300,
                              std::numeric_limits<double>::max(),
                              inf,
                              -inf,
                              nan};
  const double temperatures[] = {0.0,   -0.0, -1e7, 1.0, 1e7,
                                 1e300, inf,  -inf, nan, std::numeric_limits<double>::max()};
  const degeneracylimits limitcases[] = {
      widelimits(),
      degeneracylimitsof(0.7),
      degeneracylimitsof(nan),  // an undefined relativistic limit: every density is tested
      {400.0, 1.0, 0.0},        // thresholds infinite, or undefined at zero temperature
      {400.0, 1.0, -k},         // negative thresholds
      {400.0, 1.0, nan},
      {400.0, 1.0, inf},  // thresholds of zero
      {-inf, 1.0, k},     // every density above 0.003 relativistic
      {inf, 1.0, k},      // none relativistic
      {-2.0, 1.0, k},     // a limit below the cut at 0.003
      {250.0, 1.0, k},    // a limit far above every star's
      {299.9, 1.0, k},
      {300.5, 1.0, k},
  };
  for (const degeneracylimits& limits : limitcases) {
    std::vector<double> these(std::begin(densities), std::end(densities));
    for (double ro : aboutrelativisticlimit(limits))
      these.push_back(ro);
    std::vector<row> rows;
    for (double ro : these) {
      for (double t : temperatures)
        rows.push_back({ro, t});
      // And thresholds about the cube of the density's own root, where that is a number.
      if (std::isfinite(ro) && ro > 0.003 && std::isfinite(limits.k1muemh) && limits.k1muemh > 0) {
        int ties = 0;
        addrowsabout(ro, limits, rows, ties);
      }
    }
    expectplaincodes(rows, limits);
  }
}

}  // namespace
}  // namespace quelmar
