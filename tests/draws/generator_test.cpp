// The draws' generator against known answers: Random123's vectors for Philox4x32-10, the exact
// uniforms of the extreme words, the polar method's first pairs, and the documented seeding's
// bytes and key for one star (each answer also worked out by a separate implementation of the
// documented steps).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "describe/describe.h"
#include "draws/draws.h"

namespace {

using quelmar::philoxkey;
using quelmar::philoxwords;

TEST(DrawGenerator, PhiloxGivesRandom123sKnownAnswers) {
  struct vector {
    philoxwords counter;
    philoxkey key;
    philoxwords block;
  };
  const vector vectors[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5u, 0xe169c58du, 0xbc57ac4cu, 0x9b00dbd8u}},
      {{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu},
       {0xffffffffu, 0xffffffffu},
       {0x408f276du, 0x41c83b0eu, 0xa20bc7c6u, 0x6d5451fdu}},
      {{0x243f6a88u, 0x85a308d3u, 0x13198a2eu, 0x03707344u},
       {0xa4093822u, 0x299f31d0u},
       {0xd16cfe09u, 0x94fdccebu, 0x5001e420u, 0x24126ea1u}},
  };
  for (const vector& v : vectors)
    EXPECT_EQ(quelmar::philox4x32(v.counter, v.key), v.block);
}

TEST(DrawGenerator, UniformsAreTheTop53BitsExactly) {
  EXPECT_EQ(quelmar::unitdouble(std::uint64_t{0}), 0.0);
  EXPECT_EQ(quelmar::unitdouble(std::uint64_t{0x7ff}), 0.0);  // the 11 low bits are dropped
  EXPECT_EQ(quelmar::unitdouble(std::uint64_t{0x800}), 0x1p-53);
  EXPECT_EQ(quelmar::unitdouble(~std::uint64_t{0}), 1 - 0x1p-53);
  EXPECT_EQ(quelmar::unitdouble(std::uint64_t{1} << 63), 0.5);
  // Two words: lo is the low half.
  EXPECT_EQ(quelmar::unitdouble(0u, 0x80000000u), 0.5);
  EXPECT_EQ(quelmar::unitdouble(0x800u, 0u), 0x1p-53);
  EXPECT_EQ(quelmar::unitdouble(0xffffffffu, 0xffffffffu), 1 - 0x1p-53);
}

TEST(DrawGenerator, PolarMethodGivesItsKnownPairs) {
  struct pair {
    philoxkey key;
    std::uint64_t draw;
    double z1, z2;
  };
  const pair pairs[] = {
      {{0, 0}, 0, 0.9363929713964901, 0.25957220439568496},
      {{0, 0}, 1, -0.1061672029580497, -0.35636157103372157},
      {{0, 0}, 2, -0.9127828937773328, -1.1539216981664626},
      {{0, 0}, 3, -1.851829266730732, -1.5972695648469823},
      {{0x12345678u, 0x9abcdef0u}, 7, -0.5283894978151482, 0.35001904803869976},
      // Vega's stream under the default seed: its first attempt is rejected (s >= 1).
      {{0x86404f77u, 0x6f9e5832u}, 0, -0.005606441322642556, -0.21419898800545764},
  };
  for (const pair& p : pairs) {
    const std::array<double, 2> z = quelmar::normalpair(p.key, p.draw);
    EXPECT_EQ(z[0], p.z1) << p.draw;
    EXPECT_EQ(z[1], p.z2) << p.draw;
  }
}

quelmar::starfields vega() {
  quelmar::starfields f;
  f.name = "Vega";
  f.hasdistance = true;
  f.distance = 0.13023;
  f.unit = quelmar::distanceunit::parallax;
  f.hasmagnitude = true;
  f.magnitude = 0.03;
  f.hastype = true;
  f.type = " A0V ";
  return f;
}

TEST(DrawSeeding, AStarsKeyIsTheDocumentedHashOfItsValues) {
  const quelmar::starfields f = vega();
  const quelmar::starreading r = quelmar::describestar(f);
  ASSERT_TRUE(r.refusals.empty());
  const std::string bytes = quelmar::starkeybytes(quelmar::defaultseed, f, r.in);
  std::string hex;
  for (const char c : bytes) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  EXPECT_EQ(hex,
            "52414d4c45555100"  // seed
            "02"                // parallax in arc-seconds
            "5ea27a6b60abc03f"  // 0.13023
            "b81e85eb51b89e3f"  // 0.03
            "03000000"
            "413056"  // "A0V", its blanks left out
            "00"
            "01"
            "00"                                // n = 3, population I, no fit
            "000000000000e83f713d0ad7a370cd3f"  // X 0.75, Y 0.23
            "7b14ae47e17a943fc5f13279b93e823f"  // Z 0.02, X_CNO 0.0089087
  );
  EXPECT_EQ(quelmar::starkey64(bytes), 0x6f9e583286404f77ull);
  EXPECT_EQ(quelmar::starkey(quelmar::defaultseed, f, r.in), (philoxkey{0x86404f77u, 0x6f9e5832u}));
}

TEST(DrawSeeding, TheKeyFollowsTheValuesAndNothingElse) {
  const quelmar::starfields f = vega();
  const quelmar::description d = quelmar::describestar(f).in;
  const philoxkey key = quelmar::starkey(1, f, d);
  // Not in the key: the name (a row's "line N"), blanks around the type, the sign of a zero.
  quelmar::starfields renamed = f;
  renamed.name = "line_7";
  renamed.type = "A0V";
  EXPECT_EQ(quelmar::starkey(1, renamed, d), key);
  quelmar::starfields negativezero = f;
  quelmar::starfields positivezero = f;
  negativezero.magnitude = -0.0;
  positivezero.magnitude = 0.0;
  EXPECT_EQ(quelmar::starkey(1, negativezero, d), quelmar::starkey(1, positivezero, d));
  // In it: the seed, and every value that defines the star.
  EXPECT_NE(quelmar::starkey(2, f, d), key);
  quelmar::starfields other = f;
  other.distance = 0.13024;
  EXPECT_NE(quelmar::starkey(1, other, d), key);
  other = f;
  other.unit = quelmar::distanceunit::parallaxmas;
  EXPECT_NE(quelmar::starkey(1, other, d), key);
  other = f;
  other.magnitude = 0.04;
  EXPECT_NE(quelmar::starkey(1, other, d), key);
  other = f;
  other.type = "A0IV";
  EXPECT_NE(quelmar::starkey(1, other, d), key);
  quelmar::description structure = d;
  structure.starform = 1;
  EXPECT_NE(quelmar::starkey(1, f, structure), key);
  quelmar::description chemistry = d;
  chemistry.chem.y = 0.35;
  EXPECT_NE(quelmar::starkey(1, f, chemistry), key);
}

}  // namespace
