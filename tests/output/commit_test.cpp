// A set of outputs replaced whole: killed or stopped at every step of its commit, the next run in
// its directories finds all old or all new; a terminating signal at any step leaves it all new;
// and one writer at a time holds each target.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output/output.h"
#include "support/support.h"

namespace quelmar {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "(none)";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The set of the tests: a JSON document in d and two tables in d/c, of which the second is new.
const char* const targets[] = {"d/all.json", "d/c/models.csv", "d/c/refused.csv"};

void oldset() {
  ASSERT_EQ(std::system("rm -rf d && mkdir -p d/c"), 0);
  spill("d/all.json", "old json\n");
  spill("d/c/models.csv", "old models\n");
}

// "old", "new", or what the targets hold when they are neither.
std::string setstate() {
  const std::string held = slurp(targets[0]) + "|" + slurp(targets[1]) + "|" + slurp(targets[2]);
  if (held == "old json\n|old models\n|(none)") return "old";
  if (held == "new json\n|new models\n|new refused\n") return "new";
  return held;
}

// Writes the new set with fault planted; whether its commit succeeded.
bool writeset(const writefault& fault) {
  outputset outs(fault);
  for (const char* target : targets) {
    const std::string text = std::string("new ") +
                             (std::strstr(target, "json")     ? "json"
                              : std::strstr(target, "models") ? "models"
                                                              : "refused") +
                             "\n";
    if (outs.writefile(target, [&](std::FILE* fp) { return std::fputs(text.c_str(), fp) < 0; }) !=
        0)
      return false;
  }
  std::string error;
  return outs.commit(error);
}

// Runs writeset in a child process; its wait status.
int childset(const writefault& fault, bool handled) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (handled) handlesignals();
    _exit(writeset(fault) ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// What the next run in the set's directories makes of it: it writes a file of its own in each
// (so that it looks at both), and says on standard error what it finished or undid.
std::string nextrun() {
  testing::internal::CaptureStderr();
  outputset outs;
  std::string error;
  EXPECT_EQ(outs.writefile("d/probe.txt", [](std::FILE* fp) { return std::fputs("p\n", fp) < 0; }),
            0);
  EXPECT_EQ(
      outs.writefile("d/c/probe.txt", [](std::FILE* fp) { return std::fputs("p\n", fp) < 0; }), 0);
  EXPECT_TRUE(outs.commit(error)) << error;
  unlink("d/probe.txt");
  unlink("d/c/probe.txt");
  return testing::internal::GetCapturedStderr();
}

class CommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    std::strcpy(scratch, "/tmp/quelmar_commit_XXXXXX");
    ASSERT_NE(mkdtemp(scratch), nullptr);
    ASSERT_EQ(chdir(scratch), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(home), 0);
    ASSERT_EQ(std::system((std::string("rm -rf '") + scratch + "'").c_str()), 0);
  }
  char home[4096];
  char scratch[64];
};

// The steps of the set's commit, with what the next run finds after a kill before each: the
// records of d and d/c; the two old files moved aside (refused.csv has none); the three files
// renamed; d and d/c synced; the two old files removed; the two records removed. Killed before
// the record of d/c, the commit never began there: undone. From there on every new file is on
// disk: finished.
const struct {
  int step;
  const char* found;  // by the next run
  bool told;          // it says what it finished or undid
} steps[] = {
    {0, "old", false}, {1, "old", true},  {2, "new", true},  {3, "new", true},  {4, "new", true},
    {5, "new", true},  {6, "new", true},  {7, "new", true},  {8, "new", true},  {9, "new", true},
    {10, "new", true}, {11, "new", true}, {12, "new", true}, {13, "new", true},
};

// SIGKILL at each step, and the commit stopping there as a killed run would (in this process):
// the next run finds the set all old or all new, says so in one line when it had anything to
// do, and leaves no temporary, old file, record or lock file.
TEST_F(CommitTest, KilledAtEveryStepTheNextRunFindsAllOldOrAllNew) {
  for (const bool killed : {true, false}) {
    for (const auto& c : steps) {
      SCOPED_TRACE((killed ? "SIGKILL before step " : "stopped before step ") +
                   std::to_string(c.step));
      oldset();
      writefault fault = nofault;
      fault.commitstep = c.step;
      if (killed) {
        fault.raised = SIGKILL;
        const int status = childset(fault, false);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      } else {
        ASSERT_FALSE(writeset(fault));
      }
      const std::string told = nextrun();
      EXPECT_EQ(setstate(), c.found);
      if (c.told) {
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_EQ(told.rfind("quelmar: a run killed while replacing its files in ", 0), 0u) << told;
      } else {
        EXPECT_EQ(told, "");
      }
      const std::vector<std::string> top = {"all.json", "c"};
      const std::vector<std::string> tables =
          std::string(c.found) == "new" ? std::vector<std::string>{"models.csv", "refused.csv"}
                                        : std::vector<std::string>{"models.csv"};
      EXPECT_EQ(listing("d"), top);
      EXPECT_EQ(listing("d/c"), tables);
    }
  }
  // Past the last step the commit is whole, and nothing is left to tell.
  oldset();
  writefault beyond = nofault;
  beyond.commitstep = 14;
  EXPECT_TRUE(writeset(beyond));
  EXPECT_EQ(setstate(), "new");
  EXPECT_EQ(nextrun(), "");
}

