// The straightforward forms, kept as they were first written from the rules, one step after
// another; see reference.h.
#include "reference/reference.h"

#include <cmath>

#include "crmath/crmath.h"
#include "physics/physics.h"
#include "state/polytropes.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace reference {

double nthpower(double x, int n) {
  if (n == 0) return 1.0;
  double v = 1.0;
  if (n < 0) {
    for (int i = 0; i < -n; ++i)
      v = v * x;
    return 1.0 / v;
  }
  for (int i = 0; i < n; ++i)
    v = v * x;
  return v;
}

// The tolerance bounds the absolute error of the power, not of the root: arguments well below
// 1 stop early with a rough root, and the printed results depend on exactly these roots.
double nthroot(double xx, int nn) {
  const double epsilon = 1e-08;
  double xu = xx;
  double sign = 1.0;
  if (xu < 0) {
    sign = -1.0;
    xu = -xu;
  }
  double lower = 0.0;
  double upper = xu < 1 ? 1.0 : 1.5 * std::sqrt(xu);
  int doitagain = 1;
  double midpnt = 0.0;
  for (int i = 0; i < 200 && doitagain == 1; ++i) {
    midpnt = (upper - lower) / 2 + lower;
    double testval = 1.0;
    for (int n = 0; n < nn; ++n)
      testval = testval * midpnt;
    const double diff = testval - xu;
    const double vdelta = std::fabs(diff);
    doitagain = vdelta > epsilon ? 1 : 0;
    if (diff < 0) lower = midpnt;
    if (diff > 0) upper = midpnt;
  }
  return sign * midpnt;
}

double cuberoot(double v) {
  double sign = 1.0;
  if (v < 0) {
    sign = -1.0;
    v = -v;
  }
  return nthroot(v, 3) * sign;
}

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
const double f3a = 1;  // correction factor of the triple-alpha rate
}  // namespace

double phillipsrate(double ro, double t, const composition& c) {
  const double x = c.x;
  return 9.5e-37 * x * x * ro * t * t * t * t;
}

// T6 to the power 19.9 as the 199th power of its 10th root, with the bisection root.
double cnorate(double ro, double t, const composition& c) {
  const double t6 = t / 1e6;
  const double p = nthpower(nthroot(t6, 10), 199);
  return c.xcno * (8.24e-31 * c.x) * ro * p;
}

double heliumrate(double ro, double t, const composition& c) {
  const double t8 = t / 1e8;
  const double y = c.y;
  return crexp(-44.02 / t8) * (50.8 * y * y * y * ro * ro * (1 / t8) * (1 / t8) * (1 / t8) * f3a);
}

double schwarzrate(double ro, double t, const composition& c) {
  const double v = cuberoot(1e6 / t);
  const double x = c.x;
  return crexp(-33.8 * v) * (0.25 * x * x * ro * v * v);
}

double chiurate(double ro, double t, const composition& c) {
  const double v = cuberoot(1e6 / t);
  const double x = c.x;
  return crexp(-33.81 * v) * (0.413 * x * x * ro * v * v);
}

double screen(double ro, double t) {
  const double s = std::sqrt(1e6 / t);
  return std::sqrt(ro) * 0.25 * s * s * s + 1;
}

double claytonrate(double ro, double t, const composition& c) {
  const double v = cuberoot(1e6 / t);
  const double x = c.x;
  return clay(t, ro, c) * (crexp(-33.81 * v) * (0.236 * x * x * ro * v * v));
}

// Without hydrogen, or where alpha overflows (X below about 1e-150), the factor is taken as 0:
// the Clayton rate carries X squared and is negligible there.
double clay(double t, double ro, const composition& c) {
  const double x = c.x;
  const double y = c.y;
  if (x == 0) return 0;
  const double vt = cuberoot(1e6 / t);
  const double alpha = crexp(-100 * vt) * (y / x * 1.2e17 * (y / x));
  const double v = psi(alpha, ro, t, c);
  const double t6 = t / 1e6;
  const double root3t6 = cuberoot(t6);
  double g = 1;
  g = 0.0123 * root3t6 + g;
  g = 0.0109 * root3t6 * root3t6 + g;
  g = 0.00095 * t6 + g;
  const double result = g * v;
  return std::isfinite(result) ? result : 0;
}

