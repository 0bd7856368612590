// The MK-notation reader against the readings and refusals tables of docs/spectral-types.md,
// which the test reads, so that the documentation and the reader cannot drift apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "numbers/numbers.h"
#include "spectral/spectral.h"

namespace quelmar {
namespace {

// The cells of each row of the table that follows the heading; a cell's text between backticks
// is taken as it stands, blanks included.
std::vector<std::vector<std::string>> doctable(const std::string& heading) {
  std::ifstream doc(std::string(QUELMAR_TEST_DATA) + "/../docs/spectral-types.md");
  EXPECT_TRUE(doc) << "docs/spectral-types.md cannot be opened";
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool within = false;
  while (std::getline(doc, line)) {
    if (line.rfind("## ", 0) == 0) within = line == heading;
    if (!within || line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::size_t at = 1;
    while (at < line.size()) {
      const std::size_t bar = line.find(" |", at);
      if (bar == std::string::npos) break;
      std::string cell = line.substr(at + 1, bar - at - 1);
      if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
      at = bar + 2;
    }
    rows.push_back(cells);
  }
  if (!rows.empty()) rows.erase(rows.begin());  // the column names
  return rows;
}

std::string subtypetext(double subtype) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", subtype);
  return buffer;
}

TEST(MkType, ReadsEveryRowOfTheDocumentedReadings) {
  const auto rows = doctable("## Readings");
  ASSERT_FALSE(rows.empty()) << "no readings table in docs/spectral-types.md";
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 6u) << row[0];
    const mktype t = readmktype(row[0]);
    SCOPED_TRACE("input \"" + row[0] + "\"");
    ASSERT_TRUE(t.ok) << t.reason;
    EXPECT_EQ(std::string(1, t.letter), row[1]);
    EXPECT_EQ(subtypetext(t.subtype), row[2]);
    EXPECT_EQ(t.classname, row[3]);
    EXPECT_EQ(std::to_string(t.classcode), row[4]);
    EXPECT_EQ(t.note, row[5]);
    EXPECT_TRUE(t.reason.empty()) << t.reason;
  }
}

TEST(MkType, RefusesEveryRowOfTheDocumentedRefusalsWithItsReason) {
  const auto rows = doctable("## Refusals");
  ASSERT_FALSE(rows.empty()) << "no refusals table in docs/spectral-types.md";
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u) << row[0];
    const mktype t = readmktype(row[0]);
    SCOPED_TRACE("input \"" + row[0] + "\"");
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.reason, row[1]);
  }
}

// A reading's range ends, which the draws spread a subtype and class between: a range of
// letters, Am notation's metallic-line types and the marks set aside add no spread, and a
// class after the Vz class or after a metallic-line type is a class range's other end or the
// class itself.
TEST(MkType, NewFormsFillTheRangeEndsTheDrawsSpreadBetween) {
  const struct {
    const char* input;
    double low, high;
    short classcode, otherclasscode;
  } cases[] = {
      {"B/A", 5, 5, 2, 2},
      {"sdOB", 5, 5, 6, 6},
      {"K-M III", 5, 5, 1, 1},
      {"A2/3mA8-F0", 2, 3, 2, 2},
      {"A3mA5-F0", 3, 3, 2, 2},
      {"A5mF0 IV", 5, 5, 4, 4},
      {"A5mF0 IV/V", 5, 5, 4, 2},
      {"kA2hA5mA7-F0V", 5, 5, 2, 2},
      {"O9.5Vz-IV", 9.5, 9.5, 2, 4},
      {"09.5/B0Ia", 9.5, 10, 3, 3},
      {"B 0.5IA-IAB", 0.5, 0.5, 3, 3},
      {"G8III-IVFe-1", 8, 8, 1, 4},
      {"G8/K0III CNII", 8, 10, 1, 1},
      {"esdM2-4", 2, 4, 6, 6},
      {"F5/6V...", 5, 6, 2, 2},
  };
  for (const auto& c : cases) {
    const mktype t = readmktype(c.input);
    ASSERT_TRUE(t.ok) << c.input << ": " << t.reason;
    EXPECT_EQ(t.subtypeends[0], c.low) << c.input;
    EXPECT_EQ(t.subtypeends[1], c.high) << c.input;
    EXPECT_EQ(t.classcode, c.classcode) << c.input;
    EXPECT_EQ(t.otherclasscode, c.otherclasscode) << c.input;
  }
}

