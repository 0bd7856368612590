// What the report shows of a processed model beyond the pass itself: the distance in other
// units, lifetimes, the table rows with their degeneracy, the two core searches, the fusion
// diagnosis and ratios, and the supernova and nova assessment.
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

// Temperatures above which the burning stages ignite, K, in the order of tablerow::burning. A
// temperature equal to one does not ignite that stage.
constexpr double ignition[burningstages] = {1e7, 1e8, 5e8, 1e9, 2e9, 3e9};

// The stages a temperature t ignites; a temperature that is not a number ignites none.
int burningat(double t) {
  int stages = 0;
  for (double threshold : ignition)
    if (t > threshold) ++stages;
  return stages;
}

// Apparent magnitude here of a supernova of 1e10 Lsun at d light-years.
double supernovamagnitude(double d) {
  return -51.72 - 5.0 * crlog10(au / (d * scale));
}

// Blast-wave arrival time in years at speed blastv km/s from d light-years.
double blastarrival(double d, double blastv) {
  const double dwave = (d * secondsperyearblastdistance) * (blastv * 1000.0) / scale;
  return (d - dwave) * (kmperlightyear / blastv) / secondsperyearblastarrival;
}

void assesstable(model& m) {
  m.rows = tablerows(m.in.starform);
  m.diag.degenrelativistic = false;
  double ro[profilerows], t[profilerows];
  int codes[profilerows];
  for (int row = 0; row < m.rows; ++row) {
    tablerow& v = m.table[row];
    v = tablerowat(m.in.starform, m.central.pressurecentral, m.tcfinal, m.central.densitycentral,
                   m.lmr.xrstar, row);
    v.burning = burningat(v.t);
    ro[row] = v.ro;
    t[row] = v.t;
  }
  degeneracycodes(ro, t, m.rows, degeneracylimitsof(m.chem.x), codes);
  for (int row = 0; row < m.rows; ++row) {
    m.table[row].degencode = codes[row];
    if (codes[row] == 1) m.diag.degenrelativistic = true;
  }
  // The last two table rows have no partition of their own.
  m.partitionrows = m.rows >= 2 ? m.rows - 2 : 0;
}

// The diagnosis paragraph of g, line by line.
void diagnosisparagraph(diagnosis& g, int starform) {
  // The structure's line of the overluminous paragraph, by structure code.
  static constexpr const char* hypothesislines[] = {
      "n=3, gamma=4/3 polytropic structural hypothesis,",
      "n=1.5, gamma=5/3 polytropic structural hypothesis,",
      "n=3.5, gamma=9/7 polytropic structural hypothesis,",
      "n=4.0, gamma=5/4 polytropic structural hypothesis,",
  };
  g.linecount = 0;
  auto line = [&g](const char* text) {
    if (g.linecount < diagnosislines) g.lines[g.linecount++] = text;
  };
  switch (g.code) {
    case diagnosiscode::whitedwarf:
    case diagnosiscode::whitedwarfunderluminous:
      line("The star shows central relativistic degeneracy,");
      line("and is a white dwarf, class VII or Vc.");
      if (g.code == diagnosiscode::whitedwarfunderluminous) {
        line("This is the reason the star seems to be underluminous");
        line("according to the Clayton pp-fusion formulae.");
      }
      break;
    case diagnosiscode::overluminous:
      line("The star is overluminous according to the");
      if (starform >= 0 && starform < polytropecount) line(hypothesislines[starform]);
      line("because the model is not centrally dense enough.");
      line("The star is actually denser at the center than the model.");
      line("A model with a higher polytropic index n may be");
      line("required to improve the stellar structure description.");
      break;
    case diagnosiscode::underluminous:
      line("The star is underluminous for the current");
      line("model star structural hypothesis because the");
      line("model central density is too high. This means");
      line("that the polytropic index n is too high, so that");
      line("the model is denser in the center than in the star.");
      line("");
      line("");
      line("");
      break;
  }
  if (g.exactfit) line("The model hypothesis fits the star exactly.");
}

