// The processing pass: luminosity, mass and radius, central conditions and the molecular-weight
// fit, against worked values and against the fit's own rules, and the listing that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "console/console.h"
#include "crmath/crmath.h"
#include "listing/listing.h"
#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

// A Sun-like model at 32.6 light-years, m = 4.83, T = 5770 K, with the given chemistry.
description sunlike(short form, double x, double y, double z, double cz = 0.5) {
  description in = {};
  in.lightyears = 32.6;
  in.visualmag = 4.83;
  in.surfacetemp = 5770;
  in.sp.surftemp = 5770;
  in.sp.spectcode = 'G';
  in.sp.spectnumber = 2;
  std::strcpy(in.sp.starname, "Sunlike");
  in.starform = form;
  in.chem.x = x, in.chem.y = y, in.chem.z = z;
  in.chem.mu = molecularweight(x, y, z, cz);
  in.chem.xcno = xcno;
  return in;
}

// The listing of a run whose only model is m, as the console prints it.
std::string listingof(const model& m) {
  static run r;  // a run record is large: kept off the stack
  r = {};
  r.count = 1;
  r.models[0] = m;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (out == nullptr) return "open_memstream failed";
  console con = makeconsole(stdin, out);
  writelisting(con, r);
  std::fclose(out);
  std::string printed(text, size);
  std::free(text);
  return printed;
}

// Model records are large; each test keeps its own off the stack.
class ProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override { m_ = {}; }
  // Enters in and computes its luminosity, mass and radius and its central conditions.
  void throughcentral(const description& in) {
    m_ = {};
    m_.in = in;
    m_.lmr = luminositymassradiusof(in);
    m_.central = centralconditionsof(in, m_.lmr);
  }
  static model m_;
};
model ProcessingTest::m_;

