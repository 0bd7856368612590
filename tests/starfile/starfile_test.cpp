// Star files: what a star's keys become in its description (as the dialogue would enter it),
// and the exact message of each kind of mistake, at its line and column.
#include "starfile/starfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/questions.h"
#include "physics/physics.h"
#include "spectral/spectral.h"

namespace quelmar {
namespace {

// A star file of one star whose keys are the given lines (one key each), in this order.
std::string starwith(const std::string& distance, const std::string& type,
                     const std::string& chemistry, const std::string& extra = "") {
  return "[[star]]\n"
         "name = \"Test_Star\"\n"
         "distance = " +
         distance +
         "\n"
         "magnitude = 1.5\n"
         "type = " +
         type +
         "\n"
         "structure = 1.5\n"
         "chemistry = " +
         chemistry + "\n" + extra;
}

starlist read(const std::string& text) {
  starlist list;
  readstars(text, "s.toml", list);
  return list;
}

std::vector<std::string> messages(const starlist& list) {
  std::vector<std::string> out;
  for (const starerror& e : list.errors)
    out.push_back(errortext(e));
  return out;
}

TEST(StarFile, KeysBecomeTheDescriptionTheDialogueEnters) {
  const starlist list = read(starwith("{ parsecs = 2.64 }", "\"K2 III\"", "\"helium-rich\""));
  ASSERT_EQ(messages(list), std::vector<std::string>{});
  ASSERT_EQ(list.stars.size(), 1u);
  const description& d = list.stars[0].in;
  EXPECT_EQ(list.stars[0].line, 1);
  EXPECT_STREQ(d.sp.starname, "Test_Star");
  EXPECT_EQ(d.lightyears, fromparsecs(2.64).ly);
  EXPECT_EQ(d.lightyears, 3.26 * 2.64);
  EXPECT_EQ(d.visualmag, 1.5);
  EXPECT_EQ(d.starform, 1);
  EXPECT_EQ(d.sp.spectcode, 'K');
  EXPECT_EQ(d.sp.spectnumber, 2.0);
  EXPECT_EQ(d.sp.classification, 1);  // the giants' code: their own temperature table
  EXPECT_EQ(d.sp.surftemp, templookup2('K', 2.0, 1));
  EXPECT_EQ(d.surfacetemp, d.sp.surftemp);
  EXPECT_EQ(d.abuncode, 2);
  EXPECT_EQ(d.varymu, 0);
  EXPECT_EQ(d.chem.x, 0.63);
  EXPECT_EQ(d.chem.mu, molecularweight(0.63, 0.35, 0.02, 0.5));
  EXPECT_EQ(d.chem.xcno, xcno);
}

TEST(StarFile, EachUnitClassAndChemistryHasTheDialoguesCode) {
  const struct {
    const char* distance;
    double ly;
    const char* type;
    short classification;
    const char* chemistry;
    short abuncode, varymu;
    double x, y, z, xcno, cz;
  } cases[] = {
      {"{ light-years = 16 }", 16, "\"A7 V\"", 2, "\"population I\"", 1, 0, 0.75, 0.23, 0.02, xcno,
       0.5},
      {"{ parallax = 0.294 }", fromparallax(0.294).ly, "\"K3.5\"", 2,
       "{ X = 0.7, Y = 0.26, CNO = 0.0178 }", 3, 0, 0.7, 0.26, 1 - 0.7 - 0.26, 0.0178, 0.5},
      {"{ au = 1 }", fromastrounits(1).ly, "\"B8 Ia\"", 3, "{ fit = \"metals\", Z = 0.02 }", 4, 1,
       1 - 0.02 - 0.001, 0.001, 0.02, xcno, 0.5},
      {"{ light-years = 4.2 }", 4.2, "\"M5.5 VII\"", 7, "{ fit = \"iron\", Z = 0.03 }", 5, 2,
       1 - 0.03 - 0.001, 0.001, 0.03, xcno, 0.48214},
      {"{ light-years = 100 }", 100, "\"G0 II\"", 8, "{ Z = 0.0, fit = \"U-238\" }", 6, 3,
       1 - 0.0 - 0.001, 0.001, 0.0, xcno, 0.391},
      {"{ light-years = 100 }", 100, "\"F5 IV\"", 4, "\"population I\"", 1, 0, 0.75, 0.23, 0.02,
       xcno, 0.5},
      {"{ light-years = 100 }", 100, "\"O9 ZAMS\"", 5, "\"population I\"", 1, 0, 0.75, 0.23, 0.02,
       xcno, 0.5},
      {"{ light-years = 100 }", 100, "\"G8VI\"", 6, "\"population I\"", 1, 0, 0.75, 0.23, 0.02,
       xcno, 0.5},
  };
  for (const auto& c : cases) {
    const starlist list = read(starwith(c.distance, c.type, c.chemistry));
    ASSERT_EQ(messages(list), std::vector<std::string>{}) << c.type;
    const description& d = list.stars.at(0).in;
    EXPECT_EQ(d.lightyears, c.ly) << c.distance;
    EXPECT_EQ(d.sp.classification, c.classification) << c.type;
    EXPECT_EQ(d.abuncode, c.abuncode) << c.chemistry;
    EXPECT_EQ(d.varymu, c.varymu) << c.chemistry;
    EXPECT_EQ(d.chem.x, c.x) << c.chemistry;
    EXPECT_EQ(d.chem.y, c.y) << c.chemistry;
    EXPECT_EQ(d.chem.z, c.z) << c.chemistry;
    EXPECT_EQ(d.chem.xcno, c.xcno) << c.chemistry;
    EXPECT_EQ(d.chem.mu, molecularweight(c.x, c.y, c.z, c.cz)) << c.chemistry;
  }
}

// A giant's type that its table lacks takes the main sequence's temperature, as the dialogue.
TEST(StarFile, AGiantWithoutATableTemperatureTakesTheDwarfs) {
  const starlist list = read(starwith("{ light-years = 10 }", "\"O5 III\"", "\"population I\""));
  ASSERT_EQ(list.stars.size(), 1u);
  ASSERT_EQ(templookup2('O', 5.0, 1), 0.0);
  EXPECT_EQ(list.stars[0].in.sp.surftemp, templookup2('O', 5.0, 2));
  EXPECT_EQ(list.stars[0].in.sp.classification, 1);
}

TEST(StarFile, MistakesAreToldAtTheirLineAndColumn) {
  const std::string good = starwith("{ light-years = 10 }", "\"G2 V\"", "\"population I\"");
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      // What the dialogue would silently misread.
      {with("1.5\n", "eleven\n"), "s.toml:4:13: 'eleven' is a word where a number belongs"},
      {with("1.5\n", "1,5\n"),
       "s.toml:4:13: '1,5' has a comma where the decimal point belongs: write '1.5'"},
      {with("1.5\n",
            "\xE2\x88\x92"
            "1.46\n"),
       "s.toml:4:13: '\xE2\x88\x92"
       "1.46' has a Unicode minus sign (U+2212) where a number's "
       "minus belongs: write '-1.46' with the ASCII '-'"},
      {with("1.5\n",
            "\xE2\x80\x93"
            "1.46\n"),
       "s.toml:4:13: '\xE2\x80\x93"
       "1.46' has an en dash (U+2013) where a number's minus "
       "belongs: write '-1.46' with the ASCII '-'"},
      // The same mistakes inside { }, and a unit typed after a number, in the same words.
      {with("= 10 }", "= 2,64 }"),
       "s.toml:3:28: '2,64' has a comma where the decimal point belongs: write '2.64'"},
      {with("= 10 }", "= 2.64 pc }"),
       "s.toml:3:28: '2.64 pc' has a unit after the number: the key 'light-years' names the "
       "unit, so write '2.64'"},
      {with("= 10 }", "= abc }"), "s.toml:3:28: 'abc' is a word where a number belongs"},
      {with("= 10 }", "= 1e400 }"), "s.toml:3:28: distance in light-years must be a finite number"},
      {with("1.5\n", "1.5 mag\n"),
       "s.toml:4:13: '1.5 mag' has a unit after the number: magnitude takes a number alone: "
       "write '1.5'"},
      {with("\"population I\"", "{ X = 0,7, Y = 0.28, CNO = 0.01 }"),
       "s.toml:7:19: '0,7' has a comma where the decimal point belongs: write '0.7'"},
      {with("\"population I\"", "{ X = 0.7, Y = 0,28, CNO = 0.01 }"),
       "s.toml:7:28: '0,28' has a comma where the decimal point belongs: write '0.28'"},
      {with("1.5\n", "\"eleven\"\n"),
       "s.toml:4:13: magnitude \"eleven\" is a word where a number belongs"},
      {with("1.5\n", "\"1.5\"\n"),
       "s.toml:4:13: magnitude is a number and is written without quotes: 1.5"},
      {with("1.5\n", "\"1,5\"\n"),
       "s.toml:4:13: magnitude \"1,5\" has a comma where the decimal point belongs: write 1.5 "
       "without quotes"},
      {with("1.5\n", "inf\n"), "s.toml:4:13: magnitude must be a finite number"},
      {with("\"Test_Star\"", "Test_Star"),
       "s.toml:2:8: name is text and goes in quotes: name = \"Test_Star\""},
      // Keys.
      {good + "colour = \"blue\"\n",
       "s.toml:8:1: unknown key 'colour' (a star has name, distance, magnitude, type, structure "
       "and chemistry)"},
      {good + "magnitude = 2\n",
       "s.toml:8:13: key 'magnitude' is repeated: a star gives each key once"},
      {with("structure = 1.5\n", ""), "s.toml:1:1: this star has no structure"},
      {"title = \"x\"\n", "s.toml:1:1: unknown key 'title': a star file holds [[star]] tables"},
      {"# nothing\n", "s.toml:1:1: the file holds no [[star]] table"},
      {"[star]\nname = \"x\"\n", "s.toml:1:1: each star is a [[star]] table"},
      // Values the dialogue refuses, with the range it accepts.
      {with("\"Test_Star\"", "\"Test Star\""),
       "s.toml:2:8: name \"Test Star\" is more than one word: use underscores, as in "
       "\"Test_Star\""},
      {with("\"Test_Star\"", "\"\""), "s.toml:2:8: name is empty"},
      {with("\"Test_Star\"", "\"" + std::string(50, 'x') + "\""),
       "s.toml:2:8: name \"" + std::string(50, 'x') + "\" is longer than 49 bytes"},
      {with("{ light-years = 10 }", "10"),
       "s.toml:3:12: distance needs its unit: distance = { light-years = 8.6 }, or parsecs, "
       "parallax (arc-seconds) or au"},
      {with("light-years = 10", "lightyears = 10"),
       "s.toml:3:14: unknown distance unit 'lightyears' (light-years, parsecs, parallax in "
       "arc-seconds or au)"},
      {with("light-years = 10", "light-years = 10, au = 3"),
       "s.toml:3:32: distance gives one unit, not two"},
      {with("light-years = 10", "parsecs = -2"),
       "s.toml:3:24: distance in parsecs must be greater than 0 and give a finite distance in "
       "light-years"},
      {with("light-years = 10", "parallax = 0"),
       "s.toml:3:25: distance in parallax must be greater than 0 and give a finite distance in "
       "light-years"},
      {with("structure = 1.5", "structure = 4"),
       "s.toml:6:13: structure is the polytrope index 3, 1.5 or 3.5"},
      {with("\"G2 V\"", "\"G11 V\""),
       "s.toml:5:8: spectral type \"G11 V\": the subtype \"11\" must be in the range 0 through 10"},
      {with("\"G2 V\"", "\"WN7\""),
       "s.toml:5:8: spectral type \"WN7\": Wolf-Rayet type \"WN7\": Wolf-Rayet stars have lost "
       "their hydrogen envelopes and have no place in the model's temperature tables; only the "
       "letters O, B, A, F, G, K and M are modelled"},
      {with("\"G2 V\"", "\"g2 V\""),
       "s.toml:5:8: spectral type \"g2 V\": the letter \"g\" is written as a capital, as in "
       "\"G2 V\""},
      {with("\"G2 V\"", "\"Q2 V\""),
       "s.toml:5:8: spectral type \"Q2 V\": the type \"Q2 V\" must begin with its letter O, B, A, "
       "F, G, K or M"},
      {with("\"G2 V\"", "\"G2,5 V\""),
       "s.toml:5:8: spectral type \"G2,5 V\": the subtype \"2,5\" has a comma where its decimal "
       "point belongs"},
      // A line reading [[star]] inside a multi-line string is text, not a new star; the
      // message stays one line.
      {with("\"G2 V\"", "\"\"\"G2 V\n[[star]]\n\"\"\""),
       "s.toml:5:8: spectral type \"G2 V\\n[[star]]\\n\": cannot read \"\\n[[star]]\\n\" in "
       "\"G2 V\\n[[star]]\\n\""},
      {with("\"G2 V\"", "\"G2 VIII\""),
       "s.toml:5:8: spectral type \"G2 VIII\": cannot read \"I\" in \"G2 VIII\""},
      // A value longer than a message quotes is cut after 80 characters.
      {with("\"G2 V\"", "\"G2 V" + std::string(200, 'x') + "\""),
       "s.toml:5:8: spectral type \"G2 V" + std::string(76, 'x') +
           "...\" is longer than 80 characters, which no spectral type is"},
      {with("\"population I\"", "\"population II\""),
       "s.toml:7:13: unknown chemistry \"population II\": it is \"population I\", "
       "\"helium-rich\", { X = 0.70, Y = 0.28, CNO = 0.01 } or { fit = \"metals\", Z = 0.02 } "
       "(fit also \"iron\" or \"U-238\")"},
      {with("\"population I\"", "{ X = 1.2, Y = 0.0, CNO = 0.0 }"),
       "s.toml:7:19: X must be in the range 0 through 1"},
      {with("\"population I\"", "{ X = 0.8, Y = 0.3, CNO = 0.0 }"),
       "s.toml:7:28: Y must be at least 0 and at most 1 - X, so that Z = 1 - X - Y is in the "
       "range 0 through 1"},
      {with("\"population I\"", "{ X = 0.7, Y = 0.28, CNO = 0.03 }"),
       "s.toml:7:40: CNO must be at least 0 and at most Z = 1 - X - Y"},
      {with("\"population I\"", "{ X = 0.7, Y = 0.28 }"), "s.toml:7:13: this chemistry has no CNO"},
      {with("\"population I\"", "{ fit = \"metals\", Z = 1.0 }"),
       "s.toml:7:35: Z must be at least 0 and less than 1"},
      {with("\"population I\"", "{ fit = \"lead\", Z = 0.02 }"),
       "s.toml:7:21: unknown fit \"lead\": Z counts as \"metals\", \"iron\" or \"U-238\""},
      {with("\"population I\"", "{ fit = \"iron\", Z = 0.02, X = 0.7 }"),
       "s.toml:7:39: unknown key 'X' in this chemistry (it has fit and Z)"},
  };
  for (const auto& c : cases) {
    const starlist list = read(c.text);
    EXPECT_EQ(messages(list), std::vector<std::string>{c.message}) << c.text;
    EXPECT_TRUE(list.stars.empty()) << c.text;
  }
}

// Every mistake of a file is told, syntax errors included, in line order; a star whose line
// did not parse is not told as missing that key; a good star of a file with errors is not
// taken.
// An error beside a distance or magnitude is kept with the star, which is described from its
// values exactly as without the error; a mistaken error is told at its place.
TEST(StarFile, ErrorsBesideTheirValuesAreKeptAndChecked) {
  const starlist plain = read(starwith("{ parallax = 0.13023 }", "\"A0 V\"", "\"population I\""));
  const starlist with =
      read(starwith("{ parallax = 0.13023, error = 0.00036 }", "\"A0 V\"", "\"population I\""));
  ASSERT_EQ(plain.errors.size(), 0u);
  ASSERT_EQ(with.errors.size(), 0u);
  ASSERT_EQ(with.stars.size(), 1u);
  EXPECT_EQ(with.stars[0].distanceerror, 0.00036);
  EXPECT_EQ(with.stars[0].magnitudeerror, 0.0);
  EXPECT_EQ(plain.stars[0].distanceerror, 0.0);
  EXPECT_EQ(with.stars[0].fields.distance, 0.13023);
  EXPECT_EQ(with.stars[0].in.lightyears, plain.stars[0].in.lightyears);

  std::string magnitude = starwith("{ au = 1 }", "\"G2 V\"", "\"population I\"");
  magnitude.replace(magnitude.find("1.5\n"), 3, "{ value = -26.74, error = 0.02 }");
  const starlist m = read(magnitude);
  ASSERT_EQ(messages(m), std::vector<std::string>{});
  EXPECT_EQ(m.stars[0].magnitudeerror, 0.02);
  EXPECT_EQ(m.stars[0].fields.magnitude, -26.74);
  EXPECT_EQ(m.stars[0].in.visualmag, -26.74);

  const struct {
    std::string distance, magnitude, message;
  } cases[] = {
      {"{ parallax = 0.13, error = -0.01 }", "1.5",
       "s.toml:3:39: distance error must be 0 or more (a 1-sigma error in the value's unit)"},
      {"{ parallax = 0.13, error = \"x\" }", "1.5",
       "s.toml:3:39: distance error \"x\" is a word where a number belongs"},
      {"{ error = 0.01 }", "1.5",
       "s.toml:3:12: distance has an error but no value: give one of light-years, parsecs, "
       "parallax or au beside it"},
      {"{ au = 1 }", "{ value = 1.5, error = -1 }",
       "s.toml:4:36: magnitude error must be 0 or more (a 1-sigma error in the value's unit)"},
      {"{ au = 1 }", "{ error = 0.1 }",
       "s.toml:4:13: this magnitude has no value: magnitude = { value = 0.03, error = 0.01 }"},
      {"{ au = 1 }", "{ value = 1.5, sigma = 0.1 }",
       "s.toml:4:28: unknown key 'sigma' in the magnitude (it has value and error)"},
      {"{ au = 1 }", "{ value = eleven }",
       "s.toml:4:23: 'eleven' is a word where a number belongs"},
  };
  for (const auto& c : cases) {
    std::string text = starwith(c.distance, "\"G2 V\"", "\"population I\"");
    text.replace(text.find("magnitude = 1.5"), 15, "magnitude = " + c.magnitude);
    const starlist list = read(text);
    EXPECT_EQ(list.stars.size(), 0u) << text;
    EXPECT_EQ(messages(list), std::vector<std::string>{c.message}) << text;
  }
}

TEST(StarFile, EveryMistakeOfAFileIsTold) {
  const std::string text =
      "[[star]]\n"
      "name = \"A\"\n"
      "distance = { au = 1 }\n"
      "magnitude = eleven\n"
      "type = \"G2 V\"\n"
      "structure = 3\n"
      "chemistry = \"population I\"\n"
      "\n"
      "[[star]]\n"
      "name = \"B\"\n"
      "distance = { au = 1 }\n"
      "magnitude = 1,5\n"
      "type = \"G2\"\n"
      "chemistry = \"population\"\n"
      "\n"
      "[[star]]\n"
      "name = \"C\"\n"
      "distance = { au = 1 }\n"
      "magnitude = 1\n"
      "type = \"G2 V\"\n"
      "structure = 3\n"
      "chemistry = \"population I\"\n";
  starlist list;
  readstars(text, "s.toml", list);
  EXPECT_EQ(messages(list),
            (std::vector<std::string>{
                "s.toml:4:13: 'eleven' is a word where a number belongs",
                "s.toml:9:1: this star has no structure",
                "s.toml:12:13: '1,5' has a comma where the decimal point belongs: write '1.5'",
                "s.toml:14:13: unknown chemistry \"population\": it is \"population I\", "
                "\"helium-rich\", { X = 0.70, Y = 0.28, CNO = 0.01 } or { fit = \"metals\", Z = "
                "0.02 } (fit also \"iron\" or \"U-238\")",
            }));
  EXPECT_TRUE(list.stars.empty());

  // A second file adds its own errors after the first's; a file that cannot be read is one.
  readstarfile("/nonexistent/stars.toml", list);
  ASSERT_EQ(list.errors.size(), 5u);
  EXPECT_EQ(errortext(list.errors[4]),
            "/nonexistent/stars.toml: cannot be read: No such file or directory");
}

// Text the TOML parser cannot be given (a character that is not ASCII outside quotes, a table
// header with no key after its '[') is told as an error before the parser sees it; a long
// value is quoted to 80 characters; a star's syntax errors are told up to a limit that a line
// names.
TEST(StarFile, HostileTextIsToldAndNeverReachesTheParser) {
  const std::string nonascii =
      "not valid TOML: a character that is not ASCII stands outside quotes";
  const std::string good =
      "name = \"A\"\ndistance = { au = 1 }\nmagnitude = 1\ntype = \"G2 V\"\nstructure = 3\n"
      "chemistry = \"population I\"\n";
  const struct {
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"n\xC3\xA9 = 1\n", {"s.toml:1:2: " + nonascii}},
      {"[[star]]\n" + good + "x = { n\xC3\xA9 = 1 }\n", {"s.toml:8:8: " + nonascii}},
      {"[[star]]\n" + good + "[n\xC3\xA9]\n", {"s.toml:8:3: " + nonascii}},
      {"[[star]]\n" + good + "a.n\xC3\xA9 = 1\n", {"s.toml:8:4: " + nonascii}},
      {"[[star]]\nname = \"A\"\ndistance = { au = 1 }\nmagnitude = \xC3\xA9\ntype = \"G2 V\"\n"
       "structure = 3\nchemistry = \"population I\"\n",
       {"s.toml:4:13: " + nonascii}},
      // A quote inside a bare word opens no string, for the parser as here.
      {"[[star]]\n" + good + "x = 2A'b\xC3\xA9\n", {"s.toml:8:9: " + nonascii}},
      // Nor does a quote or a bracket inside a value written without quotes.
      {"[[star]]\n" + good + "x = -[\"A\xC3\xA9\"\n", {"s.toml:8:9: " + nonascii}},
      {"[[star]]\n" + good + "x = [1, {a = \"\xC3\xA9\"}, [\n\"\xC3\xA9\"]]\n",
       {"s.toml:8:1: unknown key 'x' (a star has name, distance, magnitude, type, structure and "
        "chemistry)"}},
      // In a multi-line string, the parser cannot be given a character that is not ASCII
      // right after a backslash, or after a line-ending backslash and the blanks it swallows.
      {"[[star]]\n" + good + "x = \"\"\"a\\\xC3\xA9\"\"\"\n",
       {"s.toml:8:9: not valid TOML: a character that is not ASCII follows a backslash in a "
        "string"}},
      {"[[star]]\n" + good + "x = \"\"\"a\\\n  \n \xC3\xA9\"\"\"\n",
       {"s.toml:8:9: not valid TOML: a character that is not ASCII follows a backslash in a "
        "string",
        // Its line blanked, the rest of the string is read as bare text.
        "s.toml:10:2: " + nonascii}},
      // Text in quotes and comments may hold any character.
      {"[[star]]\n" + good + "# \xC3\xA9toile\n", {}},
      {"[[star]]\nname = \"\"\"\xC3\x89ta\\\n  Carinae\"\"\"\ndistance = { au = 1 }\n"
       "magnitude = 1\ntype = \"G2 V\"\nstructure = 3\nchemistry = \"population I\"\n",
       {}},
      {"[", {"s.toml:1:1: not valid TOML: a table header has no name after its '['"}},
      {"[[star]]\n" + good + "[\n",
       {"s.toml:8:1: not valid TOML: a table header has no name after its '['"}},
      {"[[star]]\n" + good + "[[ \t\n",
       {"s.toml:8:1: not valid TOML: a table header has no name after its '['"}},
      {"[[star]]\n" + good + "[.\"a\"]\n",
       {"s.toml:8:1: not valid TOML: a table header has no name after its '['"}},
      // A '[' that opens an array inside a value is no header.
      {"[[star]]\n" + good + "list = [\n[\n1]]\n",
       {"s.toml:8:1: unknown key 'list' (a star has name, distance, magnitude, type, structure "
        "and chemistry)"}},
      {"[[star]]\nname = \"A\"\ndistance = { au = 1 }\nmagnitude = " + std::string(300, 'q') +
           "\ntype = \"G2 V\"\nstructure = 3\nchemistry = \"population I\"\n",
       {"s.toml:4:13: '" + std::string(80, 'q') + "...' is a word where a number belongs"}},
  };
  for (const auto& c : cases) {
    const starlist list = read(c.text);
    EXPECT_EQ(messages(list), c.messages) << c.text;
  }

