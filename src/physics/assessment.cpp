// What the report shows of a processed model beyond the pass itself: the distance in other
// units, lifetimes, the table rows with their degeneracy, the fusion diagnosis and ratios, and
// the supernova and nova assessment (the two core searches are in coresearch.cpp).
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

// How the screened Chiu luminosity explains the observed one lobs, and with g's
// degenrelativistic the diagnosis code.
void diagnosiscodeof(diagnosis& g, double lobs, double chiu) {
  g.underluminous = lobs < chiu;
  g.exactfit = chiu == lobs;
  if (g.degenrelativistic) {
    g.code = g.underluminous ? diagnosiscode::whitedwarfunderluminous : diagnosiscode::whitedwarf;
  } else {
    g.code = g.underluminous ? diagnosiscode::underluminous : diagnosiscode::overluminous;
  }
}

void assessdiagnosis(model& m) {
  diagnosis& g = m.diag;
  const double lobs = m.lmr.bclratio;
  const fusionluminosities& f = m.fusion;
  const double vx = m.lmr.bcmratiobest;
  g.maxlum = vx * vx * vx * vx;
  g.minlum = vx * vx * vx;
  diagnosiscodeof(g, lobs, f.chiu);
  // Infinite or undefined luminosities: the printed NaNs are those of the written order.
  g.deltastar = nandiv(nansub(lobs, f.chiu), lobs);
  g.observedtochiu = nandiv(lobs, f.chiu);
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

// The least density whose crlog10 exceeds lgro, from which up a density is relativistic:
// crlog10 rounds correctly, so it never falls as the density grows. Found from 10**lgro by a
// walk over neighbouring doubles; false, with nothing found, where lgro is out of -300 .. 300
// (or not a number) or the guess lies too far off for the walk.
bool relativisticfrom(double lgro, double& from) {
  if (!(lgro >= -300 && lgro <= 300)) return false;
  const double inf = std::numeric_limits<double>::infinity();
  const auto relativistic = [lgro](double ro) { return crlog10(ro) > lgro; };
  double ro = crexp(lgro * 2.302585092994046);
  for (int steps = 0; !relativistic(ro); ++steps) {
    if (steps == 64) return false;
    ro = std::nextafter(ro, inf);
  }
  for (int steps = 0; relativistic(std::nextafter(ro, 0.0)); ++steps) {
    if (steps == 64) return false;
    ro = std::nextafter(ro, 0.0);
  }
  from = ro;
  return true;
}

// The test of a density against the relativistic limit lgro: from the least relativistic
// density where relativisticfrom finds it, else by crlog10 itself.
struct relativistictest {
  bool bounded;
  double from;
  double lgro;
  bool holds(double ro) const { return bounded ? ro >= from : crlog10(ro) > lgro; }
};

relativistictest relativistictestof(double lgro) {
  relativistictest test = {false, 0, lgro};
  test.bounded = relativisticfrom(lgro, test.from);
  return test;
}

// The same test without the walk to the least relativistic density, for a few densities: E =
// crexp(lgro ln 10) lies within 1e-13 of 10**lgro, so a density at most E/2 has crlog10 (which
// rounds correctly) below lgro, and one at least 2E above it; crlog10 decides between.
struct relativisticbracket {
  bool bracketed;
  double half, twice;
  double lgro;
  bool holds(double ro) const {
    if (bracketed && ro <= half) return false;
    if (bracketed && ro >= twice) return true;
    return crlog10(ro) > lgro;
  }
};

relativisticbracket relativisticbracketof(double lgro) {
  relativisticbracket test = {false, 0, 0, lgro};
  if (!(lgro >= -300 && lgro <= 300)) return test;
  const double limit = crexp(lgro * 2.302585092994046);
  test.bracketed = true;
  test.half = limit / 2;
  test.twice = limit * 2;
  return test;
}

// The log of the relativistic density limit of matter of hydrogen fraction x.
double relativisticlgro(double x) {
  return crlog10((x + 1) / 2) + 5.964;
}

// The lifetimes and whether the star is a supernova progenitor, from its mass.
void assesslifetimes(model& m) {
  const double mass = m.lmr.bcmratiobest;
  m.progenitor = mass > progenitormass;
  m.life.schwarz = schwarzlifetime * crexp(schwarzexponent * crlog(1 / mass));
  const double vv = std::sqrt(1 / mass);
  m.life.zombeck = vv * vv * vv * vv * vv * zombecklifetime;
  const double inverse = 1 / mass;
  m.life.brask = inverse * inverse * brasklifetime;
}

}  // namespace

degeneracylimits degeneracylimitsof(double x) {
  degeneracylimits limits = {};
  limits.lgro = relativisticlgro(x);
  limits.mue = (x + 1) / 2;
  const double zv = cuberoot(limits.mue);
  const double k1 = 1.615e10 * zv * zv * zv * zv * zv;
  limits.k1muemh = k1 * limits.mue * mh;
  return limits;
}

void degeneracycodes(const double* ro, const double* t, int count, const degeneracylimits& limits,
                     int* codes) {
  // Below the relativistic limit a point is non-relativistic where kT/(k1 mu_e m_H) lies below
  // the cube of its density's bisection cube root. That cube lies within bounds about the
  // density itself, which decide the comparison wherever the threshold lies outside them; the
  // few points whose threshold falls between take their roots, side by side.
  double dense[profilerows] = {}, roots[profilerows];
  int densepoint[profilerows];
  int denses = 0;
  const relativistictest relativistic = relativistictestof(limits.lgro);
  for (int i = 0; i < count; ++i) {
    codes[i] = 0;
    if (!(ro[i] > 0.003)) continue;  // also a density that is not a number
    if (relativistic.holds(ro[i])) {
      codes[i] = 1;
      continue;
    }
    double below, above;
    if (cuberootcubebounds(ro[i], below, above)) {
      const double threshold = k * t[i] / limits.k1muemh;
      if (threshold < below) {
        codes[i] = 2;
        continue;
      }
      if (!(threshold < above)) continue;  // also a threshold that is not a number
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

  assesslifetimes(m);
  assesstable(m);
  m.core = uniformcoreof(m);
  assessdiagnosis(m);
  m.supernova = {};
  if (m.progenitor) assesssupernova(m);
  assessnova(m);
}

// A table row is relativistic by the test of degeneracycodes (a density above 0.003 and the
// limit), of its density alone; with few rows to test, the limit is bracketed, not walked to.
void assessheadline(model& m) {
  assesslifetimes(m);
  const int rows = tablerows(m.in.starform);
  const relativisticbracket relativistic = relativisticbracketof(relativisticlgro(m.chem.x));
  m.diag.degenrelativistic = false;
  for (int row = 0; row < rows && !m.diag.degenrelativistic; ++row) {
    const double ro = tabledensityat(m.in.starform, m.central.densitycentral, row);
    m.diag.degenrelativistic = ro > 0.003 && relativistic.holds(ro);
  }
  m.core = uniformcoreof(m);
  diagnosiscodeof(m.diag, m.lmr.bclratio, m.fusion.chiu);
}

}  // namespace quelmar