// What the reader sets aside leaves the type as it is: each base type with an abundance
// index, a lambda Boo or delta Del mark or a trailing "..." after it reads as the base type
// alone, letter, subtype, class and range ends, and its note only gains the part that says so.
TEST(MkType, WhatIsSetAsideLeavesTheTypeAsItIsAndIsNoted) {
  const char* const bases[] = {"K1III",      "G8III-IV",   "G8/K0III", "A3IV",   "F2 V",
                               "M5e-M9IIIe", "kA2hA5mA7V", "K0III:",   "B9/A0V", "gK0"};
  const struct {
    const char* suffix;
    const char* note;
  } setaside[] = {
      {"CN-1", "abundance index set aside"},        {"Ba0.5", "abundance index set aside"},
      {" Fe+0.5", "abundance index set aside"},     {"CNII", "abundance index set aside"},
      {" CN 1", "abundance index set aside"},       {" Hdel1", "abundance index set aside"},
      {"splambdaBoo", "lambda Boo mark set aside"}, {" lambda Boo", "lambda Boo mark set aside"},
      {" lB", "lambda Boo mark set aside"},         {"mdD", "delta Del mark set aside"},
      {" delta Del", "delta Del mark set aside"},   {"...", "marks dropped"},
  };
  for (const char* base : bases) {
    const mktype plain = readmktype(base);
    ASSERT_TRUE(plain.ok) << base << ": " << plain.reason;
    for (const auto& a : setaside) {
      const std::string input = std::string(base) + a.suffix;
      const mktype t = readmktype(input);
      ASSERT_TRUE(t.ok) << input << ": " << t.reason;
      EXPECT_EQ(t.letter, plain.letter) << input;
      EXPECT_EQ(t.subtype, plain.subtype) << input;
      EXPECT_EQ(t.classname, plain.classname) << input;
      EXPECT_EQ(t.classcode, plain.classcode) << input;
      EXPECT_EQ(t.otherclasscode, plain.otherclasscode) << input;
      EXPECT_EQ(t.subtypeends[0], plain.subtypeends[0]) << input;
      EXPECT_EQ(t.subtypeends[1], plain.subtypeends[1]) << input;
      std::string note = plain.note == "exact" ? "" : plain.note;
      if (note.find(a.note) == std::string::npos)
        note += (note.empty() ? "" : "; ") + std::string(a.note);
      EXPECT_EQ(t.note, note) << input;
    }
  }
}

// The subtype's value is the decimal written, rounded once, and a range's mean is computed from
// those values, so the temperature lookup sees the same number the dialogue would.
TEST(MkType, SubtypesAreTheDecimalsWrittenAndRangeMeansOfThem) {
  const struct {
    const char* input;
    double subtype;
  } cases[] = {
      {"K2.25III", 2.25},
      {"B0.7V", 0.7},
      {"F3.3/3.6V", (3.3 + 3.6) / 2},
      {"A9.5/F0.1", (9.5 + (10 + 0.1)) / 2},
      {"M0", 0},
      {"M10", 10},
      {"G9/K1", 10},
      {"G0000000000000000000000000000000000000000000000000000000000000000000005V", 5},
  };
  for (const auto& c : cases) {
    const mktype t = readmktype(c.input);
    ASSERT_TRUE(t.ok) << c.input << ": " << t.reason;
    EXPECT_EQ(t.subtype, c.subtype) << c.input;
  }
}

