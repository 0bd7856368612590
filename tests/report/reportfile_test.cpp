// The report's file layer: quelmar.txt is replaced only by a completely written report; any
// failure leaves the previous one as it was and no temporary file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/reportfixture.h"

namespace quelmar {
namespace {

const char previous[] = "the previous report\n";

void writefile(const char* path, const char* text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A new report gets the mode that creating it would give; a report that replaces one keeps the
// mode of the one it replaces, whatever the umask is by then.
TEST_F(ReportTest, NewReportGetsTheUmaskModeAndAReplacementKeepsIt) {
  const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    unlink("quelmar.txt");
    for (const mode_t mask : {c.mask, mode_t{0}, mode_t{077}}) {
      const mode_t saved = umask(mask);
      const int status = writereportfile();
      umask(saved);
      EXPECT_EQ(status, 0);
      struct stat st;
      ASSERT_EQ(lstat("quelmar.txt", &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.mask << " then " << mask;
      EXPECT_EQ(linesof("quelmar.txt")[0],
                "QUELMAR : Main Sequence Modeling. Report_File = quelmar.txt.");
      EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
    }
  }
}

// A report given another name goes beside that name: its temporary, and the abandoned
// temporaries it clears away, are those of that name in that directory only.
TEST_F(ReportTest, AReportNamedElsewhereKeepsToItsOwnDirectory) {
  const auto sortedentries = [] {
    std::vector<std::string> names = entriesofcwd();
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_EQ(mkdir("out", 0755), 0);
  writefile("out/star.txt.Abc123.tmp", previous);  // abandoned: no writer holds it
  writefile("out/quelmar.txt.Abc123.tmp", previous);
  writefile("quelmar.txt.Abc123.tmp", previous);
  writefile("star.txt.Abc123.tmp", previous);
  assess();
  EXPECT_EQ(quelmar::writereportfile("out/star.txt", current, nofault), 0);
  // The header names the file the report went to.
  EXPECT_EQ(linesof("out/star.txt")[0],
            "QUELMAR : Main Sequence Modeling. Report_File = out/star.txt.");
  const std::vector<std::string> kept = {"out", "quelmar.txt.Abc123.tmp", "star.txt.Abc123.tmp"};
  EXPECT_EQ(sortedentries(), kept);
  ASSERT_EQ(chdir("out"), 0);
  const std::vector<std::string> inout = {"quelmar.txt.Abc123.tmp", "star.txt"};
  EXPECT_EQ(sortedentries(), inout);
  ASSERT_EQ(chdir(".."), 0);

  const std::string absolute = scratch.path("star.txt");
  EXPECT_EQ(quelmar::writereportfile(absolute.c_str(), current, nofault), 0);
  const std::vector<std::string> after = {"out", "quelmar.txt.Abc123.tmp", "star.txt"};
  EXPECT_EQ(sortedentries(), after);
}

TEST_F(ReportTest, ALinkNamedLikeTheReportIsReplacedNotFollowed) {
  writefile("elsewhere.txt", previous);
  ASSERT_EQ(symlink("elsewhere.txt", "quelmar.txt"), 0);
  EXPECT_EQ(writereportfile(), 0);
  struct stat st;
  ASSERT_EQ(lstat("quelmar.txt", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(slurp("elsewhere.txt"), previous);
}

TEST_F(ReportTest, ADirectoryNamedLikeTheReportFailsAndStays) {
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  const int status = writereportfile();
  EXPECT_NE(status, 0);
  EXPECT_EQ(status, EISDIR) << std::strerror(status);
  struct stat st;
  ASSERT_EQ(lstat("quelmar.txt", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
}

TEST_F(ReportTest, ADirectoryWithoutWritePermissionKeepsThePreviousReport) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any directory";
  writefile("quelmar.txt", previous);
  ASSERT_EQ(chmod(".", 0555), 0);
  const int status = writereportfile();
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_EQ(status, EACCES) << std::strerror(status);
  EXPECT_EQ(slurp("quelmar.txt"), previous);
  EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
}

TEST_F(ReportTest, AWorkingDirectoryThatIsGoneCannotTakeAReport) {
  // Creating the temporary file fails as it would without write permission, also for root.
  ASSERT_EQ(mkdir("gone", 0755), 0);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir("../gone"), 0);
  const int status = writereportfile();
  EXPECT_EQ(status, ENOENT) << std::strerror(status);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_TRUE(entriesofcwd().empty());
}

TEST_F(ReportTest, AWriteFailingPartWayKeepsThePreviousReport) {
  ASSERT_EQ(writereportfile(), 0);
  const long size = static_cast<long>(slurp("quelmar.txt").size());
  ASSERT_GT(size, 9000);
  // At the first byte, inside the first buffer, past it, and at the very last byte.
  const long limits[] = {0, 100, 5000, size / 2, size - 1};
  for (const long limit : limits) {
    writefile("quelmar.txt", previous);
    const int status = writereportfile({limit, ENOSPC});
    EXPECT_EQ(status, ENOSPC) << "fault after " << limit << " bytes: " << std::strerror(status);
    EXPECT_EQ(slurp("quelmar.txt"), previous) << limit;
    EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"}) << limit;
  }
  // A limit that the report just reaches is no fault; with the fault removed all is normal.
  EXPECT_EQ(writereportfile({size, ENOSPC}), 0);
  EXPECT_EQ(static_cast<long>(slurp("quelmar.txt").size()), size);
  EXPECT_EQ(writereportfile(nofault), 0);
  EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
}

TEST_F(ReportTest, AFailedReportLeavesTheRunAsAWrittenOneDoes) {
  // A progenitor, so that the record holds both core searches and the supernova assessment.
  m().lmr.bcmratiobest = 10, m().lmr.xmstar = 10 * msun, m().in.lightyears = 900;
  assess();
  ASSERT_TRUE(m().progenitor);
  run before;
  std::memcpy(&before, &current, sizeof current);
  EXPECT_EQ(reportms(current, nofault), 0);
  EXPECT_EQ(std::memcmp(&before, &current, sizeof current), 0);
  const std::string written = slurp("quelmar.txt");
  EXPECT_EQ(reportms(current, {10, EIO}), EIO);
  EXPECT_EQ(std::memcmp(&before, &current, sizeof current), 0);
  EXPECT_EQ(slurp("quelmar.txt"), written);
}

}  // namespace
}  // namespace quelmar
