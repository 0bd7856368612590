// The model entry dialogue, driven in-process: distance conversions, every refusal and its
// repeated question, subtype printing, temperatures, chemistry, the frame and end of input.
#include "entry/entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "entry/questions.h"
#include "state/state.h"
#include "support/support.h"

namespace quelmar {
namespace {

// The answers for one model, question by question; a refusal case puts the refused answer
// before the accepted one in a field.
struct Model {
  std::string distance = "1 10";
  std::string name = "Sun";
  std::string structure = "0";
  std::string magnitude = "-26.74";
  std::string letter = "G";
  std::string subtype = "2";
  std::string klass = "8";
  std::string chemistry = "1";

  std::string answers() const {
    return distance + "\n" + name + "\n" + structure + "\n" + magnitude + "\n" + letter + "\n" +
           subtype + "\n" + klass + "\n" + chemistry + "\n";
  }
};

// Runs the dialogue on a given console input in a scratch working directory (the report is
// written there) and keeps the console transcript. The runs of one test share one session, as
// the runs of one program do.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startsession(s, stdin, stdout);
    ASSERT_TRUE(scratch.enter());
  }

  void TearDown() override { ASSERT_TRUE(scratch.remove()); }

  EntryEnd run(const std::string& input) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    s.con = makeconsole(in, out);
    const EntryEnd end = mainseq(s);
    s.con = makeconsole(stdin, stdout);
    std::fflush(out);
    std::rewind(out);
    transcript.clear();
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0)
      transcript.append(buf, n);
    std::fclose(in);
    std::fclose(out);
    return end;
  }

  // One model, then 5 at model 1's distance menu, then the new-run answer.
  EntryEnd runone(const Model& m) { return run(m.answers() + "5\n1\n"); }

  // The transcript from the first occurrence of from up to (not including) the first
  // occurrence of to after it; empty when from is missing.
  std::string between(const std::string& from, const std::string& to) const {
    const std::size_t start = transcript.find(from);
    if (start == std::string::npos) return "";
    const std::size_t end = transcript.find(to, start + from.size());
    return transcript.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  bool says(const std::string& text) const { return transcript.find(text) != std::string::npos; }

  bool reportexists() const { return access("quelmar.txt", F_OK) == 0; }

  // Model i of the session's latest run, as entered.
  const description& entered(int i) const { return s.current.models[i].in; }
  int models() const { return s.current.count; }

  session s;
  std::string transcript;
  scratchdir scratch{"quelmar_entry"};
};

struct DistanceCase {
  const char* answers;
  const char* shown;
  double lightyears;
};

TEST_F(EntryTest, EveryDistanceUnitShowsItsConversionsAndKeepsLightYears) {
  const DistanceCase cases[] = {
      {"1 10",
       "PROCESS MODELS: \nEntered 1.\nEnter floating-point distance in light-years: "
       "\nEntered 1.000000e+01 light-years,\n"
       "          3.067485e+00 parsecs,\n"
       "          9.460000e+16 meters,\n"
       "          3.261865e-01 arc-seconds of parallax for model=0.\n",
       10},
      {"2 1",
       "PROCESS MODELS: \nEntered 2.\nEnter floating-point distance in parsecs: "
       "\nEntered 1.000000e+00 parsecs.\n"
       "        3.260000e+00 light-years,\n"
       "        3.083960e+16 meters,\n"
       "        1.000572e+00 arc-seconds of parallax for model=0.\n",
       3.26},
      {"3 1",
       "PROCESS MODELS: \nEntered 3.\nEnter floating-point parallax in arc-seconds: "
       "\nEntered 1.000000e+00 arc-seconds.\n"
       "        3.085724e+16 meters,\n"
       "        3.261865e+00 light-years,\n"
       "        1.000572e+00 parsecs for model=0.\n",
       3.2618648074589998},
      {"4 1",
       "PROCESS MODELS: \nEntered 4.\nEnter floating-point distance in AU: "
       "\nEntered 1.000000e+00 AU.\n"
       "        1.496000e+11 meters,\n"
       "        1.581395e-05 light-years,\n"
       "        4.850906e-06 parsecs for model=0.\n"
       "        2.062650e+05 arc-seconds of parallax.\n",
       1.5813953488372092e-05},
  };
  for (const auto& c : cases) {
    Model m;
    m.distance = c.answers;
    ASSERT_EQ(runone(m), EntryEnd::menu) << c.answers;
    EXPECT_EQ(between("PROCESS MODELS: ", "\nSTAR NAME ENTRY"), c.shown) << c.answers;
    EXPECT_EQ(entered(0).lightyears, c.lightyears) << c.answers;
  }
}

