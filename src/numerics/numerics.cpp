// Integer powers, bisection roots and the beta scan, with their coarse stopping rules.
#include "numerics/numerics.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelmar {

namespace {

// Arguments that one batch bisects side by side: their halvings are independent, so the
// processor overlaps them instead of waiting for one chain at a time.
constexpr int lanes = 16;

// The bisection stops at the first midpoint whose power lies within this of the argument.
constexpr double tolerance = 1e-08;

// The power the bisection tests: 1 times m, nn times over, each product rounded.
inline double powerof(double m, int nn) {
  double testval = 1.0;
  for (int n = 0; n < nn; ++n)
    testval = testval * m;
  return testval;
}

// The doubles next to a finite m >= 0, by its bit pattern, which grows with it.
inline double nextabove(double m) {
  std::uint64_t bits;
  std::memcpy(&bits, &m, sizeof bits);
  ++bits;
  std::memcpy(&m, &bits, sizeof m);
  return m;
}

inline double nextbelow(double m) {
  std::uint64_t bits;
  std::memcpy(&bits, &m, sizeof bits);
  --bits;
  std::memcpy(&m, &bits, sizeof m);
  return m;
}

// The bisection of |xx| as written, every power formed: the form for the arguments that are
// not finite, and the rule the faster form below must follow step for step.
double plainroot(double xx, int nn) {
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
    const double diff = powerof(midpnt, nn) - xu;
    doitagain = std::fabs(diff) > tolerance ? 1 : 0;
    if (diff < 0) lower = midpnt;
    if (diff > 0) upper = midpnt;
  }
  return sign * midpnt;
}

// What a halving does depends only on where its midpoint m lies. The power p(m) never falls as
// m grows (each product is of factors that do not fall, and rounding keeps the order), and
// neither does the rounded difference p(m) - xu. So the lower bound moves for exactly the
// midpoints below one double, and the tolerance holds on exactly one run of doubles. Found
// once, these three let the halvings compare instead of forming powers, taking every step the
// plain bisection takes.
struct crossings {
  double rise;    // the least m with p(m) >= xu: below it the lower bound moves, else the upper
  double first;   // the least m with p(m) - xu >= -tolerance
  double beyond;  // the least m with p(m) - xu > tolerance; from first up to it the root stops
};

// m to the power nn >= 1 by squaring: fewer and shorter chains of products than powerof, and
// rounded differently, which a guess may be.
inline double squaredpower(double m, int nn) {
  double result = 1.0;
  for (;;) {
    if (nn & 1) result = result * m;
    nn >>= 1;
    if (nn == 0) return result;
    m = m * m;
  }
}

// Halley steps in guessroot: from its first guess, within 6 % of the root, each step cubes the
// relative error (times about nn^2/12), so that three take orders up to 16 to within a few
// doubles, the rounding of the powers by squaring.
constexpr int guesssteps = 3;

// A starting guess for the double where p crosses y. The bit pattern of a positive normal double,
// read as an integer, is its binary logarithm to within 0.09 in steps of 2^-52, offset by the
// exponent bias: divided by nn and read back it is the root within 6 %, and Halley steps on
// m^nn = y finish it. Formed here rather than by the library's cbrt and pow, whose code and
// tables a dialogue session would otherwise page in (about 200 KB of its peak memory) for a
// guess that leastwhere corrects anyway; a poorer guess costs a longer walk, or where a power
// overflows the plain bisection, never another root.
double guessroot(double y, int nn) {
  if (!(y > 0)) return 0.0;
  if (nn == 1) return y;
  if (nn == 2) return std::sqrt(y);
  constexpr std::int64_t one = 0x3ff0000000000000;  // the bit pattern of 1.0
  std::int64_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  bits = one + (bits - one) / nn;
  double m;
  std::memcpy(&m, &bits, sizeof m);
  const double below = nn - 1.0, above = nn + 1.0;
  for (int step = 0; step < guesssteps; ++step) {
    const double power = squaredpower(m, nn);
    m = m * ((below * power + above * y) / (above * power + below * y));
  }
  return m;
}

