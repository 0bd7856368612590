// Idealized core dimensions, fusion luminosity measures, fusion diagnosis and ratio block of a
// model, with the two core searches (uniform core and exponential core).
#include <cmath>

#include "numerics/numerics.h"
#include "report/report.h"
#include "report/sections.h"
#include "state/state.h"

namespace quelmar {

namespace {

const double fourpithirds = 4.188786666666666;  // 4/3 * 3.14159

// The winning trial when no trial beats the starting error (every error undefined): the
// largest core, so that the report flags it as a failure.
const int notrialwon = 1000;

}  // namespace

int uniformcoresearch(int i, double& ratio) {
  const double x = chemx[i];
  const double mu = chemmu[i];
  const double rlim = xrstar[i];
  const double lstar = bclratio[i];
  double smallesterror = 1e55;

  const double ro = xdensitycentral[i];
  const double t = xtc[i];
  coretemp2 = t;
  coredensity2 = ro;
  corepress2 = ro / (mu * mh) * k * t;

  // Screened Chiu pp rate at central conditions, J/(kg s).
  const double u = cuberoot(1e6 / t);
  const double s = std::sqrt(1e6 / t);
  double epsilonmks = 0.413 * x * x * ro * u * u * std::exp(-33.81 * u);
  epsilonmks = (0.25 * std::sqrt(ro) * s * s * s + 1) * epsilonmks;

  int errormark = notrialwon;
  for (int kk = 1; kk <= 1000; ++kk) {
    const double ar = rlim * kk / 1000.0;
    const double aball = fourpithirds * ar * ar * ar;
    const double lstarsim = aball * ro * epsilonmks / lsun;
    const double error = lstarsim - lstar;
    const double sqerror = error * error;
    if (sqerror < smallesterror) {
      smallesterror = sqerror;
      errormark = kk;
    }
  }
  const double ar = (errormark / 1000.0) * rlim;
  rglobal = ar / 1000;
  ratio = ar / rlim;
  return errormark;
}

double calaratio2(int i) {
  double ratio;
  uniformcoresearch(i, ratio);
  return ratio;
}

double calaratio(int i) {
  const double mu = chemmu[i];
  const double x = chemx[i];
  const double rlim = xrstar[i];
  const double lstar = bclratio[i];
  double smallesterror = 1e18;

  int errormark = notrialwon;
  for (int kk = 1; kk <= 1000; ++kk) {
    const double ar = (rlim / 4) * (kk / 1000.0);
    const double aball = fourpithirds * ar * ar * ar;
    const double q = rlim / ar;
    const double e = std::exp(-(q * q * q));
    const double div =
        e * ((rlim * rlim * rlim - ar * ar * ar) * fourpithirds) + fourpithirds * ar * ar * ar;
    const double ro0 = xmstar[i] / div;
    const double ro = (1 - e) * ro0;
    coredensity = ro;

    const double fac1 = cuberoot(2 / (chemx[i] + 1));
    const double kgamma = 1.615e10 * fac1 * fac1 * fac1 * fac1 * fac1;
    const double t = cuberoot(ro) * kgamma * (mu * mh / k);
    coretemp = t;
    corepress = k / (mu * mh) * ro * t;

    // Phillips pp rate, J/(kg s).
    const double epsilonmks = 9.5e-37 * x * x * ro * t * t * t * t;
    const double lstarsim = aball * ro * epsilonmks / lsun;
    const double error = lstarsim - lstar;
    const double sqerror = error * error;
    if (sqerror < smallesterror) {
      smallesterror = sqerror;
      errormark = kk;
    }
  }
  const double ar = (errormark / 1000.0) * (rlim / 4);
  aglobal = ar / 1000;
  return ar / rlim;
}

namespace {

void writecoredimensions(reportout& out, int i, double degenrelativistic) {
  if (degenrelativistic == 1) {
    put(out, "White dwarf relativistic dengeneracy detected.\n\n\n\n\n");
    return;
  }
  put(out, "\nIDEALIZED CORE DIMENSIONS\n");
  double modelrr;
  const int winner = uniformcoresearch(i, modelrr);
  put(out, "For the screened Chiu pp-fusion chain epsilon in J/Kg-sec,\n");
  put(out, "Model %d idealized uniform core r/R = %f, ", i, modelrr);
  // Judged by the winning trial, not by modelrr > 0.99: (990 / 1000) * R / R can round just
  // above 0.99, and a core of 0.99 of the star is not a failure.
  put(out, winner > 990 ? "FAILS.\n" : "\n");
  put(out, "r such that Lstar = [(4pi/3)*r**3]*epsilon[ro,t]\n");
  put(out, "for ro and t at their central values for this polytrope.\n");
}

void writefusionmeasures(reportout& out, int i, double& maxlum, double& minlum) {
  put(out, "\nFUSION - NUCLEAR LUMINOSITY MEASURES, \n");
  switch (starform[i]) {
    case 0:
      put(out, "gamma = 4/3, n=3, %s\n", sp[i].starname);
      break;
    case 1:
      put(out, "gamma = 5/3, n=1.5, %s.\n", sp[i].starname);
      break;
    case 2:
      put(out, "gamma = 9/7, n=3.5, %s\n", sp[i].starname);
      break;
    case 3:
      put(out, "gamma = 5/4, n=4, %s.\n", sp[i].starname);
      break;
  }
  put(out, "Non-Normalized, Official Fusion Functions integrated\n");
  put(out, "over the polytrope from the center to the surface.\n");
  put(out, "Chiu luminosity includes electrostatic screening.\n");
  if (abuncode[i] == 4) put(out, "Optimized via variation of molecular weight.\n");

  const double vx = bcmratiobest[i];
  maxlum = vx * vx * vx * vx;
  minlum = vx * vx * vx;
  put(out, "   [M/Msun]**4 = Max[L/Lsun] = %e,[Upper bound].\n", maxlum);
  put(out, "Computed observed     L/Lsun = %e,[from distance & m]*.\n", bclratio[i]);
  put(out, "   [M/Msun]**3 = Min[L/Lsun] = %e,[Lower bound.]\n", minlum);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Donald D. Clayton.]\n", claytonluminosity[i]);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Chiu,screened.]\n", chiuluminosity[i]);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Chiu,unscreened.]\n", unchiuluminosity[i]);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Martin Schwarzschild.]\n", schwarzluminosity[i]);
  put(out, "P-P fusion luminosity L/Lsun = %e,[A. C. Phillips.]\n", phillipsluminosity[i]);
  put(out, "Carbon cycle only L_CNO/Lsun = %e,[CNO cycle, M. Schwarzschild.]\n", cnoluminosity[i]);
  put(out, "Triple-Alpha cyc.  L_He/Lsun = %e,[Helium burning]\n", heliumluminosity[i]);
}