struct RefusalCase {
  const char* field;    // which answer of the model is replaced
  const char* answers;  // the refused answer(s), then an accepted one
  const char* refusal;  // the message and the question asked again, as printed
};

// Each refused answer prints its message, asks the same question again, and the model is then
// completed with the accepted answer.
TEST_F(EntryTest, EveryRefusalTellsWhyAndAsksAgain) {
  const char* const distancemenu =
      "Entry out of range. Try again.\n\nDISTANCE ENTRY - model=0.\n"
      "Enter 1 to enter distance in light-years,\n";
  const RefusalCase cases[] = {
      {"distance", "0 1 10", distancemenu},
      {"distance", "6 1 10", distancemenu},
      {"distance", "abc 1 10", distancemenu},
      {"distance", "1 0 10", "ly = 0 is an illegal value. Try again.\n"},
      {"distance", "1 -3.5ly 10", "ly = -3.5ly is an illegal value. Try again.\n"},
      {"distance", "1 1e999 10",
       "Enter floating-point distance in light-years: Number out of range. Try again.\n"
       "Enter floating-point distance in light-years: \nEntered 1.000000e+01"},
      {"distance", "1 -1e999 10", "Number out of range. Try again.\n"},
      {"distance", "2 0 1",
       "pc = 0 is an illegal value. Try again.\n"
       "Enter floating-point distance in parsecs: \nEntered 1.0"},
      {"distance", "2 -2 1", "pc = -2 is an illegal value. Try again.\n"},
      {"distance", "2 1e308 1", "pc = 1e308 is an illegal value. Try again.\n"},
      {"distance", "2 1e999 1",
       "Number out of range. Try again.\nEnter floating-point distance in parsecs: "},
      {"distance", "3 0 1",
       "parallax = 0 is an illegal value. Try again.\n"
       "Enter floating-point parallax in arc-seconds: \nEntered 1.0"},
      {"distance", "3 -0.1 1", "parallax = -0.1 is an illegal value. Try again.\n"},
      {"distance", "3 1e-310 1", "parallax = 1e-310 is an illegal value. Try again.\n"},
      {"distance", "3 1e999 1",
       "Number out of range. Try again.\nEnter floating-point parallax in arc-seconds: "},
      {"distance", "4 0 1",
       "AU = 0 is an illegal value. Try again.\n"
       "Enter floating-point distance in AU: \nEntered 1.0"},
      {"distance", "4 -1 1", "AU = -1 is an illegal value. Try again.\n"},
      {"distance", "4 1e-320 1", "AU = 1e-320 is an illegal value. Try again.\n"},
      {"distance", "4 1e300 1", "AU = 1e300 is an illegal value. Try again.\n"},
      {"distance", "4 1e999 1",
       "Number out of range. Try again.\nEnter floating-point distance in AU: "},
      {"structure", "3 0",
       "\nEntered 3.\nError: Re-enter the structural assumptions, 0-2.\n"
       "\nSTRUCTURAL ASSUMPTIONS - POLYTROPIC STARS.\n"},
      {"structure", "-1 0", "\nEntered -1.\nError: Re-enter the structural assumptions, 0-2.\n"},
      {"magnitude", "1e999 -26.74",
       "Enter floating-point visual magnitude m : Number out of range. Try again.\n"
       "Enter floating-point visual magnitude m : Entered visual magnitude = -2.674000e+01.\n"},
      {"letter", "W G",
       "\nInitial spectral type = W.\n"
       "Spectral type not defined in QUELMAR. Use OBAFGKM.\n"
       "Exotic types: W parallels O, R parallels K, N parallels M\n"
       "S parallels M.\n"
       "V used for the Sun in calibration checks only.\n"
       "OBAFGKM Spectral types like O3 V [regular] or O3 III [giant] accepted.\n"},
      {"letter", "xyzzy G", "\nInitial spectral type = x.\nSpectral type not defined"},
      {"letter", "3 G", "\nInitial spectral type = 3.\nSpectral type not defined"},
      {"subtype", "10.5 2",
       "\nEntered 10.5.\nNumber must be in the range 0.0 through 10.0.\n"
       "Enter floating-point value for the type [3.0 for A3, ect.]: \nEntered 2.0.\n"},
      {"subtype", "-1 2", "\nEntered -1.0.\nNumber must be in the range 0.0 through 10.0.\n"},
      {"subtype", "1e999 2",
       "Enter floating-point value for the type [3.0 for A3, ect.]: "
       "Number out of range. Try again.\n"
       "Enter floating-point value for the type [3.0 for A3, ect.]: \nEntered 2.0.\n"},
      {"class", "0 8",
       "      8 for regular [dwarf V] class or if class is unknown: "
       "\n Domain Error: Spectral class must be 1-8 above.\n"
       "\nCLASSIFICATION - model=0. These are just used as tags\n"},
      {"class", "9 8", "\n Domain Error: Spectral class must be 1-8 above.\n"},
      {"chemistry", "0 1",
       "so that the core is made of H + He + Z_U238 : "
       "\nEntered 0.\nChemistry choice must be 1-6. Try again.\n"
       "\nMOLECULAR WEIGHT & CHEMISTRY ENTRY - model=0.\n"},
      {"chemistry", "7 1", "\nEntered 7.\nChemistry choice must be 1-6. Try again.\n"},
      {"chemistry", "4 1 0.02",
       "Enter Z, default = 0.02 : Z >= 1.0. Try again.\nEnter Z, default = 0.02 : \n\nINPUT"},
      {"chemistry", "4 1e999 0.02",
       "Enter Z, default = 0.02 : Number out of range. Try again.\n"
       "Enter Z, default = 0.02 : \n\nINPUT"},
      {"chemistry", "4 -1e999 0.02", "Number out of range. Try again.\n"},
      {"chemistry", "3 1.5 0.7 0.28 0.0089087",
       "\nEntered X = 1.500000.\nDomain error: X must be <= 1.0.\n"
       "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 0.700000.\n"},
      {"chemistry", "3 -0.1 0.7 0.28 0.0089087",
       "\nEntered X = -0.100000.\nDomain error: X must be <= 1.0.\n"},
      {"chemistry", "3 1e999 0.7 0.28 0.0089087",
       "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: Number out of range. Try again.\n"
       "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 0.700000.\n"},
      {"chemistry", "3 0.7 0.4 0.28 0.0089087",
       "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
       "Heavy element abundance Z = 1.0 - X - Y = -0.100000.\n"
       "Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n"
       "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
       "Heavy element abundance Z = 1.0 - X - Y = 0.020000.\n"},
      {"chemistry", "3 0.7 1e999 0.28 0.0089087",
       "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
       "Number out of range. Try again.\n"
       "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: Heavy element"},
      {"chemistry", "3 0.7 0.28 0.03 0.0089087",
       "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : "
       "CNO abunduance 0.030000 > Z = 0.020000, so try again.\n"
       "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : \n\nINPUT"},
      {"chemistry", "3 0.7 0.28 1e999 0.0089087",
       "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : "
       "Number out of range. Try again.\n"
       "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : \n\nINPUT"},
  };
  for (const auto& c : cases) {
    Model m;
    const std::string field = c.field;
    if (field == "distance") m.distance = c.answers;
    if (field == "structure") m.structure = c.answers;
    if (field == "magnitude") m.magnitude = c.answers;
    if (field == "letter") m.letter = c.answers;
    if (field == "subtype") m.subtype = c.answers;
    if (field == "class") m.klass = c.answers;
    if (field == "chemistry") m.chemistry = c.answers;
    ASSERT_EQ(runone(m), EntryEnd::menu) << c.answers;
    EXPECT_TRUE(says(c.refusal)) << c.field << " " << c.answers << "\n" << transcript;
    EXPECT_EQ(models(), 1) << c.answers;
    EXPECT_TRUE(says("\n\nINPUT VARIABLES - model=0, starname = Sun.\n")) << c.answers;
  }
}

