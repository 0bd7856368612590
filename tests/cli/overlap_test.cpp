// A call whose outputs would replace one of its inputs, or one another, is refused before
// anything is written: status 2 and one line naming both.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

using quelmar::listing;
using quelmar::slurp;

const std::string examples = std::string(QUELMAR_TEST_DATA) + "/../examples";

const char onestar[] =
    "[[star]]\nname = \"Sirius\"\ndistance = { parsecs = 2.64 }\nmagnitude = -1.46\n"
    "type = \"A1 V\"\nstructure = 3\nchemistry = \"population I\"\n";
const char onerow[] = "name,distance_pc,vmag,sptype\nSirius,2.64,-1.46,A1V\n";

TEST(Overlap, OutputsThatWouldReplaceAnInputOrOneAnotherAreRefused) {
  const quelmar::scratchdir scratch("quelmar_overlap");
  const std::string& dir = scratch.path();
  std::ofstream(dir + "/in.toml") << onestar;
  std::ofstream(dir + "/in.csv") << onerow;
  ASSERT_EQ(symlink("in.toml", (dir + "/link.toml").c_str()), 0);
  ASSERT_EQ(link((dir + "/in.toml").c_str(), (dir + "/models.csv").c_str()), 0);
  const std::vector<std::string> before = listing(dir);
  const struct {
    const char* args;  // the dialogue's cases answer with the Sun's session
    const char* message;
  } cases[] = {
      {"--json in.toml in.toml", "quelmar: --json in.toml would overwrite star file in.toml"},
      {"-o in.toml in.toml", "quelmar: -o in.toml would overwrite star file in.toml"},
      {"--json ./x/../in.toml in.toml",
       "quelmar: --json ./x/../in.toml would overwrite star file in.toml"},
      {"--json link.toml in.toml", "quelmar: --json link.toml would overwrite star file in.toml"},
      {"--csv . in.toml", "quelmar: --csv table ./models.csv would overwrite star file in.toml"},
      {"--report-dir d --json d/Sirius.txt in.toml",
       "quelmar: --report-dir report d/Sirius.txt and --json d/Sirius.txt are the same file"},
      {"--csv d --json d/models.csv in.toml",
       "quelmar: --json d/models.csv and --csv table d/models.csv are the same file"},
      {"--json quelmar.txt",
       "quelmar: the report quelmar.txt and --json quelmar.txt are the same file"},
      {"--json in.csv in.csv", "quelmar: --json in.csv would overwrite table in.csv"},
      {"--jsonl ./in.csv in.csv", "quelmar: --jsonl ./in.csv would overwrite table in.csv"},
      {"--csv . --json models.csv in.csv",
       "quelmar: --json models.csv and --csv table ./models.csv are the same file"},
      {"--json refused.csv in.csv",
       "quelmar: --json refused.csv and the refused rows' list refused.csv are the same file"},
      {"--csv . refused.csv",
       "quelmar: the refused rows' list refused.csv would overwrite table refused.csv"},
      {"-o d/r.csv --csv d --json d/../d/models.csv",
       "quelmar: --json d/../d/models.csv and --csv table d/models.csv are the same file"},
  };
  for (const auto& c : cases) {
    const std::string command = "cd '" + dir + "' && '" + QUELMAR_BINARY + "' " + c.args + " < '" +
                                examples + "/sun.txt' > /dev/null 2> '" + dir + ".err'";
    const int raw = std::system(command.c_str());
    const std::string err = slurp(dir + ".err");
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << c.args << ": " << err;
    EXPECT_EQ(err, std::string(c.message) + "\n") << c.args;
    EXPECT_EQ(listing(dir), before) << c.args;
    EXPECT_EQ(slurp(dir + "/in.toml"), onestar) << c.args;
    EXPECT_EQ(slurp(dir + "/in.csv"), onerow) << c.args;
  }
  // Outputs apart from the inputs and from one another; one star file named twice is read twice.
  const std::string command = "cd '" + dir + "' && '" + QUELMAR_BINARY +
                              "' --report-dir d --json d/all.json --csv d/t in.toml in.toml " +
                              "> /dev/null 2> /dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_EQ(listing(dir + "/d"),
            (std::vector<std::string>{"Sirius-2.txt", "Sirius.txt", "all.json", "t"}));
  std::remove((dir + ".err").c_str());
}

}  // namespace
