// Report files that cannot be written: a working directory without write permission, a
// directory in the report's place, a write that fails part-way (a full file system, or a fault
// injected at the report's file layer). Each time the console says why, the earlier report
// stays as it was, no partial or temporary file is left, the dialogue goes on and the program's
// normal end returns status 1.
//
// Each session runs in a forked child, so that a fault (dropped privileges, a private mount)
// stays with it; the child sends back what the parent checks. A write failure injected at the
// report's file layer is planted in the child's session.
#include <errno.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>

#include <functional>
#include <string>
#include <vector>

#include "reliability/harness.h"
#include "report/report.h"

namespace quelmar {
namespace {

const char previous[] = "the report of an earlier run\n";

// Models the Sun at 1 AU, then answers the new-run prompt and exits from the menu.
const char sunsession[] = "2\n4\n1\nSun\n0\n-26.74\nG\n2\n8\n1\n5\n1\n3\n";
// Three models, whose report is larger than any of the small limits below.
const char threemodels[] =
    "2\n4\n1\nSun\n0\n-26.74\nG\n2\n8\n1\n1\n8.6\nSirius\n1\n-1.46\nA\n1\n8\n1\n"
    "2\n2.64\nVega\n2\n0.03\nA\n0\n8\n4\n0.02\ngo\n1\n3\n";

// What the child saw: whether the fault could be set up at all, and the session's outcome.
struct ChildRun {
  std::string skipped;  // why the fault could not be set up here; empty when it was
  Session session;
  std::vector<std::string> entries;  // the working directory afterwards
  std::string report;                // quelmar.txt afterwards, when it is a file
  bool reportisdirectory = false;
};

void sendstring(int fd, const std::string& s) {
  const std::size_t size = s.size();
  if (write(fd, &size, sizeof size) != sizeof size) _exit(125);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, s.data() + done, size - done);
    if (n <= 0) _exit(125);
    done += static_cast<std::size_t>(n);
  }
}

