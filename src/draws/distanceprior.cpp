// The EDSD posterior of a distance: a parallax and its error under an exponentially decreasing
// space density of length scale L (Bailer-Jones 2015), tabulated on a grid that is narrowed
// onto the posterior, and its inverse cumulative distribution.
#include "draws/distanceprior.h"

#include <algorithm>
#include <cmath>

#include "crmath/crmath.h"

namespace quelmar {

namespace {

// The coarse scan: distances from 1e-3 pc by a factor of 1.02 a step up to 1e7 pc, which holds
// every posterior of a parallax above 1e-7 arc-seconds or of a length scale below 1e5 kpc.
constexpr double coarsefirst = 1e-3;
constexpr double coarsefactor = 1.02;
constexpr double coarselast = 1e7;

// Grid points with a log-posterior this far below the grid's highest are the posterior's tails,
// beyond which its mass is below e^-30 of its peak's.
constexpr double tailbelowpeak = 40;

// Narrowing stops when the points above the tails fill at least a quarter of the grid, or
// after this many grids.
constexpr int mostgrids = 6;

struct posterior {
  double parallax;  // arc-seconds
  double sigma;     // arc-seconds
  double length;    // L, parsecs
  // ln of r^2 exp(-r/L) exp(-(parallax - 1/r)^2 / (2 sigma^2)), r in parsecs.
  double lnp(double r) const {
    const double miss = parallax - 1 / r;
    return 2 * crlog(r) - r / length - miss * miss / (2 * sigma * sigma);
  }
};

// The first and last of n points whose ln p is above the highest less tailbelowpeak.
void abovetails(const std::vector<double>& lnp, std::size_t& first, std::size_t& last) {
  const double peak = *std::max_element(lnp.begin(), lnp.end());
  first = 0;
  while (first + 1 < lnp.size() && !(lnp[first] > peak - tailbelowpeak))
    ++first;
  last = lnp.size() - 1;
  while (last > first && !(lnp[last] > peak - tailbelowpeak))
    --last;
}

}  // namespace

void edsdgrid(double parallax, double sigma, double length, std::vector<double>& r,
              std::vector<double>& cumulative) {
  const posterior post{parallax, sigma, length};
  std::vector<double> lnp;
  // The coarse scan brackets the posterior's peak and tails.
  r.clear();
  for (double x = coarsefirst; x <= coarselast; x *= coarsefactor) {
    r.push_back(x);
    lnp.push_back(post.lnp(x));
  }
  std::size_t first = 0, last = 0;
  abovetails(lnp, first, last);
  double low = r[first > 0 ? first - 1 : 0];
  double high = r[last + 1 < r.size() ? last + 1 : last];
  // Uniform grids, each onto the points above the tails of the one before (and one point more
  // on each side), until the posterior fills the grid.
  for (int grid = 0; grid < mostgrids; ++grid) {
    const double step = (high - low) / edsdcells;
    r.resize(edsdcells + 1);
    lnp.resize(edsdcells + 1);
    for (int j = 0; j <= edsdcells; ++j) {
      r[j] = j == edsdcells ? high : low + j * step;
      lnp[j] = post.lnp(r[j]);
    }
    abovetails(lnp, first, last);
    if (last - first >= edsdcells / 4 || grid + 1 == mostgrids) break;
    const double newlow = r[first > 0 ? first - 1 : 0];
    const double newhigh = r[last < static_cast<std::size_t>(edsdcells) ? last + 1 : last];
    if (!(newhigh > newlow)) break;
    low = newlow;
    high = newhigh;
  }
  // The cumulative probability by the trapezoid rule over equal cells (their width left out).
  const double peak = *std::max_element(lnp.begin(), lnp.end());
  cumulative.resize(r.size());
  cumulative[0] = 0;
  double previous = crexp(lnp[0] - peak);
  for (std::size_t j = 1; j < r.size(); ++j) {
    const double p = crexp(lnp[j] - peak);
    cumulative[j] = cumulative[j - 1] + (previous + p) / 2;
    previous = p;
  }
}

double edsddistance(const std::vector<double>& r, const std::vector<double>& cumulative, double u) {
  const double target = u * cumulative.back();
  // The cell j with cumulative[j] <= target < cumulative[j + 1], in which the distance is
  // linear in the cumulative probability (the density taken as constant over a cell).
  const auto above = std::upper_bound(cumulative.begin(), cumulative.end(), target);
  if (above == cumulative.end()) return r.back();
  const std::size_t j = static_cast<std::size_t>(above - cumulative.begin()) - 1;
  const double share = (target - cumulative[j]) / (cumulative[j + 1] - cumulative[j]);
  return r[j] + share * (r[j + 1] - r[j]);
}

}  // namespace quelmar
