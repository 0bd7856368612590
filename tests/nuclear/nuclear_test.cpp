// Energy-generation rates, opacity, shell sums and the fusion integration's invariants.
#include "nuclear/nuclear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "console/console.h"
#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

void setcomposition(int j, double x, double y, double z) {
  chemx[j] = x, chemy[j] = y, chemz[j] = z;
  real_xcno[j] = xcno;
}

TEST(Rates, AtTheSolarCentre) {
  resetstate();
  setcomposition(0, 0.7, 0.28, 0.02);
  const double ro = 1.5e5, t = 1.5e7;
  const struct {
    const char* name;
    double actual, expected, tolerance;
  } cases[] = {
      {"Phillips", phillipsrate(ro, t, 0), 3.535e-3, 5e-7},
      {"Schwarzschild", schwarzrate(ro, t, 0), 3.373e-3, 5e-7},
      {"Chiu unscreened", chiurate(ro, t, 0), 5.550e-3, 5e-7},
      {"screen", screen(ro, t), 1 + 0.25 * std::sqrt(1.5e5) * std::pow(15.0, -1.5), 1e-12},
      {"Chiu screened", screen(ro, t) * chiurate(ro, t, 0), 1.480e-2, 5e-6},
      {"opacity", opacity(ro, t, 0), 41.75, 5e-3},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.name;
  EXPECT_EQ(phillipsrate(ro, t, 0), 9.5e-37 * 0.7 * 0.7 * ro * t * t * t * t);
}

TEST(Rates, ClaytonFactorAndBranching) {
  resetstate();
  setcomposition(0, 0.75, 0.23, 0.02);
  const double ro = 1.5e5, t = 1.5e7;
  const double vt = std::cbrt(1e6 / t);
  const double alpha = std::exp(-100 * vt) * 1.2e17 * (0.23 / 0.75) * (0.23 / 0.75);
  EXPECT_NEAR(alpha, 0.0277, 5e-4);
  EXPECT_NEAR(psi(alpha, ro, t, 0), 1.178, 1e-3);
  EXPECT_NEAR(clay(t, ro, 0), 1.308, 1e-3);
  setcomposition(0, 0.979, 0.001, 0.02);
  EXPECT_NEAR(clay(t, ro, 0), 1.091, 1e-3);
}

TEST(Rates, LimitsWhereTheFormulasHaveNoValue) {
  resetstate();
  setcomposition(0, 0.75, 0.0, 0.25);
  EXPECT_EQ(psi(0, 1e5, 1e7, 0), 0.981);       // no helium: alpha = 0
  EXPECT_EQ(psi(1e-320, 1e5, 1e7, 0), 0.981);  // 2/alpha overflows
  setcomposition(1, 0.0, 0.98, 0.02);
  EXPECT_EQ(clay(1e7, 1e5, 1), 0.0);  // no hydrogen
  EXPECT_EQ(claytonrate(1e5, 1e7, 1), 0.0);
  setcomposition(2, 1e-200, 0.98, 0.02);
  EXPECT_EQ(clay(1.5e7, 1e5, 2), 0.0);  // alpha overflows
  // Cool outer layers: the exponentials underflow and every rate stays finite.
  setcomposition(0, 0.75, 0.23, 0.02);
  for (double t : {2900.0, 1000.0, 10.0}) {
    EXPECT_TRUE(std::isfinite(clay(t, 10.0, 0))) << t;
    EXPECT_TRUE(std::isfinite(claytonrate(10.0, t, 0))) << t;
    EXPECT_TRUE(std::isfinite(heliumrate(10.0, t, 0))) << t;
    EXPECT_TRUE(std::isfinite(cnorate(10.0, t, 0))) << t;
  }
}

TEST(Rates, ScreeningAlwaysRaisesTheRate) {
  for (double ro : {1e-3, 1.0, 1e5}) {
    for (double t : {1e5, 1.5e7, 1e9})
      EXPECT_GT(screen(ro, t), 1.0) << ro << " " << t;
  }
}

TEST(Opacity, TermsVanishWithTheirAbundances) {
  resetstate();
  setcomposition(0, 0.7, 0.28, 0.0);  // no bound-free term
  setcomposition(1, 0.0, 0.0, 1.0);   // no free-free term
  const double ro = 1e5, t = 1e7;
  const double s = std::sqrt(t);
  const double v = s * s * s * s * s * s * s;
  EXPECT_EQ(opacity(ro, t, 0), 0.98 * 3.68e21 * (ro / v) + 1.7 * 0.02);
  EXPECT_EQ(opacity(ro, t, 1), 4.34e24 * 1.0 * (ro / v) / (std::sqrt(ro) * 10.0) + 0.02);
  EXPECT_NEAR(opacity(ro, 1e12, 0), 0.02 * 1.7, 1e-6);  // hot: electron scattering remains
}

TEST(LumShell, TrapezoidOnTheMidRadiusVolume) {
  EXPECT_EQ(lumshell(1e8, 2e8, 1e-3, 5e-4, 1e5, 5e4, 0), 1.767144375e27);
  EXPECT_EQ(lumshell(3e8, 3e8, 1e-3, 5e-4, 1e5, 5e4, 42.0), 42.0);
  const double dv = 4 * pi * 1.5e8 * 1.5e8 * 1e8;
  EXPECT_EQ(lumshell(1e8, 2e8, 2e-3, 2e-3, 1e5, 1e5, 7.0), 7.0 + 2e-3 * 1e5 * dv);
}

// Models of every structure, processed as the dialogue would leave them.
class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetstate();
    initpolytrope();
    std::FILE* devnull = std::fopen("/dev/null", "w");
    ASSERT_NE(devnull, nullptr);
    setconsole(stdin, devnull);
    devnull_ = devnull;
  }
  void TearDown() override {
    setconsole(stdin, stdout);
    std::fclose(devnull_);
  }
  // A model with the given structure and composition, through the central conditions.
  void model(int j, short form, double x, double y, double z, double ly = 32.6, double m = 4.83,
             double temp = 5770) {
    lightyears[j] = ly, visualmag[j] = m, surfacetemp[j] = temp;
    starform[j] = form;
    setcomposition(j, x, y, z);
    chemmu[j] = molecularweight(x, y, z, 0.5);
    luminositymassradius(j);
    centralconditions(j);
  }
  std::FILE* devnull_ = nullptr;
};

