// The processing pass of a model: luminosity, mass and radius, central conditions, and the
// fusion luminosities with the optional molecular-weight fit.
#include <cmath>

#include "crmath/crmath.h"
#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/polytropes.h"

namespace quelmar {

namespace {

constexpr int fittrials = 20;  // compositions of falling hydrogen content tried by the fit

// Eddington's quantity (1 - beta)/beta**4 at central pressure p and density rhoc for mu.
double eddingtonquantity(double mu, double p, double rhoc) {
  const double q = mu * mh / k;
  return nandiv(p * p * p, rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
}

// Central temperature from the ideal-gas law for the gas share beta of the pressure p.
double centraltemperature(double mu, double rhoc, double beta, double p) {
  return nanmul((mu * mh / (k * rhoc)) * beta, p);
}

// Mass from the mass-luminosity law L = M**x.
double masslaw(double l, double x) {
  return crexp(crlog10(l) * (ln10 / x));
}

// The fusion luminosities of m's present composition, with its profile unless withprofile is
// false.
void integrate(model& m, bool withprofile) {
  nuclearluminosity(m.chem, m.in.starform, m.central.densitycentral, m.tcfinal, m.lmr.xrstar,
                    m.fusion, withprofile ? &m.profile : nullptr);
}

}  // namespace

double molecularweight(double x, double y, double z, double cz) {
  return 1 / (2 * x + 0.75 * y + cz * z);
}

double radiationpressure(double t) {
  return 0.3333333333333333 * a * t * t * t * t;
}

double zcoefficient(int varymu) {
  switch (varymu) {
    case 2:
      return 0.48214;
    case 3:
      return 0.391;
    default:
      return 0.5;
  }
}

luminositymassradius luminositymassradiusof(const description& in) {
  luminositymassradius r;
  const double temp = in.surfacetemp;
  const double bc = bolometric(crlog10(temp));
  r.rpc = in.lightyears / lyperpc;
  const double mv = nansub(in.visualmag + 5, 5 * crlog10(r.rpc));
  r.rawabsmag = mv;
  const double mbol = mv + bc;
  r.bcabsmag = mbol;
  r.bolo = bc;

  r.bclratio = crexp(ln10 * (sunbolometricmag - mbol) / 2.5);
  r.rawlratio = crexp(ln10 * (sunbolometricmag - mv) / 2.5);
  r.m3bc = masslaw(r.bclratio, 3), r.m3raw = masslaw(r.rawlratio, 3);
  r.m4bc = masslaw(r.bclratio, 4), r.m4raw = masslaw(r.rawlratio, 4);
  r.bcmratiobest = masslaw(r.bclratio, masslawexponent);
  r.rawmratiobest = masslaw(r.rawlratio, masslawexponent);

  r.bcrratio = std::sqrt(r.bclratio) * ((suntemperature / temp) * (suntemperature / temp));
  r.rawrratio = std::sqrt(r.rawlratio) * ((suntemperature / temp) * (suntemperature / temp));
  r.lifetime = schwarzlifetime * crexp(schwarzexponent * crlog(1 / r.bcmratiobest));
  r.xrstar = r.bcrratio * rsun;
  r.xmstar = r.bcmratiobest * msun;
  return r;
}

centralconditions centralconditionsof(const description& in, const luminositymassradius& lmr) {
  centralconditions cc = {};
  const double rr = lmr.xrstar;
  const double mm = lmr.xmstar;
  const polytrope& poly = polytropes[in.starform];
  const bool eddington = in.starform == 0;  // radiation pressure is treated for n = 3 only
  cc.eddington = eddington;

  // A star of infinite mass and radius: the printed NaNs are those of the written order.
  cc.avgdensity = nandiv(mm, 4.0 / 3.0 * 3.14159 * rr * rr * rr);
  cc.densitycentral = cc.avgdensity * poly.densityratio;
  double p = nandiv(mm * mm * gravity, rr * rr * rr * rr);
  p = p * (1 / poly.pressuredivisor);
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
    cc.pratio = nandiv(cc.pradiation, cc.pgas);
  } else {
    cc.pgas = p;
    cc.pradiation = 0;
    cc.pratio = 0;
  }
  cc.tcasentered = centraltemperature(mu, cc.densitycentral, beta, p);
  cc.centradpress = radiationpressure(cc.tcasentered);
  cc.omega = nandiv(poly.bindingcoefficient * mm * mm, rr);
  return cc;
}

namespace {

// The fitting modes try 20 compositions of falling hydrogen content and keep the one whose
// screened pp luminosity is nearest the observed luminosity; the first wins ties. Each trial
// after the first runs with the central temperature of its own composition, formed at the end
// of the trial before; the profile and the unscreened Chiu luminosity stay those of the last
// trial.
void fusionstagewith(model& m, bool withprofile) {
  m.chem = m.in.chem;
  m.tcfinal = m.central.tcasentered;
  m.fbeta = m.central.fbeta;
  m.beta = m.central.beta;
  m.fit = {};
  if (m.in.varymu == 0) {
    integrate(m, withprofile);
  } else {
    const double cz = zcoefficient(m.in.varymu);
    const double rhoc = m.central.densitycentral;
    const double p = m.central.pressurecentral;
    const double lobserved = m.lmr.bclratio;
    m.chem.y = fitstarthelium;
    m.chem.x = 1 - m.chem.z - m.chem.y;
    m.chem.mu = molecularweight(m.chem.x, m.chem.y, m.chem.z, cz);
    m.fit.fitted = true;
    m.fit.deltax = (1 - m.chem.z - m.chem.y) / fittrials;
    m.fit.leasterror = 1e30;
    composition bestchem = m.chem;
    fusionluminosities best = {};
    double besttc = m.tcfinal, bestfbeta = m.fbeta;
    for (int trial = 0; trial < fittrials; ++trial) {
      integrate(m, withprofile);
      const double error = std::sqrt((m.fusion.chiu - lobserved) * (m.fusion.chiu - lobserved));
      // The first trial is always kept, so that it is what is restored when no trial's
      // deviation beats the starting bound (a luminosity that overflows or is NaN).
      const bool better = error < m.fit.leasterror;
      if (better) {
        m.fit.leasterror = error;
        m.fit.besttrial = trial;
      }
      if (better || trial == 0) {
        bestchem = m.chem;
        best = m.fusion;
        besttc = m.tcfinal, bestfbeta = m.fbeta;
      }
      m.chem.x = m.chem.x - m.fit.deltax;
      m.chem.y = 1 - m.chem.z - m.chem.x;
      m.chem.mu = molecularweight(m.chem.x, m.chem.y, m.chem.z, cz);
      m.fbeta = eddingtonquantity(m.chem.mu, p, rhoc);
      const double beta = findbeta(m.fbeta);
      m.tcfinal = centraltemperature(m.chem.mu, rhoc, beta, p);
    }
    m.chem = bestchem;
    const double unchiu = m.fusion.unchiu;  // not kept by the fit: the last trial's
    m.fusion = best;
    m.fusion.unchiu = unchiu;
    m.tcfinal = besttc, m.fbeta = bestfbeta;
  }
  m.densityunderestimated = m.fusion.chiu < m.lmr.bclratio;
}

}  // namespace

void fusionstage(model& m) {
  fusionstagewith(m, true);
}

void computemodel(model& m) {
  m.lmr = luminositymassradiusof(m.in);
  m.central = centralconditionsof(m.in, m.lmr);
  fusionstage(m);
  assessmodel(m);
}

void computeheadline(model& m) {
  m.lmr = luminositymassradiusof(m.in);
  m.central = centralconditionsof(m.in, m.lmr);
  fusionstagewith(m, false);
  assessheadline(m);
}

void computerun(run& r) {
  for (int j = 0; j < r.count; ++j)
    computemodel(r.models[j]);
}

}  // namespace quelmar