// The least double m >= 0 for which holds(m), which never turns false as m grows, searched
// from a guess. False where the guess is more than a few doubles off: then nothing is assumed.
template <class Test>
bool leastwhere(const Test& holds, double guess, double& m) {
  if (!(guess >= 0) || !std::isfinite(guess)) return false;
  m = guess;
  for (int steps = 0; !holds(m); ++steps) {
    if (steps == 64) return false;
    m = nextabove(m);
  }
  for (int steps = 0; m > 0 && holds(nextbelow(m)); ++steps) {
    if (steps == 64) return false;
    m = nextbelow(m);
  }
  return true;
}

// The guess for the crossing of p at xu (1 + d), for |d| small, from the crossing at xu: the
// root of 1 + d to the second order, whose error is of the order of d cubed.
double nearroot(double rise, double d, int nn) {
  const double inverse = 1.0 / nn;
  return rise * (1 + d * inverse * (1 + (inverse - 1) / 2 * d));
}

bool crossingsof(double xu, int nn, crossings& c) {
  const auto rises = [xu, nn](double m) { return powerof(m, nn) >= xu; };
  const auto reaches = [xu, nn](double m) { return powerof(m, nn) - xu >= -tolerance; };
  const auto passes = [xu, nn](double m) { return powerof(m, nn) - xu > tolerance; };
  if (!leastwhere(rises, guessroot(xu, nn), c.rise)) return false;
  // The tolerance's ends lie a relative d from xu; while d is small the crossing at xu gives
  // them within a few doubles, without another guessed root.
  const double d = tolerance / xu;
  const bool near = d < 1e-6;
  return leastwhere(reaches, near ? nearroot(c.rise, -d, nn) : guessroot(xu - tolerance, nn),
                    c.first) &&
         leastwhere(passes, near ? nearroot(c.rise, d, nn) : guessroot(xu + tolerance, nn),
                    c.beyond);
}

// Two lanes of doubles and their masks (all bits set where a comparison holds): one
// instruction works on both, with the rounding of the same operation on one double.
typedef double lanepair __attribute__((vector_size(16)));
typedef long long maskpair __attribute__((vector_size(16)));
constexpr int pairs = lanes / 2;

inline lanepair choose(maskpair where, lanepair yes, lanepair no) {
  return reinterpret_cast<lanepair>((where & reinterpret_cast<maskpair>(yes)) |
                                    (~where & reinterpret_cast<maskpair>(no)));
}

// The bisection of nthroot for count <= lanes arguments at once; every lane takes exactly the
// steps it would take alone and stops at its own midpoint. The bounds move through masks
// rather than branches, since the direction of a step is a coin toss and a mispredicted branch
// would discard the other lanes' work in flight. fixedorder > 0 is the order known at compile
// time (3, 10); 0 takes it from nn. The results may overwrite the arguments.
template <int fixedorder>
void bisect(const double* xx, int nn, double* roots, int count) {
  const int order = fixedorder > 0 ? fixedorder : nn;
  // Lanes past count, and those bisected plainly, start still: their bounds never move.
  lanepair lower[pairs] = {}, upper[pairs] = {}, midpnt[pairs] = {};
  lanepair rise[pairs] = {}, first[pairs] = {}, beyond[pairs] = {};
  maskpair running[pairs] = {};
  double sign[lanes], plain[lanes];
  bool asplain[lanes];
  for (int l = 0; l < count; ++l) {
    const int p = l / 2, q = l % 2;
    double xu = xx[l];
    sign[l] = 1.0;
    if (xu < 0) {
      sign[l] = -1.0;
      xu = -xu;
    }
    crossings at = {};
    asplain[l] = !std::isfinite(xu) || !crossingsof(xu, order, at);
    if (asplain[l]) {
      plain[l] = plainroot(xx[l], order);
      continue;
    }
    upper[p][q] = xu < 1 ? 1.0 : 1.5 * std::sqrt(xu);
    rise[p][q] = at.rise;
    first[p][q] = at.first;
    beyond[p][q] = at.beyond;
    running[p][q] = -1;
  }
  const lanepair two = {2.0, 2.0};
  const int used = (count + 1) / 2;
  for (int i = 0; i < 200; ++i) {
    maskpair anyrunning = {0, 0};
    for (int p = 0; p < used; ++p) {
      const lanepair m = (upper[p] - lower[p]) / two + lower[p];
      const maskpair stops = (m >= first[p]) & (m < beyond[p]);
      const maskpair rises = m < rise[p];
      const lanepair newlower = choose(rises, m, lower[p]);
      const lanepair newupper = choose(rises, upper[p], m);
      // A step that moves neither bound is repeated by every later step.
      const maskpair moves = (newlower != lower[p]) | (newupper != upper[p]);
      midpnt[p] = choose(running[p], m, midpnt[p]);
      running[p] = running[p] & ~stops & moves;
      lower[p] = newlower;
      upper[p] = newupper;
      anyrunning |= running[p];
    }
    if ((anyrunning[0] | anyrunning[1]) == 0) break;
  }
  for (int l = 0; l < count; ++l)
    roots[l] = asplain[l] ? plain[l] : sign[l] * midpnt[l / 2][l % 2];
}

