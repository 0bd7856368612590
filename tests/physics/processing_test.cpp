// The processing pass: luminosity, mass and radius, central conditions and the molecular-weight
// fit, against worked values and against the fit's own rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "console/console.h"
#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

// Runs the pass stages with console output captured in memory.
class ProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetstate();
    initpolytrope();
    out_ = open_memstream(&text_, &size_);
    setconsole(stdin, out_);
  }
  void TearDown() override {
    setconsole(stdin, stdout);
    std::fclose(out_);
    std::free(text_);
  }
  std::string printed() {
    std::fflush(out_);
    return std::string(text_, size_);
  }
  // A Sun-like model at 32.6 light-years, m = 4.83, T = 5770 K, with the given chemistry.
  void sunlike(int j, short form, double x, double y, double z, double cz = 0.5) {
    lightyears[j] = 32.6;
    visualmag[j] = 4.83;
    surfacetemp[j] = 5770;
    sp[j].surftemp = 5770;
    sp[j].spectcode = 'G';
    sp[j].spectnumber = 2;
    std::strcpy(sp[j].starname, "Sunlike");
    starform[j] = form;
    chemx[j] = x, chemy[j] = y, chemz[j] = z;
    chemmu[j] = molecularweight(x, y, z, cz);
    real_xcno[j] = xcno;
  }
  std::FILE* out_ = nullptr;
  char* text_ = nullptr;
  std::size_t size_ = 0;
};

