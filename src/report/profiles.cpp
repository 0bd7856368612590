// The three tables of a model from centre to surface: profile with degeneracy codes, luminosity
// partition, and nuclear reactions map.
#include <cmath>

#include "numerics/numerics.h"
#include "report/sections.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {

namespace {

// The model's Lane-Emden table and the surface xi1 that scales its grid to R. For n = 3 the
// report divides by 6.9011 (the integration uses 6.9001).
struct reporttable {
  const double* xi;
  const double* th;
  double xi1;
};

reporttable tableof(int form) {
  switch (form) {
    case 0:
      return {xr, theta, 6.9011};
    case 1:
      return {xxr, xtheta, 3.65375};
    case 2:
      return {yxr, yxtheta, 9.53581};
    case 3:
      return {zxr, zxtheta, 14.97155};
    default:
      return {nullptr, nullptr, 0};  // no rows: looplimset2 gives 0
  }
}

// Values of one row of the table. These are the row's own values, not the integration's
// scratch globals of the same names.
struct rowvalues {
  double r;   // radius, R/Rsun
  double ro;  // density, kg/m**3
  double t;   // temperature, K
  double p;   // pressure, N/m**2
};

// Row row of model i: powers of theta (or of phi = sqrt(theta) for the half-integer indices)
// as chains of multiplications from the central value.
rowvalues rowof(int i, int row) {
  const reporttable tab = tableof(starform[i]);
  const double th = tab.th[row];
  const double pcentre = xpressurecentral[i];
  const double tcentre = xtc[i];
  const double rocentre = xdensitycentral[i];
  rowvalues v;
  v.t = tcentre * th;
  v.r = (xrstar[i] / rsun) * (tab.xi[row] / tab.xi1);
  switch (starform[i]) {
    case 0:
      v.p = pcentre * th * th * th * th;
      v.ro = rocentre * th * th * th;
      break;
    case 1: {
      const double phi = std::sqrt(th);
      v.p = pcentre * phi * phi * phi * phi * phi;
      v.ro = rocentre * phi * phi * phi;
      break;
    }
    case 2: {
      const double phi = std::sqrt(th);
      v.p = pcentre * phi * phi * phi * phi * phi * phi * phi * phi * phi;
      v.ro = rocentre * phi * phi * phi * phi * phi * phi * phi;
      break;
    }
    default:
      v.p = pcentre * th * th * th * th * th;
      v.ro = rocentre * th * th * th * th;
      break;
  }
  return v;
}

void putstructureheader(reportout& out, int i) {
  switch (starform[i]) {
    case 0:
      put(out, "n=3, gamma=4/3, %s.\n", sp[i].starname);
      break;
    case 1:
      put(out, "n=1.5, gamma=5/3, %s.\n", sp[i].starname);
      break;
    case 2:
      put(out, "n=3.5, gamma=9/7, %s.\n", sp[i].starname);
      break;
    case 3:
      put(out, "n=4.0, gamma=5/4, %s.\n", sp[i].starname);
      break;
  }
}

// Electron degeneracy of a row of density ro and temperature t for hydrogen fraction x:
// 1 above the relativistic limit 10**5.964 (1 + X)/2 kg/m**3, else 2 when the thermal term
// k t / (k1 mue mh) is below the density, else 0. Near-vacuum rows (ro <= 0.003) are 0.
int degencodeof(double ro, double t, double x) {
  const double lgro = std::log10((x + 1) / 2) + 5.964;
  int degencode = 0;
  if (ro > 0.003) {
    if (std::log10(ro) > lgro) degencode = 1;
    const double mue = (x + 1) / 2;
    const double zv = cuberoot(mue);
    const double k1 = 1.615e10 * zv * zv * zv * zv * zv;
    const double ro3 = cuberoot(ro);
    const double ro43 = ro3 * ro3 * ro3;
    if (k * t / (k1 * mue * mh) < ro43 && degencode != 1) degencode = 2;
  }
  return degencode;
}

double writeprofiletable(reportout& out, int i) {
  put(out, "\nVARIABLES FROM CENTER TO SURFACE I\n");
  putstructureheader(out, i);
  put(out, "Radius           Density       Temperature   Pressure   Degeneracy\n");
  put(out, " r/Rsun          kg/m**3       deg. Kelvin    Newtons/m**2  Code\n");
  double degenrelativistic = 0;
  const int looplim = looplimset2(i);
  for (int row = 0; row < looplim; ++row) {
    const rowvalues v = rowof(i, row);
    const int degencode = degencodeof(v.ro, v.t, chemx[i]);
    put(out, " %e   %e   %e   %e  ", v.r, v.ro, v.t, v.p);
    put(out, "%d\n", degencode);
    if (degencode == 1) degenrelativistic = 1;
  }
  put(out, "Degeneracy Code\n");
  put(out, "  = 0 -> no electron degeneracy.\n");
  put(out, "  = 1 -> relativistic electron degeneracy -> gamma=4/3.\n");
  put(out, "  = 2 -> non-relativistic electron degeneracy -> gamma=5/3.\n\n");
  put(out, " \n");
  put(out, "\n");
  return degenrelativistic;
}

void writepartitiontable(reportout& out, int i) {
  put(out, "\nVARIABLES FROM CENTER TO SURFACE II\n");
  putstructureheader(out, i);
  put(out, "Luminosity Partition in units of solar luminosity Lsun\n");
  put(out, "Radius    L_nuclear = L_radiative + L_conduction + L_convection\n");
  put(out, " r/Rsun                [Maximum]\n");
  const int looplim = looplimset2(i);
  // The last two table rows have no partition of their own.
  for (int row = 0; row <= looplim - 3; ++row) {
    const rowvalues v = rowof(i, row);
    put(out, "%f   %f  %e  ", v.r, chiulum[i][row], radequilum[i][row]);
    put(out, " %e   %f\n", conduclum[i][row], conveclum[i][row]);
  }
  put(out, "Last 2 table entries omitted.\n");
}

void writereactionsmap(reportout& out, int i) {
  put(out, "\nNUCLEAR REACTIONS MAP, %s\n", sp[i].starname);
  switch (starform[i]) {
    case 0:
      put(out, "Structure: n=3, gamma = 4/3.\n");
      break;
    case 1:
      put(out, "Structure: n=1.5, gamma = 5/3.\n");
      break;
    case 2:
      put(out, "Structure: n=3.5, gamma=9/7.\n");
      break;
    case 3:
      put(out, "Structure: n=4.0, gamma=5/4.\n");
      break;
  }
  put(out, "The star is assumed homogeneously mixed, mu=%e.\n", chemmu[i]);
  put(out, "Threshold:10**7 K    10**8 K  5x10**8 K  10**9 2x10**9 3x10**9 \n");
  put(out, "[approx.] Hydrogen   Helium   Carbon     Neon  Oxygen  Silicon\n");
  put(out, "          burns to  to C & O  O,Ne,Na,   O,Mg  Mg-S    to Iron.\n");
  put(out, "r/Rsun    Helium              Mg                    \n");
  const int looplim = looplimset2(i);
  for (int row = 0; row < looplim; ++row) {
    const rowvalues v = rowof(i, row);
    // A temperature equal to a threshold does not ignite that stage.
    if (v.t > 1e7)
      put(out, "%e, H->He [T=%e K] ", v.r, v.t);
    else
      put(out, "%e, weak  [T=%e K] ", v.r, v.t);
    put(out, v.t > 1e8 ? "He->C&O " : "  ");
    put(out, v.t > 5e8 ? "C->O,Ne,Na,Mg " : "  ");
    put(out, v.t > 1e9 ? "Ne->O,Mg " : "  ");
    put(out, v.t > 2e9 ? "O->Mg-S " : "  ");
    put(out, v.t > 3e9 ? "Si->Fe\n" : "\n");
  }
}

}  // namespace

double writeprofiles(reportout& out, int i) {
  const double degenrelativistic = writeprofiletable(out, i);
  writepartitiontable(out, i);
  writereactionsmap(out, i);
  return degenrelativistic;
}

}  // namespace quelmar