struct SubtypeCase {
  const char* typed;
  const char* echo;       // the echo of the number, always "%2.1f"
  const char* nowtype;    // the type so far, whole or fractional form
  const char* withclass;  // the type with its class
  const char* summary;    // the summary's type line
};

TEST_F(EntryTest, WholeSubtypesPrintAsIntegersAndOthersWithOneDecimal) {
  const SubtypeCase cases[] = {
      {"2", "\nEntered 2.0.\n", "\nNow spectral type = G2.\n",
       "\nNow spectral type = G2 V, dwarf or regular.\n", "Spectral type G2 V [dwarf, regular].\n"},
      {"2.0", "\nEntered 2.0.\n", "\nNow spectral type = G2.\n",
       "\nNow spectral type = G2 V, dwarf", "Spectral type G2 V"},
      {"0", "\nEntered 0.0.\n", "\nNow spectral type = G0.\n", "\nNow spectral type = G0 V",
       "Spectral type G0 V"},
      {"10", "\nEntered 10.0.\n", "\nNow spectral type = G10.\n", "\nNow spectral type = G10 V",
       "Spectral type G10 V"},
      {"3.5", "\nEntered 3.5.\n", "\nNow spectral type G3.5.\n", "\nNow spectral type = G3.5 V",
       "Spectral type G3.5 V"},
      {"2.04", "\nEntered 2.0.\n", "\nNow spectral type G2.0.\n", "\nNow spectral type = G2.0 V",
       "Spectral type G2.0 V"},
      {"9.99", "\nEntered 10.0.\n", "\nNow spectral type G10.0.\n", "\nNow spectral type = G10.0 V",
       "Spectral type G10.0 V"},
      {"abc", "\nEntered 0.0.\n", "\nNow spectral type = G0.\n", "\nNow spectral type = G0 V",
       "Spectral type G0 V"},
  };
  for (const auto& c : cases) {
    Model m;
    m.subtype = c.typed;
    ASSERT_EQ(runone(m), EntryEnd::menu) << c.typed;
    EXPECT_TRUE(says(std::string("[3.0 for A3, ect.]: ") + c.echo + c.nowtype)) << c.typed;
    EXPECT_TRUE(says(std::string("if class is unknown: ") + c.withclass)) << c.typed;
    EXPECT_TRUE(says(c.summary)) << c.typed;
  }
}

