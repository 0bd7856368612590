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
  return p * p * p / (rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
}

// Central temperature from the ideal-gas law for the gas share beta of the pressure p.
double centraltemperature(double mu, double rhoc, double beta, double p) {
  return (mu * mh / (k * rhoc)) * beta * p;
}

// Mass from the mass-luminosity law L = M**x.
double masslaw(double l, double x) {
  return crexp(crlog10(l) * (2.302585 / x));
}

void integrate(model& m) {
  nuclearluminosity(m.chem, m.in.starform, m.central.densitycentral, m.tc, m.lmr.xrstar, m.fusion,
                    m.profile);
}

}  // namespace

double molecularweight(double x, double y, double z, double cz) {
  return 1 / (2 * x + 0.75 * y + cz * z);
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
  const double mv = (in.visualmag + 5) - 5 * crlog10(r.rpc);
  r.rawabsmag = mv;
  const double mbol = mv + bc;
  r.bcabsmag = mbol;
  r.bolo = bc;

  // 2.302585 is ln 10 to six decimals; 4.761176 the Sun's absolute bolometric magnitude.
  r.bclratio = crexp(2.302585 * (4.761176 - mbol) / 2.5);
  r.rawlratio = crexp(2.302585 * (4.761176 - mv) / 2.5);
  r.m3bc = masslaw(r.bclratio, 3), r.m3raw = masslaw(r.rawlratio, 3);
  r.m4bc = masslaw(r.bclratio, 4), r.m4raw = masslaw(r.rawlratio, 4);
  r.bcmratiobest = masslaw(r.bclratio, 3.409);
  r.rawmratiobest = masslaw(r.rawlratio, 3.409);

  r.bcrratio = std::sqrt(r.bclratio) * ((5770 / temp) * (5770 / temp));
  r.rawrratio = std::sqrt(r.rawlratio) * ((5770 / temp) * (5770 / temp));
  r.lifetime = 1.288e10 * crexp(schwarzexponent * crlog(1 / r.bcmratiobest));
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

  cc.avgdensity = mm / (4.0 / 3.0 * 3.14159 * rr * rr * rr);
  cc.densitycentral = cc.avgdensity * poly.densityratio;
  double p = (mm * mm * gravity) / (rr * rr * rr * rr);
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
    cc.pratio = cc.pradiation / cc.pgas;
  } else {
    cc.pgas = p;
    cc.pradiation = 0;
    cc.pratio = 0;
  }
  cc.tc = centraltemperature(mu, cc.densitycentral, beta, p);
  const double tcentral = cc.tc;
  cc.centradpress = 0.3333333333333333 * a * tcentral * tcentral * tcentral * tcentral;
  cc.omega = poly.bindingcoefficient * mm * mm / rr;
  return cc;
}

// The fitting modes try 20 compositions of falling hydrogen content and keep the one whose
// screened pp luminosity is nearest the observed luminosity; the first wins ties. Each trial
// after the first runs with the central temperature of its own composition, formed at the end
// of the trial before; the profile and the unscreened Chiu luminosity stay those of the last
// trial.
void fusionstage(model& m) {
  m.chem = m.in.chem;
  m.tc = m.central.tc;
  m.fbeta = m.central.fbeta;
  m.beta = m.central.beta;
  m.fit = {};
  if (m.in.varymu == 0) {
    integrate(m);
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
    double besttc = m.tc, bestfbeta = m.fbeta;
    for (int trial = 0; trial < fittrials; ++trial) {
      integrate(m);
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
        besttc = m.tc, bestfbeta = m.fbeta;
      }
      m.chem.x = m.chem.x - m.fit.deltax;
      m.chem.y = 1 - m.chem.z - m.chem.x;
      m.chem.mu = molecularweight(m.chem.x, m.chem.y, m.chem.z, cz);
      m.fbeta = eddingtonquantity(m.chem.mu, p, rhoc);
      const double beta = findbeta(m.fbeta);
      m.tc = centraltemperature(m.chem.mu, rhoc, beta, p);
    }
    m.chem = bestchem;
    const double unchiu = m.fusion.unchiu;  // not kept by the fit: the last trial's
    m.fusion = best;
    m.fusion.unchiu = unchiu;
    m.tc = besttc, m.fbeta = bestfbeta;
  }
  m.densityunderestimated = m.fusion.chiu < m.lmr.bclratio;
}

void computemodel(model& m) {
  m.lmr = luminositymassradiusof(m.in);
  m.central = centralconditionsof(m.in, m.lmr);
  fusionstage(m);
  assessmodel(m);
}

void computerun(run& r) {
  for (int j = 0; j < r.count; ++j)
    computemodel(r.models[j]);
}

}  // namespace quelmar
