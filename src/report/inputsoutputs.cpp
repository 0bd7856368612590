// The first two sections of a model: the input echo and the basic results, ending with the
// supernova-progenitor status and three main-sequence lifetimes.
#include <cmath>

#include "report/sections.h"
#include "state/state.h"

namespace quelmar {

void writeinputs(reportout& out, int i) {
  const spectral& s = sp[i];
  put(out, "\nMODEL = %d INPUT VARIABLES:\n", i);
  put(out, "Starname = %s.\n", s.starname);
  switch (starform[i]) {
    case 0:
      put(out, "Assumed polytropic structure: n=3, gamma=4/3.\n");
      break;
    case 1:
      put(out, "Assumed polytropic structure: n=1.5, gamma=5/3.\n");
      break;
    case 2:
      put(out, "Assumed polytropic structure: n=3.5, gamma=9/7.\n");
      break;
    case 3:
      put(out, "Assumed polytropic structure: n=4.0, gamma=5/4.\n");
      break;
  }

  const double pc = lightyears[i] / 3.26;
  const double dmeters = lightyears[i] * scale;
  // The degree factor is 180 / 3.14159, the program's pi, not 180 / pi.
  const double parallax = (au / dmeters) * 57.295827908797776 * 60 * 60;
  put(out, "Distance = %e LY,\n", lightyears[i]);
  put(out, "         = %e parsecs,\n", pc);
  put(out, "         = %e meters,\n", dmeters);
  put(out, "         = %e arc-seconds of parallax.\n", parallax);
  put(out, "Visual magnitude = %f. \n", visualmag[i]);
  put(out, "Surface temperature[spect.type] = %e degrees Kelvin.\n", surfacetemp[i]);
  put(out, "Spectral type specified at entry time: \n");
  // The class label completes this line.
  put(out, "Henry Draper OBAFGKM Spectral type = %c%2.1f ", s.spectcode, s.spectnumber);
  switch (s.classification) {
    case 1:
      put(out, "III [giant].\n");
      break;
    case 2:
      put(out, "V [dwarf, regular].\n");
      break;
    case 3:
      put(out, "I [supergiant].\n");
      break;
    case 4:
      put(out, "IV [subgiant]\n");
      break;
    case 5:
      put(out, "ZAMS V [zero-age main sequence].\n");
      break;
    case 6:
      put(out, "VI [subdwarf].\n");
      break;
    case 7:
      put(out, "VII [white dwarf].\n");
      break;
    case 8:
      put(out, "II [bright giant].\n");
      break;
  }
  switch (s.spectcode) {
    case 'O':
      put(out, "Spectrum: Hot star with He II absorption.\n");
      break;
    case 'B':
      put(out, "Spectrum: He I absorption, H developing later.\n");
      break;
    case 'A':
      put(out, "Spectrum: Very strong H, decreasing later, Ca II increasing.\n");
      break;
    case 'F':
      put(out, "Spectrum: Ca II stronger, H weaker, metals developing.\n");
      break;
    case 'G':
      put(out, "Spectrum: Ca II strong, Fe & other metals strong, H weaker.\n");
      break;
    case 'K':
      put(out, "Spectrum: Strong metallic lines, CH & CN bands developing.\n");
      break;
    case 'M':
      put(out, "Spectrum: Very red, TiO bands developing strongly.\n");
      break;
    case 'V':
      put(out, "The Sun: Ca II strong, Fe & other metals strong, H weaker.\n");
      break;
  }

  // Wien's displacement law, 2.9e6 nm K.
  const double lamda = 2900000.0 / surfacetemp[i];
  put(out, "Wavelength at emission maximum = %f nanometers.\n", lamda);
  switch (abuncode[i]) {
    case 1:
      put(out, "Schwarzschild abundances for Population I were used:\n");
      break;
    case 2:
      put(out, "Brask helium-rich abundances for Population I were used:\n");
      break;
    case 3:
      put(out, "User-Specified abundances were used:\n");
      break;
    case 4:
      put(out, "Mu was varied to optimize L_nuclear:\n");
      break;
    case 5:
      put(out, "Mu was varied with core of iron + H + He to optimize L_nuc:\n");
      break;
    case 6:
      put(out, "Mu was varied with core of U238 + H + He to optimize L_nuc:\n");
      break;
  }
  put(out, "X[H] = %f, Y[He] = %f, Z[hvy] = %f.\n", chemx[i], chemy[i], chemz[i]);
  put(out, "X_CNO = %f.\n", real_xcno[i]);
  put(out, "Molecular weight mu = %f.\n\n", chemmu[i]);
}

void writeoutputs(reportout& out, int i) {
  const double m = bcmratiobest[i];  // mass after bolometric correction, M/Msun
  put(out, "MODEL = %d OUTPUT VARIABLES, %s:\n", i, sp[i].starname);
  put(out, "Absolute magnitude before bolometric correction: M = %f.\n", rawabsmag[i]);
  put(out, "Absolute magnitude after correction: M + B.C = %f.\n", bcabsmag[i]);
  put(out, "Bolometric Correction = %f.\n\n", bolo[i]);
  put(out, "L/Lsun, M/Msun, R/Rsun, prior to bolometric correction:\n");
  put(out, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", rawlratio[i], rawmratiobest[i],
      rawrratio[i]);
  put(out, "After bolometric corrections, these quantities are:\n");
  put(out, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", bclratio[i], bcmratiobest[i], bcrratio[i]);
  put(out, "Radius = %e meters.\n", xrstar[i]);
  put(out, "Mass   = %e kilograms.\n", xmstar[i]);
  put(out, "Average density = %e kg/m**3.\n", xavgdensity[i]);
  put(out, "Central density = %e kg/m**3.\n", xdensitycentral[i]);
  put(out, "Central pressure = %e Newtons/m**3.\n", xpressurecentral[i]);
  if (starform[i] == 0) {
    put(out, "fbeta = [1-b]/b**4 = %e.  ", xfbeta[i]);
    put(out, "beta = %e.\n", xbeta[i]);
  }
  put(out, "Central gas pressure = %e Newtons/m**2.\n", xpgas[i]);
  if (starform[i] == 0) {
    put(out, "Central radiation pressure = %e Newtons/m**2.\n", xpradiation[i]);
    put(out, "Ratio radiation_pressure/gas_pressure = %e.\n", xpratio[i]);
  } else if (starform[i] >= 1 && starform[i] <= 3) {
    // Beta is 1 for these structures, so the central pressure is all gas pressure and the
    // radiation pressure aT**4/3 is formed here.
    const double tcentre = xtc[i];
    const double centradpress = 0.3333333333333333 * a * tcentre * tcentre * tcentre * tcentre;
    put(out, "Central Radiation pressure = %e Newtons/m**2.\n", centradpress);
    put(out, "Central Rad_Pressure/Central_gas_pressure = %e.\n",
        centradpress / xpressurecentral[i]);
  }
  put(out, "Central temperature = %e degrees Kelvin.\n", xtc[i]);
  put(out, "Stellar gravitational Binding Energy = %e Joules.\n", xomega[i]);
  put(out, " \n");

  if (m > 6.23) {
    const double q = msun / xmstar[i];
    const double sn = 1 - 38.8 * (q * q);
    put(out, "Star Type II pre-supernova, M/Msun = %e > 6.23 Msun.\n", m);
    put(out, "Relative likelihood of SN soon in progenitor class = %f,\n\n", sn);
  } else {
    put(out, "The star %s,\n", sp[i].starname);
    put(out, "   M/Msun = %e < 6.23 Msun,\n", m);
    put(out, "   is not a Type II supernova progenitor.\n");
  }

  const double ageschw = 12880000000.0 * std::exp(2.409 * std::log(1 / m));
  put(out, "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n", ageschw);
  const double vv = std::sqrt(1 / m);
  const double zage = vv * vv * vv * vv * vv * 1.3e10;
  put(out, "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = %e yrs.\n", zage);
  const double inverse = 1 / m;
  const double age = inverse * inverse * 9920000000.0;
  put(out, "Brask's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = %e yrs.\n", age);
}

}  // namespace quelmar