struct SpectralCase {
  const char* letter;
  const char* subtype;
  const char* klass;
  char spectcode;
  short classification;
  double temperature;
  bool fallback;
  const char* summaryclass;
};

TEST_F(EntryTest, SpectralTypeGivesTheTemperatureAndClassCode) {
  const SpectralCase cases[] = {
      {"g", "2", "8", 'G', 2, 5780, false, " V [dwarf, regular].\n"},
      {"B", "7", "3", 'B', 1, 14500, true, " III [giant].\n"},
      {"K", "0", "3", 'K', 1, 4720, false, " III [giant].\n"},
      {"G", "4.5", "3", 'G', 1, 2505, false, " III [giant].\n"},
      {"V", "7", "3", 'V', 1, 5770, false, " III [giant].\n"},
      {"v", "0", "1", 'V', 3, 5770, false, " I [supergiant].\n"},
      {"Oxygen", "5", "2", 'O', 8, 0, false, " II [bright giant].\n"},
      {"a", "1", "4", 'A', 4, 0, false, " IV [subgiant].\n"},
      {"f", "0", "5", 'F', 5, 0, false, " ZAMS V [zero-age main sequence.\n"},
      {"k", "5", "6", 'K', 6, 0, false, " VI [subdwarfs].\n"},
      {"m", "0", "7", 'M', 7, 0, false, " VII [white dwarf].\n"},
      {"0123456789012345678901234567890123456789012345678901234567890 b", "0", "8", 'B', 2, 0,
       false, " V [dwarf, regular].\n"},
  };
  for (const auto& c : cases) {
    Model m;
    m.letter = c.letter;
    m.subtype = c.subtype;
    m.klass = c.klass;
    ASSERT_EQ(runone(m), EntryEnd::menu) << c.letter;
    const spectral& sp = entered(0).sp;
    EXPECT_EQ(sp.spectcode, c.spectcode) << c.letter;
    EXPECT_EQ(sp.classification, c.classification) << c.letter;
    if (c.temperature != 0) {
      EXPECT_EQ(sp.surftemp, c.temperature) << c.letter;
    }
    EXPECT_EQ(entered(0).surfacetemp, sp.surftemp) << c.letter;
    EXPECT_EQ(says("This temp undefined for giants [III]. Use default [2 for V].\n"), c.fallback)
        << c.letter;
    EXPECT_TRUE(says(c.summaryclass)) << c.letter;
  }
}

