// Standard output that cannot be written, as with `quelmar > /dev/full` or a reader that went
// away: the program notices, says so on standard error and ends with status 1 once its input
// is done, without spinning on the failed writes. The report, a file of its own, is written.
#include <string>

#include "reliability/harness.h"

namespace quelmar {
namespace {

const char told[] = "quelmar: error writing standard output\n";
const char sunsession[] = "2\n4\n1\nSun\n0\n-26.74\nG\n2\n8\n1\n5\n1\n3\n";

class UnwritableOutput : public ScratchTest {};

TEST_F(UnwritableOutput, IsToldOnStandardErrorWithStatusOne) {
  // Five hundred trips to a screen and back, so that a writer that retried would show.
  std::string trips;
  for (int n = 0; n < 500; ++n)
    trips += "4\n3\n";
  struct Case {
    const char* what;
    std::string input;
    bool report;
  };
  const Case cases[] = {
      {"end of input at the menu", "", false},
      {"a modelling run", sunsession, true},
      {"many screens", trips + "3\n", false},
  };
  for (const Stdout mode : {Stdout::devfull, Stdout::brokenpipe}) {
    for (const Case& c : cases) {
      const std::string what =
          std::string(c.what) + (mode == Stdout::devfull ? " to /dev/full" : " to a broken pipe");
      std::remove("quelmar.txt");
      const ProcessRun r = runprogram(c.input, scratch.path(), Stdin::pipe, mode);
      EXPECT_FALSE(r.timedout) << what;
      EXPECT_LT(r.seconds, 10.0) << what;
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, told) << what;
      if (c.report) {
        EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1)) << what;
      } else {
        EXPECT_EQ(entriesof("."), std::vector<std::string>{}) << what;
      }
    }
  }
}

TEST_F(UnwritableOutput, WritableOutputSaysNothingOnStandardError) {
  const ProcessRun r = runprogram(sunsession, scratch.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(endswith(r.out, "Exit QUELMAR.\n"));
}

}  // namespace
}  // namespace quelmar
