// The rates and the fusion integration against their straightforward forms, bit for bit, over
// many points, compositions and models of every structure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "nuclear/nuclear.h"
#include "reference/reference.h"
#include "reference/snapshot.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

bool samebits(double x, double y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

struct compositioncase {
  double x, y, z, xcno;
};

// Presets, the fit's start and end, and the compositions where the formulas have no value.
const compositioncase compositions[] = {
    {0.75, 0.23, 0.02, xcno},
    {0.63, 0.35, 0.02, xcno},
    {0.979, 0.001, 0.02, xcno},
    {0.04895, 0.93105, 0.02, 0},
    {0, 0.98, 0.02, xcno},
    {0.98, 0, 0.02, xcno},
    {1, 0, 0, 0},
    {1e-200, 0.98, 0.02, xcno},
    {1.499, 0.001, -0.5, 0.3},
};

void setcomposition(int j, const compositioncase& c) {
  chemx[j] = c.x, chemy[j] = c.y, chemz[j] = c.z, real_xcno[j] = c.xcno;
}

TEST(RateEquality, EveryRateAtEveryPointAndComposition) {
  resetstate();
  using rate = double (*)(double, double, int);
  const struct {
    const char* name;
    rate fast, straightforward;
  } rates[] = {
      {"Phillips", phillipsrate, reference::phillipsrate},
      {"CNO", cnorate, reference::cnorate},
      {"helium", heliumrate, reference::heliumrate},
      {"Schwarzschild", schwarzrate, reference::schwarzrate},
      {"Chiu", chiurate, reference::chiurate},
      {"Clayton", claytonrate, reference::claytonrate},
  };
  for (const compositioncase& c : compositions) {
    setcomposition(1, c);
    for (double t = 1e3; t < 2e9; t *= 1.37) {
      for (double ro : {1e-3, 1.0, 250.0, 7.6e4, 1.5e5, 3e7}) {
        for (const auto& r : rates) {
          ASSERT_TRUE(samebits(r.fast(ro, t, 1), r.straightforward(ro, t, 1)))
              << r.name << " at ro " << ro << ", t " << t << ", X " << c.x;
        }
        ASSERT_TRUE(samebits(screen(ro, t), reference::screen(ro, t))) << ro << " " << t;
        ASSERT_TRUE(samebits(clay(t, ro, 1), reference::clay(t, ro, 1))) << ro << " " << t;
        for (double alpha : {0.0, 1e-320, 3.1e-7, 0.0277, 4.0})
          ASSERT_TRUE(samebits(psi(alpha, ro, t, 1), reference::psi(alpha, ro, t, 1))) << alpha;
        ASSERT_TRUE(samebits(opacity(ro, t, 1), reference::opacity(ro, t, 1))) << ro << " " << t;
      }
    }
  }
  EXPECT_TRUE(samebits(lumshell(1e8, 2e8, 1e-3, 5e-4, 1e5, 5e4, 3.0),
                       reference::lumshell(1e8, 2e8, 1e-3, 5e-4, 1e5, 5e4, 3.0)));
}

class IntegrationEquality : public ::testing::Test {
 protected:
  void SetUp() override {
    resetstate();
    initpolytrope();
  }
  // Sets the inputs of the integration for model j.
  static void inputs(int j, short form, const compositioncase& c, double rhoc, double tcentral,
                     double radius) {
    starform[j] = form;
    setcomposition(j, c);
    xdensitycentral[j] = rhoc, xtc[j] = tcentral, xrstar[j] = radius;
  }
  // Runs both forms for model j from identical states and compares every global.
  static void expectsame(int j) {
    const struct {
      double ro, ro1, t, t1, tc, tc1, r, r0, r1;
    } scratch = {ro, ro1, t, t1, tc, tc1, r, r0, r1};
    double rows[4][profilerows];
    std::memcpy(rows[0], chiulum[j], sizeof rows[0]);
    std::memcpy(rows[1], radequilum[j], sizeof rows[1]);
    std::memcpy(rows[2], conduclum[j], sizeof rows[2]);
    std::memcpy(rows[3], conveclum[j], sizeof rows[3]);
    reference::nuclearluminosity(j);
    static statesnapshot straightforward, fast;
    capturestate(straightforward);
    ro = scratch.ro, ro1 = scratch.ro1, t = scratch.t, t1 = scratch.t1, tc = scratch.tc;
    tc1 = scratch.tc1, r = scratch.r, r0 = scratch.r0, r1 = scratch.r1;
    std::memcpy(chiulum[j], rows[0], sizeof rows[0]);
    std::memcpy(radequilum[j], rows[1], sizeof rows[1]);
    std::memcpy(conduclum[j], rows[2], sizeof rows[2]);
    std::memcpy(conveclum[j], rows[3], sizeof rows[3]);
    nuclearluminosity(j);
    capturestate(fast);
    const char* differs = firstdifference(straightforward, fast);
    EXPECT_EQ(differs, nullptr) << "first differing global: " << differs;
  }
};

TEST_F(IntegrationEquality, EveryStructureCompositionAndCentralCondition) {
  for (short form = 0; form < 4; ++form) {
    for (const compositioncase& c : compositions) {
      for (double tcentral : {2e6, 4e6, 1.18e7, 2.5e7, 6e7, 2e8}) {
        for (double rhoc : {8.4e3, 7.6e4, 1.5e6}) {
          SCOPED_TRACE(testing::Message() << "structure " << form << ", X " << c.x << ", Tc "
                                          << tcentral << ", rhoc " << rhoc);
          inputs(2, form, c, rhoc, tcentral, 6.96e8 * (1 + form));
          expectsame(2);
        }
      }
    }
  }
}

// A structure index outside 0..3 has no table: both forms fall back on whatever the step
// scratch holds, and must do so alike.
TEST_F(IntegrationEquality, UnknownStructureUsesTheScratchAlike) {
  inputs(0, 0, compositions[0], 7.6e4, 1.18e7, 6.96e8);
  nuclearluminosity(0);  // leaves step values behind
  inputs(1, 7, compositions[0], 7.6e4, 1.18e7, 6.96e8);
  expectsame(1);
  inputs(1, -1, compositions[2], 1.5e6, 2.5e7, 1e9);
  expectsame(1);
}

}  // namespace
}  // namespace quelmar
