// Idealized core dimensions, fusion luminosity measures, fusion diagnosis and ratio block of a
// model.
#include "report/sections.h"
#include "state/polytropes.h"

namespace quelmar {

namespace {

// The structure line under the fusion measures' heading, by structure code.
constexpr const char* measureslines[polytropecount] = {
    "gamma = 4/3, n=3, %s\n",
    "gamma = 5/3, n=1.5, %s.\n",
    "gamma = 9/7, n=3.5, %s\n",
    "gamma = 5/4, n=4, %s.\n",
};

void writecoredimensions(reportout& out, int i, const model& m) {
  if (m.diag.degenrelativistic) {
    put(out, "White dwarf relativistic dengeneracy detected.\n\n\n\n\n");
    return;
  }
  put(out, "\nIDEALIZED CORE DIMENSIONS\n");
  put(out, "For the screened Chiu pp-fusion chain epsilon in J/Kg-sec,\n");
  put(out, "Model %d idealized uniform core r/R = %f, ", i, m.core.ratio);
  put(out, m.core.fails ? "FAILS.\n" : "\n");
  put(out, "r such that Lstar = [(4pi/3)*r**3]*epsilon[ro,t]\n");
  put(out, "for ro and t at their central values for this polytrope.\n");
}

void writefusionmeasures(reportout& out, const model& m) {
  const fusionluminosities& f = m.fusion;
  put(out, "\nFUSION - NUCLEAR LUMINOSITY MEASURES, \n");
  if (polytropeof(m.in.starform) != nullptr)
    put(out, measureslines[m.in.starform], m.in.sp.starname);
  put(out, "Non-Normalized, Official Fusion Functions integrated\n");
  put(out, "over the polytrope from the center to the surface.\n");
  put(out, "Chiu luminosity includes electrostatic screening.\n");
  if (m.in.abuncode == 4) put(out, "Optimized via variation of molecular weight.\n");
  put(out, "   [M/Msun]**4 = Max[L/Lsun] = %e,[Upper bound].\n", m.diag.maxlum);
  put(out, "Computed observed     L/Lsun = %e,[from distance & m]*.\n", m.lmr.bclratio);
  put(out, "   [M/Msun]**3 = Min[L/Lsun] = %e,[Lower bound.]\n", m.diag.minlum);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Donald D. Clayton.]\n", f.clayton);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Chiu,screened.]\n", f.chiu);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Chiu,unscreened.]\n", f.unchiu);
  put(out, "P-P chain luminosity  L/Lsun = %e,[Martin Schwarzschild.]\n", f.schwarz);
  put(out, "P-P fusion luminosity L/Lsun = %e,[A. C. Phillips.]\n", f.phillips);
  put(out, "Carbon cycle only L_CNO/Lsun = %e,[CNO cycle, M. Schwarzschild.]\n", f.cno);
  put(out, "Triple-Alpha cyc.  L_He/Lsun = %e,[Helium burning]\n", f.helium);
}

void writediagnosis(reportout& out, const model& m) {
  const diagnosis& g = m.diag;
  put(out, "\n\n\nFUSION PROCESS DIAGNOSIS:\n");
  if (g.code == diagnosiscode::overluminous) {
    put(out, "[L_Star - L_Chiu]/L_star = %e,\n", g.deltastar);
    put(out, "[L_Star/L_Chiu] = %e.\n", g.observedtochiu);
  }
  for (int line = 0; line < g.linecount && line < diagnosislines; ++line)
    put(out, "%s\n", g.lines[line]);
  put(out, "\n");
}

void writeratios(reportout& out, const model& m) {
  const luminosityratios& q = m.ratios;
  put(out, "4th power L/Lsun-Max/[L/Lsun-obs]     = %e,\n", q.maxlum);
  put(out, "L/Lsun-observed/[L/Lsun-obs]          = %e, *\n", 1.0);
  put(out, "3rd power L/Lsun-Min/[L/Lsun-obs]     = %e,\n", q.minlum);
  put(out, "L/Lsun_Clayton/[L/Lsun]               = %e,\n", q.clayton);
  put(out, "L/Lsun_Chiu_screened/[L/Lsun]         = %e,\n", q.chiu);
  put(out, "L/Lsun_Chiu_unscreened/[L/Lsun]       = %e,\n", q.unchiu);
  put(out, "L/Lsun_Schwarzschild/[L/Lsun]         = %e,\n", q.schwarz);
  put(out, "L/Lsun_Phillips/[L/Lsun-observed]     = %e.\n", q.phillips);
  put(out, "L_CNO/Lsun/[L/Lsun-observed]          = %e.\n", q.cno);
  put(out, "L_He/Lsun/[L/Lsun-observed]           = %e.\n", q.helium);
  put(out, " \n");
}

}  // namespace

void writecoreandfusion(reportout& out, int i, const model& m) {
  writecoredimensions(out, i, m);
  writefusionmeasures(out, m);
  writediagnosis(out, m);
  writeratios(out, m);
}

}  // namespace quelmar
