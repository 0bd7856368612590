// The seven energy-generation rates, J/(kg s), with Clayton's correction and the pp branching.
#include <cmath>

#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "state/state.h"

namespace quelmar {

namespace {
const double f3a = 1;  // correction factor of the triple-alpha rate
}  // namespace

double phillipsrate(double ro, double t, int j) {
  const double x = chemx[j];
  return 9.5e-37 * x * x * ro * t * t * t * t;
}

// T6 to the power 19.9 as the 199th power of its 10th root, with the bisection root.
double cnorate(double ro, double t, int j) {
  const double t6 = t / 1e6;
  const double p = nthpower(nthroot(t6, 10), 199);
  return real_xcno[j] * (8.24e-31 * chemx[j]) * ro * p;
}

double heliumrate(double ro, double t, int j) {
  const double t8 = t / 1e8;
  const double y = chemy[j];
  return std::exp(-44.02 / t8) *
         (50.8 * y * y * y * ro * ro * (1 / t8) * (1 / t8) * (1 / t8) * f3a);
}

double schwarzrate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return std::exp(-33.8 * v) * (0.25 * x * x * ro * v * v);
}

double chiurate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return std::exp(-33.81 * v) * (0.413 * x * x * ro * v * v);
}

double screen(double ro, double t) {
  const double s = std::sqrt(1e6 / t);
  return std::sqrt(ro) * 0.25 * s * s * s + 1;
}

double claytonrate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return clay(t, ro, j) * (std::exp(-33.81 * v) * (0.236 * x * x * ro * v * v));
}

// Without hydrogen, or where alpha overflows (X below about 1e-150), the factor is taken as 0:
// the Clayton rate carries X squared and is negligible there.
double clay(double t, double ro, int j) {
  const double x = chemx[j];
  const double y = chemy[j];
  if (x == 0) return 0;
  const double vt = cuberoot(1e6 / t);
  const double alpha = std::exp(-100 * vt) * (y / x * 1.2e17 * (y / x));
  const double v = psi(alpha, ro, t, j);
  const double t6 = t / 1e6;
  const double root3t6 = cuberoot(t6);
  double g = 1;
  g = 0.0123 * root3t6 + g;
  g = 0.0109 * root3t6 * root3t6 + g;
  g = 0.00095 * t6 + g;
  const double result = g * v;
  return std::isfinite(result) ? result : 0;
}

// Where alpha is 0 or so small that 2/alpha is not finite, the limit alpha -> 0 holds: every
// chain completes through pp-I (fppi = 1, phi = 1), giving 0.981.
double psi(double alpha, double ro, double t, int j) {
  if (alpha == 0 || !std::isfinite(2 / alpha)) return 0.981;
  double phi = 1 - alpha;
  phi = std::sqrt(1 + 2 / alpha) * alpha + phi;
  const double x = chemx[j];
  const double y = chemy[j];
  const double z = chemz[j];
  const double np = ro * x / mh;
  const double ne = ro * y / (4 * mh) * 2 + ro * x / mh * 1 + ro * z / (2 * mh);
  const double root2t6 = std::sqrt(1e6 / t);
  double q = 7.05e-33 * ne * root2t6;
  const double taue = 1 / q;
  const double root3t6 = cuberoot(1e6 / t);
  q = std::exp(-102.65 * root3t6) * (6.3e-17 * np * (root3t6 * root3t6));
  const double taup = 1 / q;
  const double w = std::sqrt(1 + 2 / alpha);
  const double fppi = (w - 1) / (w + 3);
  // An infinite proton-capture time (q underflows in the cool outer steps) sends every
  // non-pp-I chain through pp-II.
  const double branch = std::isinf(taup) ? 1.0 : taup / (taup + taue);
  const double fppii = (1 - fppi) * branch;
  const double fppiii = (1 - fppi) - fppii;
  return (0.981 * fppi + 0.961 * fppii + 0.727 * fppiii) * phi;
}

}  // namespace quelmar