TEST_F(ProcessingTest, LuminosityMassAndRadiusOfASunlikeModel) {
  m_.in = sunlike(0, 0.75, 0.23, 0.02);
  m_.lmr = luminositymassradiusof(m_.in);
  const luminositymassradius& r = m_.lmr;
  const struct {
    const char* name;
    double actual, expected;
  } cases[] = {
      {"BC", r.bolo, -0.06882418684426847},
      {"Mv", r.rawabsmag, 4.83},
      {"Mbol", r.bcabsmag, 4.761175813155732},
      {"L_bc", r.bclratio, 1.0000001720899383},
      {"L_raw", r.rawlratio, 0.9385780666814965},
      {"M_bc", r.bcmratiobest, 1.0000000504810562},
      {"M_raw", r.rawmratiobest, 0.981577140994813},
      {"R_bc", r.bcrratio, 1.0000000860449654},
      {"R_raw", r.rawrratio, 0.9688023878384572},
      {"rstar", r.xrstar, 6.960000598872958e8},
      {"mstar", r.xmstar, 1.989200100416917e30},
      {"lifetime", r.lifetime, 1.2879998433677961e10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;
  const std::string text = listingof(m_);
  EXPECT_NE(text.find("\nModel=0, Starname=Sunlike. Polytrope: n=3.\n"
                      "Spectral type = G2.0. Surface temp = 5.770000e+03 deg Kelvin.\n"),
            std::string::npos);
  EXPECT_NE(text.find("  MS Lifetime = 1.288000e+10 years.\n"), std::string::npos);
  EXPECT_NE(text.find("r = 3.260000e+01 light-years = 1.000000e+01 parsecs.\n"
                      "Radius = 6.960001e+08 meters. Mass = 1.989200e+30 kg.\n"),
            std::string::npos);
}

TEST_F(ProcessingTest, HotterStarAtSiriusDistance) {
  m_.in.lightyears = 8.6;
  m_.in.visualmag = -1.46;
  m_.in.surfacetemp = 9940;
  m_.in.sp.spectcode = 'A';
  m_.lmr = luminositymassradiusof(m_.in);
  EXPECT_EQ(m_.lmr.bolo, -0.30215915319193937);
  // Evaluated left to right as written; the last digits differ from a regrouped form.
  EXPECT_NEAR(m_.lmr.bclratio, 28.307121239334958, 2e-14);
  EXPECT_NEAR(m_.lmr.bcmratiobest, 2.6662492540342932, 1e-15);
  EXPECT_NEAR(m_.lmr.bcrratio, 1.7927788085931562, 1e-15);
  const std::string text = listingof(m_);
  EXPECT_NE(text.find("2.306609 < M/Msun < 3.047651,  3 < x < 4., with B.C.\n"), std::string::npos);
}

TEST_F(ProcessingTest, MassBoundsKeepTheirOrderBelowOneSolarLuminosity) {
  m_.in = sunlike(0, 0.75, 0.23, 0.02);
  m_.in.visualmag = 8;  // L < 1: the x = 4 value printed first is the larger
  m_.lmr = luminositymassradiusof(m_.in);
  const std::string text = listingof(m_);
  const double l = m_.lmr.bclratio;
  char line[128];
  std::snprintf(line, sizeof line, "%f < M/Msun < %f,  3 < x < 4., with B.C.\n",
                crexp(crlog10(l) * (2.302585 / 4)), crexp(crlog10(l) * (2.302585 / 3)));
  EXPECT_NE(text.find(line), std::string::npos);
  EXPECT_GT(crexp(crlog10(l) * (2.302585 / 4)), crexp(crlog10(l) * (2.302585 / 3)));
  EXPECT_EQ(m_.lmr.m4bc, crexp(crlog10(l) * (2.302585 / 4)));
  EXPECT_EQ(m_.lmr.m3bc, crexp(crlog10(l) * (2.302585 / 3)));
}

TEST_F(ProcessingTest, CentralConditionsByStructure) {
  description in = sunlike(0, 0.75, 0.23, 0.02);
  EXPECT_EQ(in.chem.mu, 0.5943536404160475);
  throughcentral(in);
  const centralconditions* cc = &m_.central;
  EXPECT_EQ(cc->avgdensity, 1408.5179925425473);
  EXPECT_EQ(cc->densitycentral, 76317.02613093656);
  EXPECT_EQ(cc->pressurecentral, 1.2499427785554746e16);
  EXPECT_EQ(cc->fbeta, 0.00039242093075650235);
  EXPECT_EQ(cc->beta, 0.9995999999998997);
  EXPECT_EQ(cc->pratio, 0.0004001600641260107);
  EXPECT_EQ(cc->tcasentered, 1.180501134674489e7);
  EXPECT_EQ(cc->omega, 5.6880677548497505e41);
  fusionstage(m_);
  assessmodel(m_);
  std::string text = listingof(m_);
  EXPECT_NE(text.find("Pradiation/Pgas = 4.001601e-04. Tcentral = 1.180501e+07 deg Kelvin.\n"
                      "Grav binding energy = 5.688068e+41 J. Not Pre-Supernova: M/Msun < 6.23.\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Central Radiation pressure"), std::string::npos);

  in.starform = 1;
  throughcentral(in);
  EXPECT_EQ(cc->densitycentral, 8438.022823104564);
  EXPECT_EQ(cc->pressurecentral, 8.62336489155617e14);
  EXPECT_EQ(cc->fbeta, 0.0008622536277927234);
  EXPECT_EQ(cc->beta, 1);
  EXPECT_EQ(cc->radiationfraction, 0);
  EXPECT_EQ(cc->pgas, cc->pressurecentral);
  EXPECT_EQ(cc->pradiation, 0);
  EXPECT_EQ(cc->pratio, 0);
  EXPECT_EQ(cc->tcasentered, 7.368982683630569e6);
  EXPECT_EQ(cc->centradpress, 7.435527661524712e11);
  EXPECT_EQ(cc->omega, 3.250324431342714e41);
  fusionstage(m_);
  assessmodel(m_);
  text = listingof(m_);
  EXPECT_NE(text.find("Central Radiation pressure = 7.435528e+11 Newtons/m**2.\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Beta = "), std::string::npos);
}

TEST_F(ProcessingTest, ProgenitorVerdictAtTheMassLimit) {
  const struct {
    double mass;
    bool progenitor;
    const char* verdict;
  } cases[] = {{6.23, false, "Not Pre-Supernova: M/Msun < 6.23.\n"},
               {6.2300001, true, "Pre-Supernova M/Msun > 6.23.\n"},
               {1.0, false, "Not Pre-Supernova: M/Msun < 6.23.\n"}};
  for (const auto& c : cases) {
    m_ = {};
    m_.in = sunlike(0, 0.75, 0.23, 0.02);
    m_.lmr = luminositymassradiusof(m_.in);
    m_.lmr.bcmratiobest = c.mass;
    m_.central = centralconditionsof(m_.in, m_.lmr);
    fusionstage(m_);
    assessmodel(m_);
    EXPECT_EQ(m_.progenitor, c.progenitor) << c.mass;
    const std::string text = listingof(m_);
    const std::size_t at = text.find("Grav binding energy = ");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at);
    const std::string tail = text.substr(at, end + 1 - at);
    ASSERT_GE(tail.size(), std::strlen(c.verdict));
    EXPECT_EQ(tail.substr(tail.size() - std::strlen(c.verdict)), c.verdict) << c.mass;
  }
}

TEST_F(ProcessingTest, FixedCompositionGetsOneIntegrationAndItsVerdict) {
  throughcentral(sunlike(0, 0.75, 0.23, 0.02));
  fusionstage(m_);
  EXPECT_FALSE(m_.fit.fitted);
  EXPECT_EQ(m_.chem.x, 0.75);
  EXPECT_EQ(m_.chem.mu, 0.5943536404160475);
  EXPECT_EQ(m_.tcfinal, m_.central.tcasentered);
  fusionluminosities once = {};
  static luminosityprofile profile;
  nuclearluminosity(m_.in.chem, 0, m_.central.densitycentral, m_.central.tcasentered, m_.lmr.xrstar,
                    once, profile);
  const double chiu = m_.fusion.chiu;
  EXPECT_EQ(chiu, once.chiu);
  EXPECT_EQ(m_.densityunderestimated, chiu < m_.lmr.bclratio);
  char line[128];
  std::snprintf(line, sizeof line, "P-P chain Lnuclear/Lsun=%e. Central density %s.\n", chiu,
                chiu < m_.lmr.bclratio ? "underestimated" : "overestimated");
  EXPECT_NE(listingof(m_).find(line), std::string::npos);

  // Equality is not underluminous.
  m_.lmr.bclratio = chiu;
  fusionstage(m_);
  EXPECT_FALSE(m_.densityunderestimated);
  std::snprintf(line, sizeof line, "P-P chain Lnuclear/Lsun=%e. Central density overestimated.\n",
                chiu);
  EXPECT_NE(listingof(m_).find(line), std::string::npos);
}

// The fit, replayed independently: every trial's composition, its central temperature and its
// deviation, and the trial that must win; and what the last trial's integration left.
struct trialrecord {
  double x, y, mu, tc, fbeta, chiu;
};
struct replay {
  trialrecord trials[20];
  fusionluminosities last;
  luminosityprofile lastprofile;
};

void replaytrials(const model& m, double cz, replay& out) {
  const double z = m.in.chem.z;
  double x = 1 - z - 0.001;
  const double deltax = x / 20;
  double mu = molecularweight(x, 0.001, z, cz);
  double tcentral = m.central.tcasentered;
  double fbeta = m.central.fbeta;
  const double p = m.central.pressurecentral, rhoc = m.central.densitycentral;
  for (int n = 0; n < 20; ++n) {
    const double y = n == 0 ? 0.001 : 1 - z - x;
    const composition chem = {x, y, z, mu, m.in.chem.xcno};
    nuclearluminosity(chem, m.in.starform, rhoc, tcentral, m.lmr.xrstar, out.last, out.lastprofile);
    out.trials[n] = {x, y, mu, tcentral, fbeta, out.last.chiu};
    x = x - deltax;
    mu = molecularweight(x, 1 - z - x, z, cz);
    const double q = mu * mh / k;
    fbeta = p * p * p / (rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
    tcentral = (mu * mh / (k * rhoc)) * findbeta(fbeta) * p;
  }
}

// Every structure, n = 4 (star files) included.
TEST_F(ProcessingTest, FitKeepsTheClosestTrialForEveryStructureAndMode) {
  const double cz[4] = {0, 0.5, 0.48214, 0.391};
  static replay r;
  for (short form = 0; form < 4; ++form) {
    for (short mode = 1; mode <= 3; ++mode) {
      SCOPED_TRACE(testing::Message() << "structure " << form << ", mode " << mode);
      description in = sunlike(form, 0.979, 0.001, 0.02, cz[mode]);
      in.varymu = mode;
      throughcentral(in);
      const double fbeta0 = m_.central.fbeta, beta0 = m_.central.beta;
      const double observed = m_.lmr.bclratio;

      replaytrials(m_, cz[mode], r);
      int best = 0;
      for (int n = 1; n < 20; ++n) {
        if (std::fabs(r.trials[n].chiu - observed) < std::fabs(r.trials[best].chiu - observed))
          best = n;
      }
      fusionstage(m_);

      EXPECT_TRUE(m_.fit.fitted);
      EXPECT_EQ(m_.fit.besttrial, best);
      EXPECT_EQ(m_.fit.deltax, (1 - 0.02 - 0.001) / 20);
      EXPECT_EQ(m_.chem.x, r.trials[best].x);
      EXPECT_EQ(m_.chem.mu, r.trials[best].mu);
      EXPECT_EQ(m_.chem.z, 0.02);
      EXPECT_EQ(m_.tcfinal, r.trials[best].tc);
      EXPECT_EQ(m_.fusion.chiu, r.trials[best].chiu);
      EXPECT_EQ(m_.fbeta, best == 0 ? fbeta0 : r.trials[best].fbeta);
      EXPECT_EQ(m_.beta, beta0);  // beta is kept from the central conditions, never refitted
      EXPECT_EQ(m_.fit.leasterror,
                std::sqrt((r.trials[best].chiu - observed) * (r.trials[best].chiu - observed)));
      EXPECT_EQ(m_.in.chem.x, 0.979);  // the entered composition stays as entered
      EXPECT_NEAR(m_.chem.x - 0.979, -(0.979 / 20) * best, 1e-15);
      EXPECT_NEAR(r.trials[19].x, 0.04895, 1e-15);
      EXPECT_NEAR(1 - 0.02 - r.trials[19].x, 0.93105, 1e-15);
    }
  }
}

// The unscreened luminosity and the profile tables keep the last trial's values.
TEST_F(ProcessingTest, FitLeavesUnsavedOutputsAtTheLastTrial) {
  description in = sunlike(0, 0.979, 0.001, 0.02);
  in.varymu = 1;
  throughcentral(in);
  static replay r;
  replaytrials(m_, 0.5, r);
  fusionstage(m_);
  EXPECT_NE(m_.fit.besttrial, 19);  // otherwise the last trial is the kept one anyway
  EXPECT_EQ(m_.fusion.unchiu, r.last.unchiu);
  for (int row = 0; row < integrationrows(0); ++row) {
    EXPECT_EQ(m_.profile.chiulum[row], r.lastprofile.chiulum[row]) << row;
    EXPECT_EQ(m_.profile.conveclum[row], r.lastprofile.conveclum[row]) << row;
  }
}

TEST_F(ProcessingTest, FitTieGoesToTheFirstTrial) {
  // An observed luminosity so large that every trial's deviation rounds to the same value.
  description in = sunlike(0, 0.979, 0.001, 0.02);
  in.varymu = 1;
  throughcentral(in);
  const double tc0 = m_.central.tcasentered;
  m_.lmr.bclratio = 1e25;
  fusionstage(m_);
  EXPECT_EQ(m_.chem.x, 0.979);
  EXPECT_EQ(m_.chem.y, 0.001);
  EXPECT_EQ(m_.tcfinal, tc0);
  EXPECT_EQ(m_.fit.besttrial, 0);
  EXPECT_EQ(m_.fit.leasterror, 1e25);
}

TEST_F(ProcessingTest, FitWithoutAnyWinnerRestoresTheFirstTrial) {
  for (double observed : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    description in = sunlike(2, 0.979, 0.001, 0.02, 0.391);
    in.varymu = 3;
    throughcentral(in);
    // Leftovers of an earlier computation in the record must not leak in.
    m_.chem = {123, 123, 123, 123, 123};
    m_.tcfinal = m_.fbeta = m_.beta = 123;
    m_.fit = {true, 7, 123, 123};
    const double tc0 = m_.central.tcasentered, fbeta0 = m_.central.fbeta;
    m_.lmr.bclratio = observed;
    fusionstage(m_);
    EXPECT_EQ(m_.chem.x, 0.979);
    EXPECT_EQ(m_.chem.y, 0.001);
    EXPECT_EQ(m_.chem.z, 0.02);
    EXPECT_EQ(m_.chem.mu, molecularweight(0.979, 0.001, 0.02, 0.391));
    EXPECT_EQ(m_.tcfinal, tc0);
    EXPECT_EQ(m_.fbeta, fbeta0);
    EXPECT_EQ(m_.beta, 1);
    EXPECT_EQ(m_.fit.besttrial, 0);
    EXPECT_EQ(m_.fit.leasterror, 1e30);
  }
}

TEST(Processing, MolecularWeightOfTheDialogueChoices) {
  const struct {
    double x, y, z, cz;
    const char* printed;
  } cases[] = {
      {0.75, 0.23, 0.02, 0.5, "0.594354"},     {0.63, 0.35, 0.02, 0.5, "0.652529"},
      {0.979, 0.001, 0.02, 0.5, "0.507937"},   {0.979, 0.001, 0.02, 0.48214, "0.508029"},
      {0.979, 0.001, 0.02, 0.391, "0.508500"},
  };
  for (const auto& c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", molecularweight(c.x, c.y, c.z, c.cz));
    EXPECT_STREQ(text, c.printed);
  }
}

}  // namespace
}  // namespace quelmar
