// A script that drives the program through pipes answers each question only once it has seen
// it: every prompt must reach standard output before the program waits for its answer.
#include <string>
#include <utility>

#include "reliability/harness.h"

namespace quelmar {
namespace {

class Conversing : public ScratchTest {};

TEST_F(Conversing, EveryQuestionIsShownBeforeItsAnswerIsAwaited) {
  // Each question as it ends on the screen, and the answer given to it.
  const std::pair<const char*, const char*> steps[] = {
      {"4 to view spectral-type vs. temp.: ", "1"},
      {"3->Main Menu, 4->Refs: ", "1"},
      {"2 ->nearest stars, 3 ->main menu: ", "1"},
      {"Enter 3 to return to main menu: ", "3"},
      {"4 to view spectral-type vs. temp.: ", "2"},
      {"PROCESS MODELS: ", "3"},
      {"Enter floating-point parallax in arc-seconds: ", "0.379"},
      {"Enter star name < 50 chars: ", "Sirius"},
      {"hatch a dense white dwarf : ", "1"},
      {"Enter floating-point visual magnitude m : ", "-1.46"},
      {"spectral type O,B,A,F,G,K or M:", "A"},
      {"[3.0 for A3, ect.]: ", "1"},
      {"class is unknown: ", "8"},
      {"H + He + Z_U238 : ", "3"},
      {"abundance by weight of hydrogen, X: ", "0.7"},
      {"abundance by weight of helium, Y: ", "0.28"},
      {"typically 0.0089087 < Z = 0.020000 : ", "0.0089087"},
      {"PROCESS MODEL 0: ", "5"},
      {"Enter 1 for new run:", "1"},
      {"4 to view spectral-type vs. temp.: ", "3"},
  };
  Conversation user(scratch.path());
  for (const auto& [prompt, answer] : steps) {
    ASSERT_TRUE(user.expect(prompt))
        << "never shown: " << prompt << "\nlast printed: "
        << user.printed.substr(user.printed.size() > 200 ? user.printed.size() - 200 : 0);
    user.send(std::string(answer) + "\n");
  }
  EXPECT_EQ(user.finish(), 0);
  EXPECT_TRUE(endswith(user.printed, "Entered 3\nExit QUELMAR.\n"));
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
}

}  // namespace
}  // namespace quelmar