// The candidates of the beta scan: b advances from 0 by repeated addition of the step
// 3.3333333333333335e-05, 30,000 times. Within a binade every addition rounds the same way, so
// the candidates run along a few arithmetic segments, each exact: candidate n of a segment is
// its first candidate plus (n - first) whole increments, with no rounding. The segments are
// those of the repeated addition (a test compares all 30,000).
constexpr int betacandidates = 30000;
struct betasegment {
  int first;         // index of the segment's first candidate
  double bfirst;     // that candidate
  double increment;  // the rounded step between its candidates
};
constexpr betasegment betasegments[] = {
    {0, 3.3333333333333335e-05, 3.3333333333333335e-05},
    {4, 0.0001666666666666667, 3.333333333333335e-05},
    {14, 0.0005000000000000001, 3.3333333333333294e-05},
    {15, 0.0005333333333333335, 3.333333333333335e-05},
    {29, 0.0010000000000000002, 3.333333333333324e-05},
    {30, 0.0010333333333333336, 3.333333333333335e-05},
    {59, 0.0020000000000000005, 3.333333333333313e-05},
    {117, 0.0039333333333333225, 3.3333333333333565e-05},
    {118, 0.003966666666666656, 3.333333333333313e-05},
    {234, 0.0078333333333333, 3.3333333333334e-05},
    {235, 0.007866666666666633, 3.333333333333313e-05},
    {938, 0.03129999999999983, 3.33333333333366e-05},
    {1875, 0.06253333333333622, 3.333333333332966e-05},
};
constexpr int betasegmentcount = sizeof betasegments / sizeof betasegments[0];

// The scan's value (1 - b)/b**4 of a candidate.
double fbetaof(double b) {
  return (1 - b) / (b * b * b * b);
}

}  // namespace

double nthpower(double x, int n) {
  if (n == 0) return 1.0;
  double v = 1.0;
  if (n < 0) {
    for (int i = 0; i < -n; ++i)
      v = v * x;
    return 1.0 / v;
  }
  for (int i = 0; i < n; ++i)
    v = v * x;
  return v;
}

// nthpower for many bases side by side: each product rounded to a double, one multiplication
// after another, as nthpower forms it.
void nthpowers(const double* x, int n, double* powers, int count) {
  for (int first = 0; first < count; first += lanes) {
    const int width = count - first < lanes ? count - first : lanes;
    double base[lanes], v[lanes];
    for (int l = 0; l < width; ++l) {
      base[l] = x[first + l];
      v[l] = 1.0;
    }
    const int times = n < 0 ? -n : n;
    for (int i = 0; i < times; ++i) {
      for (int l = 0; l < width; ++l)
        v[l] = v[l] * base[l];
    }
    for (int l = 0; l < width; ++l)
      powers[first + l] = n == 0 ? 1.0 : n < 0 ? 1.0 / v[l] : v[l];
  }
}

