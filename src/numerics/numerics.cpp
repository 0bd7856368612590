// Integer powers, bisection roots and the beta scan, with their coarse stopping rules.
#include "numerics/numerics.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelmar {

namespace {

// Arguments that one batch bisects side by side: their halvings are independent, so the
// processor overlaps them instead of waiting for one chain at a time.
constexpr int lanes = 32;

// Bases whose powers one batch of nthpowers forms side by side.
constexpr int powerlanes = 32;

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

// The halvings of up to `lanes` bisections side by side, each lane from its bounds and its three
// crossings (lanes that are still start with running 0 and bounds 0, which never move). Every
// lane takes exactly the steps it would take alone and keeps the midpoint it stops at. The
// bounds move through masks rather than branches, since the direction of a step is a coin toss
// and a mispredicted branch would discard the other lanes' work in flight.
struct halvings {
  alignas(64) double lower[lanes], upper[lanes], midpnt[lanes];
  alignas(64) double rise[lanes], first[lanes], beyond[lanes];
  alignas(64) long long running[lanes];  // all bits set while the lane runs
};

// The halvings with lanes of W doubles (a vector type of GCC's, and its mask type): one
// instruction works on W lanes, with the rounding of the same operation on one double, so the
// width changes how fast the steps go and never what they give.
template <class vector, class mask>
__attribute__((always_inline)) inline void halve(halvings& h, int count) {
  constexpr int width = sizeof(vector) / sizeof(double);
  constexpr int most = lanes / width;
  vector lower[most], upper[most], midpnt[most], rise[most], first[most], beyond[most];
  mask running[most];
  const int used = (count + width - 1) / width;
  for (int v = 0; v < used; ++v) {
    std::memcpy(&lower[v], h.lower + v * width, sizeof(vector));
    std::memcpy(&upper[v], h.upper + v * width, sizeof(vector));
    std::memcpy(&midpnt[v], h.midpnt + v * width, sizeof(vector));
    std::memcpy(&rise[v], h.rise + v * width, sizeof(vector));
    std::memcpy(&first[v], h.first + v * width, sizeof(vector));
    std::memcpy(&beyond[v], h.beyond + v * width, sizeof(vector));
    std::memcpy(&running[v], h.running + v * width, sizeof(mask));
  }
  const vector two = vector{} + 2.0;
  for (int i = 0; i < 200; ++i) {
    mask anyrunning = mask{};
    for (int v = 0; v < used; ++v) {
      const vector m = (upper[v] - lower[v]) / two + lower[v];
      const mask stops = (m >= first[v]) & (m < beyond[v]);
      const mask rises = m < rise[v];
      // A step that moves neither bound is repeated by every later step: below the rise it
      // would move the lower bound onto m, else the upper.
      const mask moves = m != (rises ? lower[v] : upper[v]);
      midpnt[v] = running[v] ? m : midpnt[v];
      running[v] = running[v] & ~stops & moves;
      lower[v] = rises ? m : lower[v];
      upper[v] = rises ? upper[v] : m;
      anyrunning |= running[v];
    }
    bool any = false;
    for (int l = 0; l < width; ++l)
      any = any || anyrunning[l] != 0;
    if (!any) break;
  }
  for (int v = 0; v < used; ++v)
    std::memcpy(h.midpnt + v * width, &midpnt[v], sizeof(vector));
}

typedef double lanepair __attribute__((vector_size(16)));
typedef long long maskpair __attribute__((vector_size(16)));

// Two lanes an instruction: SSE2, which every x86-64 processor has, or what the compiler makes
// of the vectors elsewhere (WebAssembly).
void halvepairs(halvings& h, int count) {
  halve<lanepair, maskpair>(h, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
typedef double lanequad __attribute__((vector_size(32)));
typedef long long maskquad __attribute__((vector_size(32)));

// Four lanes an instruction with AVX2, on the processors that have it. AVX2 brings no fused
// multiply-add (and -ffp-contract=off forbids forming one): every operation is the same
// IEEE operation as in halvepairs.
__attribute__((target("avx2"))) void halvequads(halvings& h, int count) {
  halve<lanequad, maskquad>(h, count);
}

bool hasquads() {
  return __builtin_cpu_supports("avx2");
}
#else
void halvequads(halvings& h, int count) {
  halvepairs(h, count);
}

bool hasquads() {
  return false;
}
#endif

// The halvings at width lanes an instruction (0: the widest this processor has).
void halveall(halvings& h, int count, int width) {
  if (width == 0) width = hasquads() ? 4 : 2;
  if (width == 4 && hasquads()) {
    halvequads(h, count);
  } else {
    halvepairs(h, count);
  }
}

// The repeated products of nthpowers: power[l] = 1 times base[l], times times over, for
// powerlanes lanes. Their chains are long and each product waits for the one before, so a
// batch runs enough of them side by side to keep the multiplier busy.
template <class vector>
__attribute__((always_inline)) inline void multiplyup(const double* base, int times,
                                                      double* power) {
  constexpr int width = sizeof(vector) / sizeof(double);
  constexpr int most = powerlanes / width;
  vector b[most], v[most];
  for (int k = 0; k < most; ++k) {
    std::memcpy(&b[k], base + k * width, sizeof(vector));
    v[k] = vector{} + 1.0;
  }
  for (int i = 0; i < times; ++i) {
    for (int k = 0; k < most; ++k)
      v[k] = v[k] * b[k];
  }
  for (int k = 0; k < most; ++k)
    std::memcpy(power + k * width, &v[k], sizeof(vector));
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void multiplyquads(const double* base, int times, double* power) {
  multiplyup<lanequad>(base, times, power);
}
#endif

void multiplyall(const double* base, int times, double* power) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (hasquads()) {
    multiplyquads(base, times, power);
    return;
  }
#endif
  multiplyup<lanepair>(base, times, power);
}

// ---- The crossings of many lanes at once, for the orders fixed in advance (3 and 10)
//
// The same search as crossingsof, lane by lane side by side: a guess from the argument's bit
// pattern and Halley steps, then walks over neighbouring doubles until the test turns. A lane
// whose walk does not settle within 64 steps is left to the plain bisection, which gives the
// same root; every crossing kept is the exact least double of its test, as crossingsof finds it.

// These helpers return vectors by value, and GCC warns that an AVX vector returned so
// without AVX changes the ABI; each is inlined into the one function of its width, so no vector
// ever crosses a call. (GCC reports it where the instantiations are emitted, at the end of the
// file, so the warning stays off to the end.)
#pragma GCC diagnostic ignored "-Wpsabi"

template <class vector, class mask>
__attribute__((always_inline)) inline bool anyof(const mask& m) {
  constexpr int width = sizeof(vector) / sizeof(double);
  long long any = 0;
  for (int l = 0; l < width; ++l)
    any |= m[l];
  return any != 0;
}

template <class vector, class mask>
__attribute__((always_inline)) inline vector stepped(const vector& m, long long by) {
  return reinterpret_cast<vector>(reinterpret_cast<mask>(m) + by);
}

template <class vector, int order>
__attribute__((always_inline)) inline vector powerofvec(const vector& m) {
  vector p = vector{} + 1.0;
  for (int n = 0; n < order; ++n)
    p = p * m;
  return p;
}

template <class vector, int order>
__attribute__((always_inline)) inline vector squaredpowervec(const vector& base) {
  vector m = base;
  vector result = vector{} + 1.0;
  int nn = order;
  for (;;) {
    if (nn & 1) result = result * m;
    nn >>= 1;
    if (nn == 0) return result;
    m = m * m;
  }
}

// guessroot of the lanes y, the first guess from the bit patterns in start.
template <class vector, class mask, int order>
__attribute__((always_inline)) inline vector guessvec(const vector& y, const vector& start) {
  const double below = order - 1.0, above = order + 1.0;
  vector m = start;
  for (int step = 0; step < guesssteps; ++step) {
    const vector power = squaredpowervec<vector, order>(m);
    m = m * ((below * power + above * y) / (above * power + below * y));
  }
  const mask positive = y > 0;
  return positive ? m : vector{};
}

// The first guess of guessroot for each of count values of y, from its bit pattern.
template <int order>
inline void bitguesses(const double* y, double* start, int count) {
  constexpr std::int64_t one = 0x3ff0000000000000;
  for (int l = 0; l < count; ++l) {
    std::int64_t bits;
    std::memcpy(&bits, &y[l], sizeof bits);
    // A negative argument's guess is never used (guessvec gives 0 for it); its pattern would
    // overflow the subtraction, so it starts from 1.
    if (bits < 0) bits = one;
    bits = one + (bits - one) / order;
    std::memcpy(&start[l], &bits, sizeof bits);
  }
}

// The three tests of crossings, at the lanes m for the arguments y.
enum class crossingtest { rises, reaches, passes };

template <class vector, class mask, int order, crossingtest test>
__attribute__((always_inline)) inline mask holdsvec(const vector& m, const vector& y) {
  const vector p = powerofvec<vector, order>(m);
  mask holds;
  if constexpr (test == crossingtest::rises) {
    holds = p >= y;
  } else if constexpr (test == crossingtest::reaches) {
    holds = p - y >= -tolerance;
  } else {
    holds = p - y > tolerance;
  }
  return holds;
}

// leastwhere for every lane: m becomes the least double where the test turns true, walking
// from guess; the lanes where that fails (a guess that is not a finite number >= 0, or a walk of
// more than 64 steps) are returned, their m anything.
template <class vector, class mask, int order, crossingtest test>
__attribute__((always_inline)) inline mask leastwherevec(const vector& y, const vector& guess,
                                                         vector& m) {
  const vector inf = vector{} + std::numeric_limits<double>::infinity();
  const mask nonnegative = guess >= 0, finite = guess < inf;
  mask bad = ~(nonnegative & finite);
  m = bad ? vector{} : guess;
  for (int steps = 0;; ++steps) {
    const mask need = ~holdsvec<vector, mask, order, test>(m, y) & ~bad;
    if (!anyof<vector, mask>(need)) break;
    if (steps == 64) {
      bad |= need;
      break;
    }
    m = need ? stepped<vector, mask>(m, 1) : m;
  }
  for (int steps = 0;; ++steps) {
    const vector below = stepped<vector, mask>(m, -1);
    const mask positive = m > 0;
    const mask need = positive & holdsvec<vector, mask, order, test>(below, y) & ~bad;
    if (!anyof<vector, mask>(need)) break;
    if (steps == 64) {
      bad |= need;
      break;
    }
    m = need ? below : m;
  }
  return bad;
}

// The crossings of the lanes 0 .. count - 1 of xu (finite numbers >= 0, except where asplain
// is already set) into h, and the lanes to bisect plainly into asplain.
template <class vector, class mask, int order>
__attribute__((always_inline)) inline void crossingsvec(halvings& h, const double* xu,
                                                        bool* asplain, int count) {
  constexpr int width = sizeof(vector) / sizeof(double);
  const int used = (count + width - 1) / width;
  alignas(64) double values[lanes], start[lanes], lowstart[lanes], highstart[lanes];
  for (int l = 0; l < used * width; ++l)
    values[l] = l < count && !asplain[l] ? xu[l] : 1.0;
  bitguesses<order>(values, start, used * width);
  bool far = false;
  for (int l = 0; l < count; ++l)
    far = far || (!asplain[l] && !(tolerance / values[l] < 1e-6));
  if (far) {
    double low[lanes], high[lanes];
    for (int l = 0; l < used * width; ++l) {
      low[l] = values[l] - tolerance;
      high[l] = values[l] + tolerance;
    }
    bitguesses<order>(low, lowstart, used * width);
    bitguesses<order>(high, highstart, used * width);
  }
  const double inverse = 1.0 / order;
  for (int v = 0; v < used; ++v) {
    vector y, guess0;
    std::memcpy(&y, values + v * width, sizeof(vector));
    std::memcpy(&guess0, start + v * width, sizeof(vector));
    vector rise, first, beyond;
    mask bad = leastwherevec<vector, mask, order, crossingtest::rises>(
        y, guessvec<vector, mask, order>(y, guess0), rise);
    // The tolerance's ends from the crossing at y while they lie close to it (nearroot).
    const vector d = tolerance / y;
    const mask near = d < 1e-6;
    const vector below = -d;
    vector firstguess = rise * (1 + below * inverse * (1 + (inverse - 1) / 2 * below));
    vector beyondguess = rise * (1 + d * inverse * (1 + (inverse - 1) / 2 * d));
    if (far) {
      vector low, high, lowguess0, highguess0;
      std::memcpy(&lowguess0, lowstart + v * width, sizeof(vector));
      std::memcpy(&highguess0, highstart + v * width, sizeof(vector));
      low = y - tolerance;
      high = y + tolerance;
      firstguess = near ? firstguess : guessvec<vector, mask, order>(low, lowguess0);
      beyondguess = near ? beyondguess : guessvec<vector, mask, order>(high, highguess0);
    }
    bad |= leastwherevec<vector, mask, order, crossingtest::reaches>(y, firstguess, first);
    bad |= leastwherevec<vector, mask, order, crossingtest::passes>(y, beyondguess, beyond);
    std::memcpy(h.rise + v * width, &rise, sizeof(vector));
    std::memcpy(h.first + v * width, &first, sizeof(vector));
    std::memcpy(h.beyond + v * width, &beyond, sizeof(vector));
    for (int q = 0; q < width; ++q) {
      const int l = v * width + q;
      if (l < count && bad[q] != 0) asplain[l] = true;
    }
  }
}

// The crossings, then the halvings, of count lanes at `vector`'s width.
template <class vector, class mask, int order>
__attribute__((always_inline)) inline void crossandhalve(halvings& h, const double* xu,
                                                         bool* asplain, int count) {
  crossingsvec<vector, mask, order>(h, xu, asplain, count);
  for (int l = 0; l < count; ++l) {
    if (asplain[l]) {
      h.rise[l] = h.first[l] = h.beyond[l] = 0;
      continue;
    }
    h.upper[l] = xu[l] < 1 ? 1.0 : 1.5 * std::sqrt(xu[l]);
    h.running[l] = -1;
  }
  halve<vector, mask>(h, count);
}

template <int order>
void crosspairs(halvings& h, const double* xu, bool* asplain, int count) {
  crossandhalve<lanepair, maskpair, order>(h, xu, asplain, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <int order>
__attribute__((target("avx2"))) void crossquads(halvings& h, const double* xu, bool* asplain,
                                                int count) {
  crossandhalve<lanequad, maskquad, order>(h, xu, asplain, count);
}
#endif

// The crossings and halvings of a batch of order 3 or 10 at width lanes an instruction (0: the
// widest this processor has).
template <int order>
void crossandhalveall(halvings& h, const double* xu, bool* asplain, int count, int width) {
#if defined(__x86_64__) && defined(__GNUC__)
  if ((width == 0 || width == 4) && hasquads()) {
    crossquads<order>(h, xu, asplain, count);
    return;
  }
#else
  (void)width;  // two lanes an instruction is the only width here
#endif
  crosspairs<order>(h, xu, asplain, count);
}

// The bisection of nthroot for count <= lanes arguments at once: the crossings of each lane,
// then their halvings side by side (halve). fixedorder > 0 is the order known at compile time
// (3, 10), whose crossings are found side by side too; 0 takes it from nn. The results may
// overwrite the arguments.
template <int fixedorder>
void bisect(const double* xx, int nn, double* roots, int count, int width) {
  const int order = fixedorder > 0 ? fixedorder : nn;
  // Lanes past count, and those bisected plainly, start still: their bounds never move.
  halvings h = {};
  // The lanes past count are read by the vector steps too: they hold 0, and their results are
  // never taken.
  double sign[lanes] = {}, magnitude[lanes] = {};
  bool asplain[lanes] = {};
  for (int l = 0; l < count; ++l) {
    double xu = xx[l];
    sign[l] = 1.0;
    if (xu < 0) {
      sign[l] = -1.0;
      xu = -xu;
    }
    magnitude[l] = xu;
    asplain[l] = !std::isfinite(xu);
  }
  if constexpr (fixedorder > 0) {
    crossandhalveall<fixedorder>(h, magnitude, asplain, count, width);
  } else {
    for (int l = 0; l < count; ++l) {
      crossings at = {};
      if (asplain[l] || !crossingsof(magnitude[l], order, at)) {
        asplain[l] = true;
        continue;
      }
      h.upper[l] = magnitude[l] < 1 ? 1.0 : 1.5 * std::sqrt(magnitude[l]);
      h.rise[l] = at.rise;
      h.first[l] = at.first;
      h.beyond[l] = at.beyond;
      h.running[l] = -1;
    }
    halveall(h, count, width);
  }
  for (int l = 0; l < count; ++l)
    roots[l] = asplain[l] ? plainroot(xx[l], order) : sign[l] * h.midpnt[l];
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
// after another, as nthpower forms it; the products of powerlanes bases at a time, the
// vector width changing only how many one instruction forms.
void nthpowers(const double* x, int n, double* powers, int count) {
  const int times = n < 0 ? -n : n;
  for (int first = 0; first < count; first += powerlanes) {
    const int width = count - first < powerlanes ? count - first : powerlanes;
    alignas(64) double base[powerlanes] = {}, v[powerlanes];
    for (int l = 0; l < width; ++l)
      base[l] = x[first + l];
    multiplyall(base, times, v);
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
  nthrootsatwidth(xx, nn, roots, count, 0);
}

int halvingwidth() {
  return hasquads() ? 4 : 2;
}

void nthrootsatwidth(const double* xx, int nn, double* roots, int count, int width) {
  for (int first = 0; first < count; first += lanes) {
    const int n = count - first < lanes ? count - first : lanes;
    if (nn == 3) {
      bisect<3>(xx + first, nn, roots + first, n, width);
    } else if (nn == 10) {
      bisect<10>(xx + first, nn, roots + first, n, width);
    } else {
      bisect<0>(xx + first, nn, roots + first, n, width);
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
    const int n = count - first < lanes ? count - first : lanes;
    double magnitude[lanes], sign[lanes], root[lanes];
    for (int l = 0; l < n; ++l) {
      magnitude[l] = v[first + l];
      sign[l] = 1.0;
      if (magnitude[l] < 0) {
        sign[l] = -1.0;
        magnitude[l] = -magnitude[l];
      }
    }
    bisect<3>(magnitude, 3, root, n, 0);
    for (int l = 0; l < n; ++l)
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
