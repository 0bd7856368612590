// Surface temperatures by spectral type and class, with interpolation between subtypes.
#include "spectral/spectral.h"

#include <gtest/gtest.h>

#include "state/state.h"

namespace quelmar {
namespace {

TEST(TempLookup, TypesClassesAndInterpolation) {
  initspectable();
  const struct {
    char letter;
    double subtype;
    int classcode;
    double expected;
  } cases[] = {
      {'G', 2, 2, 5780},
      {'G', 2, 5, 5780},
      {'V', 7.3, 1, 5770},
      {'V', 0, 2, 5770},
      {'V', 10, 8, 5770},
      {'A', 3.5, 2, 9175},
      {'K', 4.5, 2, 4595},
      {'B', 7, 1, 0},
      {'B', 7, 2, 14500},
      {'G', 4.5, 1, 2505},
      {'G', 9, 1, 4820},
      {'M', 10, 1, 2200},
      {'M', 10, 2, 2353.34},
      {'K', 0, 1, 4720},
      {'O', 0, 3, 38000},
      {'G', 6, 1, 4963.33},
      {'F', 6, 4, 6426.66},
      {'A', 1, 2, 10265},
      {'M', 9.99, 2, 2353.34 + (2506.67 - 2353.34) * (10 - 9.99)},
      {'O', 9.5, 2, 31900 + (35000 - 31900.0) * (10 - 9.5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(templookup2(c.letter, c.subtype, c.classcode), c.expected)
        << c.letter << c.subtype << " class " << c.classcode;
  }
}

TEST(TempLookup, TableIsRefilledWithTheSameValues) {
  initspectable();
  spectable[2][4][2] = 1;
  spectable[1][6][10] = 1;
  initspectable();
  EXPECT_EQ(templookup('G', 2, 2), 5780);
  EXPECT_EQ(templookup('M', 10, 1), 2200);
  EXPECT_EQ(spectable[0][3][3], 0);  // plane 0 is never filled
}

}  // namespace
}  // namespace quelmar
