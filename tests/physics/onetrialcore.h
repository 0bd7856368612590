// The two core searches written one trial after another, as the program once formed them: the
// straightforward forms that the tests and the benchmark compare the program's searches with.
#pragma once

#include <cmath>

#include "crmath/crmath.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {

// Trial kk of the exponential core search as one trial alone forms it: its volume, its core
// density, kgamma, and the temperature from the density's cube root.
struct onetrial {
  double aball, ro, kgamma, t;
};
inline onetrial exponentialtrial(const model& m, int kk) {
  const double fourpithirds = 4.188786666666666;
  const double rlim = m.lmr.xrstar;
  const double ar = (rlim / 4) * (kk / 1000.0);
  const double aball = fourpithirds * ar * ar * ar;
  const double q = nandiv(rlim, ar);
  const double e = std::exp(nanneg(q * q * q));
  const double div = nanadd(nanmul(e, nansub(rlim * rlim * rlim, ar * ar * ar) * fourpithirds),
                            fourpithirds * ar * ar * ar);
  const double ro = nanmul(1 - e, nandiv(m.lmr.xmstar, div));
  const double fac1 = cuberoot(2 / (m.chem.x + 1));
  const double kgamma = 1.615e10 * fac1 * fac1 * fac1 * fac1 * fac1;
  return {aball, ro, kgamma, cuberoot(ro) * kgamma * (m.chem.mu * mh / k)};
}

// The light of trial kk, as onetrialatatime forms it: the luminosities that make two trials
// tie are found from it.
inline double onetrialluminosity(const model& m, int kk) {
  const onetrial tr = exponentialtrial(m, kk);
  const double x = m.chem.x;
  const double epsilonmks = 9.5e-37 * x * x * tr.ro * tr.t * tr.t * tr.t * tr.t;
  return tr.aball * tr.ro * epsilonmks / lsun;
}

// The uniform core search as the loop of 1000 trials: its winner.
inline int uniformwinneronetrialatatime(const model& m) {
  const double fourpithirds = 4.188786666666666;
  const double x = m.chem.x;
  const double ro = m.central.densitycentral;
  const double t = m.tcfinal;
  const double u = cuberoot(1e6 / t);
  const double s = std::sqrt(1e6 / t);
  double epsilonmks = 0.413 * x * x * ro * u * u * crexp(-33.81 * u);
  epsilonmks = (0.25 * std::sqrt(ro) * s * s * s + 1) * epsilonmks;
  double smallesterror = 1e55;
  int errormark = 1000;
  for (int kk = 1; kk <= 1000; ++kk) {
    const double ar = m.lmr.xrstar * kk / 1000.0;
    const double aball = fourpithirds * ar * ar * ar;
    const double error = aball * ro * epsilonmks / lsun - m.lmr.bclratio;
    if (error * error < smallesterror) {
      smallesterror = error * error;
      errormark = kk;
    }
  }
  return errormark;
}

// The search as one trial after another: each trial takes the cube root of its own density
// and of the chemistry's 2/(X + 1), and the printed central conditions are the last trial's.
// The operations whose NaN the report prints keep the NaN of the written order, as there.
inline exponentialcore onetrialatatime(const model& m) {
  exponentialcore core = {};
  const double mu = m.chem.mu;
  const double x = m.chem.x;
  const double rlim = m.lmr.xrstar;
  const double lstar = m.lmr.bclratio;
  double smallesterror = 1e18;
  int errormark = 1000;
  for (int kk = 1; kk <= 1000; ++kk) {
    const onetrial tr = exponentialtrial(m, kk);
    const double aball = tr.aball, ro = tr.ro, kgamma = tr.kgamma, t = tr.t;
    core.density = ro;
    core.temperature = nanmul(nanmul(cuberoot(ro), kgamma), mu * mh / k);
    core.pressure = nanmul(nanmul(k / (mu * mh), ro), core.temperature);
    const double epsilonmks = 9.5e-37 * x * x * ro * t * t * t * t;
    const double error = aball * ro * epsilonmks / lsun - lstar;
    if (error * error < smallesterror) {
      smallesterror = error * error;
      errormark = kk;
    }
  }
  const double ar = (errormark / 1000.0) * (rlim / 4);
  core.scale = ar / 1000;
  core.scalersun = core.scale * 1000.0 / rsun;
  core.ratio = nandiv(ar, rlim);
  return core;
}

}  // namespace quelmar
