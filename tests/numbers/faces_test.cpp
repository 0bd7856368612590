// Every face reads a number by the one rule: the dialogue's answer, a star file's value and a
// table's cell, given the same text as a magnitude (which takes any finite number), take or
// refuse it alike and, where taken, hold the same value to the last bit and the sign of zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "console/console.h"
#include "describe/describe.h"
#include "numbers/numbers.h"
#include "starfile/starfile.h"

namespace quelmar {
namespace {

const double inf = std::numeric_limits<double>::infinity();

bool samebits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct facecase {
  const char* text;
  bool taken;       // a star file and a table take the text as a magnitude
  double value;     // the magnitude they take
  double dialogue;  // the value the dialogue's reader gives the same answer
};

const facecase cases[] = {
    {"-26.74", true, -26.74, -26.74},
    {"3", true, 3.0, 3.0},
    {"3.0", true, 3.0, 3.0},
    {"+3", true, 3.0, 3.0},
    {".5", true, 0.5, 0.5},
    {"5.", true, 5.0, 5.0},
    {"-.5e1", true, -5.0, -5.0},
    {"1.e2", true, 100.0, 100.0},
    {"03", true, 3.0, 3.0},
    {"-0", true, -0.0, -0.0},
    {"1E-2", true, 0.01, 0.01},
    {"1e-320", true, 0x0.00000000007e8p-1022, 0x0.00000000007e8p-1022},
    {"-1e-400", true, -0.0, -0.0},
    {"123456789012345678901234567890", true, 0x1.8ee90ff6c373ep+96, 0x1.8ee90ff6c373ep+96},
    {"1e999", false, 0, inf},
    {"-1e999", false, 0, -inf},
    {"0x10", false, 0, 0.0},
    {"1_000", false, 0, 1.0},
    {"inf", false, 0, 0.0},
    {"nan", false, 0, 0.0},
    {"2x", false, 0, 2.0},
    {"1e", false, 0, 1.0},
    {"1,5", false, 0, 1.0},
    {"12.5.3", false, 0, 12.5},
};

// The magnitude the dialogue's reader gives the answer text.
double dialoguereads(const std::string& text) {
  std::string input = text + "\n";
  std::FILE* in = fmemopen(input.data(), input.size(), "r");
  console con = makeconsole(in, stdout);
  const bool read = readvalue(con);
  std::fclose(in);
  EXPECT_TRUE(read) << text;
  return con.d;
}

// The star file of one star whose magnitude is written as text, read: its errors and stars.
starlist starfilereads(const std::string& text) {
  const std::string file =
      "[[star]]\n"
      "name = \"S\"\n"
      "distance = { parsecs = 10 }\n"
      "magnitude = " +
      text +
      "\n"
      "type = \"G2 V\"\n"
      "structure = 3\n"
      "chemistry = \"population I\"\n";
  starlist list;
  readstars(file, "s.toml", list);
  return list;
}

// The star of a table row whose magnitude cell holds text, with the refusals of its cells.
starfields tablereads(const std::string& text, std::vector<refusal>& refusals) {
  tablelayout layout;
  std::string message;
  EXPECT_TRUE(readheader({"name", "distance_pc", "V", "sptype"}, layout, message)) << message;
  tablerecord row;
  row.line = 2;
  row.cells = {"S", "10", text, "G2 V"};
  return rowfields(layout, tablesettings{}, row, refusals);
}

TEST(NumberFaces, TheDialogueReaderReadsTheRulesValue) {
  for (const facecase& c : cases) {
    EXPECT_TRUE(samebits(dialoguereads(c.text), c.dialogue)) << c.text;
    EXPECT_TRUE(samebits(decimalvalue(c.text), c.dialogue)) << c.text;
  }
}

TEST(NumberFaces, StarFilesAndTablesTakeAndRefuseTheSameMagnitudes) {
  for (const facecase& c : cases) {
    double v = 0;
    EXPECT_EQ(decimalnumber(c.text, v), c.taken) << c.text;

    const starlist list = starfilereads(c.text);
    ASSERT_EQ(list.stars.size(), c.taken ? 1u : 0u) << c.text;
    if (c.taken) {
      EXPECT_TRUE(list.errors.empty()) << c.text << ": " << errortext(list.errors[0]);
      EXPECT_TRUE(samebits(list.stars[0].in.visualmag, c.value)) << c.text;
    } else {
      ASSERT_EQ(list.errors.size(), 1u) << c.text;
      EXPECT_EQ(list.errors[0].line, 4) << c.text << ": " << errortext(list.errors[0]);
    }

    std::vector<refusal> refusals;
    const starfields f = tablereads(c.text, refusals);
    const starreading reading = describestar(f);
    if (c.taken) {
      EXPECT_TRUE(refusals.empty()) << c.text;
      EXPECT_TRUE(reading.refusals.empty()) << c.text;
      EXPECT_TRUE(samebits(reading.in.visualmag, c.value)) << c.text;
    } else {
      ASSERT_EQ(refusals.size(), 1u) << c.text;
      EXPECT_EQ(refusals[0].field, "v") << c.text;
      EXPECT_EQ(refusals[0].message, "'" + std::string(c.text) + "' is not a number") << c.text;
    }
  }
}

// Every number of a star, in an inline table too, is read by the rule: forms that TOML itself
// refuses give the star the plain forms give it, and TOML's hexadecimal is refused where it
// stands.
TEST(NumberFaces, EveryNumberOfAStarFileIsReadByTheRule) {
  const auto starwith = [](const char* distance, const char* structure, const char* chemistry) {
    return std::string("[[star]]\nname = \"S\"\ndistance = { parsecs = ") + distance +
           " }\nmagnitude = 1\ntype = \"G2 V\"\nstructure = " + structure +
           "\nchemistry = { X = " + chemistry + ", Y = 0.25, CNO = 0.01 }\n";
  };
  starlist plain, written;
  readstars(starwith("50", "1.5", "0.7"), "plain.toml", plain);
  readstars(starwith(".5e2", "01.50", ".7"), "written.toml", written);
  ASSERT_TRUE(plain.errors.empty()) << errortext(plain.errors[0]);
  ASSERT_TRUE(written.errors.empty()) << errortext(written.errors[0]);
  ASSERT_EQ(written.stars.size(), 1u);
  const description& a = plain.stars[0].in;
  const description& b = written.stars[0].in;
  EXPECT_TRUE(samebits(a.lightyears, b.lightyears));
  EXPECT_EQ(a.starform, b.starform);
  EXPECT_EQ(b.starform, 1);
  EXPECT_TRUE(samebits(a.chem.x, b.chem.x));
  EXPECT_TRUE(samebits(a.chem.mu, b.chem.mu));

  starlist hex;
  readstars(starwith("0x32", "1.5", "0.7"), "hex.toml", hex);
  ASSERT_EQ(hex.errors.size(), 1u);
  EXPECT_EQ(errortext(hex.errors[0]),
            "hex.toml:3:24: distance in parsecs '0x32' is not a decimal number: write it with "
            "digits, a decimal point and an exponent only");
}

// How a star file tells a magnitude written in one of TOML's own forms, or one too large.
TEST(NumberFaces, StarFilesSayWhyANumberIsRefused) {
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"0x10",
       "s.toml:4:13: magnitude '0x10' is not a decimal number: write it with digits, a decimal "
       "point and an exponent only"},
      {"1_000",
       "s.toml:4:13: magnitude '1_000' is not a decimal number: write it with digits, a decimal "
       "point and an exponent only"},
      {"0b1",
       "s.toml:4:13: magnitude '0b1' is not a decimal number: write it with digits, a decimal "
       "point and an exponent only"},
      {"1e999", "s.toml:4:13: magnitude must be a finite number"},
      {"-inf", "s.toml:4:13: magnitude must be a finite number"},
      {"nan", "s.toml:4:13: magnitude must be a finite number"},
  };
  for (const auto& c : refused) {
    const starlist list = starfilereads(c.text);
    ASSERT_EQ(list.errors.size(), 1u) << c.text;
    EXPECT_EQ(errortext(list.errors[0]), c.message);
  }
}

}  // namespace
}  // namespace quelmar
