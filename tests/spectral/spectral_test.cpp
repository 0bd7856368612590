// Surface temperatures by spectral type and class, with interpolation between subtypes.
#include "spectral/spectral.h"

#include <gtest/gtest.h>

namespace quelmar {
namespace {

TEST(TempLookup, TypesClassesAndInterpolation) {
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
      // O9.5 lies halfway from O9 (35000 K) to O10 (31900 K): 31900 + 3100 * 0.5 = 33450, every
      // step exact in binary.
      {'O', 9.5, 2, 33450},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(templookup2(c.letter, c.subtype, c.classcode), c.expected)
        << c.letter << c.subtype << " class " << c.classcode;
  }
  // M9.99 is 0.01 of the way back from M10 (2353.34 K) to M9 (2506.67 K):
  // 2353.34 + 153.33 * 0.01 = 2354.8733. The table's decimals and 9.99 are rounded to binary,
  // which moves the result by less than 1e-12 K.
  EXPECT_NEAR(templookup2('M', 9.99, 2), 2354.8733, 1e-12);
}

// Class code 1 alone reads the giants' table; every other class reads the main sequence's, and
// a whole subtype is looked up without interpolation.
TEST(TempLookup, OnlyGiantsHaveTheirOwnTable) {
  EXPECT_EQ(templookup('G', 2, 2), 5780);
  EXPECT_EQ(templookup('M', 10, 1), 2200);
  EXPECT_EQ(templookup('K', 0, 1), 4720);
  EXPECT_EQ(templookup('K', 0, 2), 5340);
  for (char letter : {'O', 'B', 'A', 'F', 'G', 'K', 'M'}) {
    for (int subtype = 0; subtype <= 10; ++subtype) {
      const double dwarf = templookup(letter, subtype, 2);
      for (int classcode = 3; classcode <= 8; ++classcode)
        EXPECT_EQ(templookup(letter, subtype, classcode), dwarf)
            << letter << subtype << " class " << classcode;
      for (int classcode = 1; classcode <= 8; ++classcode)
        EXPECT_EQ(templookup2(letter, subtype, classcode), templookup(letter, subtype, classcode))
            << letter << subtype << " class " << classcode;
    }
  }
}

// The inverse of the tables: a temperature's nearest type on the grid of tenth subtypes.
TEST(TypeOfTemperature, TheNearestTypeOfTheClasssTable) {
  const struct {
    double kelvin;
    int spectclass;
    char letter;
    double subtype;
    double tablekelvin;
  } cases[] = {
      {5780, 2, 'G', 2.0, 5780},      // a table value
      {5750, 2, 'G', 2.5, 5751.665},  // between G2 5780 and G3 5723.33
      {6000, 2, 'F', 9.9, 5997},      // F9 6060, F10 5990
      {38000, 2, 'O', 0.0, 38000},    // O0 to O7 share it: the hottest
      {60000, 2, 'O', 0.0, 38000},    // hotter than the table
      {31000, 2, 'O', 10.0, 31900},   // the gap between O10 and B0 30000: the nearer
      {2000, 2, 'M', 10.0, 2353.34},  // cooler than the table
      {4770, 1, 'G', 10.0, 4770},     // the giants' table
      {4780, 2, 'K', 2.0, 4780},      // the same temperature a dwarf's K2
      {3300, 1, 'M', 3.0, 3300},      // a giant M3
      {9000, 1, 'A', 4.0, 8990},      // the giants' table has no A: the main sequence's
      {5640, 1, 'G', 4.5, 5638.33},   // G0 to G4 of giants: the main sequence's
  };
  for (const auto& c : cases) {
    const temperaturetype t = typeoftemperature(c.kelvin, c.spectclass);
    EXPECT_EQ(t.letter, c.letter) << c.kelvin;
    EXPECT_DOUBLE_EQ(t.subtype, c.subtype) << c.kelvin;
    EXPECT_NEAR(t.tablekelvin, c.tablekelvin, 0.01) << c.kelvin;
  }
}

}  // namespace
}  // namespace quelmar
