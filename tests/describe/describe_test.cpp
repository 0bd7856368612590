// The description builder: a star's fields become the description the dialogue enters (the
// same conversions, temperatures and compositions, checked against the dialogue itself), and
// each field at fault is refused with its field and the accepted range.
#include "describe/describe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "state/state.h"
#include "support/support.h"

namespace quelmar {
namespace {

struct ConversionCase {
  const char* unit;
  distances (*convert)(double);
  double typed;
  double ly, pc, dmeters, parallax;
};

TEST(DistanceConversion, GivesEveryUnitToFullDigits) {
  const ConversionCase cases[] = {
      {"ly", fromlightyears, 10, 10, 3.0674846625766872, 9.46e16, 0.3261864807458999},
      {"ly", fromlightyears, 8.6, 8.6, 2.6380368098159508, 8.1356e16, 0.37928660551848831},
      {"pc", fromparsecs, 1, 3.26, 1, 3.0839599999999996e16, 1.0005720268279139},
      {"pc", fromparsecs, 2.64, 8.6064000000000007, 2.64, 8.1416544e16, 0.37900455561663404},
      {"parallax", fromparallax, 1, 3.2618648074589998, 1.0005720268279141, 3.0857241078562136e16,
       1},
      {"parallax", fromparallax, 0.379, 8.6065034497598933, 2.6400317330551824,
       8.1417522634728592e16, 0.379},
      {"AU", fromastrounits, 1, 1.5813953488372092e-05, 4.8509059780282493e-06, 1.496e11,
       206264.980471672},
      {"AU", fromastrounits, 63241, 1.0000902325581396, 0.30677614495648453, 9.4608536e15,
       3.2615705076085453},
  };
  for (const auto& c : cases) {
    const distances dist = c.convert(c.typed);
    EXPECT_EQ(dist.ly, c.ly) << c.typed << " " << c.unit;
    EXPECT_EQ(dist.pc, c.pc) << c.typed << " " << c.unit;
    EXPECT_EQ(dist.dmeters, c.dmeters) << c.typed << " " << c.unit;
    EXPECT_EQ(dist.parallax, c.parallax) << c.typed << " " << c.unit;
  }
}

TEST(DistanceConversion, AParallaxInMilliArcSecondsIsAThousandthOfOneInArcSeconds) {
  const distances mas = distancein(distanceunit::parallaxmas, 379);
  EXPECT_EQ(mas.ly, 8.6065034497598933);
  EXPECT_EQ(mas.pc, 2.6400317330551824);
  EXPECT_EQ(mas.parallax, 0.379);
}

// A star that every face could give: Sun-like fields, each row changing what it tests.
starfields sunlike() {
  starfields f;
  f.name = "Test_Star";
  f.hasdistance = true;
  f.distance = 10;
  f.hasmagnitude = true;
  f.magnitude = 4.8;
  f.hastype = true;
  f.type = "G2 V";
  return f;
}

struct DescriptionCase {
  const char* what;
  std::function<void(starfields&)> change;
  double lightyears;
  short starform;
  char letter;
  double subtype;
  short classcode;
  double kelvin;
  short abuncode, varymu;
  double x, y, z, mu, cno;  // mu to the six decimals the summary prints
};

TEST(DescribeStar, FieldsBecomeTheDescriptionTheDialogueEnters) {
  const double popmu = 0.594354;
  const DescriptionCase cases[] = {
      {"light-years, G2 V, population I", [](starfields&) {}, 10, 0, 'G', 2, 2, 5780, 1, 0, 0.75,
       0.23, 0.02, popmu, xcno},
      {"parsecs", [](starfields& f) { f.unit = distanceunit::parsecs, f.distance = 2.64; },
       8.6064000000000007, 0, 'G', 2, 2, 5780, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"parallax", [](starfields& f) { f.unit = distanceunit::parallax, f.distance = 0.379; },
       8.6065034497598933, 0, 'G', 2, 2, 5780, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"parallax in mas",
       [](starfields& f) { f.unit = distanceunit::parallaxmas, f.distance = 379; },
       8.6065034497598933, 0, 'G', 2, 2, 5780, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"au", [](starfields& f) { f.unit = distanceunit::au, f.distance = 63241; },
       1.0000902325581396, 0, 'G', 2, 2, 5780, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"n = 1.5", [](starfields& f) { f.structure = 1.5; }, 10, 1, 'G', 2, 2, 5780, 1, 0, 0.75,
       0.23, 0.02, popmu, xcno},
      {"n = 3.5", [](starfields& f) { f.structure = 3.5; }, 10, 2, 'G', 2, 2, 5780, 1, 0, 0.75,
       0.23, 0.02, popmu, xcno},
      {"a giant from the giants' table", [](starfields& f) { f.type = "K2 III"; }, 10, 0, 'K', 2, 1,
       4460, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"a giant the giants' table lacks keeps its class and takes the main sequence's value",
       [](starfields& f) { f.type = "B7 III"; }, 10, 0, 'B', 7, 1, 14500, 1, 0, 0.75, 0.23, 0.02,
       popmu, xcno},
      {"only an exact 0 of the giants' table falls back",
       [](starfields& f) { f.type = "G4.5 III"; }, 10, 0, 'G', 4.5, 1, 2505, 1, 0, 0.75, 0.23, 0.02,
       popmu, xcno},
      {"no class is V, a fraction interpolates", [](starfields& f) { f.type = "A3.5"; }, 10, 0, 'A',
       3.5, 2, 9175, 1, 0, 0.75, 0.23, 0.02, popmu, xcno},
      {"a catalogue's range", [](starfields& f) { f.type = "F3/5V"; }, 10, 0, 'F', 4, 2, 6670, 1, 0,
       0.75, 0.23, 0.02, popmu, xcno},
      {"a supergiant", [](starfields& f) { f.type = "M2 Iab"; }, 10, 0, 'M', 2, 3, 3500, 1, 0, 0.75,
       0.23, 0.02, popmu, xcno},
      {"helium-rich", [](starfields& f) { f.preset = "helium-rich"; }, 10, 0, 'G', 2, 2, 5780, 2, 0,
       0.63, 0.35, 0.02, 0.652529, xcno},
      {"custom",
       [](starfields& f) {
         f.chemistry = chemistrykind::custom, f.x = 0.7, f.y = 0.28, f.cno = 0.0089087;
       },
       10, 0, 'G', 2, 2, 5780, 3, 0, 0.7, 0.28, 0.020000000000000018, 0.617284, 0.0089087},
      {"fit, metals", [](starfields& f) { f.chemistry = chemistrykind::fit, f.z = 0.02; }, 10, 0,
       'G', 2, 2, 5780, 4, 1, 0.979, 0.001, 0.02, 0.507937, xcno},
      {"fit, iron",
       [](starfields& f) { f.chemistry = chemistrykind::fit, f.fit = "iron", f.z = 0.02; }, 10, 0,
       'G', 2, 2, 5780, 5, 2, 0.979, 0.001, 0.02, 0.508029, xcno},
      {"fit, U-238",
       [](starfields& f) { f.chemistry = chemistrykind::fit, f.fit = "U-238", f.z = 0.02; }, 10, 0,
       'G', 2, 2, 5780, 6, 3, 0.979, 0.001, 0.02, 0.508500, xcno},
  };
  for (const auto& c : cases) {
    starfields f = sunlike();
    c.change(f);
    const starreading r = describestar(f);
    ASSERT_TRUE(r.refusals.empty()) << c.what << ": " << r.refusals[0].message;
    const description& d = r.in;
    EXPECT_STREQ(d.sp.starname, "Test_Star") << c.what;
    EXPECT_EQ(d.lightyears, c.lightyears) << c.what;
    EXPECT_EQ(d.visualmag, 4.8) << c.what;
    EXPECT_EQ(d.starform, c.starform) << c.what;
    EXPECT_EQ(d.sp.spectcode, c.letter) << c.what;
    EXPECT_EQ(d.sp.spectnumber, c.subtype) << c.what;
    EXPECT_EQ(d.sp.classification, c.classcode) << c.what;
    EXPECT_EQ(d.sp.surftemp, c.kelvin) << c.what;
    EXPECT_EQ(d.surfacetemp, c.kelvin) << c.what;
    EXPECT_EQ(d.abuncode, c.abuncode) << c.what;
    EXPECT_EQ(d.varymu, c.varymu) << c.what;
    EXPECT_EQ(d.chem.x, c.x) << c.what;
    EXPECT_EQ(d.chem.y, c.y) << c.what;
    EXPECT_EQ(d.chem.z, c.z) << c.what;
    EXPECT_NEAR(d.chem.mu, c.mu, 5e-7) << c.what;
    EXPECT_EQ(d.chem.xcno, c.cno) << c.what;
    EXPECT_TRUE(r.type.ok) << c.what;
  }
}

TEST(DescribeStar, NamesKeepTheirTextAndBlanksWhereTheFaceAllowsThem) {
  starfields f = sunlike();
  f.nameblanks = true;
  f.name = "\xCE\xB1 Cen A";  // alpha Cen A, the Greek letter in UTF-8
  const starreading r = describestar(f);
  ASSERT_TRUE(r.refusals.empty());
  EXPECT_STREQ(r.in.sp.starname, "\xCE\xB1 Cen A");
  f.name = std::string(49, 'n');
  EXPECT_STREQ(describestar(f).in.sp.starname, f.name.c_str());
}

struct RefusalCase {
  const char* what;
  std::function<void(starfields&)> change;
  const char* field;
  std::string message;
};

TEST(DescribeStar, EachFieldAtFaultIsRefusedWithTheRangeItAccepts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const char* const farther = " must be greater than 0 and give a finite distance in light-years";
  const RefusalCase cases[] = {
      {"empty name", [](starfields& f) { f.name.clear(); }, "name", "name is empty"},
      {"two words", [](starfields& f) { f.name = "Test Star"; }, "name",
       "name \"Test Star\" is more than one word: use underscores, as in \"Test_Star\""},
      {"a blank where blanks are allowed is still no tab",
       [](starfields& f) { f.nameblanks = true, f.name = "a\tb"; }, "name",
       "name has a control character"},
      {"control character", [](starfields& f) { f.name = "a\nb"; }, "name",
       "name has a control character"},
      {"not UTF-8", [](starfields& f) { f.nameblanks = true, f.name = "caf\xE9"; }, "name",
       "name is not valid UTF-8 text"},
      {"50 bytes", [](starfields& f) { f.name = std::string(50, 'x'); }, "name",
       "name \"" + std::string(50, 'x') + "\" is longer than 49 bytes"},
      {"a long name is quoted to 80 characters",
       [](starfields& f) { f.nameblanks = true, f.name = std::string(200, 'x'); }, "name",
       "name \"" + std::string(80, 'x') + "...\" is longer than 49 bytes"},
      {"no distance", [](starfields& f) { f.hasdistance = false; }, "distance",
       "distance is missing"},
      {"negative parsecs", [](starfields& f) { f.unit = distanceunit::parsecs, f.distance = -2; },
       "distance", std::string("distance in parsecs") + farther},
      {"zero light-years", [](starfields& f) { f.distance = 0; }, "distance",
       std::string("distance in light-years") + farther},
      {"not a number", [nan](starfields& f) { f.distance = nan; }, "distance",
       std::string("distance in light-years") + farther},
      {"infinitely far", [inf](starfields& f) { f.distance = inf; }, "distance",
       std::string("distance in light-years") + farther},
      {"a parallax so small the distance overflows",
       [](starfields& f) { f.unit = distanceunit::parallax, f.distance = 1e-320; }, "distance",
       std::string("distance in parallax") + farther},
      {"zero parallax in mas",
       [](starfields& f) { f.unit = distanceunit::parallaxmas, f.distance = 0; }, "distance",
       std::string("distance in parallax in mas") + farther},
      {"no magnitude", [](starfields& f) { f.hasmagnitude = false; }, "magnitude",
       "magnitude is missing"},
      {"magnitude not a number", [nan](starfields& f) { f.magnitude = nan; }, "magnitude",
       "magnitude must be a finite number"},
      {"no type", [](starfields& f) { f.hastype = false; }, "type", "type is missing"},
      // The reason as docs/spectral-types.md gives it for this type.
      {"a type the reader refuses", [](starfields& f) { f.type = "DA2"; }, "type",
       "spectral type \"DA2\": white dwarf type \"DA2\": white dwarfs shine by the heat they "
       "stored, not by fusion, and lie outside the model; only the letters O, B, A, F, G, K and "
       "M are modelled"},
      {"structure n = 4", [](starfields& f) { f.structure = 4; }, "structure",
       "structure is the polytrope index 3, 1.5 or 3.5"},
      {"unknown preset", [](starfields& f) { f.preset = "population II"; }, "chemistry",
       "unknown chemistry \"population II\": a preset is \"population I\" or \"helium-rich\""},
      {"X above 1",
       [](starfields& f) { f.chemistry = chemistrykind::custom, f.x = 1.2, f.y = 0, f.cno = 0; },
       "chemistry.X", "X must be in the range 0 through 1"},
      {"Z below 0",
       [](starfields& f) { f.chemistry = chemistrykind::custom, f.x = 0.8, f.y = 0.3, f.cno = 0; },
       "chemistry.Y",
       "Y must be at least 0 and at most 1 - X, so that Z = 1 - X - Y is in the range 0 through 1"},
      {"negative Y, which the dialogue does not test",
       [](starfields& f) { f.chemistry = chemistrykind::custom, f.x = 0.5, f.y = -0.1, f.cno = 0; },
       "chemistry.Y",
       "Y must be at least 0 and at most 1 - X, so that Z = 1 - X - Y is in the range 0 through 1"},
      {"CNO above Z",
       [](starfields& f) {
         f.chemistry = chemistrykind::custom, f.x = 0.7, f.y = 0.28, f.cno = 0.03;
       },
       "chemistry.CNO", "CNO must be at least 0 and at most Z = 1 - X - Y"},
      {"negative CNO",
       [](starfields& f) {
         f.chemistry = chemistrykind::custom, f.x = 0.7, f.y = 0.28, f.cno = -5;
       },
       "chemistry.CNO", "CNO must be at least 0 and at most Z = 1 - X - Y"},
      {"unknown fit", [](starfields& f) { f.chemistry = chemistrykind::fit, f.fit = "lead"; },
       "chemistry.fit", "unknown fit \"lead\": Z counts as \"metals\", \"iron\" or \"U-238\""},
      {"fit Z of 1", [](starfields& f) { f.chemistry = chemistrykind::fit, f.z = 1.0; },
       "chemistry.Z", "Z must be at least 0 and less than 1"},
      {"negative fit Z, which the dialogue takes",
       [](starfields& f) { f.chemistry = chemistrykind::fit, f.z = -0.5; }, "chemistry.Z",
       "Z must be at least 0 and less than 1"},
  };
  for (const auto& c : cases) {
    starfields f = sunlike();
    c.change(f);
    const starreading r = describestar(f);
    ASSERT_EQ(r.refusals.size(), 1u) << c.what;
    EXPECT_EQ(r.refusals[0].field, c.field) << c.what;
    EXPECT_EQ(r.refusals[0].message, c.message) << c.what;
  }
}

TEST(DescribeStar, EveryFieldAtFaultIsToldAtOnce) {
  starfields f;  // nothing given
  f.structure = 2;
  f.chemistry = chemistrykind::fit;
  f.fit = "gold";
  f.z = 2;
  const starreading r = describestar(f);
  std::vector<std::string> fields;
  for (const refusal& x : r.refusals)
    fields.push_back(x.field);
  EXPECT_EQ(fields, (std::vector<std::string>{"name", "distance", "magnitude", "type", "structure",
                                              "chemistry.fit", "chemistry.Z"}));
}

TEST(Excerpt, QuotesAtMostEightyCharactersOfAValue) {
  const std::string alpha = "\xCE\xB1";
  std::string alphas80;
  for (int i = 0; i < 80; ++i)
    alphas80 += alpha;
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"G2 V", "G2 V"},
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(81, 'x'), std::string(80, 'x') + "..."},
      // Characters, not bytes, are counted, and none is cut in two.
      {alphas80, alphas80},
      {alphas80 + alpha, alphas80 + "..."},
      {std::string(79, 'x') + alpha + "y", std::string(79, 'x') + alpha + "..."},
      {std::string(79, 'x') + "y" + alpha, std::string(79, 'x') + "y..."},
      // A lead byte without its continuation still counts as one character.
      {std::string(100, '\xe2'), std::string(80, '\xe2') + "..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excerpt(c.text), c.shown) << c.text;
}

// The dialogue's answers and the fields of the same star give the same description: the one
// set of rules serves both.
struct AgreementCase {
  const char* answers;  // distance menu to chemistry, as typed
  std::function<void(starfields&)> change;
};

TEST(DescribeStar, TheDialogueAndTheBuilderGiveTheSameDescription) {
  const AgreementCase cases[] = {
      {"2 2.64\nTest_Star\n0\n4.8\nG\n2\n8\n1\n",
       [](starfields& f) { f.unit = distanceunit::parsecs, f.distance = 2.64; }},
      {"3 0.379\nTest_Star\n1\n4.8\nB\n7\n3\n5\n0.02\n",
       [](starfields& f) {
         f.unit = distanceunit::parallax, f.distance = 0.379, f.structure = 1.5;
         f.type = "B7 III", f.chemistry = chemistrykind::fit, f.fit = "iron", f.z = 0.02;
       }},
      {"4 63241\nTest_Star\n2\n4.8\nK\n4.5\n3\n3\n0.7\n0.28\n0.005\n",
       [](starfields& f) {
         f.unit = distanceunit::au, f.distance = 63241, f.structure = 3.5, f.type = "K4.5 III";
         f.chemistry = chemistrykind::custom, f.x = 0.7, f.y = 0.28, f.cno = 0.005;
       }},
      {"1 25.3\nTest_Star\n0\n4.8\nA\n0.5\n1\n2\n",
       [](starfields& f) { f.distance = 25.3, f.type = "A0.5 Ia", f.preset = "helium-rich"; }},
      {"1 10\nTest_Star\n0\n4.8\nM\n9\n4\n6\n0.01\n",
       [](starfields& f) {
         f.type = "M9 IV", f.chemistry = chemistrykind::fit, f.fit = "U-238", f.z = 0.01;
       }},
  };
  scratchdir scratch("quelmar_describe");
  ASSERT_TRUE(scratch.enter());  // the dialogue writes its report here
  for (const auto& c : cases) {
    const std::string input = std::string(c.answers) + "5\n1\n";
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    session s;
    startsession(s, in, out);
    ASSERT_EQ(mainseq(s), EntryEnd::menu) << c.answers;
    std::fclose(in);
    std::fclose(out);
    ASSERT_EQ(s.current.count, 1) << c.answers;
    const description& typed = s.current.models[0].in;

    starfields f = sunlike();
    c.change(f);
    const starreading r = describestar(f);
    ASSERT_TRUE(r.refusals.empty()) << c.answers;
    const description& given = r.in;
    EXPECT_STREQ(given.sp.starname, typed.sp.starname) << c.answers;
    EXPECT_EQ(given.lightyears, typed.lightyears) << c.answers;
    EXPECT_EQ(given.visualmag, typed.visualmag) << c.answers;
    EXPECT_EQ(given.starform, typed.starform) << c.answers;
    EXPECT_EQ(given.sp.spectcode, typed.sp.spectcode) << c.answers;
    EXPECT_EQ(given.sp.spectnumber, typed.sp.spectnumber) << c.answers;
    EXPECT_EQ(given.sp.classification, typed.sp.classification) << c.answers;
    EXPECT_EQ(given.sp.surftemp, typed.sp.surftemp) << c.answers;
    EXPECT_EQ(given.surfacetemp, typed.surfacetemp) << c.answers;
    EXPECT_EQ(given.abuncode, typed.abuncode) << c.answers;
    EXPECT_EQ(given.varymu, typed.varymu) << c.answers;
    EXPECT_EQ(given.chem.x, typed.chem.x) << c.answers;
    EXPECT_EQ(given.chem.y, typed.chem.y) << c.answers;
    EXPECT_EQ(given.chem.z, typed.chem.z) << c.answers;
    EXPECT_EQ(given.chem.mu, typed.chem.mu) << c.answers;
    EXPECT_EQ(given.chem.xcno, typed.chem.xcno) << c.answers;
  }
  ASSERT_TRUE(scratch.remove());
}

}  // namespace
}  // namespace quelmar
