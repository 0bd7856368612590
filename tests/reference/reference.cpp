// The straightforward forms, kept as they were first written from the rules, one step after
// another; see reference.h.
#include "reference/reference.h"

#include <cmath>

#include "console/console.h"
#include "physics/physics.h"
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

double phillipsrate(double ro, double t, int j) {
  const double x = chemx[j];
  return 9.5e-37 * x * x * ro * t * t * t * t;
}

// T6 to the power 19.9 as the 199th power of its 10th root, with the bisection root.
double cnorate(double ro, double t, int j) {
  const double t6 = t / 1e6;
  const double p = nthpower(nthroot(t6, 10), 199);
  return real_xcno[j] * (8.24e-31 * chemx[j]) * ro * p;
}

double heliumrate(double ro, double t, int j) {
  const double t8 = t / 1e8;
  const double y = chemy[j];
  return std::exp(-44.02 / t8) *
         (50.8 * y * y * y * ro * ro * (1 / t8) * (1 / t8) * (1 / t8) * f3a);
}

double schwarzrate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return std::exp(-33.8 * v) * (0.25 * x * x * ro * v * v);
}

double chiurate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return std::exp(-33.81 * v) * (0.413 * x * x * ro * v * v);
}

double screen(double ro, double t) {
  const double s = std::sqrt(1e6 / t);
  return std::sqrt(ro) * 0.25 * s * s * s + 1;
}

double claytonrate(double ro, double t, int j) {
  const double v = cuberoot(1e6 / t);
  const double x = chemx[j];
  return clay(t, ro, j) * (std::exp(-33.81 * v) * (0.236 * x * x * ro * v * v));
}