TEST_F(ProcessingTest, LuminosityMassAndRadiusOfASunlikeModel) {
  sunlike(0, 0, 0.75, 0.23, 0.02);
  luminositymassradius(0);
  const struct {
    const char* name;
    double actual, expected;
  } cases[] = {
      {"BC", bolo[0], -0.06882418684426847},          {"Mv", rawabsmag[0], 4.83},
      {"Mbol", bcabsmag[0], 4.761175813155732},       {"L_bc", bclratio[0], 1.0000001720899383},
      {"L_raw", rawlratio[0], 0.9385780666814965},    {"M_bc", bcmratiobest[0], 1.0000000504810562},
      {"M_raw", rawmratiobest[0], 0.981577140994813}, {"R_bc", bcrratio[0], 1.0000000860449654},
      {"R_raw", rawrratio[0], 0.9688023878384572},    {"rstar", xrstar[0], 6.960000598872958e8},
      {"mstar", xmstar[0], 1.989200100416917e30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;
  const std::string text = printed();
  EXPECT_NE(text.find("\nModel=0, Starname=Sunlike. Polytrope: n=3.\n"
                      "Spectral type = G2.0. Surface temp = 5.770000e+03 deg Kelvin.\n"),
            std::string::npos);
  EXPECT_NE(text.find("  MS Lifetime = 1.288000e+10 years.\n"), std::string::npos);
  EXPECT_NE(text.find("r = 3.260000e+01 light-years = 1.000000e+01 parsecs.\n"
                      "Radius = 6.960001e+08 meters. Mass = 1.989200e+30 kg.\n"),
            std::string::npos);
}

TEST_F(ProcessingTest, HotterStarAtSiriusDistance) {
  lightyears[1] = 8.6;
  visualmag[1] = -1.46;
  surfacetemp[1] = 9940;
  sp[1].spectcode = 'A';
  luminositymassradius(1);
  EXPECT_EQ(bolo[1], -0.30215915319193937);
  // Evaluated left to right as written; the last digits differ from a regrouped form.
  EXPECT_NEAR(bclratio[1], 28.307121239334958, 2e-14);
  EXPECT_NEAR(bcmratiobest[1], 2.6662492540342932, 1e-15);
  EXPECT_NEAR(bcrratio[1], 1.7927788085931562, 1e-15);
  const std::string text = printed();
  EXPECT_NE(text.find("2.306609 < M/Msun < 3.047651,  3 < x < 4., with B.C.\n"), std::string::npos);
}

TEST_F(ProcessingTest, MassBoundsKeepTheirOrderBelowOneSolarLuminosity) {
  sunlike(0, 0, 0.75, 0.23, 0.02);
  visualmag[0] = 8;  // L < 1: the x = 4 value printed first is the larger
  luminositymassradius(0);
  const std::string text = printed();
  const double l = bclratio[0];
  char line[128];
  std::snprintf(line, sizeof line, "%f < M/Msun < %f,  3 < x < 4., with B.C.\n",
                std::exp(std::log10(l) * (2.302585 / 4)), std::exp(std::log10(l) * (2.302585 / 3)));
  EXPECT_NE(text.find(line), std::string::npos);
  EXPECT_GT(std::exp(std::log10(l) * (2.302585 / 4)), std::exp(std::log10(l) * (2.302585 / 3)));
}

TEST_F(ProcessingTest, CentralConditionsByStructure) {
  sunlike(0, 0, 0.75, 0.23, 0.02);
  luminositymassradius(0);
  EXPECT_EQ(chemmu[0], 0.5943536404160475);
  centralconditions(0);
  EXPECT_EQ(xavgdensity[0], 1408.5179925425473);
  EXPECT_EQ(xdensitycentral[0], 76317.02613093656);
  EXPECT_EQ(xpressurecentral[0], 1.2499427785554746e16);
  EXPECT_EQ(xfbeta[0], 0.00039242093075650235);
  EXPECT_EQ(xbeta[0], 0.9995999999998997);
  EXPECT_EQ(xpratio[0], 0.0004001600641260107);
  EXPECT_EQ(xtc[0], 1.180501134674489e7);
  EXPECT_EQ(xomega[0], 5.6880677548497505e41);
  std::string text = printed();
  EXPECT_NE(text.find("Pradiation/Pgas = 4.001601e-04. Tcentral = 1.180501e+07 deg Kelvin.\n"
                      "Grav binding energy = 5.688068e+41 J. Not Pre-Supernova: M/Msun < 6.23.\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Central Radiation pressure"), std::string::npos);

  starform[0] = 1;
  centralconditions(0);
  EXPECT_EQ(xdensitycentral[0], 8438.022823104564);
  EXPECT_EQ(xpressurecentral[0], 8.62336489155617e14);
  EXPECT_EQ(xfbeta[0], 0.0008622536277927234);
  EXPECT_EQ(xbeta[0], 1);
  EXPECT_EQ(xpgas[0], xpressurecentral[0]);
  EXPECT_EQ(xpradiation[0], 0);
  EXPECT_EQ(xpratio[0], 0);
  EXPECT_EQ(xtc[0], 7.368982683630569e6);
  EXPECT_EQ(xomega[0], 3.250324431342714e41);
  text = printed();
  EXPECT_NE(text.find("Central Radiation pressure = 7.435528e+11 Newtons/m**2.\n"),
            std::string::npos);
}

TEST_F(ProcessingTest, ProgenitorVerdictAtTheMassLimit) {
  const struct {
    double mass;
    const char* verdict;
  } cases[] = {{6.23, "Not Pre-Supernova: M/Msun < 6.23.\n"},
               {6.2300001, "Pre-Supernova M/Msun > 6.23.\n"},
               {1.0, "Not Pre-Supernova: M/Msun < 6.23.\n"}};
  for (const auto& c : cases) {
    sunlike(0, 0, 0.75, 0.23, 0.02);
    luminositymassradius(0);
    bcmratiobest[0] = c.mass;
    const std::size_t before = printed().size();
    centralconditions(0);
    const std::string tail = printed().substr(before);
    EXPECT_EQ(tail.substr(tail.size() - std::strlen(c.verdict)), c.verdict) << c.mass;
  }
}

TEST_F(ProcessingTest, FixedCompositionGetsOneIntegrationAndItsVerdict) {
  sunlike(0, 0, 0.75, 0.23, 0.02);
  luminositymassradius(0);
  centralconditions(0);
  fusionluminosity(0);
  EXPECT_EQ(chemx[0], 0.75);
  EXPECT_EQ(chemmu[0], 0.5943536404160475);
  const double chiu = chiuluminosity[0];
  char line[128];
  std::snprintf(line, sizeof line, "P-P chain Lnuclear/Lsun=%e. Central density %s.\n", chiu,
                chiu < bclratio[0] ? "underestimated" : "overestimated");
  EXPECT_NE(printed().find(line), std::string::npos);

  // Equality is not underluminous.
  bclratio[0] = chiu;
  fusionluminosity(0);
  std::snprintf(line, sizeof line, "P-P chain Lnuclear/Lsun=%e. Central density overestimated.\n",
                chiu);
  EXPECT_NE(printed().find(line), std::string::npos);
}

// The fit, replayed independently: every trial's composition, its central temperature and its
// deviation, and the trial that must win.
struct trialrecord {
  double x, y, mu, tc, fbeta, chiu;
};

void replaytrials(int j, double cz, trialrecord trials[20]) {
  const double z = chemz[j];
  double x = 1 - z - 0.001;
  const double deltax = x / 20;
  double mu = molecularweight(x, 0.001, z, cz);
  double tcentral = xtc[j];
  double fbeta = xfbeta[j];
  const double savedtc = xtc[j];
  for (int n = 0; n < 20; ++n) {
    const double y = n == 0 ? 0.001 : 1 - z - x;
    chemx[j] = x, chemy[j] = y, chemmu[j] = mu, xtc[j] = tcentral;
    nuclearluminosity(j);
    trials[n] = {x, y, mu, tcentral, fbeta, chiuluminosity[j]};
    x = x - deltax;
    mu = molecularweight(x, 1 - z - x, z, cz);
    const double q = mu * mh / k;
    const double p = xpressurecentral[j], rhoc = xdensitycentral[j];
    fbeta = p * p * p / (rhoc * rhoc * rhoc * rhoc) * q * q * q * q * (a / 3);
    tcentral = (mu * mh / (k * rhoc)) * findbeta(fbeta) * p;
  }
  xtc[j] = savedtc;
}

TEST_F(ProcessingTest, FitKeepsTheClosestTrialForEveryStructureAndMode) {
  const double cz[4] = {0, 0.5, 0.48214, 0.391};
  for (short form = 0; form < 3; ++form) {
    for (short mode = 1; mode <= 3; ++mode) {
      SCOPED_TRACE(testing::Message() << "structure " << form << ", mode " << mode);
      sunlike(1, form, 0.979, 0.001, 0.02, cz[mode]);
      varymu[1] = mode;
      luminositymassradius(1);
      centralconditions(1);
      const double fbeta0 = xfbeta[1], beta0 = xbeta[1];

      trialrecord trials[20];
      chemy[1] = 0.001;
      replaytrials(1, cz[mode], trials);
      int best = 0;
      for (int n = 1; n < 20; ++n) {
        if (std::fabs(trials[n].chiu - bclratio[1]) < std::fabs(trials[best].chiu - bclratio[1]))
          best = n;
      }
      chemx[1] = 0.979, chemy[1] = 0.001, chemmu[1] = molecularweight(0.979, 0.001, 0.02, cz[mode]);
      fusionluminosity(1);

      EXPECT_EQ(chemx[1], trials[best].x);
      EXPECT_EQ(chemmu[1], trials[best].mu);
      EXPECT_EQ(chemz[1], 0.02);
      EXPECT_EQ(xtc[1], trials[best].tc);
      EXPECT_EQ(chiuluminosity[1], trials[best].chiu);
      EXPECT_EQ(xfbeta[1], best == 0 ? fbeta0 : trials[best].fbeta);
      EXPECT_EQ(xbeta[1], beta0);  // beta is saved and restored, never refitted
      EXPECT_EQ(leasterror,
                std::sqrt((trials[best].chiu - bclratio[1]) * (trials[best].chiu - bclratio[1])));
      EXPECT_EQ(vmui, 20);
      // The unscreened luminosity and the profile tables keep the last trial's values.
      EXPECT_NEAR(chemx[1] - 0.979, -(0.979 / 20) * best, 1e-15);
      EXPECT_NEAR(trials[19].x, 0.04895, 1e-15);
      EXPECT_NEAR(1 - 0.02 - trials[19].x, 0.93105, 1e-15);
    }
  }
}

TEST_F(ProcessingTest, FitLeavesUnsavedOutputsAtTheLastTrial) {
  sunlike(0, 0, 0.979, 0.001, 0.02);
  varymu[0] = 1;
  luminositymassradius(0);
  centralconditions(0);
  trialrecord trials[20];
  replaytrials(0, 0.5, trials);
  const double lastunchiu = unchiuluminosity[0];
  const double lastrow = chiulum[0][10];
  chemx[0] = 0.979, chemy[0] = 0.001, chemmu[0] = molecularweight(0.979, 0.001, 0.02, 0.5);
  fusionluminosity(0);
  EXPECT_EQ(unchiuluminosity[0], lastunchiu);
  EXPECT_EQ(chiulum[0][10], lastrow);
}

TEST_F(ProcessingTest, FitTieGoesToTheFirstTrial) {
  // An observed luminosity so large that every trial's deviation rounds to the same value.
  sunlike(0, 0, 0.979, 0.001, 0.02);
  varymu[0] = 1;
  luminositymassradius(0);
  centralconditions(0);
  const double tc0 = xtc[0];
  bclratio[0] = 1e25;
  fusionluminosity(0);
  EXPECT_EQ(chemx[0], 0.979);
  EXPECT_EQ(chemy[0], 0.001);
  EXPECT_EQ(xtc[0], tc0);
  EXPECT_EQ(leasterror, 1e25);
}

TEST_F(ProcessingTest, FitWithoutAnyWinnerRestoresTheFirstTrial) {
  for (double observed : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    sunlike(2, 2, 0.979, 0.001, 0.02, 0.391);
    varymu[2] = 3;
    luminositymassradius(2);
    centralconditions(2);
    savex = savey = savemu = savextc = 123;  // leftovers of an earlier fit must not leak in
    const double tc0 = xtc[2], fbeta0 = xfbeta[2];
    bclratio[2] = observed;
    fusionluminosity(2);
    EXPECT_EQ(chemx[2], 0.979);
    EXPECT_EQ(chemy[2], 0.001);
    EXPECT_EQ(chemmu[2], molecularweight(0.979, 0.001, 0.02, 0.391));
    EXPECT_EQ(xtc[2], tc0);
    EXPECT_EQ(xfbeta[2], fbeta0);
    EXPECT_EQ(leasterror, 1e30);
  }
}

TEST_F(ProcessingTest, MolecularWeightOfTheDialogueChoices) {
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