bool readall(int fd, void* to, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(to) + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool receivestring(int fd, std::string& s) {
  std::size_t size = 0;
  if (!readall(fd, &size, sizeof size)) return false;
  s.resize(size);
  return readall(fd, s.data(), size);
}

// Runs the session in a child of this process, in the scratch directory, after setup has put
// the fault in place there; setup returns why it could not, or an empty text. fault, when
// given, is planted in the session's report file layer.
ChildRun runwithfault(const std::function<std::string()>& setup, const std::string& input,
                      const reportfault& fault = nofault) {
  int channel[2];
  if (pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(channel[0]);
    const std::string skipped = setup();
    Session s;
    if (skipped.empty()) s = runsession(input, fault);
    std::string entries;
    for (const std::string& name : entriesof("."))
      entries += name + "\n";
    struct stat st;
    const bool isdirectory = stat("quelmar.txt", &st) == 0 && S_ISDIR(st.st_mode);
    sendstring(channel[1], skipped);
    sendstring(channel[1], std::to_string(s.status));
    sendstring(channel[1], s.out);
    sendstring(channel[1], entries);
    sendstring(channel[1], isdirectory ? "" : slurp("quelmar.txt"));
    sendstring(channel[1], isdirectory ? "directory" : "");
    _exit(0);
  }
  close(channel[1]);
  ChildRun run;
  std::string status, entries, isdirectory;
  const bool complete =
      receivestring(channel[0], run.skipped) && receivestring(channel[0], status) &&
      receivestring(channel[0], run.session.out) && receivestring(channel[0], entries) &&
      receivestring(channel[0], run.report) && receivestring(channel[0], isdirectory);
  close(channel[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_TRUE(complete && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0)
      << "the child did not report back";
  if (!complete) return run;
  run.session.status = std::stoi(status);
  for (std::size_t at = 0, end; (end = entries.find('\n', at)) != std::string::npos; at = end + 1)
    run.entries.push_back(entries.substr(at, end - at));
  run.reportisdirectory = !isdirectory.empty();
  return run;
}

class ReportFault : public ScratchTest {
 protected:
  // The checks every fault shares: the console names the error and the dialogue goes on to the
  // new-run prompt, the menu and the exit; the working directory holds only what it held.
  void expectrefused(const ChildRun& run, int errnum, const std::vector<std::string>& entries) {
    const Session& s = run.session;
    EXPECT_EQ(s.status, 1);
    const std::string told = std::string("Report file quelmar.txt could not be written: ") +
                             std::strerror(errnum) + ".\nEnter 1 for new run:";
    EXPECT_TRUE(contains(s.out, told)) << "ends: " << s.out.substr(s.out.size() - 300);
    EXPECT_FALSE(contains(s.out, "Report file=quelmar.txt"));
    EXPECT_TRUE(endswith(s.out, "temp.: Entered 3\nExit QUELMAR.\n"));
    EXPECT_EQ(run.entries, entries);
  }
};

TEST_F(ReportFault, WorkingDirectoryWithoutWritePermission) {
  writefile("quelmar.txt", previous);
  const ChildRun run = runwithfault(
      [this] {
        // Root may write anywhere, so the child gives up root first.
        chmod(scratch.c_str(), 0755);
        if (geteuid() == 0) {
          if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            return std::string("cannot drop privileges to nobody");
        } else {
          chmod(scratch.c_str(), 0555);
        }
        if (access(".", W_OK) == 0) return std::string("the directory stays writable");
        return std::string();
      },
      sunsession);
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  expectrefused(run, EACCES, {"quelmar.txt"});
  EXPECT_EQ(run.report, previous);
}

TEST_F(ReportFault, DirectoryInTheReportsPlace) {
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  writefile("quelmar.txt/kept", previous);
  const ChildRun run = runwithfault([] { return std::string(); }, sunsession);
  expectrefused(run, EISDIR, {"quelmar.txt"});
  EXPECT_TRUE(run.reportisdirectory);
  EXPECT_EQ(entriesof("quelmar.txt"), std::vector<std::string>{"kept"});
  EXPECT_EQ(slurp("quelmar.txt/kept"), previous);
}

// A file system too small for the report: the write runs out of space part-way. Needs a private
// mount namespace of the child's own (root with CAP_SYS_ADMIN); skipped where there is none.
TEST_F(ReportFault, FileSystemFullPartWay) {
  const ChildRun run = runwithfault(
      [this] {
        if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
          return std::string("cannot make the mounts private: ") + strerror(errno);
        // Two pages: one for the earlier report, one for the new report's first bytes.
        if (mount("tmpfs", scratch.c_str(), "tmpfs", 0, "size=8k,mode=0700") != 0)
          return std::string("cannot mount a small tmpfs: ") + strerror(errno);
        if (chdir(scratch.c_str()) != 0) return std::string("cannot enter the tmpfs");
        writefile("quelmar.txt", previous);
        return std::string();
      },
      threemodels);
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  expectrefused(run, ENOSPC, {"quelmar.txt"});
  EXPECT_EQ(run.report, previous);
}

// The report's file layer made to fail after a given number of bytes, from nothing at all to
// the last byte of the report; a limit of the report's whole size is no fault.
TEST_F(ReportFault, WriteThatFailsPartWay) {
  const ChildRun clean = runwithfault([] { return std::string(); }, sunsession);
  ASSERT_EQ(clean.session.status, 0);
  ASSERT_TRUE(completereport(clean.report, 1));
  const long size = static_cast<long>(clean.report.size());

  struct Case {
    long limit;
    int errnum;
  };
  const Case cases[] = {
      {0, ENOSPC}, {1, EIO}, {4095, ENOSPC}, {4096, EDQUOT}, {size / 2, EIO}, {size - 1, ENOSPC},
  };
  for (const Case& c : cases) {
    writefile("quelmar.txt", previous);
    const ChildRun run =
        runwithfault([] { return std::string(); }, sunsession, reportfault{c.limit, c.errnum});
    SCOPED_TRACE("failing after " + std::to_string(c.limit) + " bytes");
    expectrefused(run, c.errnum, {"quelmar.txt"});
    EXPECT_EQ(run.report, previous);
  }

  writefile("quelmar.txt", previous);
  const ChildRun whole =
      runwithfault([] { return std::string(); }, sunsession, reportfault{size, ENOSPC});
  EXPECT_EQ(whole.session.status, 0);
  EXPECT_TRUE(contains(whole.session.out, "Report file=quelmar.txt in QUELMAR's directory. "));
  EXPECT_EQ(undated(whole.report), undated(clean.report));
}

// A fault planted in one session's report file layer is that session's alone: a session that
// follows in the same process writes its report.
TEST_F(ReportFault, AFaultStaysWithItsSession) {
  writefile("quelmar.txt", previous);
  const Session faulty = runsession(sunsession, reportfault{0, EIO});
  expectrefused(ChildRun{"", faulty, entriesof("."), slurp("quelmar.txt")}, EIO, {"quelmar.txt"});
  EXPECT_EQ(slurp("quelmar.txt"), previous);

  const Session clean = runsession(sunsession);
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(contains(clean.out, "Report file=quelmar.txt in QUELMAR's directory. "));
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
}

// After a refused report the dialogue goes on: once the obstacle is gone, the next run of the
// same session writes its report, and the final status still tells that one report was lost.
// The built program is driven as a user would drive it, answer by answer through a pipe.
TEST_F(ReportFault, NextRunWritesItsReportOnceTheObstacleIsGone) {
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  Conversation user(scratch.path());
  const std::string run = "2\n4\n1\nSun\n0\n-26.74\nG\n2\n8\n1\n5\n";
  user.send(run);
  const std::string told = std::string("Report file quelmar.txt could not be written: ") +
                           std::strerror(EISDIR) + ".\nEnter 1 for new run:";
  ASSERT_TRUE(user.expect(told)) << "ends: " << user.printed.substr(user.printed.size() - 200);
  EXPECT_EQ(entriesof("quelmar.txt"), std::vector<std::string>{});
  ASSERT_EQ(rmdir("quelmar.txt"), 0);

  user.send("1\n" + run + "1\n3\n");
  EXPECT_EQ(user.finish(), 1);
  EXPECT_TRUE(user.expect("Report file=quelmar.txt in QUELMAR's directory. "));
  EXPECT_TRUE(endswith(user.printed, "temp.: Entered 3\nExit QUELMAR.\n"));
  EXPECT_EQ(entriesof("."), std::vector<std::string>{"quelmar.txt"});
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
}

}  // namespace
}  // namespace quelmar