// SIGINT, SIGTERM, SIGHUP or SIGQUIT at any step of the commit is held off until the files are
// in place: the process then ends by that signal, the set all new and nothing of it left.
TEST_F(CommitTest, ATerminatingSignalDuringTheCommitLeavesItAllNew) {
  for (const int signum : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const auto& c : steps) {
      SCOPED_TRACE(std::string(strsignal(signum)) + " at step " + std::to_string(c.step));
      oldset();
      writefault fault = nofault;
      fault.commitstep = c.step;
      fault.raised = signum;
      const int status = childset(fault, true);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signum) << status;
      EXPECT_EQ(setstate(), "new");
      EXPECT_EQ(listing("d"), (std::vector<std::string>{"all.json", "c"}));
      EXPECT_EQ(listing("d/c"), (std::vector<std::string>{"models.csv", "refused.csv"}));
    }
  }
}

// A commit record is outside input to the run that finds it: one that names a directory
// holding no record of its own (a forged one, or one whose set already finished there) leaves
// that directory's files alone, whatever they are called.
TEST_F(CommitTest, ARecordActsOnlyWhereItsSetLeftARecord) {
  ASSERT_EQ(std::system("rm -rf d other && mkdir -p d/c other"), 0);
  char other[4200];
  ASSERT_NE(realpath("other", other), nullptr);
  char here[4200];
  ASSERT_NE(realpath("d", here), nullptr);
  spill("other/x.txt", "theirs\n");
  spill("other/x.txt.Forged.tmp", "not ours\n");
  spill("other/y.txt.Forged.old", "not ours either\n");
  spill("d/x.txt", "old\n");
  spill("d/x.txt.Forged.tmp", "new\n");
  const std::string record = std::string("quelmar commit record\n") + "Forged " + here +
                             std::string(1, '\0') + "Forged " + other + std::string(1, '\0');
  spill("d/.quelmar.Forged.commit", record);
  const std::string told = nextrun();
  EXPECT_NE(told.find("undone"), std::string::npos) << told;
  EXPECT_EQ(slurp("d/x.txt"), "old\n");
  EXPECT_EQ(listing("d"), (std::vector<std::string>{"c", "x.txt"}));
  EXPECT_EQ(listing("other"),
            (std::vector<std::string>{"x.txt", "x.txt.Forged.tmp", "y.txt.Forged.old"}));
}

// A set holding its targets (in a child process, until told to commit), and what another set
// opening a target meanwhile gets without waiting: the same name in the same directory is
// refused, another name is not, and past sixteen files a set holds its whole directory.
TEST_F(CommitTest, AnotherRunsTargetsAreRefusedWithoutWaiting) {
  const struct {
    int files;           // the holder writes d/f0.txt ... in its directory
    const char* target;  // the other set opens this
    bool refused;
  } cases[] = {
      {1, "d/f0.txt", true},     {1, "d/f1.txt", false},  {1, "d/./f0.txt", true},
      {1, "d/e/f0.txt", false},  {16, "d/f15.txt", true}, {16, "d/other.txt", false},
      {17, "d/other.txt", true}, {40, "d/f39.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files held, " + c.target);
    ASSERT_EQ(std::system("rm -rf d && mkdir -p d/e"), 0);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      outputset outs;
      for (int k = 0; k < c.files; ++k)
        outs.writefile("d/f" + std::to_string(k) + ".txt",
                       [](std::FILE* fp) { return std::fputs("first\n", fp) < 0; });
      char byte = 'r';
      if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
      std::string error;
      _exit(outs.commit(error) ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    {
      outputset outs(nofault, false);
      std::string error;
      std::FILE* fp = outs.open(c.target, error);
      EXPECT_EQ(fp == nullptr, c.refused) << error;
      EXPECT_EQ(outs.busy(), c.refused);
      if (c.refused) {
        EXPECT_EQ(error, std::string(c.target) + ": another run is writing it (--no-wait)");
      }
    }
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
      close(fd);
    // Once the holder has ended, the target is free, and no lock file is left behind.
    outputset after(nofault, false);
    std::string error;
    EXPECT_NE(after.open(c.target, error), nullptr) << error;
    after.abandon();
    const std::vector<std::string> left = listing("d");
    EXPECT_EQ(std::count(left.begin(), left.end(), ".quelmar.lock"), 0);
  }
}

// Two runs that open the same two targets in opposite orders, each waiting for the other: both
// end (no deadlock), one after the other, and each target holds one run's text whole.
TEST_F(CommitTest, RunsThatWaitForEachOtherBothEnd) {
  ASSERT_EQ(std::system("rm -rf d && mkdir -p d/c"), 0);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) {
      pids[k] = fork();
      if (pids[k] == 0) {
        alarm(60);  // a deadlock ends the child, and the test fails
        const char* order[2] = {"d/all.json", "d/c/models.csv"};
        if (k == 1) std::swap(order[0], order[1]);
        outputset outs;
        const std::string text = "run " + std::to_string(k) + "\n";
        for (const char* target : order) {
          outs.writefile(target, [&](std::FILE* fp) { return std::fputs(text.c_str(), fp) < 0; });
          usleep(2000);
        }
        std::string error;
        _exit(outs.commit(error) ? 0 : 1);
      }
    }
    for (const pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string json = slurp("d/all.json");
    EXPECT_TRUE(json == "run 0\n" || json == "run 1\n") << json;
    EXPECT_EQ(slurp("d/c/models.csv"), json);
  }
  EXPECT_EQ(listing("d"), (std::vector<std::string>{"all.json", "c"}));
  EXPECT_EQ(listing("d/c"), (std::vector<std::string>{"models.csv"}));
}

}  // namespace
}  // namespace quelmar
