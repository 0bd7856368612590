// The per-model processing pass: luminosity, mass and radius, central conditions, and the
// fusion luminosities with the optional molecular-weight fit.
#include <cmath>

#include "console/console.h"
#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {

namespace {

const double gravity = 6.67e-11;  // gravitational constant, m^3 kg^-1 s^-2

// Constants of a polytrope index: central over mean density, the divisor that turns G M^2 / R^4
// into the central pressure, and the binding-energy coefficient 3/(5 - n) G.
struct polytropeconstants {
  double densityratio;
  double pressuredivisor;
  double bindingcoefficient;
};

polytropeconstants constantsof(int form) {
  switch (form) {
    case 0:
      return {54.1825, 0.089981978726384, 1.0005e-10};
    case 1:
      return {5.99071, 1.3042742122545077, 5.717142857142857e-11};
    case 2:
      return {152.884, 0.024444017391446072, 1.334e-10};
    default:
      return {622.408, 0.004039426963493697, 2.001e-10};
  }
}

// Heavy-element coefficient of the molecular weight for a fitting mode: metals, iron, U238.
double zcoefficient(int mode) {
  switch (mode) {
    case 2:
      return 0.48214;
    case 3:
      return 0.391;
    default:
      return 0.5;
  }
}

// Eddington's quantity (1 - beta)/beta**4 at central pressure p and density rhoc for mu.
double eddingtonquantity(double mu, double p, double rhoc) {
  const double q = mu * mh / k;
  return p * p * p / (rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
}

// Central temperature from the ideal-gas law for the gas share beta of the pressure p.
double centraltemperature(double mu, double rhoc, double beta, double p) {
  return (mu * mh / (k * rhoc)) * beta * p;
}

// Mass from the mass-luminosity law L = M**x.
double masslaw(double l, double x) {
  return std::exp(std::log10(l) * (2.302585 / x));
}

}  // namespace

double molecularweight(double x, double y, double z, double cz) {
  return 1 / (2 * x + 0.75 * y + cz * z);
}

void luminositymassradius(int j) {
  double x = 3;
  say("\nModel=%d, Starname=%s. ", j, sp[j].starname);
  switch (starform[j]) {
    case 0:
      say("Polytrope: n=3.\n");
      break;
    case 1:
      say("Polytrope: n=1.5.\n");
      break;
    case 2:
      say("Polytrope: n=3.5.\n");
      break;
    case 3:
      say("Polytrope: n=4.0.\n");
      break;
  }
  say("Spectral type = %c%2.1f. ", sp[j].spectcode, sp[j].spectnumber);
  if (sp[j].spectcode == 'V') say("Sun. ");
  say("Surface temp = %e deg Kelvin.\n", sp[j].surftemp);

  const double temp = surfacetemp[j];
  const double bc = bolometric(std::log10(temp));
  const double rpc = lightyears[j] / 3.26;
  const double mv = (visualmag[j] + 5) - 5 * std::log10(rpc);
  rawabsmag[j] = mv;
  const double mbol = mv + bc;
  bcabsmag[j] = mbol;
  bolo[j] = bc;

  // 2.302585 is ln 10 to six decimals; 4.761176 the Sun's absolute bolometric magnitude.
  const double lbc = std::exp(2.302585 * (4.761176 - mbol) / 2.5);
  const double lraw = std::exp(2.302585 * (4.761176 - mv) / 2.5);
  bclratio[j] = lbc;
  rawlratio[j] = lraw;
  say("L/Lsun = %e, with bolometric correction BC = %f\n", lbc, bc);
  say("L/Lsun = %e, without bolometric correction.\n", lraw);

  const double m3bc = masslaw(lbc, x), m3raw = masslaw(lraw, x);
  x = 4;
  const double m4bc = masslaw(lbc, x), m4raw = masslaw(lraw, x);
  say("%f < M/Msun < %f,  3 < x < 4., with B.C.\n", m4bc, m3bc);
  say("%f < M/Msun < %f,  3 < x < 4., without B.C.\n", m4raw, m3raw);
  x = 3.409;
  const double mbc = masslaw(lbc, x), mraw = masslaw(lraw, x);
  bcmratiobest[j] = mbc;
  rawmratiobest[j] = mraw;
  say("M/Msun = %f , x = %f  best mass-lum fit with B.C..\n", mbc, x);
  say("M/Msun = %f , x = %f  best mass-lum fit without B.C..\n", mraw, x);

  const double rbc = std::sqrt(lbc) * ((5770 / temp) * (5770 / temp));
  const double rraw = std::sqrt(lraw) * ((5770 / temp) * (5770 / temp));
  bcrratio[j] = rbc;
  rawrratio[j] = rraw;
  say("R/Rsun = %e with bolometric corrections.\n", rbc);
  say("R/Rsun = %e without bolometric corrections.\n", rraw);

  const double lifetime = 1.288e10 * std::exp(2.409 * std::log(1 / mbc));
  say("Visual magnitude   m = %f,", visualmag[j]);
  say("  MS Lifetime = %e years.\n", lifetime);
  say("Absolute magnitude with bolometric cor. M + B.C. = %f\n", mbol);
  say("Absolute magnitude without bolometric cor. M = %f\n", mv);
  say("r = %e light-years = %e parsecs.\n", lightyears[j], rpc);

  const double rstar = rbc * rsun;
  const double mstar = mbc * msun;
  xrstar[j] = rstar;
  xmstar[j] = mstar;
  say("Radius = %e meters. ", rstar);
  say("Mass = %e kg.\n", mstar);
}

void centralconditions(int j) {
  const double rr = xrstar[j];
  const double mm = xmstar[j];
  const bool eddington = starform[j] == 0;  // radiation pressure is treated for n = 3 only
  const polytropeconstants pc = constantsof(starform[j]);

  const double avgdensity = mm / (4.0 / 3.0 * 3.14159 * rr * rr * rr);
  xavgdensity[j] = avgdensity;
  const double densitycentral = avgdensity * pc.densityratio;
  xdensitycentral[j] = densitycentral;
  double p = (mm * mm * gravity) / (rr * rr * rr * rr);
  p = p * (1 / pc.pressuredivisor);
  xpressurecentral[j] = p;
  say("Average density=%e kg/m**3. ", avgdensity);
  say("Central density=%e kg/m**3.\n", densitycentral);
  say("Central total pressure = %e Newtons/m**2.\n", p);

  const double mu = chemmu[j];
  const double fbeta = eddingtonquantity(mu, p, densitycentral);
  xfbeta[j] = fbeta;
  if (eddington) say("[1 - beta]/beta**4 = %e.\n", fbeta);
  double beta = findbeta(fbeta);  // scanned for every index, kept for n = 3 only
  if (eddington) {
    xbeta[j] = beta;
    say("Beta = %e. Pgas = beta*Ptotal, Pradiation = (1-beta)*Ptotal.\n", beta);
  } else {
    beta = 1;
    xbeta[j] = 1;
  }

  if (eddington) {
    xpgas[j] = beta * p;
    xpradiation[j] = (1 - beta) * p;
    xpratio[j] = xpradiation[j] / xpgas[j];
    say("Pradiation/Ptotal = %e. ", 1 - beta);
    say("Pgas/Ptotal = %e.\n", beta);
    say("Pradiation/Pgas = %e. ", xpratio[j]);
  } else {
    xpgas[j] = p;
    xpradiation[j] = 0;
    xpratio[j] = 0;
  }

  const double tcentral = centraltemperature(mu, densitycentral, beta, p);
  xtc[j] = tcentral;
  say("Tcentral = %e deg Kelvin.\n", tcentral);
  if (!eddington) {
    const double centradpress = 0.3333333333333333 * a * tcentral * tcentral * tcentral * tcentral;
    say("Central Radiation pressure = %e Newtons/m**2.\n", centradpress);
  }

  const double omega = pc.bindingcoefficient * mm * mm / rr;
  xomega[j] = omega;
  say("Grav binding energy = %e J. ", omega);
  if (bcmratiobest[j] > 6.23) {
    say("Pre-Supernova M/Msun > 6.23.\n");
  } else {
    say("Not Pre-Supernova: M/Msun < 6.23.\n");
  }
}

// The fitting modes try 20 compositions of falling hydrogen content and keep the one whose
// screened pp luminosity is nearest the observed luminosity; the first wins ties.
void fusionluminosity(int j) {
  if (varymu[j] == 0) {
    nuclearluminosity(j);
  } else {
    const double cz = zcoefficient(varymu[j]);
    chemy[j] = 0.001;
    chemx[j] = 1 - chemz[j] - chemy[j];
    chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], cz);
    deltax = (1 - chemz[j] - chemy[j]) / 20;
    leasterror = 1e30;
    for (vmui = 0; vmui < 20; ++vmui) {
      nuclearluminosity(j);
      error = std::sqrt((chiuluminosity[j] - bclratio[j]) * (chiuluminosity[j] - bclratio[j]));
      // The first trial is always kept, so that it is what is restored when no trial's
      // deviation beats the starting bound (a luminosity that overflows or is NaN).
      const bool better = error < leasterror;
      if (better) leasterror = error;
      if (better || vmui == 0) {
        savex = chemx[j], savey = chemy[j], savez = chemz[j], savemu = chemmu[j];
        saveclay = claytonluminosity[j], savephillips = phillipsluminosity[j];
        savechiu = chiuluminosity[j], saveschwarz = schwarzluminosity[j];
        savecno = cnoluminosity[j], savehelium = heliumluminosity[j];
        savextc = xtc[j], savefbeta = xfbeta[j], savebeta = xbeta[j];
      }
      chemx[j] = chemx[j] - deltax;
      chemy[j] = 1 - chemz[j] - chemx[j];
      chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], cz);
      const double fbeta = eddingtonquantity(chemmu[j], xpressurecentral[j], xdensitycentral[j]);
      xfbeta[j] = fbeta;
      const double beta = findbeta(fbeta);
      xtc[j] = centraltemperature(chemmu[j], xdensitycentral[j], beta, xpressurecentral[j]);
    }
    chemx[j] = savex, chemy[j] = savey, chemz[j] = savez, chemmu[j] = savemu;
    claytonluminosity[j] = saveclay, phillipsluminosity[j] = savephillips;
    chiuluminosity[j] = savechiu, schwarzluminosity[j] = saveschwarz;
    cnoluminosity[j] = savecno, heliumluminosity[j] = savehelium;
    xtc[j] = savextc, xfbeta[j] = savefbeta, xbeta[j] = savebeta;
  }
  say("P-P chain Lnuclear/Lsun=%e. ", chiuluminosity[j]);
  if (chiuluminosity[j] < bclratio[j]) {
    say("Central density underestimated.\n");
  } else {
    say("Central density overestimated.\n");
  }
}

void processmsmodels() {
  say("Process %d models.\n", msmodels);
  for (int j = 0; j < msmodels; ++j) {
    luminositymassradius(j);
    centralconditions(j);
    fusionluminosity(j);
  }
}

}  // namespace quelmar