// The tolerance bounds the absolute error of the power, not of the root: arguments well below
// 1 stop early with a rough root, and the printed results depend on exactly these roots. Large
// arguments never come within the tolerance and would run all 200 halvings; they end, with the
// same root, at the first step that changes nothing.
double nthroot(double xx, int nn) {
  double root = 0.0;
  nthroots(&xx, nn, &root, 1);
  return root;
}

void nthroots(const double* xx, int nn, double* roots, int count) {
  for (int first = 0; first < count; first += lanes) {
    const int width = count - first < lanes ? count - first : lanes;
    if (nn == 3) {
      bisect<3>(xx + first, nn, roots + first, width);
    } else if (nn == 10) {
      bisect<10>(xx + first, nn, roots + first, width);
    } else {
      bisect<0>(xx + first, nn, roots + first, width);
    }
  }
}

double cuberoot(double v) {
  double sign = 1.0;
  if (v < 0) {
    sign = -1.0;
    v = -v;
  }
  return nthroot(v, 3) * sign;
}

void cuberoots(const double* v, double* roots, int count) {
  for (int first = 0; first < count; first += lanes) {
    const int width = count - first < lanes ? count - first : lanes;
    double magnitude[lanes], sign[lanes], root[lanes];
    for (int l = 0; l < width; ++l) {
      magnitude[l] = v[first + l];
      sign[l] = 1.0;
      if (magnitude[l] < 0) {
        sign[l] = -1.0;
        magnitude[l] = -magnitude[l];
      }
    }
    bisect<3>(magnitude, 3, root, width);
    for (int l = 0; l < width; ++l)
      roots[first + l] = root[l] * sign[l];
  }
}

// Within 1e-6 .. 1e100 the halvings from [0, max(1, 1.5 sqrt(v))] reach neighbouring doubles
// of the root within 110 steps, far inside the 200. The bisection stops at a midpoint whose
// rounded difference from v is within the tolerance, and that difference is exact there (the
// cube lies within a factor 2 of v, v being at least 1e-6), so the cube is within the tolerance
// of v. Otherwise it stops where a halving moves neither bound: the bounds are then neighbours
// about the crossing, and the midpoint, one of them, is within two units in the last place of
// the root, its cube within 2e-15 of v relatively. The margin's 1e-13 v covers that fifty times
// over, and the rounding of the bounds' own arithmetic.
bool cuberootcubebounds(double v, double& below, double& above) {
  if (!(v >= 1e-6 && v <= 1e100)) return false;
  const double margin = tolerance + 1e-13 * v;
  below = v - margin;
  above = v + margin;
  return true;
}

// The scan keeps the first candidate with the least error |fbetanumber - fbeta|. The values
// fall with the candidate (every operation forming them is monotonic), so the rounded error
// falls up to the first candidate below fbetanumber and rises from there on: the choice lies
// at that crossing, or at the start of a run of equal errors just before it. A binary search
// finds both without visiting the other candidates. The scan's 1e8 cap on the error never
// changes the choice: when no error is below it, the least error decides, the first on ties,
// which is the same candidate. A NaN argument makes every error NaN: the last candidate.
double findbeta(double fbetanumber) {
  if (std::isnan(fbetanumber)) return betacandidate(betacandidates - 1);
  const auto delta = [fbetanumber](int n) {
    const double f = fbetaof(betacandidate(n));
    return std::sqrt((fbetanumber - f) * (fbetanumber - f));
  };
  int lo = 0;
  int hi = betacandidates;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (fbetaof(betacandidate(mid)) >= fbetanumber) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const int crossing = lo;  // first candidate whose value lies below fbetanumber
  if (crossing == 0) return betacandidate(0);
  const double before = delta(crossing - 1);
  if (crossing < betacandidates && delta(crossing) < before) return betacandidate(crossing);
  lo = 0;
  hi = crossing - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (delta(mid) <= before) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return betacandidate(lo);
}

double betacandidate(int n) {
  int s = betasegmentcount - 1;
  while (betasegments[s].first > n)
    --s;
  return betasegments[s].bfirst + (n - betasegments[s].first) * betasegments[s].increment;
}

}  // namespace quelmar
