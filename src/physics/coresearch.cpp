// The two core searches of a processed model: the uniform core and the exponential core whose
// Phillips luminosity best matches the observed one, each over a thousand trial sizes, found by
// halving and from bounds instead of by working out every trial.
#include <algorithm>
#include <cmath>
#include <limits>

#include "crmath/crmath.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/polytropes.h"
#include "structure/structure.h"

namespace quelmar {

namespace {

const double fourpithirds = 4.188786666666666;  // 4/3 * 3.14159

// The winning trial of a core search when no trial beats the starting error (every error
// undefined): the largest core, so that the report flags it as a failure.
const int notrialwon = 1000;

// Trials of the exponential core search: a = R/4 * kk/1000 for kk = 1 .. 1000.
constexpr int coretrials = 1000;

// A uniform core of a winning trial above this (of 1000) needs more than 0.99 of the star. The
// trial, not the ratio, decides: (990 / 1000) * R / R can round just above 0.99, and a core of
// 0.99 of the star is no failure.
constexpr int lastsoundtrial = 990;

// The trial 1 .. 1000 that the core search's loop picks, the first whose squared error is the
// least and below start (notrialwon where none is), for errors that never fall as the trial
// grows and are numbers (infinities allowed): each product of the trial's volume and light is
// of factors that do not fall, and rounding keeps that order. Their squares then fall while
// the error is negative and rise from the first trial whose error is not, so the least square
// is that of the last negative trial (taken first where an earlier one rounds to the same
// square) or that of the first other one, found by halving instead of a thousand trials.
template <class Error>
int leastsquaretrial(const Error& errorat, double start) {
  // The first trial whose error is not negative (1001 where every error is).
  int lo = 1, hi = 1001;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (errorat(mid) >= 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  const int rising = lo;
  int winner = notrialwon;
  double smallest = start;
  if (rising > 1) {
    const double last = errorat(rising - 1);
    const double least = last * last;
    // The first negative trial whose square is no more than the last negative one's.
    int a = 1, b = rising - 1;
    while (a < b) {
      const int mid = (a + b) / 2;
      const double e = errorat(mid);
      if (e * e <= least)
        b = mid;
      else
        a = mid + 1;
    }
    if (least < smallest) {
      smallest = least;
      winner = a;
    }
  }
  if (rising <= 1000) {
    const double e = errorat(rising);
    if (e * e < smallest) winner = rising;
  }
  return winner;
}

// The exponential core search's trials: the squared error of the Phillips luminosity of a core
// of volume aball and density ro whose density's cube root is root, formed as the search forms
// it. The error never falls as root grows, all factors being positive.
struct phillipstrial {
  double x, kgamma, tfactor, lstar;
  double errorof(double aball, double density, double root) const {
    const double t = root * kgamma * tfactor;
    // Phillips pp rate, J/(kg s).
    const double epsilonmks = 9.5e-37 * x * x * density * t * t * t * t;
    const double lstarsim = aball * density * epsilonmks / lsun;
    return lstarsim - lstar;
  }
};

// The exponential core search's winner without the bisection roots of every trial's density:
// each trial's root is bounded about the library's cube root by the bisection's tolerance
// (its root's cube lies within 1e-8 of the density, a relative 1e-8/density and a few
// roundings), twice over, which bounds its error from both sides. Only a trial whose least
// square reaches the least of the greatest squares can win; those few take their bisection
// roots and the search's own rule. False, with nothing decided, where the bounds do not hold:
// a density out of 1e-6 .. 1e100 (far from the bisection's accuracy, or past its 200 halvings),
// or anything that is not a positive finite number.
bool boundedexponentialwinner(const phillipstrial& f, const double* aball, const double* ro,
                              double start, int& errormark) {
  if (!(std::isfinite(f.x) && f.kgamma > 0 && std::isfinite(f.kgamma) && f.tfactor > 0 &&
        std::isfinite(f.tfactor) && std::isfinite(f.lstar)))
    return false;
  double least[coretrials];
  double bestgreatest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < coretrials; ++i) {
    const double density = ro[i];
    if (!(density >= 1e-6 && density <= 1e100 && aball[i] > 0 && std::isfinite(aball[i])))
      return false;
    const double margin = 2 * (1.0001e-8 / density + 1e-15);
    const double root = std::cbrt(density);
    const double below = f.errorof(aball[i], density, root * (1 - margin));
    const double above = f.errorof(aball[i], density, root * (1 + margin));
    if (below != below || above != above) return false;
    least[i] = below > 0 ? below * below : above < 0 ? above * above : 0.0;
    bestgreatest = std::min(bestgreatest, std::max(below * below, above * above));
  }
  double dense[coretrials], roots[coretrials];
  int trial[coretrials];
  int candidates = 0;
  for (int i = 0; i < coretrials; ++i) {
    if (least[i] > bestgreatest) continue;
    dense[candidates] = ro[i];
    trial[candidates++] = i;
  }
  cuberoots(dense, roots, candidates);
  errormark = notrialwon;
  double smallesterror = start;
  for (int j = 0; j < candidates; ++j) {
    const int i = trial[j];
    const double error = f.errorof(aball[i], ro[i], roots[j]);
    const double sqerror = error * error;
    if (sqerror < smallesterror) {
      smallesterror = sqerror;
      errormark = i + 1;
    }
  }
  return true;
}
}  // namespace

uniformcore uniformcoreof(const model& m) {
  uniformcore core = {};
  const double x = m.chem.x;
  const double mu = m.chem.mu;
  const double rlim = m.lmr.xrstar;
  const double lstar = m.lmr.bclratio;
  double smallesterror = 1e55;

  const double ro = m.central.densitycentral;
  const double t = m.tcfinal;
  core.temperature = t;
  core.density = ro;
  core.pressure = ro / (mu * mh) * k * t;

  // Screened Chiu pp rate at central conditions, J/(kg s).
  const double u = cuberoot(1e6 / t);
  const double s = std::sqrt(1e6 / t);
  double epsilonmks = 0.413 * x * x * ro * u * u * crexp(-33.81 * u);
  epsilonmks = (0.25 * std::sqrt(ro) * s * s * s + 1) * epsilonmks;

  // Trial kk's error, as the search forms it.
  const auto errorat = [&](int kk) {
    const double ar = rlim * kk / 1000.0;
    const double aball = fourpithirds * ar * ar * ar;
    const double lstarsim = aball * ro * epsilonmks / lsun;
    return lstarsim - lstar;
  };
  int errormark = notrialwon;
  if (rlim > 0 && std::isfinite(rlim) && ro >= 0 && std::isfinite(ro) && epsilonmks >= 0 &&
      std::isfinite(epsilonmks) && std::isfinite(lstar)) {
    errormark = leastsquaretrial(errorat, smallesterror);
  } else {
    for (int kk = 1; kk <= 1000; ++kk) {
      const double error = errorat(kk);
      const double sqerror = error * error;
      if (sqerror < smallesterror) {
        smallesterror = sqerror;
        errormark = kk;
      }
    }
  }
  const double ar = (errormark / 1000.0) * rlim;
  core.winner = errormark;
  core.fails = errormark > lastsoundtrial;
  core.radius = ar / 1000;
  core.ratio = nandiv(ar, rlim);
  return core;
}

exponentialcore exponentialcoreof(const model& m) {
  exponentialcore core = {};
  const double mu = m.chem.mu;
  const double x = m.chem.x;
  const double rlim = m.lmr.xrstar;
  const double lstar = m.lmr.bclratio;
  double smallesterror = 1e18;

  // kgamma depends on the chemistry alone: the same in every trial.
  const double fac1 = cuberoot(2 / (m.chem.x + 1));
  const double kgamma = 1.615e10 * fac1 * fac1 * fac1 * fac1 * fac1;

  // First every trial's core density, then the winner: from bounds on the trials' cube roots
  // where they hold, else from every trial's root, taken side by side. Each value is formed by
  // the same operations as one trial alone would form it. A star of
  // infinite mass or radius makes the printed core values NaN; the operations that can meet two
  // NaNs or form one keep the NaN of the written order.
  double aball[coretrials], ro[coretrials];
  for (int kk = 1; kk <= coretrials; ++kk) {
    const double ar = (rlim / 4) * (kk / 1000.0);
    aball[kk - 1] = fourpithirds * ar * ar * ar;
    const double q = nandiv(rlim, ar);
    const double e = crexp(nanneg(q * q * q));
    const double div = nanadd(nanmul(e, nansub(rlim * rlim * rlim, ar * ar * ar) * fourpithirds),
                              fourpithirds * ar * ar * ar);
    const double ro0 = nandiv(m.lmr.xmstar, div);
    ro[kk - 1] = nanmul(1 - e, ro0);
  }
  const double tfactor = mu * mh / k;
  const phillipstrial trials = {x, kgamma, tfactor, lstar};
  int errormark = notrialwon;
  double lastroot = 0;
  if (boundedexponentialwinner(trials, aball, ro, smallesterror, errormark)) {
    cuberoots(&ro[coretrials - 1], &lastroot, 1);
  } else {
    double rootro[coretrials];
    cuberoots(ro, rootro, coretrials);
    for (int kk = 1; kk <= coretrials; ++kk) {
      const double error = trials.errorof(aball[kk - 1], ro[kk - 1], rootro[kk - 1]);
      const double sqerror = error * error;
      if (sqerror < smallesterror) {
        smallesterror = sqerror;
        errormark = kk;
      }
    }
    lastroot = rootro[coretrials - 1];
  }
  // The printed central conditions are those of the last trial, a = R/4.
  core.density = ro[coretrials - 1];
  core.temperature = nanmul(nanmul(lastroot, kgamma), tfactor);
  core.pressure = nanmul(nanmul(k / (mu * mh), core.density), core.temperature);

  const double ar = (errormark / 1000.0) * (rlim / 4);
  core.scale = ar / 1000;
  core.scalersun = core.scale * 1000.0 / rsun;
  core.ratio = nandiv(ar, rlim);
  return core;
}

}  // namespace quelmar
