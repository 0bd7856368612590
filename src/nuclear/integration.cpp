// Shell sums, opacity, and the integration of every rate over a model's polytropic structure.
#include <cmath>

#include "nuclear/nuclear.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {

namespace {

const double m = 1.6725e-27;    // particle mass that turns densities into number densities, kg
const double e = 4.802919e-10;  // charge constant of the conductivity (electrostatic units)

using ratefunction = double (*)(double ro, double t, int j);

// Mean rate times mean density times the volume (4/3) pi r**3 of the central sphere, W.
double centralsphere(double epsilonmks0, double epsilonmks1) {
  return (epsilonmks0 + epsilonmks1) / 2 * ((ro + ro1) / 2) * 1.3333333333333333 * pi * r * r * r;
}

// One rate integrated from the centre to table entry looplimset(j), W.
double integrate(ratefunction rate, int j) {
  limset0(j);
  double epsilonmks0 = rate(ro, tc, j);
  double epsilonmks1 = rate(ro1, tc1, j);
  limset2(j);
  double tluminosity = centralsphere(epsilonmks0, epsilonmks1);
  const int looplim = looplimset(j);
  for (int i = 1; i < looplim; ++i) {
    limset1(j, i);
    epsilonmks0 = rate(ro, t, j);
    epsilonmks1 = rate(ro1, t1, j);
    limsetr(j, i);
    tluminosity = lumshell(r0, r1, epsilonmks0, epsilonmks1, ro, ro1, tluminosity);
  }
  return tluminosity;
}

// Splits row `row` of model j's luminosity into radiative and conductive transport with the
// temperature gradient estimate difft (K/m) at radius r; the rest is convection.
void partition(int j, int row, double t0, double t1end, double difft) {
  const double x = chemx[j];
  const double y = chemy[j];
  const double z = chemz[j];
  const double kappa = opacity((ro + ro1) / 2, (t0 + t1end) / 2, j);
  radequilum[j][row] =
      -12.56636 * r * r * (4 * a * c / 3) * (t0 * t0 * t0 / (kappa * ro)) * difft / lsun;
  const double ne = (x + y * 0.5 + z * 0.5) * ((ro + ro1) / 2 / m);
  const double ni = (x + y * 0.25 + z * 0.08333333333333333) * ((ro + ro1) / 2 / m);
  const double zbar = x + y * 2 + z * 12;
  double ke = std::sqrt(3 * k * (t0 + t1end) / 2 / me) * (k / 6.28318);
  // The factor 4 pi ep0 k T / (zbar e**2) enters squared.
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ne / ni * ke;
  conduclum[j][row] = -(12.56636 * r * r * difft * ke) / lsun;
  conveclum[j][row] = chiulum[j][row] - radequilum[j][row] - conduclum[j][row];
}

// Chiu's pp rate, unscreened and screened, with the luminosity profile and its partition.
void integratechiu(int j) {
  limset0(j);
  double epsilonmks0 = chiurate(ro, tc, j);
  double epsilonmks1 = chiurate(ro1, tc1, j);
  limset2(j);
  double unscreentot = centralsphere(epsilonmks0, epsilonmks1);
  epsilonmks0 = screen(ro, tc) * epsilonmks0;
  epsilonmks1 = screen(ro1, tc1) * epsilonmks1;
  double tluminosity = centralsphere(epsilonmks0, epsilonmks1);
  chiulum[j][0] = tluminosity / lsun;
  partition(j, 0, tc, tc1, (tc1 - tc) / r);

  const int looplim = looplimset(j);
  for (int i = 1; i < looplim; ++i) {
    limset1(j, i);
    epsilonmks0 = chiurate(ro, t, j);
    epsilonmks1 = chiurate(ro1, t1, j);
    limsetr(j, i);
    unscreentot = lumshell(r0, r1, epsilonmks0, epsilonmks1, ro, ro1, unscreentot);
    epsilonmks0 = screen(ro, t) * epsilonmks0;
    epsilonmks1 = screen(ro1, t1) * epsilonmks1;
    tluminosity = lumshell(r0, r1, epsilonmks0, epsilonmks1, ro, ro1, tluminosity);
    chiulum[j][i] = tluminosity / lsun;
    r = (r0 + r1) / 2;
    // The gradient is taken over the mid-radius, not over the shell's thickness.
    partition(j, i, t, t1, (t1 - t) / ((r0 + r1) / 2));
  }
  chiuluminosity[j] = tluminosity / lsun;
  unchiuluminosity[j] = unscreentot / lsun;
}

}  // namespace

// The shell volume is its area at the mid-radius times its thickness.
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity) {
  const double rmid = (r0 + r1) / 2;
  const double dv = 4 * pi * rmid * rmid * (r1 - r0);
  const double dluminosity0 = epsilonmks0 * ro * dv;
  const double dluminosity1 = epsilonmks1 * ro1 * dv;
  const double dluminosity = (dluminosity0 + dluminosity1) / 2;
  return tluminosity + dluminosity;
}

// Kramers' bound-free and free-free terms, falling as T**-3.5, plus electron scattering.
double opacity(double ro, double t, int i) {
  const double x = chemx[i];
  const double y = chemy[i];
  const double z = chemz[i];
  t = std::sqrt(t);
  const double v = t * t * t * t * t * t * t;
  double kbf = z * 4.34e24 * (x + 1) * (ro / v);
  kbf = kbf / (std::sqrt((x + 1) * ro) * 10.0);
  const double kff = (x + y) * 3.68e21 * (ro / v);
  const double ke = (x + 1) * 0.02;
  return kbf + kff + ke;
}

void nuclearluminosity(int j) {
  phillipsluminosity[j] = integrate(phillipsrate, j) / lsun;
  cnoluminosity[j] = integrate(cnorate, j) / lsun;
  heliumluminosity[j] = integrate(heliumrate, j) / lsun;
  schwarzluminosity[j] = integrate(schwarzrate, j) / lsun;
  integratechiu(j);
  claytonluminosity[j] = integrate(claytonrate, j) / lsun;
}

}  // namespace quelmar
