// Shell sums, opacity, and the integration of every rate over a model's polytropic structure.
#include <cmath>

#include "nuclear/nuclear.h"
#include "nuclear/pointrates.h"
#include "numerics/numerics.h"
#include "structure/structure.h"

namespace quelmar {

namespace {

const double m = 1.6725e-27;    // particle mass that turns densities into number densities, kg
const double e = 4.802919e-10;  // charge constant of the conductivity (electrostatic units)

// The sums and the partition below are printed. A star of infinite mass or radius makes their
// terms infinite or NaN; their NaNs are then those of the written order (withnanrule).

// Mean rate times mean density times the volume (4/3) pi r**3 of the central sphere of radius
// r, W.
double centralsphere(double epsilonmks0, double epsilonmks1, double ro, double ro1, double r) {
  return withnanrule(
      [](auto epsilonmks0, auto epsilonmks1, auto ro, auto ro1, auto r) {
        return (epsilonmks0 + epsilonmks1) / 2 * ((ro + ro1) / 2) * 1.3333333333333333 * pi * r *
               r * r;
      },
      epsilonmks0, epsilonmks1, ro, ro1, r);
}

// The shell volume is its area at the mid-radius times its thickness.
double shellvolume(double r0, double r1) {
  return withnanrule(
      [](auto r0, auto r1) {
        const auto rmid = (r0 + r1) / 2;
        return 4 * pi * rmid * rmid * (r1 - r0);
      },
      r0, r1);
}

// The running total plus a shell of volume dv by the trapezoidal rule.
double addshell(double tluminosity, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double dv) {
  return withnanrule(
      [](auto tluminosity, auto epsilonmks0, auto epsilonmks1, auto ro, auto ro1, auto dv) {
        const auto dluminosity0 = epsilonmks0 * ro * dv;
        const auto dluminosity1 = epsilonmks1 * ro1 * dv;
        const auto dluminosity = (dluminosity0 + dluminosity1) / 2;
        return tluminosity + dluminosity;
      },
      tluminosity, epsilonmks0, epsilonmks1, ro, ro1, dv);
}

// Kramers' bound-free and free-free terms, falling as T**-3.5, plus electron scattering, with
// the number type real: double, or nanrule::real for its NaNs.
template <class real>
real opacitywith(real ro, real t, const composition& chem) {
  using std::sqrt;
  const double x = chem.x;
  const double y = chem.y;
  const double z = chem.z;
  t = sqrt(t);
  const real v = t * t * t * t * t * t * t;
  real kbf = z * 4.34e24 * (x + 1) * (ro / v);
  kbf = kbf / (sqrt((x + 1) * ro) * 10.0);
  const real kff = (x + y) * 3.68e21 * (ro / v);
  const double ke = (x + 1) * 0.02;
  return kbf + kff + ke;
}

// Splits row `row` of the luminosity profile into radiative and conductive transport, for the
// step from density ro, temperature t0 to ro1, t1end at radius r with the temperature gradient
// estimate difft (K/m); the rest is convection.
// The parts of one row, W / Lsun.
template <class real>
struct transport {
  real radiative;
  real conductive;
  real convective;
};

// The partition with the number type real: double, or nanrule::real for its NaNs.
template <class real>
transport<real> partitionwith(const composition& chem, real chiulum, real ro, real ro1, real t0,
                              real t1end, real r, real difft) {
  using std::sqrt;
  const double x = chem.x;
  const double y = chem.y;
  const double z = chem.z;
  const real kappa = opacitywith((ro + ro1) / 2, (t0 + t1end) / 2, chem);
  const real radequilum =
      -12.56636 * r * r * (4 * a * c / 3) * (t0 * t0 * t0 / (kappa * ro)) * difft / lsun;
  const real ne = (x + y * 0.5 + z * 0.5) * ((ro + ro1) / 2 / m);
  const real ni = (x + y * 0.25 + z * 0.08333333333333333) * ((ro + ro1) / 2 / m);
  const double zbar = x + y * 2 + z * 12;
  real ke = sqrt(3 * k * (t0 + t1end) / 2 / me) * (k / 6.28318);
  // The factor 4 pi ep0 k T / (zbar e**2) enters squared.
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ne / ni * ke;
  const real conduclum = -(12.56636 * r * r * difft * ke) / lsun;
  return {radequilum, conduclum, chiulum - radequilum - conduclum};
}

void partition(const composition& chem, luminosityprofile& profile, int row, double ro, double ro1,
               double t0, double t1end, double r, double difft) {
  transport<double> parts = partitionwith(chem, profile.chiulum[row], ro, ro1, t0, t1end, r, difft);
  // A NaN in any part: the row again with the NaNs of the written order.
  if (parts.radiative != parts.radiative || parts.conductive != parts.conductive ||
      parts.convective != parts.convective) {
    using nanrule::real;
    const transport<real> written =
        partitionwith(chem, real{profile.chiulum[row]}, real{ro}, real{ro1}, real{t0}, real{t1end},
                      real{r}, real{difft});
    parts = {written.radiative.v, written.conductive.v, written.convective.v};
  }
  profile.radequilum[row] = parts.radiative;
  profile.conduclum[row] = parts.conductive;
  profile.conveclum[row] = parts.convective;
}

}  // namespace

double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity) {
  return addshell(tluminosity, epsilonmks0, epsilonmks1, ro, ro1, shellvolume(r0, r1));
}

