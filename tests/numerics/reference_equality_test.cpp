// The program's faster forms against the straightforward ones, bit for bit, over dense sets of
// arguments: the beta scan against the full scan, the roots against the bisection that takes
// all its halvings, and the batched roots and powers against the program's single ones (whose
// digits the numerics tests and the recorded reports fix).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <thread>
#include <vector>

#include "numerics/numerics.h"
#include "reference/reference.h"

namespace quelmar {
namespace {

bool samebits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// The scan's candidates and their values, formed as the scan forms them.
struct candidates {
  std::vector<double> b, fbeta;
  candidates() {
    const double step = 3.3333333333333335e-05;
    double v = 0.0;
    for (int n = 0; n < 30000; ++n) {
      v = v + step;
      b.push_back(v);
      fbeta.push_back((1 - v) / (v * v * v * v));
    }
  }
};

// The scan forms its candidates from arithmetic segments; each of the 30,000 must be the very
// double that adding the step 3.3333333333333335e-05 n + 1 times gives.
TEST(BetaCandidateEquality, EveryCandidateIsTheRepeatedAddition) {
  const candidates c;
  int mismatches = 0;
  for (int n = 0; n < 30000; ++n) {
    const double got = betacandidate(n);
    if (!samebits(got, c.b[n]) && ++mismatches <= 10)
      ADD_FAILURE() << std::setprecision(17) << "candidate " << n << ": " << got << " instead of "
                    << c.b[n];
  }
  EXPECT_EQ(mismatches, 0);
}

// Arguments for the beta search: every candidate's own value and its neighbouring doubles, the
// midpoints between neighbouring values, the ends of the range and beyond, and the special
// values.
std::vector<double> betaarguments(const candidates& c) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> args;
  for (std::size_t n = 0; n < c.fbeta.size(); ++n) {
    const double f = c.fbeta[n];
    args.push_back(f);
    args.push_back(std::nextafter(f, inf));
    args.push_back(std::nextafter(f, -inf));
    if (n + 1 < c.fbeta.size()) args.push_back((f + c.fbeta[n + 1]) / 2);
  }
  const double special[] = {0.0,
                            -0.0,
                            -1e-300,
                            -1.0,
                            -1e7,
                            -1e20,
                            -1e300,
                            -inf,
                            inf,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            1e-13,
                            c.fbeta.front() + 1e8,
                            std::nextafter(c.fbeta.front() + 1e8, inf),
                            std::nextafter(c.fbeta.front() + 1e8, -inf),
                            c.fbeta.front() * 2,
                            1e12,
                            5.6e9,
                            1e154,
                            1.4e154,
                            1e160,
                            1e300,
                            std::nan(""),
                            -std::nan("")};
  args.insert(args.end(), std::begin(special), std::end(special));
  return args;
}

// The straightforward scan is slow (30,000 steps a call), so the arguments are shared out
// among threads; both forms are pure.
std::vector<double> referencebetas(const std::vector<double>& args) {
  std::vector<double> out(args.size());
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::size_t n = w; n < args.size(); n += workers)
        out[n] = reference::findbeta(args[n]);
    });
  }
  for (std::thread& t : threads)
    t.join();
  return out;
}

TEST(FindBetaEquality, EveryCandidateMidpointEndAndSpecialValue) {
  const candidates c;
  const std::vector<double> args = betaarguments(c);
  const std::vector<double> expected = referencebetas(args);
  int mismatches = 0;
  for (std::size_t n = 0; n < args.size(); ++n) {
    const double got = findbeta(args[n]);
    if (!samebits(got, expected[n]) && ++mismatches <= 10)
      ADD_FAILURE() << "fbeta " << args[n] << ": " << got << " instead of " << expected[n];
  }
  EXPECT_EQ(mismatches, 0);
}

// Arguments whose errors to two neighbouring candidates are equal: the first must win.
TEST(FindBetaEquality, TiesGoToTheFirstCandidate) {
  const candidates c;
  std::vector<double> ties;
  std::vector<std::size_t> first;
  for (std::size_t n = 0; n + 1 < c.fbeta.size() && ties.size() < 400; n += 7) {
    double f = (c.fbeta[n] + c.fbeta[n + 1]) / 2;
    for (int k = 0; k < 4; ++k, f = std::nextafter(f, 0.0)) {
      const double d0 = std::sqrt((f - c.fbeta[n]) * (f - c.fbeta[n]));
      const double d1 = std::sqrt((f - c.fbeta[n + 1]) * (f - c.fbeta[n + 1]));
      if (d0 == d1) {
        ties.push_back(f);
        first.push_back(n);
        break;
      }
    }
  }
  ASSERT_GT(ties.size(), 50u) << "too few exact ties found to test the rule";
  const std::vector<double> expected = referencebetas(ties);
  for (std::size_t n = 0; n < ties.size(); ++n) {
    EXPECT_TRUE(samebits(findbeta(ties[n]), expected[n])) << ties[n];
    EXPECT_EQ(findbeta(ties[n]), c.b[first[n]]) << ties[n];
  }
}