// Every subtype with up to three decimals, and a few with more digits than a double holds, has
// the value the one number rule (the console's reader) gives the same digits.
TEST(MkType, SubtypesHaveTheValueTheConsoleReadsForTheSameDigits) {
  std::vector<std::string> numbers;
  char buffer[16];
  for (int i = 0; i <= 10000; ++i) {
    std::snprintf(buffer, sizeof buffer, "%d.%03d", i / 1000, i % 1000);
    numbers.push_back(buffer);
  }
  for (const char* more : {"9.99999999999999999", "0.1000000000000000055511151231257827",
                           "3.14159265358979323846", "000000000000000007.5"})
    numbers.push_back(more);
  for (const std::string& number : numbers) {
    const double expected = decimalvalue(number);
    if (expected > 10) continue;
    const mktype t = readmktype("G" + number + "V");
    ASSERT_TRUE(t.ok) << number << ": " << t.reason;
    EXPECT_EQ(t.subtype, expected) << number;
  }
}

// A subtype is rounded from every digit written: 5 + 2^-51 is the midpoint between 5 and the
// next double, which rounds to even (5), and a 1 far beyond any buffer's end tips it upward.
TEST(MkType, ASubtypeIsRoundedFromAllItsDigits) {
  const std::string midpoint = "5.000000000000000444089209850062616169452667236328125";
  const struct {
    std::string digits;
    double subtype;
  } cases[] = {
      {midpoint, 5.0},
      {midpoint + std::string(40, '0') + "1", 0x1.4000000000001p+2},
  };
  for (const auto& c : cases) {
    const mktype t = readmktype("G" + c.digits + " V");
    ASSERT_TRUE(t.ok) << c.digits << ": " << t.reason;
    EXPECT_EQ(t.subtype, c.subtype) << c.digits;
  }
}

// A refused lower-case type suggests the accepted form of the same type, and that form is
// read; the suggestion is never itself refused.
TEST(MkType, ALowerCaseLetterSuggestsAFormThatIsAccepted) {
  for (const char* input : {"a1v", "g2", "k0iii", "m5.5ve", "b9/a0", "f5 iv-v", "a0vn", "ozzz"}) {
    const mktype t = readmktype(input);
    ASSERT_FALSE(t.ok) << input;
    const std::string mark = "as in \"";
    const std::size_t at = t.reason.find(mark);
    ASSERT_NE(at, std::string::npos) << input << ": " << t.reason;
    const std::string suggestion =
        t.reason.substr(at + mark.size(), t.reason.size() - at - mark.size() - 1);
    const mktype accepted = readmktype(suggestion);
    EXPECT_TRUE(accepted.ok) << input << " suggests \"" << suggestion << "\": " << accepted.reason;
    EXPECT_EQ(accepted.letter, input[0] - 'a' + 'A') << input;
  }
}

// A long unreadable part is quoted only in part, cut before a UTF-8 character, never inside one.
TEST(MkType, ALongRefusedPartIsQuotedInPartAndCutBetweenCharacters) {
  const std::string tail(39, 'x');
  const mktype t = readmktype("G2V " + tail + "\xc3\xa9\xc3\xa9 and more");
  ASSERT_FALSE(t.ok);
  EXPECT_EQ(t.reason, "cannot read \"" + tail + "\"... in \"G2V " + tail.substr(0, 36) + "\"...");
  const mktype whole = readmktype("G2V " + tail + "y");
  EXPECT_EQ(whole.reason, "cannot read \"" + tail + "y\" in \"G2V " + tail.substr(0, 36) + "\"...");
}

// A refusal clears the reading, so no caller can model a refused type by mistake, and a
// reading leaves no reason behind.
TEST(MkType, ARefusalCarriesNoReadingAndEmptyTextIsRefused) {
  for (const char* input : {"", "   ", "+", "+A0", "G2Vx", "DA"}) {
    const mktype t = readmktype(input);
    EXPECT_FALSE(t.ok) << input;
    EXPECT_EQ(t.letter, 0) << input;
    EXPECT_EQ(t.classcode, 0) << input;
    EXPECT_TRUE(t.classname.empty()) << input;
    EXPECT_TRUE(t.note.empty()) << input;
    EXPECT_FALSE(t.reason.empty()) << input;
  }
}

