// Energy-generation rates, opacity, shell sums and the fusion integration's invariants.
#include "nuclear/nuclear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

// A composition of the given mass fractions with the default CNO fraction.
composition chemof(double x, double y, double z) {
  return {x, y, z, 0.0, xcno};
}

TEST(Rates, AtTheSolarCentre) {
  const composition c0 = chemof(0.7, 0.28, 0.02);
  const double ro = 1.5e5, t = 1.5e7;
  const struct {
    const char* name;
    double actual, expected, tolerance;
  } cases[] = {
      {"Phillips", phillipsrate(ro, t, c0), 3.535e-3, 5e-7},
      {"Schwarzschild", schwarzrate(ro, t, c0), 3.373e-3, 5e-7},
      {"Chiu unscreened", chiurate(ro, t, c0), 5.550e-3, 5e-7},
      {"screen", screen(ro, t), 1 + 0.25 * std::sqrt(1.5e5) * std::pow(15.0, -1.5), 1e-12},
      {"Chiu screened", screen(ro, t) * chiurate(ro, t, c0), 1.480e-2, 5e-6},
      {"opacity", opacity(ro, t, c0), 41.75, 5e-3},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.name;
  EXPECT_EQ(phillipsrate(ro, t, c0), 9.5e-37 * 0.7 * 0.7 * ro * t * t * t * t);
}

TEST(Rates, ClaytonFactorAndBranching) {
  const composition c0 = chemof(0.75, 0.23, 0.02);
  const double ro = 1.5e5, t = 1.5e7;
  const double vt = std::cbrt(1e6 / t);
  const double alpha = std::exp(-100 * vt) * 1.2e17 * (0.23 / 0.75) * (0.23 / 0.75);
  EXPECT_NEAR(alpha, 0.0277, 5e-4);
  EXPECT_NEAR(psi(alpha, ro, t, c0), 1.178, 1e-3);
  EXPECT_NEAR(clay(t, ro, c0), 1.308, 1e-3);
  EXPECT_NEAR(clay(t, ro, chemof(0.979, 0.001, 0.02)), 1.091, 1e-3);
}

TEST(Rates, LimitsWhereTheFormulasHaveNoValue) {
  const composition nohelium = chemof(0.75, 0.0, 0.25);
  EXPECT_EQ(psi(0, 1e5, 1e7, nohelium), 0.981);       // no helium: alpha = 0
  EXPECT_EQ(psi(1e-320, 1e5, 1e7, nohelium), 0.981);  // 2/alpha overflows
  const composition nohydrogen = chemof(0.0, 0.98, 0.02);
  EXPECT_EQ(clay(1e7, 1e5, nohydrogen), 0.0);  // no hydrogen
  EXPECT_EQ(claytonrate(1e5, 1e7, nohydrogen), 0.0);
  EXPECT_EQ(clay(1.5e7, 1e5, chemof(1e-200, 0.98, 0.02)), 0.0);  // alpha overflows
  // Cool outer layers: the exponentials underflow and every rate stays finite.
  const composition c0 = chemof(0.75, 0.23, 0.02);
  for (double t : {2900.0, 1000.0, 10.0}) {
    EXPECT_TRUE(std::isfinite(clay(t, 10.0, c0))) << t;
    EXPECT_TRUE(std::isfinite(claytonrate(10.0, t, c0))) << t;
    EXPECT_TRUE(std::isfinite(heliumrate(10.0, t, c0))) << t;
    EXPECT_TRUE(std::isfinite(cnorate(10.0, t, c0))) << t;
  }
}

TEST(Rates, ScreeningAlwaysRaisesTheRate) {
  for (double ro : {1e-3, 1.0, 1e5}) {
    for (double t : {1e5, 1.5e7, 1e9})
      EXPECT_GT(screen(ro, t), 1.0) << ro << " " << t;
  }
}

TEST(Opacity, TermsVanishWithTheirAbundances) {
  const composition c0 = chemof(0.7, 0.28, 0.0);  // no bound-free term
  const composition c1 = chemof(0.0, 0.0, 1.0);   // no free-free term
  const double ro = 1e5, t = 1e7;
  const double s = std::sqrt(t);
  const double v = s * s * s * s * s * s * s;
  EXPECT_EQ(opacity(ro, t, c0), 0.98 * 3.68e21 * (ro / v) + 1.7 * 0.02);
  EXPECT_EQ(opacity(ro, t, c1), 4.34e24 * 1.0 * (ro / v) / (std::sqrt(ro) * 10.0) + 0.02);
  EXPECT_NEAR(opacity(ro, 1e12, c0), 0.02 * 1.7, 1e-6);  // hot: electron scattering remains
}

TEST(LumShell, TrapezoidOnTheMidRadiusVolume) {
  EXPECT_EQ(lumshell(1e8, 2e8, 1e-3, 5e-4, 1e5, 5e4, 0), 1.767144375e27);
  EXPECT_EQ(lumshell(3e8, 3e8, 1e-3, 5e-4, 1e5, 5e4, 42.0), 42.0);
  const double dv = 4 * pi * 1.5e8 * 1.5e8 * 1e8;
  EXPECT_EQ(lumshell(1e8, 2e8, 2e-3, 2e-3, 1e5, 1e5, 7.0), 7.0 + 2e-3 * 1e5 * dv);
}

// Models of every structure, processed as the dialogue would leave them, through the central
// conditions: the fusion stage starts from the entered composition and central temperature.
class IntegrationTest : public ::testing::Test {
 protected:
  // A model with the given structure and composition.
  static void setmodel(model& m, short form, double x, double y, double z, double ly = 32.6,
                       double mag = 4.83, double temp = 5770) {
    m = {};
    m.in.lightyears = ly, m.in.visualmag = mag, m.in.surfacetemp = temp;
    m.in.starform = form;
    m.in.chem = chemof(x, y, z);
    m.in.chem.mu = molecularweight(x, y, z, 0.5);
    m.lmr = luminositymassradiusof(m.in);
    m.central = centralconditionsof(m.in, m.lmr);
    m.chem = m.in.chem;
    m.tcfinal = m.central.tcasentered;
  }
  // The fusion integration of m into its luminosities and profile.
  static void integrate(model& m) {
    nuclearluminosity(m.chem, m.in.starform, m.central.densitycentral, m.tcfinal, m.lmr.xrstar,
                      m.fusion, m.profile);
  }
  static void expectallfinite(const fusionluminosities& f, bool nonnegative) {
    const double all[7] = {f.phillips, f.schwarz, f.chiu, f.unchiu, f.clayton, f.cno, f.helium};
    for (double lum : all) {
      EXPECT_TRUE(std::isfinite(lum)) << lum;
      if (nonnegative) {
        EXPECT_GE(lum, 0);
      }
    }
  }
  run models = {};
};

TEST_F(IntegrationTest, ProfileInvariantsForEveryStructure) {
  const int rows[4] = {26, 21, 33, 32};
  model& m = models.models[0];
  for (short form = 0; form < 4; ++form) {
    SCOPED_TRACE(testing::Message() << "structure " << form);
    setmodel(m, form, 0.75, 0.23, 0.02, 8.6, -1.46, 9940);
    for (int row = 0; row < profilerows; ++row)
      m.profile.chiulum[row] = -7.0;
    integrate(m);
    const luminosityprofile& p = m.profile;
    const int L = rows[form];
    EXPECT_EQ(integrationrows(form), L);
    for (int row = 1; row < L; ++row)
      EXPECT_GE(p.chiulum[row], p.chiulum[row - 1]) << row;
    EXPECT_EQ(p.chiulum[L - 1], m.fusion.chiu);
    for (int row = L; row < profilerows; ++row)
      EXPECT_EQ(p.chiulum[row], -7.0) << row;
    for (int row = 0; row < L; ++row) {
      const double sum = p.radequilum[row] + p.conduclum[row] + p.conveclum[row];
      EXPECT_NEAR(sum, p.chiulum[row], 1e-12 * std::fabs(p.chiulum[row]) + 1e-300) << row;
      EXPECT_GT(p.radequilum[row], 0) << row;
      EXPECT_GT(p.conduclum[row], 0) << row;
    }
    EXPECT_GE(m.fusion.chiu, m.fusion.unchiu);
    EXPECT_GT(m.fusion.unchiu, 0);
    expectallfinite(m.fusion, true);
  }
}

TEST_F(IntegrationTest, SolarModelLuminosities) {
  model& m = models.models[0];
  setmodel(m, 0, 0.75, 0.23, 0.02);
  integrate(m);
  const fusionluminosities& f = m.fusion;
  const struct {
    const char* name;
    double actual, expected;
  } cases[] = {
      {"Phillips", f.phillips, 4.964457e-01},      {"CNO", f.cno, 1.250056e-04},
      {"Schwarzschild", f.schwarz, 4.282453e-01},  {"Chiu screened", f.chiu, 1.903270e+00},
      {"Chiu unscreened", f.unchiu, 7.041975e-01}, {"Clayton", f.clayton, 4.368872e-01},
      {"helium", f.helium, 7.752384e-150},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.actual / c.expected, 1.0, 1e-6) << c.name;
}

TEST_F(IntegrationTest, OneModelsCallLeavesTheOthersAlone) {
  model* m = models.models;
  setmodel(m[0], 0, 0.75, 0.23, 0.02);
  setmodel(m[1], 1, 0.63, 0.35, 0.02, 8.6, -1.46, 9940);
  setmodel(m[2], 2, 0.7, 0.28, 0.02, 900, 0.14, 13400);
  integrate(m[0]);
  integrate(m[2]);
  run before;
  std::memcpy(&before, &models, sizeof models);
  integrate(m[1]);
  EXPECT_EQ(std::memcmp(&before.models[0], &m[0], sizeof m[0]), 0);
  EXPECT_EQ(std::memcmp(&before.models[2], &m[2], sizeof m[2]), 0);

  // The same inputs give the same outputs, bit for bit.
  const double first = m[1].fusion.chiu, firstrow = m[1].profile.radequilum[7];
  integrate(m[1]);
  EXPECT_EQ(m[1].fusion.chiu, first);
  EXPECT_EQ(m[1].profile.radequilum[7], firstrow);
}

TEST_F(IntegrationTest, MissingIngredientsGiveZeroLuminosities) {
  model& m = models.models[0];
  setmodel(m, 0, 0.75, 0.23, 0.02);
  m.chem.xcno = 0;
  integrate(m);
  EXPECT_EQ(m.fusion.cno, 0);
  setmodel(m, 1, 0.98, 0.0, 0.02);
  integrate(m);
  EXPECT_EQ(m.fusion.helium, 0);
}

TEST_F(IntegrationTest, ExtremeCompositionsStayFinite) {
  const struct {
    double x, y, z;
  } compositions[] = {{0, 0.98, 0.02},      {0.98, 0, 0.02}, {1, 0, 0},
                      {1.499, 0.001, -0.5}, {0, 0, 1},       {0.979, 0.001, 0.02}};
  model& m = models.models[0];
  for (short form = 0; form < 4; ++form) {
    for (const auto& c : compositions) {
      SCOPED_TRACE(testing::Message() << "structure " << form << " X=" << c.x << " Y=" << c.y);
      setmodel(m, form, c.x, c.y, c.z);
      integrate(m);
      expectallfinite(m.fusion, false);
      for (int row = 0; row < integrationrows(form); ++row) {
        EXPECT_TRUE(std::isfinite(m.profile.chiulum[row]) &&
                    std::isfinite(m.profile.conveclum[row]))
            << row;
      }
    }
  }
}

TEST_F(IntegrationTest, CoolStarsOuterStepsStayFinite) {
  // An n = 3.5 star with a central temperature near 4e6 K: its last step lies near 2,900 K.
  model& m = models.models[0];
  setmodel(m, 2, 0.75, 0.23, 0.02, 11.1, 5.3, 4400);
  m.tcfinal = 4e6;
  integrate(m);
  EXPECT_TRUE(std::isfinite(m.fusion.clayton));
  EXPECT_TRUE(std::isfinite(m.fusion.chiu));
  EXPECT_GT(m.fusion.clayton, 0);
}

}  // namespace
}  // namespace quelmar