  // 150 broken lines in one star: the first 100 are told, then the line that says so.
  std::string broken = "[[star]]\n";
  for (int i = 0; i < 150; ++i)
    broken += "magnitude = ,\n";
  const starlist list = read(broken);
  ASSERT_EQ(list.errors.size(), 101u);
  EXPECT_EQ(errortext(list.errors[0]),
            "s.toml:1:1: this star has more than 100 syntax errors; those after the first 100 are "
            "not told");
  EXPECT_EQ(list.errors[1].line, 2);
  EXPECT_EQ(list.errors[100].line, 101);
  // Exactly 100 are all told, with no such line (beside the five keys the star lacks).
  std::string hundred = "[[star]]\n";
  for (int i = 0; i < 100; ++i)
    hundred += "magnitude = ,\n";
  const std::vector<std::string> told = messages(read(hundred));
  EXPECT_EQ(told.size(), 105u);
  for (const std::string& m : told)
    EXPECT_EQ(m.find("more than 100"), std::string::npos) << m;
}

// extinction = { A_V = ... }: the one key a star may go without, taken off its magnitude.
TEST(StarFile, AnExtinctionIsTakenOffTheMagnitude) {
  const std::string star = starwith("{ parsecs = 2.64 }", "\"K2 III\"", "\"helium-rich\"",
                                    "extinction = { A_V = 0.3 }\n");
  const starlist list = read(star);
  ASSERT_EQ(messages(list), std::vector<std::string>{});
  ASSERT_EQ(list.stars.size(), 1u);
  EXPECT_EQ(list.stars[0].in.visualmag, 1.5 - 0.3);
  // The description keeps the magnitude as observed and the extinction taken off it.
  const interstellarextinction& e = list.stars[0].in.extinction;
  EXPECT_EQ(e.from, extinctionsource::av);
  EXPECT_EQ(e.observedmag, 1.5);
  EXPECT_EQ(e.av, 0.3);
  EXPECT_EQ(list.stars[0].extinctionerror, 0);
  const starlist plain = read(starwith("{ parsecs = 2.64 }", "\"K2 III\"", "\"helium-rich\""));
  EXPECT_EQ(plain.stars[0].in.visualmag, 1.5);
  EXPECT_EQ(plain.stars[0].in.extinction.from, extinctionsource::none);
  // Its error, read for the Monte Carlo mode.
  const starlist witherror = read(starwith("{ parsecs = 2.64 }", "\"K2 III\"", "\"helium-rich\"",
                                           "extinction = { A_V = 0.3, error = 0.05 }\n"));
  ASSERT_EQ(messages(witherror), std::vector<std::string>{});
  EXPECT_EQ(witherror.stars[0].extinctionerror, 0.05);
  EXPECT_EQ(witherror.stars[0].in.visualmag, 1.5 - 0.3);
  const std::string form =
      "s.toml:8:14: extinction is a table of A_V in magnitudes and, optionally, its error: "
      "extinction = { A_V = 0.3 } or { A_V = 0.3, error = 0.1 }";
  const struct {
    const char* key;
    std::string message;
  } cases[] = {
      {"extinction = 0.3", form},
      {"extinction = { AV = 0.3 }", form},
      {"extinction = { A_V = 0.3, sigma = 0.1 }", form},
      {"extinction = { A_V = 0.3, error = 0.1, x = 1 }", form},
      {"extinction = { error = 0.1 }", form},
      {"extinction = { A_V = 0.3, error = -0.1 }",
       "s.toml:8:35: extinction error must be 0 or more (a 1-sigma error in the value's unit)"},
      {"extinction = { A_V = \"0.3\" }",
       "s.toml:8:22: extinction A_V is a number and is written "
       "without quotes: 0.3"},
      {"extinction = { A_V = -0.3 }",
       "s.toml:8:22: extinction A_V must be a finite number, 0 or more"},
  };
  for (const auto& c : cases) {
    const starlist bad = read(
        starwith("{ parsecs = 2.64 }", "\"K2 III\"", "\"helium-rich\"", std::string(c.key) + "\n"));
    EXPECT_EQ(messages(bad), std::vector<std::string>{c.message}) << c.key;
    EXPECT_TRUE(bad.stars.empty()) << c.key;
  }
}

}  // namespace
}  // namespace quelmar