TEST_F(IntegrationTest, ProfileInvariantsForEveryStructure) {
  const int rows[4] = {26, 21, 33, 32};
  for (short form = 0; form < 4; ++form) {
    SCOPED_TRACE(testing::Message() << "structure " << form);
    model(0, form, 0.75, 0.23, 0.02, 8.6, -1.46, 9940);
    for (int row = 0; row < profilerows; ++row)
      chiulum[0][row] = -7.0;
    nuclearluminosity(0);
    const int L = rows[form];
    for (int row = 1; row < L; ++row)
      EXPECT_GE(chiulum[0][row], chiulum[0][row - 1]) << row;
    EXPECT_EQ(chiulum[0][L - 1], chiuluminosity[0]);
    for (int row = L; row < profilerows; ++row)
      EXPECT_EQ(chiulum[0][row], -7.0) << row;
    for (int row = 0; row < L; ++row) {
      const double sum = radequilum[0][row] + conduclum[0][row] + conveclum[0][row];
      EXPECT_NEAR(sum, chiulum[0][row], 1e-12 * std::fabs(chiulum[0][row]) + 1e-300) << row;
      EXPECT_GT(radequilum[0][row], 0) << row;
      EXPECT_GT(conduclum[0][row], 0) << row;
    }
    EXPECT_GE(chiuluminosity[0], unchiuluminosity[0]);
    EXPECT_GT(unchiuluminosity[0], 0);
    const double all[7] = {phillipsluminosity[0], schwarzluminosity[0], chiuluminosity[0],
                           unchiuluminosity[0],   claytonluminosity[0], cnoluminosity[0],
                           heliumluminosity[0]};
    for (double lum : all)
      EXPECT_TRUE(std::isfinite(lum) && lum >= 0);
  }
}

TEST_F(IntegrationTest, SolarModelLuminosities) {
  model(0, 0, 0.75, 0.23, 0.02);
  nuclearluminosity(0);
  const struct {
    const char* name;
    double actual, expected;
  } cases[] = {
      {"Phillips", phillipsluminosity[0], 4.964457e-01},
      {"CNO", cnoluminosity[0], 1.250056e-04},
      {"Schwarzschild", schwarzluminosity[0], 4.282453e-01},
      {"Chiu screened", chiuluminosity[0], 1.903270e+00},
      {"Chiu unscreened", unchiuluminosity[0], 7.041975e-01},
      {"Clayton", claytonluminosity[0], 4.368872e-01},
      {"helium", heliumluminosity[0], 7.752384e-150},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.actual / c.expected, 1.0, 1e-6) << c.name;
}

