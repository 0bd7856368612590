// Distances drawn under the EDSD prior against the posterior integrated here on a grid of its
// own (the C library's exp and log, a geometric grid of a million cells): its percentiles, for
// a parallax with a modest and a large error and one below zero, and for a tiny error against
// the inverted Gaussian parallax it then is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "draws/distanceprior.h"
#include "draws/draws.h"

namespace {

// The distances, parsecs, at cumulative probabilities qs of the posterior of parallax and sigma
// (arc-seconds) under the prior of length scale length (parsecs), by the midpoint rule on a
// geometric grid from 1e-2 to 1e7 pc.
std::vector<double> posteriorquantiles(double parallax, double sigma, double length,
                                       const std::vector<double>& qs) {
  const int cells = 1000000;
  const double first = 1e-2, last = 1e7;
  const double ratio = std::pow(last / first, 1.0 / cells);
  std::vector<double> lnp(cells), mid(cells);
  double peak = -INFINITY;
  for (int j = 0; j < cells; ++j) {
    const double a = first * std::pow(ratio, j), b = a * ratio;
    mid[j] = std::sqrt(a * b);
    const double miss = parallax - 1 / mid[j];
    lnp[j] = 2 * std::log(mid[j]) - mid[j] / length - miss * miss / (2 * sigma * sigma) +
             std::log(b - a);
    peak = std::max(peak, lnp[j]);
  }
  std::vector<double> mass(cells);
  double total = 0;
  for (int j = 0; j < cells; ++j)
    total += mass[j] = std::exp(lnp[j] - peak);
  std::vector<double> out;
  for (const double q : qs) {
    double sum = 0;
    int j = 0;
    while (j < cells - 1 && sum + mass[j] < q * total)
      sum += mass[j++];
    out.push_back(mid[j]);
  }
  return out;
}

const std::vector<double> probabilities = {0.0228, 0.16, 0.5, 0.84, 0.9772};

TEST(DrawPrior, TheGridsInverseDistributionIsThePosteriors) {
  struct priorcase {
    double parallax, sigma, length;  // arc-seconds, arc-seconds, parsecs
  };
  const priorcase cases[] = {
      {0.002, 0.0005, 1350},   // 25%: the prior begins to matter
      {0.0005, 0.0005, 1350},  // 100%: the prior rules
      {-0.0005, 0.001, 500},   // a parallax below zero still has a posterior
      {0.05, 0.002, 1350},     // 4%: nearly the inverted parallax
  };
  for (const priorcase& c : cases) {
    std::vector<double> r, cumulative;
    quelmar::edsdgrid(c.parallax, c.sigma, c.length, r, cumulative);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(quelmar::edsdcells) + 1);
    ASSERT_EQ(cumulative.size(), r.size());
    EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
    EXPECT_TRUE(std::is_sorted(cumulative.begin(), cumulative.end()));
    const std::vector<double> expected =
        posteriorquantiles(c.parallax, c.sigma, c.length, probabilities);
    const double width = expected[3] - expected[1];
    for (std::size_t j = 0; j < probabilities.size(); ++j) {
      const double at = quelmar::edsddistance(r, cumulative, probabilities[j]);
      EXPECT_NEAR(at, expected[j], 0.005 * width)
          << c.parallax << " +- " << c.sigma << ", q " << probabilities[j];
    }
  }
}

TEST(DrawPrior, ATinyErrorGivesTheInvertedParallax) {
  // 10 mas +- 0.001 mas: the posterior is 1/(parallax + z sigma) to far within its width of
  // 0.02 pc, the prior's slope over it being negligible; the coarse scan's step is 2%, so only
  // the narrowed grids resolve it.
  const double parallax = 0.01, sigma = 1e-6;
  std::vector<double> r, cumulative;
  quelmar::edsdgrid(parallax, sigma, 1350, r, cumulative);
  const double z[] = {-2.0004, -0.9945, 0, 0.9945, 2.0004};  // the normal's quantiles
  const double width = 1 / (parallax - 0.9945 * sigma) - 1 / (parallax + 0.9945 * sigma);
  for (std::size_t j = 0; j < probabilities.size(); ++j) {
    const double at = quelmar::edsddistance(r, cumulative, probabilities[j]);
    EXPECT_NEAR(at, 1 / (parallax - z[j] * sigma), 0.005 * width) << probabilities[j];
  }
}

TEST(DrawPrior, EdsdDrawsOfAStarFollowThePosterior) {
  quelmar::drawinput in;
  in.star.name = "prior";
  in.star.hasdistance = true;
  in.star.distance = 2.0;  // mas
  in.star.unit = quelmar::distanceunit::parallaxmas;
  in.star.hasmagnitude = true;
  in.star.magnitude = 8;
  in.star.hastype = true;
  in.star.type = "G2V";
  in.distanceerror = 0.6;
  quelmar::drawsettings s;
  s.prior = quelmar::distanceprior::edsd;
  s.edsdlength = 0.8;  // kpc
  quelmar::preparedstar p;
  ASSERT_TRUE(quelmar::preparestar(in, s, p));
  ASSERT_TRUE(p.edsd);
  const int n = 20000;
  std::vector<double> r(n);
  for (int i = 0; i < n; ++i) {
    const quelmar::drawnvalues v = quelmar::drawvalues(p, static_cast<std::uint64_t>(i));
    ASSERT_EQ(v.unit, quelmar::distanceunit::parsecs);
    r[i] = v.distance;
  }
  const std::vector<double> expected = posteriorquantiles(0.002, 0.0006, 800, {0.16, 0.5, 0.84});
  const double ps[] = {16, 50, 84};
  for (int j = 0; j < 3; ++j) {
    std::vector<double> x = r;
    // 20,000 draws hold a percentile to about 1% of the distance here.
    EXPECT_NEAR(quelmar::percentileof(x.data(), x.size(), ps[j]) / expected[j], 1, 0.03) << ps[j];
  }
  // Without an error, or without the prior, the parallax is drawn as it is.
  in.distanceerror = 0;
  ASSERT_TRUE(quelmar::preparestar(in, s, p));
  EXPECT_FALSE(p.edsd);
  EXPECT_EQ(quelmar::drawvalues(p, 3).distance, 2.0);
  EXPECT_EQ(quelmar::drawvalues(p, 3).unit, quelmar::distanceunit::parallaxmas);
  in.distanceerror = 0.6;
  s.prior = quelmar::distanceprior::none;
  ASSERT_TRUE(quelmar::preparestar(in, s, p));
  EXPECT_FALSE(p.edsd);
}

}  // namespace
