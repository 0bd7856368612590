// The three tables of a model from centre to surface: profile with degeneracy codes, luminosity
// partition, and nuclear reactions map.
#include "report/sections.h"
#include "state/polytropes.h"

namespace quelmar {

namespace {

void putstructureheader(reportout& out, const model& m) {
  if (const polytrope* p = polytropeof(m.in.starform))
    put(out, "n=%s, gamma=%s, %s.\n", p->name, p->gamma, m.in.sp.starname);
}

void writeprofiletable(reportout& out, const model& m) {
  put(out, "\nVARIABLES FROM CENTER TO SURFACE I\n");
  putstructureheader(out, m);
  put(out, "Radius           Density       Temperature   Pressure   Degeneracy\n");
  put(out, " r/Rsun          kg/m**3       deg. Kelvin    Newtons/m**2  Code\n");
  for (int row = 0; row < m.rows; ++row) {
    const tablerow& v = m.table[row];
    put(out, " %e   %e   %e   %e  ", v.r, v.ro, v.t, v.p);
    put(out, "%d\n", v.degencode);
  }
  put(out, "Degeneracy Code\n");
  put(out, "  = 0 -> no electron degeneracy.\n");
  put(out, "  = 1 -> relativistic electron degeneracy -> gamma=4/3.\n");
  put(out, "  = 2 -> non-relativistic electron degeneracy -> gamma=5/3.\n\n");
  put(out, " \n");
  put(out, "\n");
}

void writepartitiontable(reportout& out, const model& m) {
  put(out, "\nVARIABLES FROM CENTER TO SURFACE II\n");
  putstructureheader(out, m);
  put(out, "Luminosity Partition in units of solar luminosity Lsun\n");
  put(out, "Radius    L_nuclear = L_radiative + L_conduction + L_convection\n");
  put(out, " r/Rsun                [Maximum]\n");
  const luminosityprofile& l = m.profile;
  for (int row = 0; row < m.partitionrows; ++row) {
    put(out, "%f   %f  %e  ", m.table[row].r, l.chiulum[row], l.radequilum[row]);
    put(out, " %e   %f\n", l.conduclum[row], l.conveclum[row]);
  }
  put(out, "Last 2 table entries omitted.\n");
}

void writereactionsmap(reportout& out, const model& m) {
  static constexpr const char* structurelines[polytropecount] = {
      "Structure: n=3, gamma = 4/3.\n",
      "Structure: n=1.5, gamma = 5/3.\n",
      "Structure: n=3.5, gamma=9/7.\n",
      "Structure: n=4.0, gamma=5/4.\n",
  };
  put(out, "\nNUCLEAR REACTIONS MAP, %s\n", m.in.sp.starname);
  if (polytropeof(m.in.starform) != nullptr) put(out, "%s", structurelines[m.in.starform]);
  put(out, "The star is assumed homogeneously mixed, mu=%e.\n", m.chem.mu);
  put(out, "Threshold:10**7 K    10**8 K  5x10**8 K  10**9 2x10**9 3x10**9 \n");
  put(out, "[approx.] Hydrogen   Helium   Carbon     Neon  Oxygen  Silicon\n");
  put(out, "          burns to  to C & O  O,Ne,Na,   O,Mg  Mg-S    to Iron.\n");
  put(out, "r/Rsun    Helium              Mg                    \n");
  for (int row = 0; row < m.rows; ++row) {
    const tablerow& v = m.table[row];
    if (v.burning > 0)
      put(out, "%e, H->He [T=%e K] ", v.r, v.t);
    else
      put(out, "%e, weak  [T=%e K] ", v.r, v.t);
    put(out, v.burning > 1 ? "He->C&O " : "  ");
    put(out, v.burning > 2 ? "C->O,Ne,Na,Mg " : "  ");
    put(out, v.burning > 3 ? "Ne->O,Mg " : "  ");
    put(out, v.burning > 4 ? "O->Mg-S " : "  ");
    put(out, v.burning > 5 ? "Si->Fe\n" : "\n");
  }
}

}  // namespace

void writeprofiles(reportout& out, const model& m) {
  writeprofiletable(out, m);
  writepartitiontable(out, m);
  writereactionsmap(out, m);
}

}  // namespace quelmar