// Where alpha is 0 or so small that 2/alpha is not finite, the limit alpha -> 0 holds: every
// chain completes through pp-I (fppi = 1, phi = 1), giving 0.981.
double psi(double alpha, double ro, double t, const composition& c) {
  if (alpha == 0 || !std::isfinite(2 / alpha)) return 0.981;
  double phi = 1 - alpha;
  phi = std::sqrt(1 + 2 / alpha) * alpha + phi;
  const double x = c.x;
  const double y = c.y;
  const double z = c.z;
  const double np = ro * x / mh;
  const double ne = ro * y / (4 * mh) * 2 + ro * x / mh * 1 + ro * z / (2 * mh);
  const double root2t6 = std::sqrt(1e6 / t);
  double q = 7.05e-33 * ne * root2t6;
  const double taue = 1 / q;
  const double root3t6 = cuberoot(1e6 / t);
  q = crexp(-102.65 * root3t6) * (6.3e-17 * np * (root3t6 * root3t6));
  const double taup = 1 / q;
  const double w = std::sqrt(1 + 2 / alpha);
  const double fppi = (w - 1) / (w + 3);
  // An infinite proton-capture time (q underflows in the cool outer steps) sends every
  // non-pp-I chain through pp-II.
  const double branch = std::isinf(taup) ? 1.0 : taup / (taup + taue);
  const double fppii = (1 - fppi) * branch;
  const double fppiii = (1 - fppi) - fppii;
  return (0.981 * fppi + 0.961 * fppii + 0.727 * fppiii) * phi;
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
double opacity(double ro, double t, const composition& c) {
  const double x = c.x;
  const double y = c.y;
  const double z = c.z;
  t = std::sqrt(t);
  const double v = t * t * t * t * t * t * t;
  double kbf = z * 4.34e24 * (x + 1) * (ro / v);
  kbf = kbf / (std::sqrt((x + 1) * ro) * 10.0);
  const double kff = (x + y) * 3.68e21 * (ro / v);
  const double ke = (x + 1) * 0.02;
  return kbf + kff + ke;
}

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

namespace {

// Eddington's quantity (1 - beta)/beta**4 at central pressure p and density rhoc for mu.
double eddingtonquantity(double mu, double p, double rhoc) {
  const double q = mu * mh / k;
  return p * p * p / (rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
}

// Central temperature from the ideal-gas law for the gas share beta of the pressure p.
double centraltemperature(double mu, double rhoc, double beta, double p) {
  return (mu * mh / (k * rhoc)) * beta * p;
}

}  // namespace

centralconditions centralconditionsof(const description& in, const luminositymassradius& lmr) {
  centralconditions cc = {};
  const double rr = lmr.xrstar;
  const double mm = lmr.xmstar;
  const bool eddington = in.starform == 0;  // radiation pressure is treated for n = 3 only
  const polytrope& pc = polytropes[in.starform];

  cc.avgdensity = mm / (4.0 / 3.0 * 3.14159 * rr * rr * rr);
  cc.densitycentral = cc.avgdensity * pc.densityratio;
  double p = (mm * mm * gravity) / (rr * rr * rr * rr);
  p = p * (1 / pc.pressuredivisor);
  cc.pressurecentral = p;

  const double mu = in.chem.mu;
  cc.fbeta = eddingtonquantity(mu, p, cc.densitycentral);
  double beta = findbeta(cc.fbeta);  // scanned for every index, kept for n = 3 only
  if (!eddington) beta = 1;
  cc.beta = beta;
  cc.radiationfraction = 1 - beta;
  if (eddington) {
    cc.pgas = beta * p;
    cc.pradiation = (1 - beta) * p;
    cc.pratio = cc.pradiation / cc.pgas;
  } else {
    cc.pgas = p;
    cc.pradiation = 0;
    cc.pratio = 0;
  }
  const double tcentral = centraltemperature(mu, cc.densitycentral, beta, p);
  cc.eddington = eddington;
  cc.tcasentered = tcentral;
  cc.centradpress = 0.3333333333333333 * a * tcentral * tcentral * tcentral * tcentral;
  cc.omega = pc.bindingcoefficient * mm * mm / rr;
  return cc;
}

// The fitting modes try 20 compositions of falling hydrogen content and keep the one whose
// screened pp luminosity is nearest the observed luminosity; the first wins ties.
void fusionstage(model& md) {
  md.chem = md.in.chem;
  md.tcfinal = md.central.tcasentered;
  md.fbeta = md.central.fbeta;
  md.beta = md.central.beta;
  md.fit = {};
  if (md.in.varymu == 0) {
    nuclearluminosity(md.chem, md.in.starform, md.central.densitycentral, md.tcfinal, md.lmr.xrstar,
                      md.fusion, md.profile);
  } else {
    const double cz = zcoefficient(md.in.varymu);
    md.chem.y = 0.001;
    md.chem.x = 1 - md.chem.z - md.chem.y;
    md.chem.mu = molecularweight(md.chem.x, md.chem.y, md.chem.z, cz);
    md.fit.fitted = true;
    md.fit.deltax = (1 - md.chem.z - md.chem.y) / 20;
    md.fit.leasterror = 1e30;
    composition save = md.chem;
    fusionluminosities savefusion = {};
    double savetc = md.tcfinal, savefbeta = md.fbeta, savebeta = md.beta;
    for (int vmui = 0; vmui < 20; ++vmui) {
      nuclearluminosity(md.chem, md.in.starform, md.central.densitycentral, md.tcfinal,
                        md.lmr.xrstar, md.fusion, md.profile);
      const double error =
          std::sqrt((md.fusion.chiu - md.lmr.bclratio) * (md.fusion.chiu - md.lmr.bclratio));
      // The first trial is always kept, so that it is what is restored when no trial's
      // deviation beats the starting bound (a luminosity that overflows or is NaN).
      const bool better = error < md.fit.leasterror;
      if (better) {
        md.fit.leasterror = error;
        md.fit.besttrial = vmui;
      }
      if (better || vmui == 0) {
        save = md.chem;
        savefusion = md.fusion;
        savetc = md.tcfinal, savefbeta = md.fbeta, savebeta = md.beta;
      }
      md.chem.x = md.chem.x - md.fit.deltax;
      md.chem.y = 1 - md.chem.z - md.chem.x;
      md.chem.mu = molecularweight(md.chem.x, md.chem.y, md.chem.z, cz);
      md.fbeta =
          eddingtonquantity(md.chem.mu, md.central.pressurecentral, md.central.densitycentral);
      const double beta = findbeta(md.fbeta);
      md.tcfinal = centraltemperature(md.chem.mu, md.central.densitycentral, beta,
                                      md.central.pressurecentral);
    }
    // The unscreened Chiu luminosity is not saved: it stays the last trial's.
    const double unchiu = md.fusion.unchiu;
    md.chem = save;
    md.fusion = savefusion;
    md.fusion.unchiu = unchiu;
    md.tcfinal = savetc, md.fbeta = savefbeta, md.beta = savebeta;
  }
  md.densityunderestimated = md.fusion.chiu < md.lmr.bclratio;
}

void computemodel(model& md) {
  md.lmr = luminositymassradiusof(md.in);
  md.central = reference::centralconditionsof(md.in, md.lmr);
  reference::fusionstage(md);
  assessmodel(md);
}

void computerun(run& r) {
  for (int j = 0; j < r.count; ++j)
    reference::computemodel(r.models[j]);
}

}  // namespace reference
}  // namespace quelmar
