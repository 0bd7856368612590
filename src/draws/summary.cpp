// A star's draws summarised: every draw modelled in turn into one run, its quantities kept in
// buffers of N values and its flags counted, then the percentiles taken by selection.
#include <algorithm>
#include <cmath>
#include <limits>

#include "draws/draws.h"

namespace quelmar {

namespace {

constexpr double notanumber = std::numeric_limits<double>::quiet_NaN();

// The virtual index of percentile p among n values, as numpy's method "linear" forms it:
// (n - 1) * (p / 100).
double virtualindex(std::size_t n, double p) {
  return static_cast<double>(n - 1) * (p / 100);
}

// The position of the value below the virtual index h among n values (the last one from n - 1
// on), as numpy's _get_indexes takes it.
std::size_t belowindex(std::size_t n, double h) {
  const double last = static_cast<double>(n - 1);
  return h >= last ? n - 1 : static_cast<std::size_t>(std::floor(h));
}

// The value at percentile p of the values at x, of which those before x + from are known to be
// no greater than any after (an earlier selection): numpy's method "linear" step by step. At or
// past the last index both neighbours are the greatest value and the weight is h + 1 (numpy
// counts the last position as -1 there); numpy's _lerp interpolates from below for a weight
// under 0.5 and from above otherwise. A NaN formed by infinite neighbours is the one quiet NaN.
double selected(double* x, std::size_t n, std::size_t from, double p) {
  const double h = virtualindex(n, p);
  const bool last = h >= static_cast<double>(n - 1);
  const std::size_t at = belowindex(n, h);
  std::nth_element(x + from, x + at, x + n);
  const double a = x[at];
  const double b = last ? a : *std::min_element(x + at + 1, x + n);
  const double t = last ? h - (-1.0) : h - std::floor(h);
  const double difference = b - a;
  double v = a + difference * t;
  if (t >= 0.5) v = b - difference * (1 - t);
  return std::isnan(v) ? notanumber : v;
}

}  // namespace

double percentileof(double* x, std::size_t n, double p) {
  if (n == 0 || std::any_of(x, x + n, [](double v) { return std::isnan(v); })) return notanumber;
  return selected(x, n, 0, p);
}

void percentilesof(double* x, std::size_t n, const std::vector<double>& ps,
                   std::vector<double>& out) {
  out.assign(ps.size(), notanumber);
  if (n == 0 || std::any_of(x, x + n, [](double v) { return std::isnan(v); })) return;
  // In ascending order of p each selection needs only the values from the one before on.
  std::vector<std::size_t> order(ps.size());
  for (std::size_t j = 0; j < order.size(); ++j)
    order[j] = j;
  std::sort(order.begin(), order.end(),
            [&ps](std::size_t a, std::size_t b) { return ps[a] < ps[b]; });
  std::size_t from = 0;
  for (const std::size_t j : order) {
    out[j] = selected(x, n, from, ps[j]);
    from = belowindex(n, virtualindex(n, ps[j]));
  }
}

void drawstar(const preparedstar& p, const drawsettings& s, drawworkspace& w, drawsummary& out) {
  const std::size_t n = static_cast<std::size_t>(s.draws);
  w.values.resize(static_cast<std::size_t>(drawquantitycount) * n);
  out.draws = s.draws;
  out.modelled = 0;
  std::fill(std::begin(out.notmodelled), std::end(out.notmodelled), 0);
  long long flagged[drawflagcount] = {};
  for (std::uint64_t i = 0; i < n; ++i) {
    const drawreason why = modeldraw(p, i, w.fields, *w.r);
    if (why != drawreason::modelled) {
      ++out.notmodelled[static_cast<int>(why)];
      continue;
    }
    const model& m = w.r->models[0];
    const std::size_t at = static_cast<std::size_t>(out.modelled);
    for (int q = 0; q < drawquantitycount; ++q)
      w.values[static_cast<std::size_t>(q) * n + at] = drawquantityvalue(q, m);
    for (int f = 0; f < drawflagcount; ++f)
      flagged[f] += drawflagvalue(f, m) ? 1 : 0;
    ++out.modelled;
  }
  const std::size_t modelled = static_cast<std::size_t>(out.modelled);
  const std::size_t count = s.percentiles.size();
  out.percentiles.resize(static_cast<std::size_t>(drawquantitycount) * count);
  std::vector<double> one;
  for (int q = 0; q < drawquantitycount; ++q) {
    percentilesof(w.values.data() + static_cast<std::size_t>(q) * n, modelled, s.percentiles, one);
    std::copy(one.begin(), one.end(), out.percentiles.begin() + q * count);
  }
  for (int f = 0; f < drawflagcount; ++f)
    out.shares[f] = modelled == 0
                        ? notanumber
                        : static_cast<double>(flagged[f]) / static_cast<double>(out.modelled);
}

}  // namespace quelmar
