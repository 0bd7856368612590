// The program at the edges of its surroundings: a signal while the report is written, a
// temporary left by a killed run, a file-size limit, a report file's permissions, a closed pipe
// with SIGPIPE at its default, and answers with a byte-order mark, control bytes or multibyte
// names. The built program runs as a child process wherever the process's own signals or
// limits are part of the case; a signal in the middle of a report is raised by a fault planted
// in a session that a forked child runs.
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "output/output.h"
#include "reliability/harness.h"
#include "report/report.h"

namespace quelmar {
namespace {

const char previous[] = "the report of an earlier run\n";

// Models the Sun at 1 AU, then answers the new-run prompt and exits from the menu.
const char sunsession[] = "2\n4\n1\nSun\n0\n-26.74\nG\n2\n8\n1\n5\n1\n3\n";

using Names = std::vector<std::string>;

// How a child process ended and what it printed.
struct Ended {
  bool exited = false;  // it returned from main or called exit
  int status = -1;      // its exit status, when it exited
  int signal = 0;       // the signal that ended it, when one did
  std::string out;      // its standard output, when that was a pipe
  std::string err;      // its standard error
};

// Reads fd to its end.
std::string drain(int fd) {
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// Runs body in a forked child in the current directory, with standard input from the file
// "answers" holding input, standard error into a pipe, and standard output into a pipe or,
// with brokenpipe, into a pipe whose reader has already gone. body either runs a session
// itself and returns its status, or replaces the child with the built program.
Ended runchild(const std::string& input, const std::function<int()>& body,
               bool brokenpipe = false) {
  writefile("answers", input);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    const int in = open("answers", O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, 0);
    close(in);
    if (brokenpipe) close(out[0]);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const int fd : {out[0], out[1], err[0], err[1]})
      close(fd);
    // Removed before the body runs, so that the directory holds only what the body leaves.
    unlink("answers");
    _exit(body());
  }
  close(out[1]);
  close(err[1]);
  Ended e;
  if (brokenpipe) {
    close(out[0]);
    e.err = drain(err[0]);
  } else {
    // The outputs of these sessions are small next to a pipe's buffer and the error stream, so
    // reading one after the other cannot leave the child stuck on a full pipe.
    e.out = drain(out[0]);
    e.err = drain(err[0]);
    close(out[0]);
  }
  close(err[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  e.exited = WIFEXITED(wstatus);
  if (e.exited) e.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) e.signal = WTERMSIG(wstatus);
  return e;
}

// The child's body that becomes the built program.
int execprogram() {
  execl(QUELMAR_BINARY, QUELMAR_BINARY, static_cast<char*>(nullptr));
  return 127;
}

// The child's body that runs a session of the console on standard input and output with the
// program's signal handling and a fault planted in its report file layer.
int sessionwithfault(const reportfault& fault) {
  handlesignals();
  session s;
  startsession(s, stdin, stdout);
  s.fault = fault;
  return runsession(s);
}

mode_t modeof(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return 07777;
  return st.st_mode & 07777;
}

const char written[] = "Report file=quelmar.txt in QUELMAR's directory. ";

std::string refused(int errnum) {
  return std::string("Report file quelmar.txt could not be written: ") + std::strerror(errnum) +
         ".\nEnter 1 for new run:";
}

using Edges = ScratchTest;

// A terminating signal in the middle of the report removes the temporary and ends the program
// as the signal does; the earlier report stays as it was.
TEST_F(Edges, SignalWhileTheReportIsWrittenLeavesNoTemporary) {
  // A dumped core would be one more file in the directory.
  const rlimit nocore = {0, 0};
  for (const int signum : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signum));
    writefile("quelmar.txt", previous);
    const Ended e = runchild(sunsession, [&] {
      setrlimit(RLIMIT_CORE, &nocore);
      return sessionwithfault(reportfault{1000, EIO, signum});
    });
    EXPECT_FALSE(e.exited);
    EXPECT_EQ(e.signal, signum);
    EXPECT_EQ(entriesof("."), Names{"quelmar.txt"});
    EXPECT_EQ(slurp("quelmar.txt"), previous);
  }
}

