// The result listing of a computed run, model by model, in the order the pass derives it.
#include "listing/listing.h"

#include "state/polytropes.h"

namespace quelmar {

namespace {

void writeluminositymassradius(console& con, int j, const model& m) {
  const luminositymassradius& r = m.lmr;
  const spectral& sp = m.in.sp;
  say(con, "\nModel=%d, Starname=%s. ", j, sp.starname);
  if (const polytrope* p = polytropeof(m.in.starform)) say(con, "Polytrope: n=%s.\n", p->name);
  say(con, "Spectral type = %c%2.1f. ", sp.spectcode, sp.spectnumber);
  if (sp.spectcode == 'V') say(con, "Sun. ");
  say(con, "Surface temp = %e deg Kelvin.\n", sp.surftemp);
  say(con, "L/Lsun = %e, with bolometric correction BC = %f\n", r.bclratio, r.bolo);
  say(con, "L/Lsun = %e, without bolometric correction.\n", r.rawlratio);
  say(con, "%f < M/Msun < %f,  3 < x < 4., with B.C.\n", r.m4bc, r.m3bc);
  say(con, "%f < M/Msun < %f,  3 < x < 4., without B.C.\n", r.m4raw, r.m3raw);
  say(con, "M/Msun = %f , x = %f  best mass-lum fit with B.C..\n", r.bcmratiobest, masslawexponent);
  say(con, "M/Msun = %f , x = %f  best mass-lum fit without B.C..\n", r.rawmratiobest,
      masslawexponent);
  say(con, "R/Rsun = %e with bolometric corrections.\n", r.bcrratio);
  say(con, "R/Rsun = %e without bolometric corrections.\n", r.rawrratio);
  say(con, "Visual magnitude   m = %f,", m.in.visualmag);
  say(con, "  MS Lifetime = %e years.\n", r.lifetime);
  say(con, "Absolute magnitude with bolometric cor. M + B.C. = %f\n", r.bcabsmag);
  say(con, "Absolute magnitude without bolometric cor. M = %f\n", r.rawabsmag);
  say(con, "r = %e light-years = %e parsecs.\n", m.in.lightyears, r.rpc);
  say(con, "Radius = %e meters. ", r.xrstar);
  say(con, "Mass = %e kg.\n", r.xmstar);
}

void writecentralconditions(console& con, const model& m) {
  const centralconditions& cc = m.central;
  const bool eddington = cc.eddington;
  say(con, "Average density=%e kg/m**3. ", cc.avgdensity);
  say(con, "Central density=%e kg/m**3.\n", cc.densitycentral);
  say(con, "Central total pressure = %e Newtons/m**2.\n", cc.pressurecentral);
  if (eddington) {
    say(con, "[1 - beta]/beta**4 = %e.\n", cc.fbeta);
    say(con, "Beta = %e. Pgas = beta*Ptotal, Pradiation = (1-beta)*Ptotal.\n", cc.beta);
    say(con, "Pradiation/Ptotal = %e. ", cc.radiationfraction);
    say(con, "Pgas/Ptotal = %e.\n", cc.beta);
    // No line break: the temperature follows on the same line.
    say(con, "Pradiation/Pgas = %e. ", cc.pratio);
  }
  say(con, "Tcentral = %e deg Kelvin.\n", cc.tcasentered);
  if (!eddington) say(con, "Central Radiation pressure = %e Newtons/m**2.\n", cc.centradpress);
  say(con, "Grav binding energy = %e J. ", cc.omega);
  say(con, m.progenitor ? "Pre-Supernova M/Msun > 6.23.\n" : "Not Pre-Supernova: M/Msun < 6.23.\n");
}

void writefusion(console& con, const model& m) {
  say(con, "P-P chain Lnuclear/Lsun=%e. ", m.fusion.chiu);
  say(con, m.densityunderestimated ? "Central density underestimated.\n"
                                   : "Central density overestimated.\n");
}

}  // namespace

void writelisting(console& con, const run& r) {
  say(con, "Process %d models.\n", r.count);
  for (int j = 0; j < r.count; ++j) {
    const model& m = r.models[j];
    writeluminositymassradius(con, j, m);
    writecentralconditions(con, m);
    writefusion(con, m);
  }
}

}  // namespace quelmar