void assessdiagnosis(model& m) {
  diagnosis& g = m.diag;
  const double lobs = m.lmr.bclratio;
  const fusionluminosities& f = m.fusion;
  const double vx = m.lmr.bcmratiobest;
  g.maxlum = vx * vx * vx * vx;
  g.minlum = vx * vx * vx;
  g.underluminous = lobs < f.chiu;
  g.exactfit = f.chiu == lobs;
  // Infinite or undefined luminosities: the printed NaNs are those of the written order.
  g.deltastar = nandiv(nansub(lobs, f.chiu), lobs);
  g.observedtochiu = nandiv(lobs, f.chiu);
  if (g.degenrelativistic) {
    g.code = g.underluminous ? diagnosiscode::whitedwarfunderluminous : diagnosiscode::whitedwarf;
  } else {
    g.code = g.underluminous ? diagnosiscode::underluminous : diagnosiscode::overluminous;
  }
  diagnosisparagraph(g, m.in.starform);
  luminosityratios& q = m.ratios;
  q.maxlum = nandiv(g.maxlum, lobs);
  q.minlum = nandiv(g.minlum, lobs);
  q.clayton = nandiv(f.clayton, lobs);
  q.chiu = nandiv(f.chiu, lobs);
  q.unchiu = nandiv(f.unchiu, lobs);
  q.schwarz = nandiv(f.schwarz, lobs);
  q.phillips = nandiv(f.phillips, lobs);
  q.cno = nandiv(f.cno, lobs);
  q.helium = nandiv(f.helium, lobs);
}

void assesssupernova(model& m) {
  supernovaassessment& s = m.supernova;
  const double mass = m.lmr.bcmratiobest;
  const double d = m.in.lightyears;
  const double q = msun / m.lmr.xmstar;
  s.classlikelihood = 1 - 38.8 * (q * q);
  s.likelihoodsoon = 1 - 82.02 * crexp(schwarzexponent * crlog(1 / mass));
  s.maxage = schwarzlifetime * crexp(schwarzexponent * crlog(1 / mass));
  s.peryear = 1 / s.maxage;
  s.percentury = 100.0 / s.maxage;
  s.observedtochiu = nandiv(m.lmr.bclratio, m.fusion.chiu);
  s.observedtocno = nandiv(m.lmr.bclratio, m.fusion.cno);
  s.core = exponentialcoreof(m);

  const double dau = d * auperlightyear;
  s.blastpressure = nanmul(mass, 1 / dau) * 6050.0;
  s.slowarrival = blastarrival(d, 2000.0);
  s.fastarrival = blastarrival(d, 30000.0);
  s.initialmagnitude = supernovamagnitude(d);
  // The supernova's flux here over the Sun's flux at 1 AU raises the 297 K base temperature
  // by the fourth root of 1 + fnovasun.
  const double f = au / (d * scale);
  const double fnovasun = 1e10 * f * f;
  s.temperaturechange = (std::sqrt(std::sqrt(fnovasun + 1)) - 1) * 297.0;
  s.temperaturechangef = 1.8 * s.temperaturechange;
  s.events = 128.5 / (d * d);

  double energy = 3.5165443;  // burst energy, ergs
  energy = mass * mass * 0.00111 + energy;
  energy = mass * 0.0279132 + energy;
  energy = energy * 1e52;
  s.energyergs = energy;
  s.energyjoules = energy / 10000000.0;

  const double mvis0 = supernovamagnitude(d);
  int gd = 0;
  for (lightcurvepoint& point : s.lightcurve) {
    const double dau2 = d * scale / au;
    double snlum = dau2 * dau2;
    snlum = nanmul(crexp((sunvisualmag - (lightcurvemagnitude(gd) + mvis0)) * 0.921034), snlum);
    double mvis = sunvisualmag - 5.0 * crlog10(au / (d * scale));
    mvis = nansub(mvis, 2.5 * crlog10(snlum));
    // A magnitude that is not a number is not brighter than the moon.
    point = {gd, snlum, mvis, mvis < -12.0};
    gd = gd > 80 ? gd + 30 : gd + 10;
  }
}

