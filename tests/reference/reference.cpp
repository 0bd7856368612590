// The straightforward forms of the beta scan and the fusion integration, one step after another
// as the rules state them; see reference.h.
#include "reference/reference.h"

#include <cmath>

#include "nuclear/nuclear.h"
#include "state/polytropes.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace reference {

// A fixed scan, not a root finder: the resolution of beta is the step, and the candidates
// drift from k * step because they advance by repeated addition.
double findbeta(double fbetanumber) {
  const double step = 3.3333333333333335e-05;
  double b = 0.0;
  double deltabest = 1e8;
  double bbest = 0.0;
  bool found = false;
  // Without a candidate within 1e8 (only for huge arguments), the least error ignoring that
  // cap decides, the first candidate on ties; an error that is NaN never wins.
  double leastdelta = 0.0;
  double bleast = 0.0;
  bool anyleast = false;
  for (int n = 0; n < 30000; ++n) {
    b = b + step;
    const double fbeta = (1 - b) / (b * b * b * b);
    const double delta = std::sqrt((fbetanumber - fbeta) * (fbetanumber - fbeta));
    if (delta < deltabest) {
      deltabest = delta;
      bbest = b;
      found = true;
    }
    if (!std::isnan(delta) && (!anyleast || delta < leastdelta)) {
      leastdelta = delta;
      bleast = b;
      anyleast = true;
    }
  }
  if (found) return bbest;
  if (anyleast) return bleast;
  return b;  // every error NaN: the last candidate
}

namespace {

const double m = 1.6725e-27;    // particle mass that turns densities into number densities, kg
const double e = 4.802919e-10;  // charge constant of the conductivity (electrostatic units)

using ratefunction = double (*)(double ro, double t, const composition& c);

// The structure a model is integrated over: its code, central density and temperature, radius.
struct structureinputs {
  int starform;
  double rhoc, tc, rstar;
};

// Mean rate times mean density of step 0 times the volume (4/3) pi r**3 of the central sphere
// out to its outer radius, W.
double centralsphere(const stepvalues& s, double epsilonmks0, double epsilonmks1) {
  const double r = s.r1;
  return (epsilonmks0 + epsilonmks1) / 2 * ((s.ro + s.ro1) / 2) * 1.3333333333333333 * pi * r * r *
         r;
}

// One rate integrated from the centre to table entry integrationrows(starform), W.
double integrate(ratefunction rate, const composition& c, const structureinputs& in) {
  const stepvalues centre = stepat(in.starform, in.rhoc, in.tc, in.rstar, 0);
  double epsilonmks0 = rate(centre.ro, centre.t, c);
  double epsilonmks1 = rate(centre.ro1, centre.t1, c);
  double tluminosity = centralsphere(centre, epsilonmks0, epsilonmks1);
  const int looplim = integrationrows(in.starform);
  for (int i = 1; i < looplim; ++i) {
    const stepvalues s = stepat(in.starform, in.rhoc, in.tc, in.rstar, i);
    epsilonmks0 = rate(s.ro, s.t, c);
    epsilonmks1 = rate(s.ro1, s.t1, c);
    tluminosity = lumshell(s.r0, s.r1, epsilonmks0, epsilonmks1, s.ro, s.ro1, tluminosity);
  }
  return tluminosity;
}

// Splits row `row` of the luminosity into radiative and conductive transport for step s with
// the temperature gradient estimate difft (K/m) at radius r; the rest is convection.
void partition(const composition& c, luminosityprofile& profile, int row, const stepvalues& s,
               double r, double difft) {
  const double x = c.x;
  const double y = c.y;
  const double z = c.z;
  const double ro = s.ro, ro1 = s.ro1, t0 = s.t, t1end = s.t1;
  const double kappa = opacity((ro + ro1) / 2, (t0 + t1end) / 2, c);
  profile.radequilum[row] =
      -12.56636 * r * r * (4 * a * quelmar::c / 3) * (t0 * t0 * t0 / (kappa * ro)) * difft / lsun;
  const double ne = (x + y * 0.5 + z * 0.5) * ((ro + ro1) / 2 / m);
  const double ni = (x + y * 0.25 + z * 0.08333333333333333) * ((ro + ro1) / 2 / m);
  const double zbar = x + y * 2 + z * 12;
  double ke = std::sqrt(3 * k * (t0 + t1end) / 2 / me) * (k / 6.28318);
  // The factor 4 pi ep0 k T / (zbar e**2) enters squared.
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ke * 12.56636 * ep0 * k * ((t0 + t1end) / 2) / (zbar * e * e);
  ke = ne / ni * ke;
  profile.conduclum[row] = -(12.56636 * r * r * difft * ke) / lsun;
  profile.conveclum[row] = profile.chiulum[row] - profile.radequilum[row] - profile.conduclum[row];
}

// Chiu's pp rate, unscreened and screened, with the luminosity profile and its partition.
void integratechiu(const composition& c, const structureinputs& in, fusionluminosities& lum,
                   luminosityprofile& profile) {
  const int looplim = integrationrows(in.starform);
  const stepvalues centre = stepat(in.starform, in.rhoc, in.tc, in.rstar, 0);
  double epsilonmks0 = chiurate(centre.ro, centre.t, c);
  double epsilonmks1 = chiurate(centre.ro1, centre.t1, c);
  double unscreentot = centralsphere(centre, epsilonmks0, epsilonmks1);
  epsilonmks0 = screen(centre.ro, centre.t) * epsilonmks0;
  epsilonmks1 = screen(centre.ro1, centre.t1) * epsilonmks1;
  double tluminosity = centralsphere(centre, epsilonmks0, epsilonmks1);
  if (looplim > 0) {
    profile.chiulum[0] = tluminosity / lsun;
    partition(c, profile, 0, centre, centre.r1, (centre.t1 - centre.t) / centre.r1);
  }
  for (int i = 1; i < looplim; ++i) {
    const stepvalues s = stepat(in.starform, in.rhoc, in.tc, in.rstar, i);
    epsilonmks0 = chiurate(s.ro, s.t, c);
    epsilonmks1 = chiurate(s.ro1, s.t1, c);
    unscreentot = lumshell(s.r0, s.r1, epsilonmks0, epsilonmks1, s.ro, s.ro1, unscreentot);
    epsilonmks0 = screen(s.ro, s.t) * epsilonmks0;
    epsilonmks1 = screen(s.ro1, s.t1) * epsilonmks1;
    tluminosity = lumshell(s.r0, s.r1, epsilonmks0, epsilonmks1, s.ro, s.ro1, tluminosity);
    profile.chiulum[i] = tluminosity / lsun;
    // The gradient is taken over the mid-radius, not over the shell's thickness.
    partition(c, profile, i, s, (s.r0 + s.r1) / 2, (s.t1 - s.t) / ((s.r0 + s.r1) / 2));
  }
  lum.chiu = tluminosity / lsun;
  lum.unchiu = unscreentot / lsun;
}

}  // namespace

void nuclearluminosity(const composition& c, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile& profile) {
  const structureinputs in = {starform, rhoc, tc, rstar};
  lum.phillips = integrate(phillipsrate, c, in) / lsun;
  lum.cno = integrate(cnorate, c, in) / lsun;
  lum.helium = integrate(heliumrate, c, in) / lsun;
  lum.schwarz = integrate(schwarzrate, c, in) / lsun;
  integratechiu(c, in, lum, profile);
  lum.clayton = integrate(claytonrate, c, in) / lsun;
}

}  // namespace reference
}  // namespace quelmar
