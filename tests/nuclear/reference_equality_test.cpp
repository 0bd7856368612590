// The fusion integration against its straightforward form, bit for bit, over many
// compositions and central conditions of every structure: the program forms each point's rates
// once, in batches, and shares them between the six sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "nuclear/nuclear.h"
#include "reference/reference.h"
#include "reference/snapshot.h"
#include "state/state.h"

namespace quelmar {
namespace {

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

composition chemof(const compositioncase& c) {
  return {c.x, c.y, c.z, 0.0, c.xcno};
}

// Runs both forms of the integration from the same inputs and the same profile left by an
// earlier integration, and compares the luminosities and every profile row, those the
// structure does not fill included.
void expectsame(short form, const compositioncase& cc, double rhoc, double tcentral, double radius,
                const luminosityprofile& leftover) {
  const composition c = chemof(cc);
  fusionluminosities straightforward = {}, fast = {};
  luminosityprofile straightforwardrows = leftover, fastrows = leftover;
  reference::nuclearluminosity(c, form, rhoc, tcentral, radius, straightforward,
                               straightforwardrows);
  nuclearluminosity(c, form, rhoc, tcentral, radius, fast, fastrows);
  const std::string lum = firstdifference(straightforward, fast);
  EXPECT_EQ(lum, "") << "first differing luminosity: " << lum;
  const std::string rows = firstdifference(straightforwardrows, fastrows);
  EXPECT_EQ(rows, "") << "first differing profile row: " << rows;
}

// A profile whose every row holds a value no integration writes, to show the rows left alone.
luminosityprofile sentinelprofile() {
  luminosityprofile p;
  for (int row = 0; row < profilerows; ++row)
    p.chiulum[row] = p.radequilum[row] = p.conduclum[row] = p.conveclum[row] = -7.0 - row;
  return p;
}

TEST(IntegrationEquality, EveryStructureCompositionAndCentralCondition) {
  const luminosityprofile leftover = sentinelprofile();
  for (short form = 0; form < 4; ++form) {
    for (const compositioncase& c : compositions) {
      for (double tcentral : {2e6, 4e6, 1.18e7, 2.5e7, 6e7, 2e8}) {
        for (double rhoc : {8.4e3, 7.6e4, 1.5e6}) {
          SCOPED_TRACE(testing::Message() << "structure " << form << ", X " << c.x << ", Tc "
                                          << tcentral << ", rhoc " << rhoc);
          expectsame(form, c, rhoc, tcentral, 6.96e8 * (1 + form), leftover);
        }
      }
    }
  }
}

// A structure index outside 0..3 has no table: both forms integrate the centre only, over a
// profile an earlier model left behind, and must do so alike.
TEST(IntegrationEquality, UnknownStructureIntegratesAlike) {
  fusionluminosities earlier = {};
  luminosityprofile leftover = sentinelprofile();
  nuclearluminosity(chemof(compositions[0]), 0, 7.6e4, 1.18e7, 6.96e8, earlier, leftover);
  expectsame(7, compositions[0], 7.6e4, 1.18e7, 6.96e8, leftover);
  expectsame(-1, compositions[2], 1.5e6, 2.5e7, 1e9, leftover);
}

}  // namespace
}  // namespace quelmar