double opacity(double ro, double t, const composition& chem) {
  return opacitywith(ro, t, chem);
}

// Each of the six integrations walks the centre and the table entries 1 .. integrationrows and
// evaluates its rate at both ends of every step; an inner end is the outer end of the step
// before, and every rate depends only on the point and the composition. So the points, their
// rates and the shell volumes are formed once, and the six sums (seven with the unscreened Chiu
// rate) run over them in the integrations' own order of additions.
void nuclearluminosity(const composition& chem, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile* profile) {
  double pointro[maxpoints], pointt[maxpoints], radius[maxpoints];
  const stepvalues central = stepat(starform, rhoc, tc, rstar, 0);
  pointro[0] = central.ro, pointt[0] = central.t;
  pointro[1] = central.ro1, pointt[1] = central.t1;
  const double rcentral = central.r1;
  const int rows = integrationrows(starform);
  const int looplim = rows < maxpoints ? rows : maxpoints - 1;
  for (int i = 1; i < looplim; ++i) {
    const stepvalues step = stepat(starform, rhoc, tc, rstar, i);
    pointro[i + 1] = step.ro1, pointt[i + 1] = step.t1;
    radius[i] = step.r0, radius[i + 1] = step.r1;
  }
  const int points = (looplim > 1 ? looplim : 1) + 1;
  pointrates rate[maxpoints];
  ratesatpoints(chem, pointro, pointt, points, rate);

  const pointrates& p0 = rate[0];
  const pointrates& p1 = rate[1];
  const double ro0 = pointro[0], ro1st = pointro[1];
  double phillips = centralsphere(p0.phillips, p1.phillips, ro0, ro1st, rcentral);
  double cno = centralsphere(p0.cno, p1.cno, ro0, ro1st, rcentral);
  double helium = centralsphere(p0.helium, p1.helium, ro0, ro1st, rcentral);
  double schwarz = centralsphere(p0.schwarz, p1.schwarz, ro0, ro1st, rcentral);
  double unscreentot = centralsphere(p0.chiu, p1.chiu, ro0, ro1st, rcentral);
  double tluminosity = centralsphere(p0.chiuscreened, p1.chiuscreened, ro0, ro1st, rcentral);
  double clayton = centralsphere(p0.clayton, p1.clayton, ro0, ro1st, rcentral);
  if (rows > 0 && profile != nullptr) {
    profile->chiulum[0] = tluminosity / lsun;
    partition(chem, *profile, 0, ro0, ro1st, pointt[0], pointt[1], rcentral,
              nandiv(nansub(pointt[1], pointt[0]), rcentral));
  }

  for (int i = 1; i < looplim; ++i) {
    const pointrates& inner = rate[i];
    const pointrates& outer = rate[i + 1];
    const double roi = pointro[i], roo = pointro[i + 1];
    const double dv = shellvolume(radius[i], radius[i + 1]);
    phillips = addshell(phillips, inner.phillips, outer.phillips, roi, roo, dv);
    cno = addshell(cno, inner.cno, outer.cno, roi, roo, dv);
    helium = addshell(helium, inner.helium, outer.helium, roi, roo, dv);
    schwarz = addshell(schwarz, inner.schwarz, outer.schwarz, roi, roo, dv);
    unscreentot = addshell(unscreentot, inner.chiu, outer.chiu, roi, roo, dv);
    tluminosity = addshell(tluminosity, inner.chiuscreened, outer.chiuscreened, roi, roo, dv);
    clayton = addshell(clayton, inner.clayton, outer.clayton, roi, roo, dv);
    if (profile == nullptr) continue;
    profile->chiulum[i] = tluminosity / lsun;
    // The gradient is taken over the mid-radius, not over the shell's thickness.
    const double rmid = nanadd(radius[i], radius[i + 1]) / 2;
    partition(chem, *profile, i, roi, roo, pointt[i], pointt[i + 1], rmid,
              nandiv(nansub(pointt[i + 1], pointt[i]), rmid));
  }
  lum.phillips = phillips / lsun;
  lum.cno = cno / lsun;
  lum.helium = helium / lsun;
  lum.schwarz = schwarz / lsun;
  lum.chiu = tluminosity / lsun;
  lum.unchiu = unscreentot / lsun;
  lum.clayton = clayton / lsun;
}

void nuclearluminosity(const composition& chem, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile& profile) {
  nuclearluminosity(chem, starform, rhoc, tc, rstar, lum, &profile);
}

}  // namespace quelmar
