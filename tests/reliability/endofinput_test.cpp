// End of input at every kind of prompt, fed to the built program through a pipe that is closed
// after the last answer: the menu ends the program, a screen goes back, a pause counts as
// answered and a dialogue question ends the program without touching the report. Each run must
// end well before its deadline.
#include <string>

#include "reliability/harness.h"

namespace quelmar {
namespace {

const char banner[] = "\nQUELMAR - MAIN SEQUENCE STAR MODELING.\n";
const char menuend[] = "temp.: \nEnd of input.\nExit QUELMAR.\n";
const char entryend[] = "\nEnd of input during model entry. Exit QUELMAR.\n";
const char previous[] = "the report of an earlier run\n";

// One model's answers: 10 light-years, the Sun's type, Schwarzschild chemistry.
const std::string sun = "2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n1\n";
const std::string model = "1\n10\nStar\n0\n4.8\nG\n2\n8\n1\n";

class EndOfInput : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    writefile("quelmar.txt", previous);
  }
  ProcessRun run(const std::string& input, Stdin mode = Stdin::pipe) {
    ProcessRun r = runprogram(input, scratch.path(), mode);
    EXPECT_FALSE(r.timedout) << "still running at the deadline";
    EXPECT_LT(r.seconds, 10.0);
    EXPECT_EQ(r.err, "");
    return r;
  }
};

TEST_F(EndOfInput, AtTheMainMenuEndsTheProgramWithStatusZero) {
  const std::pair<const char*, Stdin> cases[] = {
      {"", Stdin::pipe},        // nothing typed at all
      {"9", Stdin::pipe},       // a refused choice as the last token, with no line feed after it
      {"3.7 \n", Stdin::pipe},  // no line feed after the menu choice that follows the banner
      {"", Stdin::devnull},
      {"", Stdin::closed},  // standard input not even open, as under some CI runners
  };
  for (const auto& [input, mode] : cases) {
    const ProcessRun r = run(input, mode);
    const std::string name = std::string("input '") + input + "'";
    if (std::string(input) == "3.7 \n") {
      EXPECT_TRUE(endswith(r.out, "temp.: Entered 3\nExit QUELMAR.\n")) << name;
    } else {
      EXPECT_TRUE(endswith(r.out, menuend)) << name;
    }
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(slurp("quelmar.txt"), previous) << name;
  }
}

