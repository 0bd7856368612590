// Extreme and hostile input through the whole program: distances at the ends of the double
// range in every unit, huge and tiny magnitudes, the end subtypes, compositions at their edges,
// tokens of a megabyte, binary and NUL bytes. Every run completes with a report and the program
// goes on to the menu; a value without a finite result shows as the C library prints it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "entry/questions.h"
#include "reliability/harness.h"
#include "state/state.h"

namespace quelmar {
namespace {

// One model's answers after the distance, then the end of the run and of the program.
struct Answers {
  std::string name = "Star";
  std::string structure = "0";
  std::string magnitude = "4.8";
  std::string type = "G\n2\n8";
  std::string chemistry = "1";
};

std::string session(const std::string& distance, const Answers& a = Answers()) {
  return "2\n" + distance + "\n" + a.name + "\n" + a.structure + "\n" + a.magnitude + "\n" +
         a.type + "\n" + a.chemistry + "\n5\n1\n3\n";
}

class Extremes : public ScratchTest {
 protected:
  // Runs the session and checks that it ended normally with a complete one-model report.
  Session run(const std::string& input, const std::string& what) {
    Session s = runsession(input);
    EXPECT_EQ(s.status, 0) << what;
    EXPECT_TRUE(contains(s.out, "Report file=quelmar.txt in QUELMAR's directory. ")) << what;
    EXPECT_TRUE(endswith(s.out, "temp.: Entered 3\nExit QUELMAR.\n")) << what;
    report = slurp("quelmar.txt");
    EXPECT_TRUE(completereport(report, 1)) << what;
    EXPECT_EQ(entriesof("."), std::vector<std::string>{"quelmar.txt"}) << what;
    return s;
  }
  std::string report;
};

TEST_F(Extremes, DistancesFromTinyToHugeInEveryUnit) {
  struct Unit {
    const char* choice;
    const char* refusal;
    distances (*convert)(double);
  };
  const Unit units[] = {
      {"1", "ly = %s is an illegal value. Try again.\n", fromlightyears},
      {"2", "pc = %s is an illegal value. Try again.\n", fromparsecs},
      {"3", "parallax = %s is an illegal value. Try again.\n", fromparallax},
      {"4", "AU = %s is an illegal value. Try again.\n", fromastrounits},
  };
  const char* values[] = {"1e-300", "1e-200", "1e-100", "1", "1e100", "1e200", "1e300"};
  for (const Unit& u : units) {
    for (const char* v : values) {
      const std::string what = std::string("unit ") + u.choice + ", " + v;
      const double typed = std::strtod(v, nullptr);
      const double ly = u.convert(typed).ly;
      // A distance whose light-years overflow or vanish is refused; the second answer, 1 of the
      // same unit, is taken instead.
      const bool usable = std::isfinite(ly) && ly > 0;
      const std::string distance = std::string(u.choice) + "\n" + v + (usable ? "" : "\n1");
      const Session s = run(session(distance), what);
      char refusal[128];
      std::snprintf(refusal, sizeof refusal, u.refusal, v);
      EXPECT_EQ(contains(s.out, refusal), !usable) << what;
      EXPECT_EQ(s.record.models[0].in.lightyears, usable ? ly : u.convert(1).ly) << what;
    }
  }
}

TEST_F(Extremes, MagnitudesFarBeyondAnyStar) {
  struct Case {
    const char* magnitude;
    const char* shown;  // a report line whose values have no finite result
  };
  const Case cases[] = {
      {"-1e4", "L/Lsun = inf, M/Msun = inf, R/Rsun = inf."},
      {"1e4", "Average density = -nan kg/m**3."},
  };
  for (const Case& c : cases) {
    for (const char* structure : {"0", "1", "2"}) {
      Answers a;
      a.magnitude = c.magnitude;
      a.structure = structure;
      const std::string what = std::string("m = ") + c.magnitude + ", structure " + structure;
      run(session("1\n10", a), what);
      EXPECT_TRUE(contains(report, c.shown)) << what;
    }
  }
}

TEST_F(Extremes, EndSubtypesOfEveryLetterForDwarfsAndGiants) {
  for (const char letter : std::string("OBAFGKM")) {
    for (const char* subtype : {"0", "10"}) {
      for (const char* klass : {"8", "3"}) {
        Answers a;
        a.type = std::string(1, letter) + "\n" + subtype + "\n" + klass;
        const std::string what = a.type;
        const spectral& sp = run(session("1\n10", a), what).record.models[0].in.sp;
        EXPECT_EQ(sp.spectcode, letter) << what;
        EXPECT_EQ(sp.spectnumber, std::strtod(subtype, nullptr)) << what;
        EXPECT_GT(sp.surftemp, 0) << what;
      }
    }
  }
}

TEST_F(Extremes, CompositionsAtTheirEdgesForEveryStructure) {
  struct Case {
    const char* what;
    const char* chemistry;
    double x, y, z;
  };
  const Case cases[] = {
      {"X = 0", "3\n0\n0.98\n0.0089087", 0, 0.98, 1 - 0.0 - 0.98},
      {"Y = 0", "3\n0.98\n0\n0.0089087", 0.98, 0, 1 - 0.98 - 0.0},
      {"X = 1", "3\n1\n0\n0", 1, 0, 0},
      {"Z < 0, metals", "4\n-0.5", -1, -1, -1},
      {"Z < 0, iron", "5\n-0.5", -1, -1, -1},
      {"Z < 0, uranium", "6\n-1e300", -1, -1, -1},
  };
  for (const Case& c : cases) {
    for (const char* structure : {"0", "1", "2"}) {
      Answers a;
      a.chemistry = c.chemistry;
      a.structure = structure;
      const std::string what = std::string(c.what) + ", structure " + structure;
      const model m = run(session("1\n10", a), what).record.models[0];
      // The fit modes move X, Y and Z; the custom compositions stay as entered.
      if (c.x >= 0) {
        EXPECT_EQ(m.in.chem.x, c.x) << what;
        EXPECT_EQ(m.in.chem.y, c.y) << what;
        EXPECT_EQ(m.in.chem.z, c.z) << what;
        EXPECT_EQ(m.chem.x, c.x) << what;
        EXPECT_EQ(m.chem.y, c.y) << what;
        EXPECT_EQ(m.chem.z, c.z) << what;
      } else {
        EXPECT_NE(m.in.varymu, 0) << what;
        EXPECT_TRUE(m.fit.fitted) << what;
      }
    }
  }
}

TEST_F(Extremes, MegabyteTokensKeepTheirFirstFortyNineBytes) {
  const std::string mega(1 << 20, 'A');
  const std::string digits(1 << 20, '7');
  const std::string blanks(1 << 20, ' ');

  Answers named;
  named.name = mega;
  const Session longname = run(session("1\n10", named), "a megabyte name");
  EXPECT_EQ(std::string(longname.record.models[0].in.sp.starname), std::string(49, 'A'));

  // A number is converted from the kept 49 digits only.
  Answers bright;
  bright.magnitude = "-" + digits;
  const Session longmagnitude = run(session("1\n10", bright), "a megabyte magnitude");
  EXPECT_EQ(longmagnitude.record.models[0].in.visualmag,
            std::strtod(("-" + std::string(48, '7')).c_str(), nullptr));

  const Session longdistance = run(session("1\n" + digits), "a megabyte distance");
  EXPECT_EQ(longdistance.record.models[0].in.lightyears,
            std::strtod(std::string(49, '7').c_str(), nullptr));

  // A megabyte of garbage at the menu is one refused choice; a megabyte of blanks is nothing.
  const Session s = run(mega + "\n" + blanks + session("1\n10"), "megabytes at the menu");
  EXPECT_TRUE(contains(s.out, "temp.: Entered 0\nInput select switch underfined. Try again."));
}

TEST_F(Extremes, BinaryAndNulBytes) {
  // Every byte value in a token, up to a NUL that ends the kept name as it ends a C string.
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (std::string(" \t\n\v\f\r").find(static_cast<char>(b)) == std::string::npos)
      bytes += static_cast<char>(b);
  Answers named;
  named.name = bytes.substr(0, 20) + std::string(1, '\0') + bytes.substr(20);
  const Session binaryname = run(session("1\n10", named), "a binary name");
  // Those first twenty bytes are all control bytes, which the name keeps as '?'.
  EXPECT_EQ(std::string(binaryname.record.models[0].in.sp.starname), std::string(20, '?'));

  // Tokens of every byte at the letter question, each refused by its first byte, until G.
  std::string refused;
  for (int b = 0; b < 256; ++b) {
    const char ch = static_cast<char>(b);
    if (std::string(" \t\n\v\f\rOBAFGKMVobafgkmv").find(ch) != std::string::npos) continue;
    refused += ch;
    refused += "\x01\xff\n";
  }
  Answers typed;
  typed.type = refused + "G\n2\n8";
  const Session s = run(session("1\n10", typed), "binary letters");
  EXPECT_EQ(s.record.models[0].in.sp.spectcode, 'G');
  std::size_t refusals = 0;
  for (std::size_t at = s.out.find("Use OBAFGKM."); at != std::string::npos;
       at = s.out.find("Use OBAFGKM.", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 256u - 22u);

  // NUL bytes at the menu are empty choices, 0, refused; the session then runs as usual.
  run(std::string("\0\0\0\n\0 ", 6) + session("1\n10"), "NUL bytes at the menu");
}

}  // namespace
}  // namespace quelmar