TEST_F(EntryTest, ClassMenuEchoesEachClassByName) {
  const char* const echoes[8] = {
      " I, supergiant.\n",  " II, bright giant.\n",          " III, giant.\n",
      " IV subgiant.\n",    " ZAMS V, zero-age main seq.\n", " VI, subdwarf.\n",
      " VII, whitedwarf\n", " V, dwarf or regular.\n",
  };
  for (int choice = 1; choice <= 8; ++choice) {
    Model m;
    m.letter = "K";
    m.subtype = "0";
    m.klass = std::to_string(choice);
    ASSERT_EQ(runone(m), EntryEnd::menu);
    EXPECT_TRUE(says(std::string("\nNow spectral type = K0") + echoes[choice - 1] +
                     "Surface_temp[spectype] of star = "))
        << choice;
  }
}

struct ChemistryCase {
  const char* answers;
  const char* summary;  // from "Model=0 chemistry:" to the end of the composition line
  short abuncode, varymu;
  double x, y, z, cno;
};

TEST_F(EntryTest, ChemistryChoicesSetTheComposition) {
  const ChemistryCase cases[] = {
      {"1",
       "Model=0 chemistry: Schwarzschild abundances for population I:\n"
       "X = 0.750000, Y = 0.230000, Z = 0.020000, mu = 0.594354.\n",
       1, 0, 0.75, 0.23, 0.02, xcno},
      {"2",
       "Model=0 chemistry: Brask's helium-rich abundances for population I:\n"
       "X = 0.630000, Y = 0.350000, Z = 0.020000, mu = 0.652529.\n",
       2, 0, 0.63, 0.35, 0.02, xcno},
      {"3 0.7 0.28 0.0089087",
       "Model=0 chemistry: User-specified abundances:\n"
       "X = 0.700000, Y = 0.280000, Z = 0.020000, mu = 0.617284.\n",
       3, 0, 0.7, 0.28, 0.020000000000000018, 0.0089087},
      {"3 0.7 0.28 -5",
       "Model=0 chemistry: User-specified abundances:\n"
       "X = 0.700000, Y = 0.280000, Z = 0.020000, mu = 0.617284.\n",
       3, 0, 0.7, 0.28, 0.020000000000000018, -5},
      {"4 0.02",
       "Model=0 chemistry: Mu-varied initial abundances:\n"
       "X = 0.979000, Y = 0.001000, Z = 0.020000, mu = 0.507937.\n",
       4, 1, 0.979, 0.001, 0.02, xcno},
      {"5 0.02", "Model=0 chemistry:X = 0.979000, Y = 0.001000, Z = 0.020000, mu = 0.508029.\n", 5,
       2, 0.979, 0.001, 0.02, xcno},
      {"6 0.02", "Model=0 chemistry:X = 0.979000, Y = 0.001000, Z = 0.020000, mu = 0.508500.\n", 6,
       3, 0.979, 0.001, 0.02, xcno},
      {"4 -0.5",
       "Model=0 chemistry: Mu-varied initial abundances:\n"
       "X = 1.499000, Y = 0.001000, Z = -0.500000, mu = 0.363802.\n",
       4, 1, 1.499, 0.001, -0.5, xcno},
      {"4 text",
       "Model=0 chemistry: Mu-varied initial abundances:\n"
       "X = 0.999000, Y = 0.001000, Z = 0.000000, mu = 0.500313.\n",
       4, 1, 0.999, 0.001, 0, xcno},
  };
  for (const auto& c : cases) {
    Model m;
    m.chemistry = c.answers;
    ASSERT_EQ(run(m.answers() + "5\n1\n"), EntryEnd::menu) << c.answers;
    EXPECT_TRUE(says(c.summary)) << c.answers << "\n" << between("Model=0 chemistry:", "\n\n");
    const description& in = entered(0);
    EXPECT_EQ(in.abuncode, c.abuncode) << c.answers;
    EXPECT_EQ(in.chem.xcno, c.cno) << c.answers;
    // The entered composition is kept as entered; for the fitting modes it is the fit's start.
    EXPECT_EQ(in.chem.x, c.x) << c.answers;
    EXPECT_EQ(in.chem.y, c.y) << c.answers;
    EXPECT_EQ(in.chem.z, c.z) << c.answers;
    EXPECT_EQ(in.varymu, c.varymu) << c.answers;
    // Without a fit, processing computes with that composition.
    const model& done = s.current.models[0];
    EXPECT_EQ(done.fit.fitted, c.varymu != 0) << c.answers;
    if (c.varymu == 0) {
      EXPECT_EQ(done.chem.x, c.x) << c.answers;
      EXPECT_EQ(done.chem.y, c.y) << c.answers;
      EXPECT_EQ(done.chem.z, c.z) << c.answers;
    }
  }
}

