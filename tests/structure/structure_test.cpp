// Lane-Emden tables, row counts and the step values of a model.
#include "structure/structure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/state.h"

namespace quelmar {
namespace {

class StructureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetstate();
    initpolytrope();
  }
};

TEST_F(StructureTest, TablesHoldTheirEntries) {
  EXPECT_EQ(xtheta[11], 0.7839767);
  EXPECT_EQ(zxtheta[11], 0.8129248);
  EXPECT_EQ(xtheta[21], 0.0326172);
  EXPECT_EQ(yxtheta[33], 0.0007335955);
  EXPECT_EQ(theta[27], 0.01785659);
  EXPECT_EQ(xr[27], 6.5);
  EXPECT_EQ(xxr[22], 3.65375);
  EXPECT_EQ(yxr[34], 9.53581);
  EXPECT_EQ(zxr[35], 14.97155);
  EXPECT_EQ(zxr[34], 10.0);
  EXPECT_EQ(xr[3], 0.3);  // the nearest double to 0.3, not 0.1 + 0.1 + 0.1
  EXPECT_EQ(xxr[11], 1.2);
  EXPECT_EQ(yxr[21], 3.5);
  EXPECT_EQ(xtheta[22], 0.0);
  EXPECT_EQ(yxtheta[34], 0.0);
  EXPECT_EQ(zxtheta[35], 0.0);
}

TEST_F(StructureTest, EveryThetaColumnFallsStrictlyFromOne) {
  const struct {
    const double* th;
    int n;
  } tables[] = {{theta, 28}, {xtheta, 23}, {yxtheta, 35}, {zxtheta, 36}};
  for (const auto& tab : tables) {
    EXPECT_EQ(tab.th[0], 1.0);
    for (int kk = 1; kk < tab.n; ++kk)
      EXPECT_LT(tab.th[kk], tab.th[kk - 1]) << "entry " << kk;
  }
}

TEST_F(StructureTest, RowCountsByStructure) {
  const struct {
    short form;
    int looplim, looplim2;
  } cases[] = {{0, 26, 28}, {1, 21, 23}, {2, 33, 35}, {3, 32, 36}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    starform[1] = c.form;
    EXPECT_EQ(looplimset(1), c.looplim) << "structure " << c.form;
    EXPECT_EQ(looplimset2(1), c.looplim2) << "structure " << c.form;
  }
}

TEST_F(StructureTest, CentreAndFirstEntry) {
  xdensitycentral[0] = 1.5e5;
  xtc[0] = 1.5e7;
  starform[0] = 0;
  limset0(0);
  EXPECT_EQ(ro, 1.5e5);
  EXPECT_EQ(tc, 1.5e7);
  EXPECT_EQ(tc1, 1.5e7 * 0.9983358);
  EXPECT_EQ(ro1, 1.5e5 * 0.9983358 * 0.9983358 * 0.9983358);

  starform[0] = 2;
  limset0(0);
  const double phi = std::sqrt(0.9983362);
  EXPECT_EQ(ro1, 1.5e5 * phi * phi * phi * phi * phi * phi * phi);
}

TEST_F(StructureTest, LastStepOfEachStructure) {
  xrstar[2] = 7e8;
  xdensitycentral[2] = 2e5;
  xtc[2] = 1.2e7;

  starform[2] = 2;  // n = 3.5, last step 32 -> 33
  limset1(2, 32);
  limsetr(2, 32);
  const double phi0 = std::sqrt(0.01178996), phi1 = std::sqrt(0.0007335955);
  EXPECT_EQ(ro, 2e5 * phi0 * phi0 * phi0 * phi0 * phi0 * phi0 * phi0);
  EXPECT_EQ(ro1, 2e5 * phi1 * phi1 * phi1 * phi1 * phi1 * phi1 * phi1);
  EXPECT_EQ(t, 1.2e7 * 0.01178996);
  EXPECT_EQ(t1, 1.2e7 * 0.0007335955);
  EXPECT_EQ(r0, 9.0 / 9.53581 * 7e8);
  EXPECT_EQ(r1, 9.5 / 9.53581 * 7e8);

  starform[2] = 1;  // n = 1.5, last step 20 -> 21 ends at xi = 3.5
  limset1(2, 20);
  limsetr(2, 20);
  EXPECT_EQ(r1, 3.5 / 3.65375 * 7e8);
  EXPECT_EQ(t1, 1.2e7 * 0.0326172);

  starform[2] = 0;  // n = 3 scales by 6.9001
  limset2(2);
  EXPECT_EQ(r, 7e8 * (0.1 / 6.9001));
  limset1(2, 25);
  EXPECT_EQ(ro1, 2e5 * 0.042967 * 0.042967 * 0.042967);
}

TEST_F(StructureTest, SurfaceEntryGivesZeroDensityAndTemperature) {
  xdensitycentral[0] = 1e5;
  xtc[0] = 1e7;
  starform[0] = 1;
  limset1(0, 21);
  EXPECT_EQ(ro1, 0.0);
  EXPECT_EQ(t1, 0.0);
}

TEST_F(StructureTest, CallsReadOnlyTheirOwnModel) {
  for (int j = 0; j < 3; ++j) {
    starform[j] = static_cast<short>(j);
    xdensitycentral[j] = 1e5 * (j + 1);
    xtc[j] = 1e7 * (j + 1);
    xrstar[j] = 7e8 * (j + 1);
  }
  limset1(1, 5);
  limsetr(1, 5);
  const double phi = std::sqrt(xtheta[5]);
  EXPECT_EQ(ro, 2e5 * phi * phi * phi);
  EXPECT_EQ(t, 2e7 * xtheta[5]);
  EXPECT_EQ(r0, (0.5 / 3.65375) * 1.4e9);
}

}  // namespace
}  // namespace quelmar