// Without hydrogen, or where alpha overflows (X below about 1e-150), the factor is taken as 0:
// the Clayton rate carries X squared and is negligible there.
double clay(double t, double ro, int j) {
  const double x = chemx[j];
  const double y = chemy[j];
  if (x == 0) return 0;
  const double vt = cuberoot(1e6 / t);
  const double alpha = std::exp(-100 * vt) * (y / x * 1.2e17 * (y / x));
  const double v = psi(alpha, ro, t, j);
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
double psi(double alpha, double ro, double t, int j) {
  if (alpha == 0 || !std::isfinite(2 / alpha)) return 0.981;
  double phi = 1 - alpha;
  phi = std::sqrt(1 + 2 / alpha) * alpha + phi;
  const double x = chemx[j];
  const double y = chemy[j];
  const double z = chemz[j];
  const double np = ro * x / mh;
  const double ne = ro * y / (4 * mh) * 2 + ro * x / mh * 1 + ro * z / (2 * mh);
  const double root2t6 = std::sqrt(1e6 / t);
  double q = 7.05e-33 * ne * root2t6;
  const double taue = 1 / q;
  const double root3t6 = cuberoot(1e6 / t);
  q = std::exp(-102.65 * root3t6) * (6.3e-17 * np * (root3t6 * root3t6));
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

namespace {

const double gravity = 6.67e-11;  // gravitational constant, m^3 kg^-1 s^-2

// Constants of a polytrope index: central over mean density, the divisor that turns G M^2 / R^4
// into the central pressure, and the binding-energy coefficient 3/(5 - n) G.
struct polytropeconstants {
  double densityratio;
  double pressuredivisor;
  double bindingcoefficient;
};

polytropeconstants constantsof(int form) {
  switch (form) {
    case 0:
      return {54.1825, 0.089981978726384, 1.0005e-10};
    case 1:
      return {5.99071, 1.3042742122545077, 5.717142857142857e-11};
    case 2:
      return {152.884, 0.024444017391446072, 1.334e-10};
    default:
      return {622.408, 0.004039426963493697, 2.001e-10};
  }
}

// Heavy-element coefficient of the molecular weight for a fitting mode: metals, iron, U238.
double zcoefficient(int mode) {
  switch (mode) {
    case 2:
      return 0.48214;
    case 3:
      return 0.391;
    default:
      return 0.5;
  }
}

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

void centralconditions(int j) {
  const double rr = xrstar[j];
  const double mm = xmstar[j];
  const bool eddington = starform[j] == 0;  // radiation pressure is treated for n = 3 only
  const polytropeconstants pc = constantsof(starform[j]);

  const double avgdensity = mm / (4.0 / 3.0 * 3.14159 * rr * rr * rr);
  xavgdensity[j] = avgdensity;
  const double densitycentral = avgdensity * pc.densityratio;
  xdensitycentral[j] = densitycentral;
  double p = (mm * mm * gravity) / (rr * rr * rr * rr);
  p = p * (1 / pc.pressuredivisor);
  xpressurecentral[j] = p;
  say("Average density=%e kg/m**3. ", avgdensity);
  say("Central density=%e kg/m**3.\n", densitycentral);
  say("Central total pressure = %e Newtons/m**2.\n", p);

  const double mu = chemmu[j];
  const double fbeta = eddingtonquantity(mu, p, densitycentral);
  xfbeta[j] = fbeta;
  if (eddington) say("[1 - beta]/beta**4 = %e.\n", fbeta);
  double beta = findbeta(fbeta);  // scanned for every index, kept for n = 3 only
  if (eddington) {
    xbeta[j] = beta;
    say("Beta = %e. Pgas = beta*Ptotal, Pradiation = (1-beta)*Ptotal.\n", beta);
  } else {
    beta = 1;
    xbeta[j] = 1;
  }

  if (eddington) {
    xpgas[j] = beta * p;
    xpradiation[j] = (1 - beta) * p;
    xpratio[j] = xpradiation[j] / xpgas[j];
    say("Pradiation/Ptotal = %e. ", 1 - beta);
    say("Pgas/Ptotal = %e.\n", beta);
    say("Pradiation/Pgas = %e. ", xpratio[j]);
  } else {
    xpgas[j] = p;
    xpradiation[j] = 0;
    xpratio[j] = 0;
  }

  const double tcentral = centraltemperature(mu, densitycentral, beta, p);
  xtc[j] = tcentral;
  say("Tcentral = %e deg Kelvin.\n", tcentral);
  if (!eddington) {
    const double centradpress = 0.3333333333333333 * a * tcentral * tcentral * tcentral * tcentral;
    say("Central Radiation pressure = %e Newtons/m**2.\n", centradpress);
  }

  const double omega = pc.bindingcoefficient * mm * mm / rr;
  xomega[j] = omega;
  say("Grav binding energy = %e J. ", omega);
  if (bcmratiobest[j] > 6.23) {
    say("Pre-Supernova M/Msun > 6.23.\n");
  } else {
    say("Not Pre-Supernova: M/Msun < 6.23.\n");
  }
}

// The fitting modes try 20 compositions of falling hydrogen content and keep the one whose
// screened pp luminosity is nearest the observed luminosity; the first wins ties.
void fusionluminosity(int j) {
  if (varymu[j] == 0) {
    nuclearluminosity(j);
  } else {
    const double cz = zcoefficient(varymu[j]);
    chemy[j] = 0.001;
    chemx[j] = 1 - chemz[j] - chemy[j];
    chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], cz);
    deltax = (1 - chemz[j] - chemy[j]) / 20;
    leasterror = 1e30;
    for (vmui = 0; vmui < 20; ++vmui) {
      nuclearluminosity(j);
      error = std::sqrt((chiuluminosity[j] - bclratio[j]) * (chiuluminosity[j] - bclratio[j]));
      // The first trial is always kept, so that it is what is restored when no trial's
      // deviation beats the starting bound (a luminosity that overflows or is NaN).
      const bool better = error < leasterror;
      if (better) leasterror = error;
      if (better || vmui == 0) {
        savex = chemx[j], savey = chemy[j], savez = chemz[j], savemu = chemmu[j];
        saveclay = claytonluminosity[j], savephillips = phillipsluminosity[j];
        savechiu = chiuluminosity[j], saveschwarz = schwarzluminosity[j];
        savecno = cnoluminosity[j], savehelium = heliumluminosity[j];
        savextc = xtc[j], savefbeta = xfbeta[j], savebeta = xbeta[j];
      }
      chemx[j] = chemx[j] - deltax;
      chemy[j] = 1 - chemz[j] - chemx[j];
      chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], cz);
      const double fbeta = eddingtonquantity(chemmu[j], xpressurecentral[j], xdensitycentral[j]);
      xfbeta[j] = fbeta;
      const double beta = findbeta(fbeta);
      xtc[j] = centraltemperature(chemmu[j], xdensitycentral[j], beta, xpressurecentral[j]);
    }
    chemx[j] = savex, chemy[j] = savey, chemz[j] = savez, chemmu[j] = savemu;
    claytonluminosity[j] = saveclay, phillipsluminosity[j] = savephillips;
    chiuluminosity[j] = savechiu, schwarzluminosity[j] = saveschwarz;
    cnoluminosity[j] = savecno, heliumluminosity[j] = savehelium;
    xtc[j] = savextc, xfbeta[j] = savefbeta, xbeta[j] = savebeta;
  }
  say("P-P chain Lnuclear/Lsun=%e. ", chiuluminosity[j]);
  if (chiuluminosity[j] < bclratio[j]) {
    say("Central density underestimated.\n");
  } else {
    say("Central density overestimated.\n");
  }
}

void processmsmodels() {
  say("Process %d models.\n", msmodels);
  for (int j = 0; j < msmodels; ++j) {
    luminositymassradius(j);
    centralconditions(j);
    fusionluminosity(j);
  }
}

}  // namespace reference
}  // namespace quelmar