TEST_F(EntryTest, RefusedChemistryChoiceLeavesNoFittingModeBehind) {
  // A refused choice after a fitting mode of an earlier run must not keep that mode.
  Model fit;
  fit.chemistry = "5 0.02";
  ASSERT_EQ(runone(fit), EntryEnd::menu);
  ASSERT_EQ(entered(0).varymu, 2);
  Model m;
  m.chemistry = "0 1";
  ASSERT_EQ(runone(m), EntryEnd::menu);
  EXPECT_EQ(entered(0).varymu, 0);
  EXPECT_EQ(entered(0).abuncode, 1);
  EXPECT_FALSE(s.current.models[0].fit.fitted);
}

TEST_F(EntryTest, ChoiceFiveAtModelZeroStopsTheProgram) {
  ASSERT_EQ(run("5\n1\n"), EntryEnd::stop);
  EXPECT_EQ(between("PROCESS MODELS: ", "\n\n"),
            "PROCESS MODELS: \nEntered 5.\nNo model information entered. Exit QUELMAR.\n");
  EXPECT_FALSE(says("Enter 1 for new run:"));
  EXPECT_EQ(models(), 0);
  EXPECT_FALSE(reportexists());
}

TEST_F(EntryTest, ChoiceFiveAtModelOneProcessesModelZeroOnly) {
  Model m;
  ASSERT_EQ(run(m.answers() + "5.9\n0\n"), EntryEnd::menu);
  EXPECT_TRUE(says("      5 to stop model parameter entry & PROCESS MODEL 0: \nEntered 5.9.\n"));
  EXPECT_EQ(models(), 1);
  EXPECT_FALSE(says("3 models entered"));
  EXPECT_FALSE(says("\nModel=1,"));
  const std::size_t last = transcript.rfind("Enter 1 for new run:");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(transcript.substr(last), "Enter 1 for new run:");
}