void writediagnosis(reportout& out, int i, double degenrelativistic) {
  put(out, "\n\n\nFUSION PROCESS DIAGNOSIS:\n");
  const double underluminous = bclratio[i] < chiuluminosity[i] ? 1 : 0;
  if (degenrelativistic == 1) {
    put(out, "The star shows central relativistic degeneracy,\n");
    put(out, "and is a white dwarf, class VII or Vc.\n");
  }
  if (underluminous == 1 && degenrelativistic == 1) {
    put(out, "This is the reason the star seems to be underluminous\n");
    put(out, "according to the Clayton pp-fusion formulae.\n");
  }
  if (underluminous == 0 && degenrelativistic == 0) {
    const double deltastar = (bclratio[i] - chiuluminosity[i]) / bclratio[i];
    put(out, "[L_Star - L_Chiu]/L_star = %e,\n", deltastar);
    put(out, "[L_Star/L_Chiu] = %e.\n", bclratio[i] / chiuluminosity[i]);
    put(out, "The star is overluminous according to the\n");
    switch (starform[i]) {
      case 0:
        put(out, "n=3, gamma=4/3 polytropic structural hypothesis,\n");
        break;
      case 1:
        put(out, "n=1.5, gamma=5/3 polytropic structural hypothesis,\n");
        break;
      case 2:
        put(out, "n=3.5, gamma=9/7 polytropic structural hypothesis,\n");
        break;
      case 3:
        put(out, "n=4.0, gamma=5/4 polytropic structural hypothesis,\n");
        break;
    }
    put(out, "because the model is not centrally dense enough.\n");
    put(out, "The star is actually denser at the center than the model.\n");
    put(out, "A model with a higher polytropic index n may be\n");
    put(out, "required to improve the stellar structure description.\n");
  }
  if (underluminous == 1 && degenrelativistic == 0) {
    put(out, "The star is underluminous for the current\n");
    put(out, "model star structural hypothesis because the\n");
    put(out, "model central density is too high. This means\n");
    put(out, "that the polytropic index n is too high, so that\n");
    put(out, "the model is denser in the center than in the star.\n");
    put(out, "\n\n\n");
  }
  if (chiuluminosity[i] == bclratio[i]) put(out, "The model hypothesis fits the star exactly.\n");
  put(out, "\n");
}

void writeratios(reportout& out, int i, double maxlum, double minlum) {
  const double lobs = bclratio[i];
  put(out, "4th power L/Lsun-Max/[L/Lsun-obs]     = %e,\n", maxlum / lobs);
  put(out, "L/Lsun-observed/[L/Lsun-obs]          = %e, *\n", 1.0);
  put(out, "3rd power L/Lsun-Min/[L/Lsun-obs]     = %e,\n", minlum / lobs);
  put(out, "L/Lsun_Clayton/[L/Lsun]               = %e,\n", claytonluminosity[i] / lobs);
  put(out, "L/Lsun_Chiu_screened/[L/Lsun]         = %e,\n", chiuluminosity[i] / lobs);
  put(out, "L/Lsun_Chiu_unscreened/[L/Lsun]       = %e,\n", unchiuluminosity[i] / lobs);
  put(out, "L/Lsun_Schwarzschild/[L/Lsun]         = %e,\n", schwarzluminosity[i] / lobs);
  put(out, "L/Lsun_Phillips/[L/Lsun-observed]     = %e.\n", phillipsluminosity[i] / lobs);
  put(out, "L_CNO/Lsun/[L/Lsun-observed]          = %e.\n", cnoluminosity[i] / lobs);
  put(out, "L_He/Lsun/[L/Lsun-observed]           = %e.\n", heliumluminosity[i] / lobs);
  put(out, " \n");
}

}  // namespace

void writecoreandfusion(reportout& out, int i, double degenrelativistic) {
  writecoredimensions(out, i, degenrelativistic);
  double maxlum, minlum;
  writefusionmeasures(out, i, maxlum, minlum);
  writediagnosis(out, i, degenrelativistic);
  writeratios(out, i, maxlum, minlum);
}

}  // namespace quelmar
