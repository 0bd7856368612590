// The report's file layer: quelmar.txt is replaced only by a completely written report; any
// failure leaves the previous one as it was and no temporary file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The size in bytes of the report of the fixture's model.
long reportsize() {
  EXPECT_EQ(reportms(), 0);
  struct stat st;
  EXPECT_EQ(stat("quelmar.txt", &st), 0);
  return static_cast<long>(st.st_size);
}

TEST_F(ReportTest, ReplacesThePreviousReportWithTheUmaskMode) {
  const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    writefile("quelmar.txt", previous);
    const mode_t saved = umask(c.mask);
    const int status = reportms();
    umask(saved);
    EXPECT_EQ(status, 0);
    struct stat st;
    ASSERT_EQ(lstat("quelmar.txt", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.mask;
    EXPECT_EQ(linesof("quelmar.txt")[0],
              "QUELMAR : Main Sequence Modeling. Report_File = quelmar.txt.");
    EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
  }
}

TEST_F(ReportTest, ALinkNamedLikeTheReportIsReplacedNotFollowed) {
  writefile("elsewhere.txt", previous);
  ASSERT_EQ(symlink("elsewhere.txt", "quelmar.txt"), 0);
  EXPECT_EQ(reportms(), 0);
  struct stat st;
  ASSERT_EQ(lstat("quelmar.txt", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(contentof("elsewhere.txt"), previous);
}

TEST_F(ReportTest, ADirectoryNamedLikeTheReportFailsAndStays) {
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  const int status = reportms();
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
  const int status = reportms();
  ASSERT_EQ(chmod(".", 0755), 0);
  EXPECT_EQ(status, EACCES) << std::strerror(status);
  EXPECT_EQ(contentof("quelmar.txt"), previous);
  EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
}

TEST_F(ReportTest, AWorkingDirectoryThatIsGoneCannotTakeAReport) {
  // Creating the temporary file fails as it would without write permission, also for root.
  ASSERT_EQ(mkdir("gone", 0755), 0);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir("../gone"), 0);
  const int status = reportms();
  EXPECT_EQ(status, ENOENT) << std::strerror(status);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_TRUE(entriesofcwd().empty());
}

TEST_F(ReportTest, AWriteFailingPartWayKeepsThePreviousReport) {
  const long size = reportsize();
  ASSERT_GT(size, 9000);
  // At the first byte, inside the first buffer, past it, and at the very last byte.
  const long limits[] = {0, 100, 5000, size / 2, size - 1};
  for (const long limit : limits) {
    writefile("quelmar.txt", previous);
    setreportfault(limit, ENOSPC);
    const int status = reportms();
    EXPECT_EQ(status, ENOSPC) << "fault after " << limit << " bytes: " << std::strerror(status);
    EXPECT_EQ(contentof("quelmar.txt"), previous) << limit;
    EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"}) << limit;
  }
  // A limit that the report just reaches is no fault; with the fault removed all is normal.
  setreportfault(size, ENOSPC);
  EXPECT_EQ(reportms(), 0);
  EXPECT_EQ(static_cast<long>(contentof("quelmar.txt").size()), size);
  setreportfault(-1, 0);
  EXPECT_EQ(reportms(), 0);
  EXPECT_EQ(entriesofcwd(), std::vector<std::string>{"quelmar.txt"});
}

TEST_F(ReportTest, AFailedReportSetsTheCoreSearchGlobalsAsAWrittenOne) {
  // A progenitor, so that both searches run.
  const auto setheavylike = [] {
    bcmratiobest[0] = 10, xmstar[0] = 10 * msun, lightyears[0] = 900;
  };
  setheavylike();
  EXPECT_EQ(reportms(), 0);
  const double written[] = {aglobal, coredensity, rglobal, coretemp2};
  resetstate();
  initpolytrope();
  msmodels = 1;
  setsunlike(0);
  setheavylike();
  setreportfault(10, EIO);
  EXPECT_EQ(reportms(), EIO);
  const double failed[] = {aglobal, coredensity, rglobal, coretemp2};
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(failed[n], written[n]) << n;
}

}  // namespace
}  // namespace quelmar