TEST_F(IntegrationTest, OneModelsCallLeavesTheOthersAlone) {
  model(0, 0, 0.75, 0.23, 0.02);
  model(1, 1, 0.63, 0.35, 0.02, 8.6, -1.46, 9940);
  model(2, 2, 0.7, 0.28, 0.02, 900, 0.14, 13400);
  nuclearluminosity(0);
  nuclearluminosity(2);
  double before[3][7];
  auto snapshot = [](double out[3][7]) {
    for (int j = 0; j < 3; ++j) {
      const double v[7] = {phillipsluminosity[j], schwarzluminosity[j], chiuluminosity[j],
                           unchiuluminosity[j],   claytonluminosity[j], cnoluminosity[j],
                           heliumluminosity[j]};
      std::memcpy(out[j], v, sizeof v);
    }
  };
  snapshot(before);
  double rows0[profilerows], rows2[profilerows];
  std::memcpy(rows0, conveclum[0], sizeof rows0);
  std::memcpy(rows2, conveclum[2], sizeof rows2);
  nuclearluminosity(1);
  double after[3][7];
  snapshot(after);
  EXPECT_EQ(std::memcmp(before[0], after[0], sizeof before[0]), 0);
  EXPECT_EQ(std::memcmp(before[2], after[2], sizeof before[2]), 0);
  EXPECT_EQ(std::memcmp(rows0, conveclum[0], sizeof rows0), 0);
  EXPECT_EQ(std::memcmp(rows2, conveclum[2], sizeof rows2), 0);

  // The same inputs give the same outputs, bit for bit.
  const double first = chiuluminosity[1], firstrow = radequilum[1][7];
  nuclearluminosity(1);
  EXPECT_EQ(chiuluminosity[1], first);
  EXPECT_EQ(radequilum[1][7], firstrow);
}

TEST_F(IntegrationTest, MissingIngredientsGiveZeroLuminosities) {
  model(0, 0, 0.75, 0.23, 0.02);
  real_xcno[0] = 0;
  nuclearluminosity(0);
  EXPECT_EQ(cnoluminosity[0], 0);
  model(1, 1, 0.98, 0.0, 0.02);
  nuclearluminosity(1);
  EXPECT_EQ(heliumluminosity[1], 0);
}

TEST_F(IntegrationTest, ExtremeCompositionsStayFinite) {
  const struct {
    double x, y, z;
  } compositions[] = {{0, 0.98, 0.02},      {0.98, 0, 0.02}, {1, 0, 0},
                      {1.499, 0.001, -0.5}, {0, 0, 1},       {0.979, 0.001, 0.02}};
  for (short form = 0; form < 4; ++form) {
    for (const auto& c : compositions) {
      SCOPED_TRACE(testing::Message() << "structure " << form << " X=" << c.x << " Y=" << c.y);
      model(0, form, c.x, c.y, c.z);
      nuclearluminosity(0);
      const double all[7] = {phillipsluminosity[0], schwarzluminosity[0], chiuluminosity[0],
                             unchiuluminosity[0],   claytonluminosity[0], cnoluminosity[0],
                             heliumluminosity[0]};
      for (double lum : all)
        EXPECT_TRUE(std::isfinite(lum));
      for (int row = 0; row < looplimset(0); ++row) {
        EXPECT_TRUE(std::isfinite(chiulum[0][row]) && std::isfinite(conveclum[0][row])) << row;
      }
    }
  }
}

TEST_F(IntegrationTest, CoolStarsOuterStepsStayFinite) {
  // An n = 3.5 star with a central temperature near 4e6 K: its last step lies near 2,900 K.
  model(0, 2, 0.75, 0.23, 0.02, 11.1, 5.3, 4400);
  xtc[0] = 4e6;
  nuclearluminosity(0);
  EXPECT_TRUE(std::isfinite(claytonluminosity[0]));
  EXPECT_TRUE(std::isfinite(chiuluminosity[0]));
  EXPECT_GT(claytonluminosity[0], 0);
}

}  // namespace
}  // namespace quelmar
