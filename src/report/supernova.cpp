// The last section of a model: the supernova progenitor report of a heavy star and the
// classical-nova lines of every star, with the supernova light-curve template.
#include <cmath>

#include "report/report.h"
#include "report/sections.h"
#include "state/state.h"

namespace quelmar {

double fsn(int gd) {
  // Rise to maximum, a week at maximum, then two linear declines; the pieces join within 1e-5
  // magnitudes. The first range that holds decides, so each boundary day takes the earlier rule.
  if (gd >= 0 && gd <= 7) return -0.142857 * gd + 1;
  if (gd >= 7 && gd <= 13) return 0;
  if (gd >= 13 && gd <= 90) return 0.055197402 * gd - 0.7175662;
  if (gd >= 90 && gd <= 420) return 0.01143 * gd + 3.2215;
  return 8.0;
}

namespace {

// Apparent magnitude here of a supernova of 1e10 Lsun at d light-years.
double supernovamagnitude(double d) {
  return -51.72 - 5.0 * std::log10(1.496e11 / (d * 9.46e15));
}

// Blast-wave arrival time in years at speed blastv km/s from d light-years.
double blastarrival(double d, double blastv) {
  const double dwave = (d * 31560000.0) * (blastv * 1000.0) / 9.46e15;
  return (d - dwave) * (9.46e12 / blastv) / 31570000.0;
}

void writeprogenitor(reportout& out, int i) {
  const double m = bcmratiobest[i];
  const double d = lightyears[i];
  const char* name = sp[i].starname;
  put(out, "\n\nTYPE II SUPERNOVA PROGENITOR REPORT: %s.\n", name);
  put(out, "Star is a pre-supernova M/Msun = %f > 6.23 Msun.\n", m);

  const double sn = 1 - 82.02 * std::exp(2.409 * std::log(1 / m));
  put(out, "Over the class of Type II pre-supernova stars:\n");
  put(out, "Relative likelihood of a supernova soon = %f,\n", sn);
  const double ageschw = 12880000000.0 * std::exp(2.409 * std::log(1 / m));
  put(out, "Star max age = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n", ageschw);
  put(out, "Likelihood of a supernova this year = %e.\n", 1 / ageschw);
  put(out, "Likelihood of a supernova this century = %e.\n", 100.0 / ageschw);

  put(out, "Other factors influencing supernova likelihood:\n");
  const double snf1 = bclratio[i] / chiuluminosity[i];
  const double snf2 = bclratio[i] / cnoluminosity[i];
  switch (starform[i]) {
    case 0:
      put(out, "L/Lsun-observed/Chiu_pp_fusion_luminosity[n=3] = %e\n", snf1);
      put(out, "L/Lsun-observed/Schwarzschld_CNO_luminosity [n=3] = %e\n", snf2);
      break;
    case 1:
      put(out, "L/Lsun-observed/Chiu_pp_fusion_luminosity[n=1.5] = %e\n", snf1);
      put(out, "L/Lsun-observed/Schwarzschld_CNO_luminosity [n=1.5] = %e\n", snf2);
      break;
    case 2:
      put(out, "L/Lsun-observed/Chiu_pp_fusion_L/Lsun [n=3.5] = %e\n", snf1);
      put(out, "L/Lsun-observed/Schwarzschld_CNO_L/Lsun  [n=3.5] = %e\n", snf2);
      break;
  }

  const double aratio = calaratio(i);
  put(out, "   Model expon. core compaction factor a/R = %f at which\n", aratio);
  put(out, "   Phillips pp-fusion luminosity = observed luminosity.\n");
  put(out, "   a = %f kilometers.  ", aglobal);
  put(out, "   a/Rsun = %f.\n", aglobal * 1000.0 / rsun);
  // The search leaves the core values of its last trial (a = R/4), not of the winning one.
  put(out, "   Model core expon. central density = %e kg/m**3\n", coredensity);
  put(out, "   Model core expon. central temperature = %e deg.K.\n", coretemp);
  put(out, "   Model core central pressure = %e Newtons/m**2.\n", corepress);

  const double dau = d * 63235.294117647056;
  const double ps = m * (1 / dau) * 6050.0;
  put(out, "A typical Supernova features L/Lsun = 1.0x10**10.\n");
  put(out, "Typical SN blastwave pressure here = %e Newtons/m**2.\n", ps);
  double blastv = 2000.0;
  put(out, "Blastwave assumed min velocity = %e km/sec\n", blastv);
  put(out, "Estimated max blastwave arrival time > %e years.\n", blastarrival(d, blastv));
  blastv = 30000.0;
  put(out, "Blastwave Zwicky max velocity = %e km/sec\n", blastv);
  put(out, "Estimated min blastwave arrival time > %e years.\n", blastarrival(d, blastv));

  put(out, "Typically, Lsupernova/Lsun = 10**10, initially.\n");
  put(out, "Then the initial visual magnitude of the SN = %f.\n", supernovamagnitude(d));
  // The supernova's flux here over the Sun's flux at 1 AU raises the 297 K base temperature
  // by the fourth root of 1 + fnovasun.
  const double f = 1.496e11 / (d * 9.46e15);
  const double fnovasun = 1e10 * f * f;
  double delt = (std::sqrt(std::sqrt(fnovasun + 1)) - 1) * 297.0;
  put(out, "Typical max Temperature Change here = %f degrees K.\n", delt);
  delt = 1.8 * delt;
  put(out, "                            = %f degrees F.\n", delt);
  const double events = 128.5 / (d * d);
  put(out, "Typical events per cm**3 in human body = %e.\n", events);

  double energy = 3.5165443;  // burst energy, ergs
  energy = m * m * 0.00111 + energy;
  energy = m * 0.0279132 + energy;
  energy = energy * 1e52;
  put(out, "Predicted total SN burst energy in ergs   = %e.\n", energy);
  put(out, "                                in Joules = %e.\n", energy / 10000000.0);

  put(out, "EVOLUTION OF SUPERNOVA %s LUMINOSITY,\n", name);
  put(out, "Day   Luminosity    Visual_Magnitude  \n");
  put(out, "       (L/Lsun)                 \n");
  const double mvis0 = supernovamagnitude(d);
  int gd = 0;
  while (gd < 370) {
    const double dau2 = d * 9.46e15 / 1.496e11;
    double snlum = dau2 * dau2;
    snlum = std::exp((-26.72 - (fsn(gd) + mvis0)) * 0.921034) * snlum;
    double mvis = -26.72 - 5.0 * std::log10(1.496e11 / (d * 9.46e15));
    mvis = mvis - 2.5 * std::log10(snlum);
    put(out, "%d     %e     %f  ", gd, snlum, mvis);
    // A magnitude that is not a number is not brighter than the moon.
    put(out, mvis < -12.0 ? "brighter than moon's -12.\n" : "moon brighter at -12.\n");
    gd = gd > 80 ? gd + 30 : gd + 10;
  }
}

void writenova(reportout& out, int i) {
  const double d = lightyears[i];
  const char* name = sp[i].starname;
  put(out, "\n\n\n");
  put(out, "If the star is a close binary, it may be able to erupt as\n");
  put(out, "a classical nova with 2.5x10**4 Lsun < L < 4x10*5 Lsun.\n");
  double mvis = -40.725 - 5.0 * std::log10(1.57639e-05 / d);
  put(out, "At max luminosity,    m_classical_nova = %f.\n", mvis);
  mvis = supernovamagnitude(d);
  put(out, "If L/Lsun = 10**10,   m_supernova      = %f.\n", mvis);
  put(out, "For Type I or Type II SN of %s.\n", name);
  put(out, "W. K. Rose gives a classical nova maximum\n");
  put(out, "luminosity that is higher, 3x10**5 Lsun. Then for\n");
  put(out, "%s\n", name);
  const double f = 1.496e11 / (d * 9.46e15);
  mvis = -26.72 - 2.5 * std::log10(f * 300000.0 * f);
  put(out, "brightest m_classical_nova = %f\n", mvis);
}

}  // namespace

void writesupernova(reportout& out, int i) {
  if (bcmratiobest[i] > 6.23) writeprogenitor(out, i);
  writenova(out, i);
}

}  // namespace quelmar
