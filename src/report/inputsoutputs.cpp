// The first two sections of a model: the input echo and the basic results, ending with the
// supernova-progenitor status and three main-sequence lifetimes.
#include "report/sections.h"
#include "state/polytropes.h"

namespace quelmar {

namespace {

// The interstellar extinction the visual magnitude was corrected for, and where it came from, as
// the line after the magnitude's; a star without one (every star of the dialogue) writes none.
void writeextinction(reportout& out, const interstellarextinction& e) {
  switch (e.from) {
    case extinctionsource::none:
      return;
    case extinctionsource::av:
      put(out, "Extinction A_V = %f magnitudes, as given.\n", e.av);
      break;
    case extinctionsource::ebv:
      put(out, "Extinction A_V = %f magnitudes = R_V * E(B-V) = %f * %f.\n", e.av, e.ratio,
          e.given);
      break;
    case extinctionsource::ag:
      put(out, "Extinction A_V = %f magnitudes = A_G / [A_G/A_V] = %f / %f.\n", e.av, e.given,
          e.ratio);
      break;
  }
  put(out, "Observed visual magnitude = %f, corrected to m - A_V above.\n", e.observedmag);
}

}  // namespace

void writeinputs(reportout& out, int i, const model& m) {
  const spectral& s = m.in.sp;
  put(out, "\nMODEL = %d INPUT VARIABLES:\n", i);
  put(out, "Starname = %s.\n", s.starname);
  if (const polytrope* p = polytropeof(m.in.starform))
    put(out, "Assumed polytropic structure: n=%s, gamma=%s.\n", p->name, p->gamma);
  put(out, "Distance = %e LY,\n", m.in.lightyears);
  put(out, "         = %e parsecs,\n", m.distance.pc);
  put(out, "         = %e meters,\n", m.distance.dmeters);
  put(out, "         = %e arc-seconds of parallax.\n", m.distance.parallax);
  put(out, "Visual magnitude = %f. \n", m.in.visualmag);
  writeextinction(out, m.in.extinction);
  put(out, "Surface temperature[spect.type] = %e degrees Kelvin.\n", m.in.surfacetemp);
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

  put(out, "Wavelength at emission maximum = %f nanometers.\n", m.lamda);
  switch (m.in.abuncode) {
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
  put(out, "X[H] = %f, Y[He] = %f, Z[hvy] = %f.\n", m.chem.x, m.chem.y, m.chem.z);
  put(out, "X_CNO = %f.\n", m.chem.xcno);
  put(out, "Molecular weight mu = %f.\n\n", m.chem.mu);
}

void writeoutputs(reportout& out, int i, const model& m) {
  const luminositymassradius& r = m.lmr;
  const centralconditions& cc = m.central;
  put(out, "MODEL = %d OUTPUT VARIABLES, %s:\n", i, m.in.sp.starname);
  put(out, "Absolute magnitude before bolometric correction: M = %f.\n", r.rawabsmag);
  put(out, "Absolute magnitude after correction: M + B.C = %f.\n", r.bcabsmag);
  put(out, "Bolometric Correction = %f.\n\n", r.bolo);
  put(out, "L/Lsun, M/Msun, R/Rsun, prior to bolometric correction:\n");
  put(out, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", r.rawlratio, r.rawmratiobest, r.rawrratio);
  put(out, "After bolometric corrections, these quantities are:\n");
  put(out, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", r.bclratio, r.bcmratiobest, r.bcrratio);
  put(out, "Radius = %e meters.\n", r.xrstar);
  put(out, "Mass   = %e kilograms.\n", r.xmstar);
  put(out, "Average density = %e kg/m**3.\n", cc.avgdensity);
  put(out, "Central density = %e kg/m**3.\n", cc.densitycentral);
  put(out, "Central pressure = %e Newtons/m**3.\n", cc.pressurecentral);
  if (cc.eddington) {
    put(out, "fbeta = [1-b]/b**4 = %e.  ", m.fbeta);
    put(out, "beta = %e.\n", m.beta);
  }
  put(out, "Central gas pressure = %e Newtons/m**2.\n", cc.pgas);
  if (cc.eddington) {
    put(out, "Central radiation pressure = %e Newtons/m**2.\n", cc.pradiation);
    put(out, "Ratio radiation_pressure/gas_pressure = %e.\n", cc.pratio);
  } else if (m.in.starform >= 1 && m.in.starform <= 3) {
    put(out, "Central Radiation pressure = %e Newtons/m**2.\n", m.centradpress);
    put(out, "Central Rad_Pressure/Central_gas_pressure = %e.\n", m.centradratio);
  }
  put(out, "Central temperature = %e degrees Kelvin.\n", m.tcfinal);
  put(out, "Stellar gravitational Binding Energy = %e Joules.\n", cc.omega);
  put(out, " \n");

  if (m.progenitor) {
    put(out, "Star Type II pre-supernova, M/Msun = %e > 6.23 Msun.\n", r.bcmratiobest);
    put(out, "Relative likelihood of SN soon in progenitor class = %f,\n\n",
        m.supernova.classlikelihood);
  } else {
    put(out, "The star %s,\n", m.in.sp.starname);
    put(out, "   M/Msun = %e < 6.23 Msun,\n", r.bcmratiobest);
    put(out, "   is not a Type II supernova progenitor.\n");
  }
  put(out, "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n", m.life.schwarz);
  put(out, "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = %e yrs.\n", m.life.zombeck);
  put(out, "Brask's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = %e yrs.\n", m.life.brask);
}

}  // namespace quelmar