// A signal that was ignored when the program started stays ignored (as under nohup): the run
// goes on and the next write of the report fails, since the fault refuses it.
TEST_F(Edges, SignalIgnoredAtStartStaysIgnored) {
  writefile("quelmar.txt", previous);
  const Ended e = runchild(sunsession, [] {
    signal(SIGHUP, SIG_IGN);
    return sessionwithfault(reportfault{1000, ENOSPC, SIGHUP});
  });
  EXPECT_TRUE(e.exited);
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(contains(e.out, refused(ENOSPC)));
  EXPECT_EQ(entriesof("."), Names{"quelmar.txt"});
  EXPECT_EQ(slurp("quelmar.txt"), previous);
}

// SIGKILL cannot be caught: its temporary stays, and the next report removes it. A temporary
// that a running writer holds, and files that only resemble a temporary, are left alone.
TEST_F(Edges, NextReportRemovesTheTemporaryOfAKilledRun) {
  writefile("quelmar.txt", previous);
  const Ended killed = runchild(sunsession, [] {
    return sessionwithfault(reportfault{1000, EIO, SIGKILL});
  });
  ASSERT_EQ(killed.signal, SIGKILL);
  const Names left = entriesof(".");
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], "quelmar.txt");
  const std::string stale = left[1];
  EXPECT_EQ(stale.size(), std::string("quelmar.txt.XXXXXX.tmp").size()) << stale;
  EXPECT_EQ(slurp(stale.c_str()).size(), 1000u);

  // A temporary being written by another run, which holds its lock.
  const char held[] = "quelmar.txt.Held01.tmp";
  const int holder = open(held, O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const Names lookalikes = {"quelmar.txt.backup",     "quelmar.txt.Abc123",
                            "quelmar.txt.Abc12.tmp",  "quelmar.txt.Abc1234.tmp",
                            "quelmar.txt.Ab-123.tmp", "xquelmar.txt.Abc123.tmp",
                            "quelmar.txt.Abc123.tmpx"};
  for (const std::string& name : lookalikes)
    writefile(name, previous);

  const Ended next = runchild(sunsession, execprogram);
  close(holder);
  EXPECT_EQ(next.status, 0);
  Names expected = lookalikes;
  expected.push_back(held);
  expected.push_back("quelmar.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entriesof("."), expected);
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
  for (const std::string& name : lookalikes)
    EXPECT_EQ(slurp(name), previous) << name;
}

// A file-size limit is a write that fails: the program says so, keeps the earlier report and
// goes on to its normal end with status 1, instead of dying of SIGXFSZ.
TEST_F(Edges, FileSizeLimitIsAnOrdinaryWriteFailure) {
  writefile("quelmar.txt", previous);
  const Ended e = runchild(sunsession, [] {
    // The Sun's report has about ten thousand bytes.
    const rlimit limit = {4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 125;
    return execprogram();
  });
  ASSERT_NE(e.status, 125) << "setrlimit failed";
  EXPECT_TRUE(e.exited) << "signal " << e.signal;
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(contains(e.out, refused(EFBIG)));
  EXPECT_TRUE(endswith(e.out, "temp.: Entered 3\nExit QUELMAR.\n"));
  EXPECT_EQ(entriesof("."), Names{"quelmar.txt"});
  EXPECT_EQ(slurp("quelmar.txt"), previous);
}

// With SIGPIPE at its default, as in a shell pipeline whose reader has gone, the program still
// runs to its end: one message on standard error, the report written, status 1.
TEST_F(Edges, ClosedPipeWithSigpipeAtItsDefault) {
  const Ended e = runchild(
      sunsession,
      [] {
        signal(SIGPIPE, SIG_DFL);
        return execprogram();
      },
      true);
  EXPECT_TRUE(e.exited) << "signal " << e.signal;
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "quelmar: error writing standard output\n");
  EXPECT_EQ(entriesof("."), Names{"quelmar.txt"});
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
}

// The new report keeps the permission bits of the one it replaces; a new one gets 0666 less the
// umask.
TEST_F(Edges, ReportKeepsTheModeOfTheFileItReplaces) {
  const struct {
    mode_t before;  // 0: no report there yet
    mode_t mask;
    mode_t after;
  } cases[] = {
      {0, 022, 0644},    {0, 077, 0600},    {0, 0, 0666},      {0600, 022, 0600},
      {0640, 022, 0640}, {0664, 077, 0664}, {0755, 022, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("before " + std::to_string(c.before) + ", umask " + std::to_string(c.mask));
    unlink("quelmar.txt");
    if (c.before != 0) {
      writefile("quelmar.txt", previous);
      ASSERT_EQ(chmod("quelmar.txt", c.before), 0);
    }
    const Ended e = runchild(sunsession, [&] {
      umask(c.mask);
      return execprogram();
    });
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
    EXPECT_EQ(modeof("quelmar.txt"), c.after);
  }
}

// A report that this user may not write is not replaced. Root may, and then does, keeping the
// report's owner; run as root, the test also drops to nobody in a directory of nobody's own to
// try the unprivileged case.
TEST_F(Edges, ReadOnlyReportIsNotReplaced) {
  writefile("quelmar.txt", previous);
  ASSERT_EQ(chmod("quelmar.txt", 0444), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(scratch.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown("quelmar.txt", 65534, 65534), 0);
  }
  const Ended e = runchild(sunsession, [root] {
    if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      return 125;
    return execprogram();
  });
  ASSERT_NE(e.status, 125) << "cannot drop privileges to nobody";
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(contains(e.out, refused(EACCES)));
  EXPECT_FALSE(contains(e.out, written));
  EXPECT_EQ(entriesof("."), Names{"quelmar.txt"});
  EXPECT_EQ(slurp("quelmar.txt"), previous);
  EXPECT_EQ(modeof("quelmar.txt"), 0444u);

  if (!root) GTEST_SKIP() << "not root: the privileged case is not tried";
  const Ended asroot = runchild(sunsession, execprogram);
  EXPECT_EQ(asroot.status, 0);
  EXPECT_TRUE(contains(asroot.out, written));
  EXPECT_TRUE(completereport(slurp("quelmar.txt"), 1));
  EXPECT_EQ(modeof("quelmar.txt"), 0444u);
  // It stays nobody's, so that nobody's next run is not refused a report that root rewrote.
  struct stat st;
  ASSERT_EQ(stat("quelmar.txt", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// Every example answer file saved with a byte-order mark runs as it runs without one.
TEST_F(Edges, ExamplesWithAByteOrderMarkRunAsWithout) {
  const std::string dir = std::string(QUELMAR_TEST_DATA) + "/../examples/";
  int examples = 0;
  for (const std::string& name : entriesof(dir)) {
    if (!endswith(name, ".txt")) continue;
    ++examples;
    SCOPED_TRACE(name);
    const std::string answers = slurp(dir + name);
    const Session plain = runsession(answers);
    const Session marked = runsession("\xEF\xBB\xBF" + answers);
    EXPECT_EQ(marked.status, plain.status);
    EXPECT_EQ(marked.out, plain.out);
    EXPECT_TRUE(contains(marked.out, written));
  }
  EXPECT_GT(examples, 0);
}

// A name is stored as the console read it: control bytes as '?', a multibyte name cut before
// the character that the 49th byte would split; the console and the report show the same.
TEST_F(Edges, NamesReachConsoleAndReportCleanAndWhole) {
  const struct {
    std::string typed;
    std::string stored;
  } cases[] = {
      {"\x1b]0;pwned\x07\x1b[2J", "?]0;pwned??[2J"},
      // Four three-byte stars after 37 bytes fill the 49 exactly; after 38 the fourth is split.
      {std::string(37, 'x') + "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85",
       std::string(37, 'x') + "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85"},
      {std::string(38, 'x') + "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85",
       std::string(38, 'x') + "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const Session s = runsession("2\n4\n1\n" + c.typed + "\n0\n-26.74\nG\n2\n8\n1\n5\n1\n3\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_TRUE(contains(s.out, "Entered starname = " + c.stored + ".\n"));
    EXPECT_EQ(std::string(s.record.models[0].in.sp.starname), c.stored);
    const std::string report = slurp("quelmar.txt");
    EXPECT_TRUE(contains(report, "Starname = " + c.stored + ".\n"));
    EXPECT_FALSE(contains(s.out + report, "\x1b"));
  }
}

}  // namespace
}  // namespace quelmar
