// The seven energy-generation rates, J/(kg s), with Clayton's correction and the pp branching.
// Each formula is written once, in terms of the temperature functions that several of them
// share (the cube roots and square root of 1e6/t, the CNO power); the single-point functions
// form those for their point, the batch forms them once per point for all rates together.
#include <cmath>

#include "crmath/crmath.h"
#include "nuclear/nuclear.h"
#include "nuclear/pointrates.h"
#include "numerics/numerics.h"
#include "state/state.h"

namespace quelmar {

namespace {

const double f3a = 1;  // correction factor of the triple-alpha rate

// The rates of an infinite or undefined density or temperature are NaNs that the report prints
// in its sums; each formula gives them the NaN of its written order (withnanrule).

double phillipsformula(const composition& c, double ro, double t) {
  return withnanrule([&c](auto ro, auto t) { return 9.5e-37 * c.x * c.x * ro * t * t * t * t; }, ro,
                     t);
}

// t6power: T6 to the power 19.9, the 199th power of its bisection 10th root.
double cnoformula(const composition& c, double ro, double t6power) {
  return withnanrule(
      [&c](auto ro, auto t6power) { return c.xcno * (8.24e-31 * c.x) * ro * t6power; }, ro,
      t6power);
}

double heliumformula(const composition& c, double ro, double t) {
  const double t8 = t / 1e8;
  return withnanrule(
      [&c](auto e4402, auto ro, auto t8) {
        return e4402 * (50.8 * c.y * c.y * c.y * ro * ro * (1 / t8) * (1 / t8) * (1 / t8) * f3a);
      },
      crexp(-44.02 / t8), ro, t8);
}

// v = cuberoot(1e6/t) in the pp rates.
double schwarzformula(const composition& c, double ro, double v) {
  return withnanrule(
      [&c](auto e338, auto ro, auto v) { return e338 * (0.25 * c.x * c.x * ro * v * v); },
      crexp(-33.8 * v), ro, v);
}

// e3381 = exp(-33.81 v), shared by the Chiu and Clayton rates.
double chiuformula(const composition& c, double ro, double v, double e3381) {
  return withnanrule(
      [&c](auto e3381, auto ro, auto v) { return e3381 * (0.413 * c.x * c.x * ro * v * v); }, e3381,
      ro, v);
}

// s = sqrt(1e6/t).
double screenformula(double ro, double s) {
  return withnanrule(
      [](auto ro, auto s) {
        using std::sqrt;
        return sqrt(ro) * 0.25 * s * s * s + 1;
      },
      ro, s);
}

// Where alpha is 0 or so small that 2/alpha is not finite, the limit alpha -> 0 holds: every
// chain completes through pp-I (fppi = 1, phi = 1), giving 0.981.
double psiformula(double alpha, const composition& c, double ro, double v, double s) {
  if (alpha == 0 || !std::isfinite(2 / alpha)) return 0.981;
  const double w = std::sqrt(1 + 2 / alpha);
  double phi = 1 - alpha;
  phi = w * alpha + phi;
  const double np = ro * c.x / mh;
  const double ne = ro * c.y / (4 * mh) * 2 + ro * c.x / mh * 1 + ro * c.z / (2 * mh);
  double q = 7.05e-33 * ne * s;
  const double taue = 1 / q;
  q = crexp(-102.65 * v) * (6.3e-17 * np * (v * v));
  const double taup = 1 / q;
  const double fppi = (w - 1) / (w + 3);
  // An infinite proton-capture time (q underflows in the cool outer steps) sends every
  // non-pp-I chain through pp-II.
  const double branch = std::isinf(taup) ? 1.0 : taup / (taup + taue);
  const double fppii = (1 - fppi) * branch;
  const double fppiii = (1 - fppi) - fppii;
  return (0.981 * fppi + 0.961 * fppii + 0.727 * fppiii) * phi;
}

// root3t6 = cuberoot(t/1e6). Without hydrogen, or where alpha overflows (X below about
// 1e-150), the factor is taken as 0: the Clayton rate carries X squared and is negligible there.
double clayformula(const composition& c, double ro, double t, double v, double root3t6, double s) {
  if (c.x == 0) return 0;
  const double alpha = crexp(-100 * v) * (c.y / c.x * 1.2e17 * (c.y / c.x));
  const double psi = psiformula(alpha, c, ro, v, s);
  const double t6 = t / 1e6;
  double g = 1;
  g = 0.0123 * root3t6 + g;
  g = 0.0109 * root3t6 * root3t6 + g;
  g = 0.00095 * t6 + g;
  const double result = g * psi;
  return std::isfinite(result) ? result : 0;
}

double claytonformula(const composition& c, double ro, double v, double e3381, double clay) {
  return withnanrule([&c](auto clay, auto e3381, auto ro,
                          auto v) { return clay * (e3381 * (0.236 * c.x * c.x * ro * v * v)); },
                     clay, e3381, ro, v);
}

}  // namespace

double phillipsrate(double ro, double t, const composition& c) {
  return phillipsformula(c, ro, t);
}

// T6 to the power 19.9 as the 199th power of its 10th root, with the bisection root.
double cnorate(double ro, double t, const composition& c) {
  const double t6 = t / 1e6;
  return cnoformula(c, ro, nthpower(nthroot(t6, 10), 199));
}

double heliumrate(double ro, double t, const composition& c) {
  return heliumformula(c, ro, t);
}

double schwarzrate(double ro, double t, const composition& c) {
  return schwarzformula(c, ro, cuberoot(1e6 / t));
}

double chiurate(double ro, double t, const composition& c) {
  const double v = cuberoot(1e6 / t);
  return chiuformula(c, ro, v, crexp(-33.81 * v));
}

double screen(double ro, double t) {
  return screenformula(ro, std::sqrt(1e6 / t));
}

double claytonrate(double ro, double t, const composition& c) {
  const double v = cuberoot(1e6 / t);
  return claytonformula(c, ro, v, crexp(-33.81 * v), clay(t, ro, c));
}

double clay(double t, double ro, const composition& c) {
  if (c.x == 0) return 0;
  return clayformula(c, ro, t, cuberoot(1e6 / t), cuberoot(t / 1e6), std::sqrt(1e6 / t));
}

double psi(double alpha, double ro, double t, const composition& c) {
  return psiformula(alpha, c, ro, cuberoot(1e6 / t), std::sqrt(1e6 / t));
}

void ratesatpoints(const composition& c, const double* ro, const double* t, int count,
                   pointrates* rates) {
  double inverse[maxpoints] = {}, t6[maxpoints] = {};  // the batches read only count of them
  for (int i = 0; i < count; ++i) {
    inverse[i] = 1e6 / t[i];
    t6[i] = t[i] / 1e6;
  }
  double v[maxpoints], root3t6[maxpoints], t6power[maxpoints];
  cuberoots(inverse, v, count);
  cuberoots(t6, root3t6, count);
  nthroots(t6, 10, t6power, count);
  nthpowers(t6power, 199, t6power, count);
  for (int i = 0; i < count; ++i) {
    const double s = nansqrt(inverse[i]);
    const double e3381 = crexp(-33.81 * v[i]);
    pointrates& p = rates[i];
    p.phillips = phillipsformula(c, ro[i], t[i]);
    p.cno = cnoformula(c, ro[i], t6power[i]);
    p.helium = heliumformula(c, ro[i], t[i]);
    p.schwarz = schwarzformula(c, ro[i], v[i]);
    p.chiu = chiuformula(c, ro[i], v[i], e3381);
    p.chiuscreened = nanmul(screenformula(ro[i], s), p.chiu);
    const double clay = clayformula(c, ro[i], t[i], v[i], root3t6[i], s);
    p.clayton = claytonformula(c, ro[i], v[i], e3381, clay);
  }
}

}  // namespace quelmar