// The first text between double quotes in a reason: the part of the type it refuses.
std::string quotedpart(const std::string& reason) {
  const std::size_t open = reason.find('"');
  if (open == std::string::npos) return {};
  const std::size_t close = reason.find('"', open + 1);
  if (close == std::string::npos) return {};
  return reason.substr(open + 1, close - open - 1);
}

// What every reading promises its caller: a letter, subtype and class code the temperature
// table takes, or a reason that quotes a part of the type as written (a blank type has none).
void expectsound(const std::string& type, const mktype& t) {
  if (t.ok) {
    EXPECT_NE(std::strchr("OBAFGKM", t.letter), nullptr) << type;
    EXPECT_TRUE(t.subtype >= 0 && t.subtype <= 10) << type;
    EXPECT_TRUE(t.classcode >= 1 && t.classcode <= 8) << type;
    EXPECT_FALSE(t.classname.empty()) << type;
    EXPECT_FALSE(t.note.empty()) << type;
  } else if (type.find_first_not_of(' ') == std::string::npos) {
    EXPECT_EQ(t.reason, "no spectral type is given") << "\"" << type << "\"";
  } else {
    const std::string part = quotedpart(t.reason);
    EXPECT_FALSE(part.empty()) << type << ": " << t.reason;
    EXPECT_NE(type.find(part), std::string::npos) << type << ": " << t.reason;
  }
}

// A made-up catalogue's types (tools/catalogue_types.py writes them) in the proportions
// bright-star catalogues show: nearly all of the letters O to M are read, every type of a kind
// not modelled is refused, and every refusal names a part of the type as written.
TEST(MkType, ReadsACatalogueMixAndNamesThePartOfEveryRefusal) {
  std::ifstream mix(std::string(QUELMAR_TEST_DATA) + "/spectral/catalogue-types.tsv");
  ASSERT_TRUE(mix) << "tests/spectral/catalogue-types.tsv cannot be opened";
  std::string line;
  std::getline(mix, line);
  ASSERT_EQ(line, "kind\ttype");
  long modelled = 0, read = 0, exotic = 0;
  while (std::getline(mix, line)) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string kind = line.substr(0, tab), type = line.substr(tab + 1);
    const mktype t = readmktype(type);
    if (kind == "exotic") {
      ++exotic;
      EXPECT_FALSE(t.ok) << type;
    } else {
      ASSERT_EQ(kind, "mk") << line;
      ++modelled;
      if (t.ok) ++read;
    }
    expectsound(type, t);
  }
  ASSERT_GT(modelled, 10000);
  ASSERT_GT(exotic, 100);
  EXPECT_GE(static_cast<double>(read), 0.99 * static_cast<double>(modelled))
      << read << " of " << modelled << " types of the letters O to M read";
  std::printf("%ld of %ld types of the letters O to M read, %ld of other kinds refused\n", read,
              modelled, exotic);
}

// Texts made of the pieces types are written with, in any order: every one is either read
// into numbers the temperature table takes or refused with its part named, and none reads
// outside the text (the sanitizer builds run this too).
TEST(MkType, ArbitraryTextsAreReadSoundlyOrRefusedWithTheirPart) {
  const char* const pieces[] = {
      "O",   "B",   "A",  "F",   "G",   "K",  "M",    "D",         "W",     "C", "S",
      "0",   "1",   "5",  "9",   "10",  ".",  ".5",   ",",         "/",     "-", "+",
      " ",   ":",   "?",  "(",   ")",   "I",  "II",   "III",       "IV",    "V", "Ia",
      "Iab", "Ia+", "a",  "b",   "ab",  "sd", "d",    "g",         "c",     "k", "h",
      "m",   "e",   "n",  "p",   "Si",  "CN", "Fe",   "var",       "shell", "x", "\xc3\xa9",
      "lB",  "dD",  "Vz", "esd", "...", "IA", "Hdel", "lambda Boo"};
  std::mt19937 random(20);
  for (int i = 0; i < 200000; ++i) {
    std::string type;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int j = 0; j < count; ++j)
      type += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    const mktype t = readmktype(type);
    expectsound(type, t);
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace quelmar