void assessnova(model& m) {
  const double d = m.in.lightyears;
  m.nova.classicalnova = -40.725 - 5.0 * crlog10(lightyearsperau / d);
  m.nova.supernova = supernovamagnitude(d);
  const double f = au / (d * scale);
  m.nova.brightestnova = sunvisualmag - 2.5 * crlog10(f * 300000.0 * f);
}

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

degeneracylimits degeneracylimitsof(double x) {
  degeneracylimits limits = {};
  limits.lgro = crlog10((x + 1) / 2) + 5.964;
  limits.mue = (x + 1) / 2;
  const double zv = cuberoot(limits.mue);
  const double k1 = 1.615e10 * zv * zv * zv * zv * zv;
  limits.k1muemh = k1 * limits.mue * mh;
  return limits;
}

void degeneracycodes(const double* ro, const double* t, int count, const degeneracylimits& limits,
                     int* codes) {
  // Below the relativistic limit a point is non-relativistic where kT/(k1 mu_e m_H) lies below
  // the cube of its density's bisection cube root; those roots are taken side by side.
  double dense[profilerows] = {}, roots[profilerows];
  int densepoint[profilerows];
  int denses = 0;
  for (int i = 0; i < count; ++i) {
    codes[i] = 0;
    if (!(ro[i] > 0.003)) continue;  // also a density that is not a number
    if (crlog10(ro[i]) > limits.lgro) {
      codes[i] = 1;
      continue;
    }
    dense[denses] = ro[i];
    densepoint[denses++] = i;
  }
  cuberoots(dense, roots, denses);
  for (int j = 0; j < denses; ++j) {
    const int i = densepoint[j];
    const double ro43 = roots[j] * roots[j] * roots[j];
    if (k * t[i] / limits.k1muemh < ro43) codes[i] = 2;
  }
}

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

double lightcurvemagnitude(int day) {
  // Rise to maximum, a week at maximum, then two linear declines; the pieces join within 1e-5
  // magnitudes. The first range that holds decides, so each boundary day takes the earlier rule.
  if (day >= 0 && day <= 7) return -0.142857 * day + 1;
  if (day >= 7 && day <= 13) return 0;
  if (day >= 13 && day <= 90) return 0.055197402 * day - 0.7175662;
  if (day >= 90 && day <= 420) return 0.01143 * day + 3.2215;
  return 8.0;
}

void assessmodel(model& m) {
  const double ly = m.in.lightyears;
  m.distance.pc = ly / lyperpc;
  m.distance.dmeters = ly * scale;
  // The degree factor is 180 / 3.14159, the program's pi, not 180 / pi.
  m.distance.parallax = (au / m.distance.dmeters) * degperrad * 60 * 60;
  // Wien's displacement law, 2.9e6 nm K.
  m.lamda = 2900000.0 / m.in.surfacetemp;

  // For the structures other than n = 3 beta is 1, so the central pressure is all gas
  // pressure and the radiation pressure aT**4/3 is formed from the final central temperature.
  m.centradpress = radiationpressure(m.tcfinal);
  m.centradratio = nandiv(m.centradpress, m.central.pressurecentral);

  const double mass = m.lmr.bcmratiobest;
  m.progenitor = mass > progenitormass;
  m.life.schwarz = schwarzlifetime * crexp(schwarzexponent * crlog(1 / mass));
  const double vv = std::sqrt(1 / mass);
  m.life.zombeck = vv * vv * vv * vv * vv * zombecklifetime;
  const double inverse = 1 / mass;
  m.life.brask = inverse * inverse * brasklifetime;

  assesstable(m);
  m.core = uniformcoreof(m);
  assessdiagnosis(m);
  m.supernova = {};
  if (m.progenitor) assesssupernova(m);
  assessnova(m);
}

}  // namespace quelmar
