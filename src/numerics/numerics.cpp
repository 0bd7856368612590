// Integer powers, bisection roots and the beta scan, with their coarse stopping rules.
#include "numerics/numerics.h"

#include <cmath>

namespace quelmar {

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

// The tolerance bounds the absolute error of the power, not of the root: arguments well below
// 1 stop early with a rough root, and the printed results depend on exactly these roots.
double nthroot(double xx, int nn) {
  const double epsilon = 1e-08;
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
    const double vdelta = std::fabs(diff);
    doitagain = vdelta > epsilon ? 1 : 0;
    if (diff < 0) lower = midpnt;
    if (diff > 0) upper = midpnt;
  }
  return sign * midpnt;
}

double cuberoot(double v) {
  double sign = 1.0;
  if (v < 0) {
    sign = -1.0;
    v = -v;
  }
  return nthroot(v, 3) * sign;
}

// A fixed scan, not a root finder: the resolution of beta is the step, and the candidates
// drift from k * step because they advance by repeated addition.
double findbeta(double fbetanumber) {
  const double step = 3.3333333333333335e-05;
  double b = 0.0;
  double deltabest = 1e8;
  double bbest = 0.0;
  bool found = false;
  // Without a candidate within 1e8 (only for huge arguments), the least error ignoring that
  // cap decides, the first candidate on ties; an error that is NaN never wins.
  double leastdelta = 0.0;
  double bleast = 0.0;
  bool anyleast = false;
  for (int n = 0; n < 30000; ++n) {
    b = b + step;
    const double fbeta = (1 - b) / (b * b * b * b);
    const double delta = std::sqrt((fbetanumber - fbeta) * (fbetanumber - fbeta));
    if (delta < deltabest) {
      deltabest = delta;
      bbest = b;
      found = true;
    }
    if (!std::isnan(delta) && (!anyleast || delta < leastdelta)) {
      leastdelta = delta;
      bleast = b;
      anyleast = true;
    }
  }
  if (found) return bbest;
  if (anyleast) return bleast;
  return b;  // every error NaN: the last candidate
}

}  // namespace quelmar