// Roots and powers over a wide logarithmic range of both signs, plus the special values; the
// batches must give each element what the single call gives.
std::vector<double> rootarguments() {
  std::vector<double> args;
  for (double e = -40; e <= 40; e += 0.0137) {
    const double v = std::pow(10.0, e);
    args.push_back(v);
    args.push_back(-v);
  }
  for (double v = 0; v <= 30; v += 0.01)
    args.push_back(v);
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {0.0, -0.0, 1.0, 8.0, 1e-300, 1.5e9, 1e30, 1e300, inf, -inf, std::nan("")})
    args.push_back(v);
  return args;
}

// The bisection as the rule states it, every one of its 200 halvings taken: the program's
// roots, which stop at the first step that moves neither bound, must equal it bit for bit.
double fullbisection(double xx, int nn) {
  double xu = xx;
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
    double testval = 1.0;
    for (int n = 0; n < nn; ++n)
      testval = testval * midpnt;
    const double diff = testval - xu;
    doitagain = std::fabs(diff) > 1e-08 ? 1 : 0;
    if (diff < 0) lower = midpnt;
    if (diff > 0) upper = midpnt;
  }
  return sign * midpnt;
}

TEST(RootEquality, CubeAndTenthRootsOverAWideRange) {
  std::vector<double> args = rootarguments();
  // The densities of the cores' trials and profiles, which never come within the tolerance,
  // and their neighbouring doubles.
  for (double v = 1e4; v < 1e45; v *= 1.37) {
    args.push_back(v);
    args.push_back(std::nextafter(v, 0.0));
    args.push_back(std::nextafter(v, 1e300));
  }
  std::vector<double> batch(args.size());
  cuberoots(args.data(), batch.data(), static_cast<int>(args.size()));
  for (std::size_t n = 0; n < args.size(); ++n) {
    // The signed cube root is the bisection root of the magnitude, with the argument's sign.
    const double v = args[n];
    const double expected = v < 0 ? -fullbisection(-v, 3) : fullbisection(v, 3);
    ASSERT_TRUE(samebits(nthroot(v, 3), fullbisection(v, 3))) << "nthroot 3 of " << v;
    ASSERT_TRUE(samebits(cuberoot(v), expected)) << "cuberoot " << v;
    ASSERT_TRUE(samebits(batch[n], expected)) << "cuberoots " << v;
  }
  for (int nn : {1, 2, 3, 10}) {
    nthroots(args.data(), nn, batch.data(), static_cast<int>(args.size()));
    for (std::size_t n = 0; n < args.size(); ++n) {
      const double expected = fullbisection(args[n], nn);
      ASSERT_TRUE(samebits(nthroot(args[n], nn), expected)) << "root " << nn << " of " << args[n];
      ASSERT_TRUE(samebits(batch[n], expected)) << "batch root " << nn << " of " << args[n];
    }
  }
}

// The halvings run two lanes an instruction, or four where the processor has AVX2: each width
// must give the full bisection's roots, for the orders the program uses and one it does not.
TEST(RootEquality, EveryHalvingWidthGivesTheSameRoots) {
  std::vector<double> args = rootarguments();
  for (double v = 1e4; v < 1e45; v *= 1.37)
    args.push_back(v);
  std::vector<double> batch(args.size());
  std::vector<int> widths = {2};
  if (halvingwidth() == 4) widths.push_back(4);
  for (int width : widths) {
    for (int nn : {3, 7, 10}) {
      nthrootsatwidth(args.data(), nn, batch.data(), static_cast<int>(args.size()), width);
      for (std::size_t n = 0; n < args.size(); ++n) {
        ASSERT_TRUE(samebits(batch[n], fullbisection(args[n], nn)))
            << "root " << nn << " of " << args[n] << " at width " << width;
      }
    }
  }
}

// Orders the program does not use take the batch form whose order is not fixed in advance, with
// a first guess formed for that order: their roots too are the full bisection's.
TEST(RootEquality, OtherOrdersOverAWideRange) {
  const std::vector<double> args = rootarguments();
  std::vector<double> batch(args.size());
  for (int nn : {4, 5, 7, 16, 25}) {
    nthroots(args.data(), nn, batch.data(), static_cast<int>(args.size()));
    for (std::size_t n = 0; n < args.size(); ++n) {
      const double expected = fullbisection(args[n], nn);
      ASSERT_TRUE(samebits(batch[n], expected)) << "batch root " << nn << " of " << args[n];
    }
  }
}

TEST(RootEquality, BatchMayOverwriteItsArguments) {
  std::vector<double> args = rootarguments();
  const std::vector<double> original = args;
  nthroots(args.data(), 10, args.data(), static_cast<int>(args.size()));
  nthpowers(args.data(), 199, args.data(), static_cast<int>(args.size()));
  for (std::size_t n = 0; n < args.size(); ++n) {
    const double expected = nthpower(fullbisection(original[n], 10), 199);
    ASSERT_TRUE(samebits(args[n], expected)) << original[n];
  }
}

TEST(PowerEquality, RepeatedMultiplicationForEveryExponentUsed) {
  const std::vector<double> args = rootarguments();
  std::vector<double> batch(args.size());
  for (int n : {-3, -1, 0, 1, 2, 3, 4, 7, 199}) {
    nthpowers(args.data(), n, batch.data(), static_cast<int>(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i) {
      const double expected = nthpower(args[i], n);
      ASSERT_TRUE(samebits(batch[i], expected)) << args[i] << "^" << n << " in a batch";
    }
  }
}

}  // namespace
}  // namespace quelmar