TEST_F(EntryTest, ChoiceFiveAtModelTwoNamesBothModelsAndSkipsThePause) {
  Model m;
  ASSERT_EQ(run(m.answers() + m.answers() + "5\n1\n"), EntryEnd::menu);
  EXPECT_TRUE(says("      5 to stop model parameter entry & PROCESS MODELS 0-1: \nEntered 5.\n"));
  EXPECT_EQ(models(), 2);
  // Model 1 is the last complete one, and it was processed.
  EXPECT_EQ(std::string(entered(1).sp.starname), "Sun");
  EXPECT_EQ(s.current.models[1].lmr.bclratio, s.current.models[0].lmr.bclratio);
  EXPECT_GT(s.current.models[1].lmr.bclratio, 0);
  EXPECT_FALSE(says("3 models entered"));
}

TEST_F(EntryTest, ThirdModelEndsEntryWithAPauseThatTakesAnyAnswer) {
  const char* const pauses[] = {"1", "0", "text", ""};  // "" is the end of input
  for (const char* pause : pauses) {
    Model m;
    const std::string answers = m.answers() + m.answers() + m.answers();
    ASSERT_EQ(run(answers + pause + (*pause ? "\n1\n" : "")), EntryEnd::menu) << pause;
    EXPECT_EQ(models(), 3) << pause;
    EXPECT_TRUE(
        says("X = 0.750000, Y = 0.230000, Z = 0.020000, mu = 0.594354.\n"
             "\n3 models entered.\n"
             "Enter 1 to start processing models 0-24: Process 3 models.\n"))
        << pause;
    EXPECT_FALSE(says("DISTANCE ENTRY - model=3")) << pause;
  }
}

TEST_F(EntryTest, AStarNameKeepsItsFirstWordAndFortyNineBytes) {
  Model m;
  m.name = std::string(60, 'n');
  ASSERT_EQ(runone(m), EntryEnd::menu);
  EXPECT_EQ(std::string(entered(0).sp.starname), std::string(49, 'n'));
  EXPECT_TRUE(says("Entered starname = " + std::string(49, 'n') + ".\n"));

  // A second word answers the structure menu; a word that is not a number selects n = 3.
  m = Model();
  m.name = "Alpha Centauri";
  m.structure = "";
  ASSERT_EQ(runone(m), EntryEnd::menu);
  EXPECT_EQ(std::string(entered(0).sp.starname), "Alpha");
  EXPECT_TRUE(says("hatch a dense white dwarf : \nEntered 0.\n\nVISUAL MAGNITUDE"));
  EXPECT_EQ(entered(0).starform, 0);
}

TEST_F(EntryTest, StructureChoiceIsStored) {
  const char* const typed[] = {"0", "1", "2", "2.9", "-0.5"};
  const short stored[] = {0, 1, 2, 2, 0};
  for (int n = 0; n < 5; ++n) {
    Model m;
    m.structure = typed[n];
    ASSERT_EQ(runone(m), EntryEnd::menu) << typed[n];
    EXPECT_EQ(entered(0).starform, stored[n]) << typed[n];
  }
}

// The answers of a whole three-model run, cut short after a given number of tokens.
std::string firsttokens(const std::string& answers, int count) {
  std::string out;
  std::size_t pos = 0;
  for (int n = 0; n < count; ++n) {
    const std::size_t start = answers.find_first_not_of(" \n", pos);
    const std::size_t end = answers.find_first_of(" \n", start);
    out += answers.substr(start, end - start) + "\n";
    pos = end;
  }
  return out;
}

