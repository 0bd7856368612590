// The percentile estimator against its definition (numpy's default, "linear"): a table of cases
// worked out by hand, ties, one value, the ends p = 0 and 100, values that are not numbers, and
// the selection of several percentiles at once against the definition on the sorted values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draws/draws.h"

namespace {

struct percentilecase {
  std::vector<double> values;
  double p;
  double expected;  // by hand: h = (n - 1) p / 100, x(k) + (h - k)(x(k+1) - x(k))
  bool exact;       // the expected value is the double the definition gives exactly
};

TEST(DrawPercentiles, LinearInterpolationAsDefined) {
  const percentilecase cases[] = {
      {{5}, 0, 5, true},  // one value: every percentile is it
      {{5}, 50, 5, true},
      {{5}, 100, 5, true},
      {{4, 1, 3, 2}, 0, 1, true},  // the ends are the least and the greatest
      {{4, 1, 3, 2}, 100, 4, true},
      {{4, 1, 3, 2}, 50, 2.5, true},         // h = 1.5
      {{4, 1, 3, 2}, 16, 1.48, false},       // h = 0.48
      {{4, 1, 3, 2}, 84, 3.52, false},       // h = 2.52
      {{3, 1, 2, 2, 2, 5}, 50, 2, true},     // ties: h = 2.5 between two 2s
      {{3, 1, 2, 2, 2, 5}, 16, 1.8, false},  // h = 0.8: 1 + 0.8 (2 - 1)
      {{3, 1, 2, 2, 2, 5}, 84, 3.4, false},  // h = 4.2: 3 + 0.2 (5 - 3)
      {{7, 7, 7}, 33, 7, true},
      {{10, 7, 4, 3, 2, 1}, 50, 3.5, true},      // numpy's documented example, flattened
      {{10, -2, 8, 4, -6}, 25, -2, true},        // h = 1 exactly
      {{10, -2, 8, 4, -6}, 99.9, 9.992, false},  // h = 3.996: 8 + 0.996 (10 - 8)
      {{2, 1}, 37.5, 1.375, true},
      {{INFINITY, INFINITY, 1}, 75, INFINITY, true},  // equal neighbours: no inf - inf
      {{-1e300, 1e300}, 50, 0, true},
  };
  for (const percentilecase& c : cases) {
    std::vector<double> x = c.values;
    const double v = quelmar::percentileof(x.data(), x.size(), c.p);
    if (c.exact)
      EXPECT_EQ(v, c.expected) << "p " << c.p << " of " << c.values.size() << " values";
    else
      EXPECT_DOUBLE_EQ(v, c.expected) << "p " << c.p << " of " << c.values.size() << " values";
    std::vector<double> many;
    std::vector<double> y = c.values;
    quelmar::percentilesof(y.data(), y.size(), {c.p}, many);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(std::memcmp(&many[0], &v, sizeof v), 0) << "p " << c.p;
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
  // Values with many ties and a spread of magnitudes, from a simple integer recurrence.
  for (const std::size_t n :
       {std::size_t{2}, std::size_t{3}, std::size_t{10}, std::size_t{1001}, std::size_t{4096}}) {
    std::vector<double> x(n);
    std::uint32_t state = 12345;
    for (double& v : x) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<double>(state >> 20) / 64.0 - 2000.0;
    }
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    // Unsorted, repeated and extreme percentiles.
    const std::vector<double> ps = {84, 16, 50, 0, 100, 2.5, 97.5, 50, 99.99, 0.01};
    std::vector<double> out;
    quelmar::percentilesof(x.data(), n, ps, out);
    ASSERT_EQ(out.size(), ps.size());
    for (std::size_t j = 0; j < ps.size(); ++j) {
      const double h = static_cast<double>(n - 1) * ps[j] / 100;
      const double k = std::floor(h);
      const std::size_t at = static_cast<std::size_t>(k);
      double expected = sorted[at];
      if (h != k && sorted[at + 1] != sorted[at])
        expected = sorted[at] + (h - k) * (sorted[at + 1] - sorted[at]);
      EXPECT_EQ(out[j], expected) << "n " << n << ", p " << ps[j];
    }
  }
}

}  // namespace