// At a screen's choice the screen goes back: the banner follows the screen's prompt, then the
// menu meets the end of input too.
TEST_F(EndOfInput, AtAScreenGoesBackToTheMenu) {
  struct Case {
    const char* input;
    const char* prompt;  // the screen's last prompt before the end of input
  };
  const Case cases[] = {
      {"1", "3->Main Menu, 4->Refs: "},                     // sample stars and help
      {"1\n1", "2 ->nearest stars, 3 ->main menu: "},       // brightest stars
      {"1\n1\n1", "Enter 3 to return to main menu: "},      // more brightest stars, not examined
      {"1\n2", "2->stars & help, 3->main menu 4->Refs: "},  // nearest stars
      {"1\n4", "2->nearest stars, 3->Main Menu: "},         // references
      {"4", "ENTER 3 -> main menu, 5 -> more spectral data:"},   // type versus temperature
      {"5", "Enter 3 to return to main menu :"},                 // spectral data
      {"1\n4\n1\n2\n2\n5", "Enter 3 to return to main menu :"},  // the end of a chain
  };
  for (const Case& c : cases) {
    const ProcessRun r = run(c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_TRUE(endswith(r.out, menuend)) << c.input;
    const std::size_t last = r.out.rfind(banner);
    ASSERT_NE(last, std::string::npos) << c.input;
    EXPECT_TRUE(endswith(r.out.substr(0, last), c.prompt))
        << c.input << ": before the last banner: " << r.out.substr(last > 80 ? last - 80 : 0, 80);
  }
}

// Every question of the dialogue, and each question asked again after a refusal: the program
// ends at once with status 1, nothing processed and the earlier report as it was.
TEST_F(EndOfInput, AtADialogueQuestionEndsTheProgramWithStatusOne) {
  struct Case {
    std::string input;
    const char* prompt;             // the question that met the end of input
    const char* refusal = nullptr;  // the refusal that asked it again
  };
  const Case cases[] = {
      {"2", "5 to stop model parameter entry & PROCESS MODELS: "},
      {"2\n9", "PROCESS MODELS: ", "\nEntered 9.\nEntry out of range. Try again.\n"},
      {"2\n1", "Enter floating-point distance in light-years: "},
      {"2\n1\n1e999", "distance in light-years: ", "Number out of range. Try again.\n"},
      {"2\n2", "Enter floating-point distance in parsecs: "},
      {"2\n2\n-1", "distance in parsecs: ", "pc = -1 is an illegal value. Try again.\n"},
      {"2\n3", "Enter floating-point parallax in arc-seconds: "},
      {"2\n4", "Enter floating-point distance in AU: "},
      {"2\n1\n10", "Enter star name < 50 chars: "},
      {"2\n1\n10\nSun", "many stars finally hatch a dense white dwarf : "},
      {"2\n1\n10\nSun\n7", "white dwarf : ", "Re-enter the structural assumptions, 0-2.\n"},
      {"2\n1\n10\nSun\n0", "Enter floating-point visual magnitude m : "},
      {"2\n1\n10\nSun\n0\n-26.74", "spectral type O,B,A,F,G,K or M:"},
      {"2\n1\n10\nSun\n0\n-26.74\nQ", "O,B,A,F,G,K or M:", "Spectral type not defined in QUELMAR."},
      {"2\n1\n10\nSun\n0\n-26.74\nG",
       "Enter floating-point value for the type [3.0 for A3, ect.]: "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n11", "[3.0 for A3, ect.]: ", "range 0.0 through 10.0.\n"},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2", "8 for regular [dwarf V] class or if class is unknown: "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n9", "class is unknown: ", "Spectral class must be 1-8"},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8", "so that the core is made of H + He + Z_U238 : "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n7",
       "H + He + Z_U238 : ", "Chemistry choice must be 1-6."},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n3", "abundance by weight of hydrogen, X: "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n3\n0.7", "abundance by weight of helium, Y: "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n3\n0.7\n0.28", "typically 0.0089087 < Z = 0.020000 : "},
      {"2\n1\n10\nSun\n0\n-26.74\nG\n2\n8\n6", "Enter Z, default = 0.02 : "},
      {sun, "5 to stop model parameter entry & PROCESS MODEL 0: "},
      {sun + model, "5 to stop model parameter entry & PROCESS MODELS 0-1: "},
      {sun + model + "1\n10\nThird\n0\n4.8\nG\n2", "class is unknown: "},
  };
  for (const Case& c : cases) {
    const ProcessRun r = run(c.input);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_TRUE(endswith(r.out, c.prompt + std::string(entryend)))
        << c.input << ": ends " << r.out.substr(r.out.size() > 120 ? r.out.size() - 120 : 0);
    if (c.refusal != nullptr) {
      EXPECT_TRUE(contains(r.out, c.refusal)) << c.input;
    }
    EXPECT_FALSE(contains(r.out, "Report file")) << c.input;
    EXPECT_EQ(entriesof("."), std::vector<std::string>{"quelmar.txt"}) << c.input;
    EXPECT_EQ(slurp("quelmar.txt"), previous) << c.input;
  }
}

// The pause after the third model and the new-run prompt take the end of input as answered:
// the models are processed, the report written, and the menu then meets the end of input.
TEST_F(EndOfInput, AtAPauseCountsAsAnswered) {
  struct Case {
    std::string input;
    const char* prompt;
    const char* next;  // what follows the prompt once it is taken as answered
    int models;
  };
  const Case cases[] = {
      {sun + model + model, "Enter 1 to start processing models 0-24: ", "Process 3 models.\n", 3},
      {sun + "5", "Enter 1 for new run:", banner, 1},
  };
  for (const Case& c : cases) {
    const ProcessRun r = run(c.input);
    EXPECT_EQ(r.status, 0) << c.prompt;
    EXPECT_TRUE(contains(r.out, c.prompt + std::string(c.next))) << c.prompt;
    EXPECT_TRUE(contains(r.out,
                         "Report file=quelmar.txt in QUELMAR's directory. "
                         "Enter 1 for new run:" +
                             std::string(banner)))
        << c.prompt;
    EXPECT_TRUE(endswith(r.out, menuend)) << c.prompt;
    EXPECT_TRUE(completereport(slurp("quelmar.txt"), c.models)) << c.prompt;
  }
}

}  // namespace
}  // namespace quelmar
