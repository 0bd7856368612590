// The percentile estimator against its definition, numpy.percentile's default method "linear"
// step by step: a table of cases with numpy's own results (the index (n - 1) * (p / 100), the
// interpolation from above for a weight of 0.5 or more, signed zeros and infinities), values
// that are not numbers, and the selection of several percentiles at once against the
// definition on the sorted values over many n and p. tests/python compares with numpy itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "draws/draws.h"

namespace {

bool samebits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The definition on values sorted in ascending order, written out as docs/uncertainty.md
// gives it.
double definition(const std::vector<double>& sorted, double p) {
  const std::size_t n = sorted.size();
  const double h = static_cast<double>(n - 1) * (p / 100);
  double a, b, t;
  if (h >= static_cast<double>(n - 1)) {
    a = b = sorted[n - 1];
    t = h + 1;
  } else {
    const double k = std::floor(h);
    a = sorted[static_cast<std::size_t>(k)];
    b = sorted[static_cast<std::size_t>(k) + 1];
    t = h - k;
  }
  const double d = b - a;
  return t >= 0.5 ? b - d * (1 - t) : a + d * t;
}

struct percentilecase {
  std::vector<double> values;
  double p;
  double numpy;  // numpy.percentile(values, p), numpy 1.24
};

TEST(DrawPercentiles, NumpysLinearMethodBitForBit) {
  std::vector<double> count250(250);
  for (std::size_t i = 0; i < count250.size(); ++i)
    count250[i] = static_cast<double>(count250.size() - 1 - i);
  const percentilecase cases[] = {
      {{5}, 0, 5},  // one value: every percentile is it
      {{5}, 50, 5},
      {{5}, 100, 5},
      {{4, 1, 3, 2}, 0, 1},  // the ends are the least and the greatest
      {{4, 1, 3, 2}, 100, 4},
      {{4, 1, 3, 2}, 50, 2.5},
      {{4, 1, 3, 2}, 16, 1.48},
      {{4, 1, 3, 2}, 84, 3.52},
      {{3, 1, 2, 2, 2, 5}, 50, 2},  // ties
      {{3, 1, 2, 2, 2, 5}, 16, 1.8},
      {{3, 1, 2, 2, 2, 5}, 84, 3.4000000000000004},
      {{7, 7, 7}, 33, 7},
      {{10, 7, 4, 3, 2, 1}, 50, 3.5},
      {{10, -2, 8, 4, -6}, 25, -2},
      {{10, -2, 8, 4, -6}, 99.9, 9.992},
      {{-1e300, 1e300}, 50, 0},
      // The index is (n - 1) * (p / 100): 6.2250000000000005 here, where (n - 1) * p / 100 is
      // 6.225.
      {count250, 2.5, 6.2250000000000005},
      // A weight of 0.5 or more interpolates from above, b - (b - a)(1 - t).
      {{0.7, 0.1}, 50, 0.39999999999999997},
      {{0.3, 1.1}, 50, 0.7000000000000001},
      {{0.3, 1.1}, 70, 0.8600000000000001},
      // Signed zeros as numpy's arithmetic leaves them.
      {{-0.0}, 50, -0.0},
      {{-0.0, -0.0}, 100, 0.0},
      {{-0.0, -0.0}, 30, 0.0},
      {{-0.0, -0.0}, 60, -0.0},
      // Infinite neighbours: inf - inf is NaN in numpy's interpolation too.
      {{1, INFINITY}, 25, INFINITY},
      {{1, INFINITY}, 50, NAN},
      {{1, INFINITY}, 100, NAN},
      {{INFINITY, INFINITY, 1}, 75, NAN},
  };
  for (const percentilecase& c : cases) {
    std::vector<double> x = c.values;
    const double v = quelmar::percentileof(x.data(), x.size(), c.p);
    if (std::isnan(c.numpy)) {
      EXPECT_TRUE(samebits(v, std::numeric_limits<double>::quiet_NaN()))
          << "p " << c.p << " of " << c.values.size() << " values: " << v;
    } else {
      EXPECT_TRUE(samebits(v, c.numpy))
          << "p " << c.p << " of " << c.values.size() << " values: " << v << " against " << c.numpy;
    }
    std::vector<double> many;
    std::vector<double> y = c.values;
    quelmar::percentilesof(y.data(), y.size(), {c.p}, many);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_TRUE(samebits(many[0], v)) << "p " << c.p;
  }
}

TEST(DrawPercentiles, NoValueOrANaNGivesNaN) {
  std::vector<double> none;
  EXPECT_TRUE(std::isnan(quelmar::percentileof(none.data(), 0, 50)));
  std::vector<double> nan = {1, NAN, 3};
  EXPECT_TRUE(std::isnan(quelmar::percentileof(nan.data(), nan.size(), 50)));
  std::vector<double> out;
  quelmar::percentilesof(nan.data(), nan.size(), {16, 84}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[1]));
}

TEST(DrawPercentiles, SelectionOfManyPercentilesMatchesTheSortedDefinition) {
  // Values with many ties and a spread of magnitudes, from a simple integer recurrence, at
  // every n up to 300 and a few larger; unsorted, repeated and extreme percentiles and every
  // whole and half percentile.
  std::vector<double> ps = {84, 16, 50, 0, 100, 2.5, 97.5, 50, 99.99, 0.01, 33.3};
  for (int p = 0; p <= 200; ++p)
    ps.push_back(p / 2.0);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 1; n <= 300; ++n)
    sizes.push_back(n);
  for (const std::size_t n : {std::size_t{1001}, std::size_t{4096}, std::size_t{10000}})
    sizes.push_back(n);
  std::uint32_t state = 12345;
  for (const std::size_t n : sizes) {
    std::vector<double> x(n);
    for (double& v : x) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<double>(state >> 20) / 64.0 - 2000.0;
      if (state % 5 == 0) v = 0.1 * static_cast<double>(state >> 28);  // ties of inexact values
    }
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> out;
    quelmar::percentilesof(x.data(), n, ps, out);
    ASSERT_EQ(out.size(), ps.size());
    for (std::size_t j = 0; j < ps.size(); ++j)
      ASSERT_TRUE(samebits(out[j], definition(sorted, ps[j])))
          << "n " << n << ", p " << ps[j] << ": " << out[j] << " against "
          << definition(sorted, ps[j]);
  }
}

}  // namespace
