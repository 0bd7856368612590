// The exponential core search written one trial after another, as the program once formed it:
// the straightforward form that the test and the benchmark compare the program's search with.
#pragma once

#include <cmath>

#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {

// The search as one trial after another: each trial takes the cube root of its own density
// and of the chemistry's 2/(X + 1), and the printed central conditions are the last trial's.
// The operations whose NaN the report prints keep the NaN of the written order, as there.
inline exponentialcore onetrialatatime(const model& m) {
  const double fourpithirds = 4.188786666666666;
  exponentialcore core = {};
  const double mu = m.chem.mu;
  const double x = m.chem.x;
  const double rlim = m.lmr.xrstar;
  const double lstar = m.lmr.bclratio;
  double smallesterror = 1e18;
  int errormark = 1000;
  for (int kk = 1; kk <= 1000; ++kk) {
    const double ar = (rlim / 4) * (kk / 1000.0);
    const double aball = fourpithirds * ar * ar * ar;
    const double q = nandiv(rlim, ar);
    const double e = std::exp(nanneg(q * q * q));
    const double div = nanadd(nanmul(e, nansub(rlim * rlim * rlim, ar * ar * ar) * fourpithirds),
                              fourpithirds * ar * ar * ar);
    const double ro = nanmul(1 - e, nandiv(m.lmr.xmstar, div));
    const double fac1 = cuberoot(2 / (x + 1));
    const double kgamma = 1.615e10 * fac1 * fac1 * fac1 * fac1 * fac1;
    const double t = cuberoot(ro) * kgamma * (mu * mh / k);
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