// Every question of a model needs an answer: the input ending at any of them ends the program
// without processing and without touching the report.
TEST_F(EntryTest, EndOfInputAtAnyQuestionEndsWithoutProcessing) {
  Model custom;  // uses every kind of question of a model, the custom chemistry's three
  custom.chemistry = "3 0.7 0.28 0.0089087";
  Model fit;
  fit.distance = "2 1";
  fit.chemistry = "4 0.02";
  const std::string answers = custom.answers() + fit.answers();
  const int tokens = 12 + 10;  // the answers of both models
  for (int count = 0; count < tokens; ++count) {
    const std::string input = firsttokens(answers, count);
    ASSERT_EQ(run(input), EntryEnd::inputended) << count << " tokens";
    const std::string farewell = "\nEnd of input during model entry. Exit QUELMAR.\n";
    ASSERT_GE(transcript.size(), farewell.size());
    EXPECT_EQ(transcript.substr(transcript.size() - farewell.size()), farewell) << count;
    EXPECT_FALSE(says("\nModel=0,")) << count << " tokens: processing ran";
    EXPECT_FALSE(says("Enter 1 for new run:")) << count;
    EXPECT_FALSE(reportexists()) << count;
  }
  // The last answer of model 1 completes it: entry then waits at model 2's distance menu.
  ASSERT_EQ(run(firsttokens(answers, tokens)), EntryEnd::inputended);
  EXPECT_TRUE(says("PROCESS MODELS 0-1: \nEnd of input during model entry. Exit QUELMAR.\n"));
  EXPECT_EQ(models(), 2);
}

TEST_F(EntryTest, EndOfInputAtTheNewRunPromptReturnsToTheMenu) {
  Model m;
  ASSERT_EQ(run(m.answers() + "5\n"), EntryEnd::menu);
  const std::string tail = "Enter 1 for new run:";
  EXPECT_EQ(transcript.substr(transcript.size() - tail.size()), tail);
}

TEST_F(EntryTest, TheReportIsNamedOrItsFailureTold) {
  Model m;
  ASSERT_EQ(runone(m), EntryEnd::menu);
  EXPECT_TRUE(reportexists());
  EXPECT_FALSE(s.reportfailed);
  const std::string named = "Report file=quelmar.txt in QUELMAR's directory. Enter 1 for new run:";
  EXPECT_EQ(transcript.substr(transcript.size() - named.size()), named);

  // A directory in the report's place cannot be replaced by the file.
  ASSERT_EQ(std::remove("quelmar.txt"), 0);
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  ASSERT_EQ(runone(m), EntryEnd::menu);
  EXPECT_TRUE(s.reportfailed);
  const std::string told = std::string("Report file quelmar.txt could not be written: ") +
                           std::strerror(EISDIR) + ".\nEnter 1 for new run:";
  ASSERT_GE(transcript.size(), told.size());
  EXPECT_EQ(transcript.substr(transcript.size() - told.size()), told);
  EXPECT_FALSE(says("Report file=quelmar.txt"));
}

TEST_F(EntryTest, ASecondRunWithFewerModelsCoversOnlyItsOwn) {
  Model first;
  first.name = "First";
  Model second = first;
  second.name = "Second";
  second.structure = "1";
  ASSERT_EQ(run(first.answers() + second.answers() + "5\n1\n"), EntryEnd::menu);
  ASSERT_EQ(models(), 2);
  Model again;
  again.name = "Again";
  again.distance = "4 1";
  ASSERT_EQ(run(again.answers() + "5\n1\n"), EntryEnd::menu);
  EXPECT_EQ(models(), 1);
  EXPECT_EQ(std::string(entered(0).sp.starname), "Again");
  EXPECT_EQ(entered(0).lightyears, 1.5813953488372092e-05);
  // Nothing of the first run's model 1 shows through: its slot was cleared when this run's
  // dialogue reached it, and neither the listing nor the report covers it.
  EXPECT_EQ(std::string(entered(1).sp.starname), "");
  EXPECT_EQ(entered(1).starform, 0);
  EXPECT_TRUE(says("\nModel=0, Starname=Again."));
  EXPECT_FALSE(says("Starname=Second"));
  const std::string report = slurp("quelmar.txt");
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("1 models processed in this run, 0-0.\n"), std::string::npos);
  EXPECT_NE(report.find("Again"), std::string::npos);
  EXPECT_EQ(report.find("Second"), std::string::npos);
}

}  // namespace
}  // namespace quelmar
