// The file layer: which temporaries a run takes for those of killed runs, the errno a failed
// write is told by, a set that fails replacing nothing, and where paths lead.
#include "output/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace quelmar {
namespace {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.enter()); }
  void TearDown() override {
    for (const int fd : locks)
      close(fd);
    ASSERT_TRUE(scratch.remove());
  }
  // Creates path and holds its lock, as a running writer does.
  void holdlocked(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    locks.push_back(fd);
  }

  scratchdir scratch{"quelmar_output"};
  std::vector<int> locks;
};

// What the next writer in a directory removes: a killed set's temporaries (its lock file there
// and free), whatever they were for, and, writing one file alone, also the free temporaries of
// that file's own name. A running set's, a held temporary, and files that only look like
// temporaries stay.
TEST_F(OutputTest, TheNextWriterRemovesWhatKilledRunsLeft) {
  struct entry {
    const char* name;
    bool locked;     // held by a running writer
    bool byset;      // still there after a set wrote Vega.txt here
    bool byoneonly;  // still there after Vega.txt was written alone
  };
  const entry table[] = {
      {".quelmar.Dead01.tmp", false, false, false},  // a killed set's lock file
      {"Star_1.txt.Dead01.tmp", false, false, false},
      {"all.json.Dead01.tmp", false, false, false},
      {"Vega.txt.Dead01.tmp", false, false, false},
      {".quelmar.Live01.tmp", true, true, true},  // a running set's
      {"Vega.txt.Live01.tmp", false, true, true},
      {"Vega.txt.Held01.tmp", true, true, true},    // a file written alone, being written
      {"Vega.txt.Alone1.tmp", false, true, false},  // one a killed dialogue left
      {"notes.Abc123.tmp", false, true, true},      // a user's own, of no set
      {"Vega.txt.Abc12.tmp", false, true, true},
      {"Vega.txt.Dead01.tmpx", false, true, true},
      {"Vega.txt", false, true, true},
  };
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set ? "a set" : "a file alone");
    for (const int fd : locks)
      close(fd);
    locks.clear();
    ASSERT_EQ(std::system("rm -rf d && mkdir d"), 0);
    for (const entry& e : table) {
      if (e.locked) {
        holdlocked(std::string("d/") + e.name);
      } else {
        spill(std::string("d/") + e.name, "left\n");
      }
    }
    if (set) {
      outputset outs;
      std::string error;
      std::FILE* fp = outs.open("d/Vega.txt", error);
      ASSERT_NE(fp, nullptr) << error;
      std::fputs("new\n", fp);
      ASSERT_TRUE(outs.commit(error)) << error;
    } else {
      outputfile f;
      ASSERT_EQ(openoutput(f, "d/Vega.txt"), 0);
      std::fputs("new\n", f.fp);
      ASSERT_EQ(commitoutput(f), 0);
    }
    std::vector<std::string> kept;
    for (const entry& e : table)
      if (set ? e.byset : e.byoneonly) kept.push_back(e.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(listing("d"), kept);
    EXPECT_EQ(slurp("d/Vega.txt"), "new\n");
  }
}

// A write that fails is told by its own errno, however late the stream finds out: the first
// bytes, inside the stream's buffer, past it. The target stays as it was, no temporary is left.
TEST_F(OutputTest, AFailedWriteIsToldByItsOwnErrno) {
  const std::string text(20000, 'x');
  const long limits[] = {0, 100, 5000, 19999};
  const int errnums[] = {ENOSPC, EFBIG, EDQUOT};
  for (const long limit : limits) {
    for (const int errnum : errnums) {
      SCOPED_TRACE(std::to_string(limit) + " bytes, " + std::strerror(errnum));
      spill("t.json", "old\n");
      {
        outputset outs(writefault{limit, errnum});
        std::string error;
        std::FILE* fp = outs.open("t.json", error);
        ASSERT_NE(fp, nullptr) << error;
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fputs("more\n", fp);
        EXPECT_FALSE(outs.commit(error));
        EXPECT_EQ(error, std::string("t.json: ") + std::strerror(errnum));
      }
      {
        outputset outs(writefault{limit, errnum});
        const int err = outs.writefile("r.txt", [&](std::FILE* fp) {
          std::fwrite(text.data(), 1, text.size(), fp);
          return 0;
        });
        EXPECT_EQ(err, errnum) << std::strerror(err);
      }
      outputfile f;
      ASSERT_EQ(openoutput(f, "t.json", writefault{limit, errnum}), 0);
      std::fwrite(text.data(), 1, text.size(), f.fp);
      EXPECT_EQ(commitoutput(f), errnum);
      EXPECT_EQ(slurp("t.json"), "old\n");
      EXPECT_EQ(listing("."), std::vector<std::string>{"t.json"});
    }
  }
}

// A file that grows past several slices, whose data goes to disk in the background while it is
// written: committed whole, alone and in a set; abandoned or failing past a slice, it replaces
// nothing; and nothing of it is left behind either way.
TEST_F(OutputTest, ALargeFileSyncedInTheBackgroundIsWholeOrNothing) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{21} << 20); ++i)
    text += "row " + std::to_string(i) + ",1.5e+07,-3.25\r\n";
  const auto writeall = [&](std::FILE* fp) {
    for (std::size_t at = 0; at < text.size(); at += 1000)
      std::fwrite(text.data() + at, 1, std::min<std::size_t>(1000, text.size() - at), fp);
  };
  spill("alone.csv", "old\n");
  outputfile f;
  ASSERT_EQ(openoutput(f, "alone.csv"), 0);
  writeall(f.fp);
  EXPECT_EQ(commitoutput(f), 0);
  EXPECT_TRUE(slurp("alone.csv") == text);

  {
    outputset outs;
    std::string error;
    std::FILE* fp = outs.open("models.csv", error);
    ASSERT_NE(fp, nullptr) << error;
    writeall(fp);
    EXPECT_TRUE(outs.commit(error)) << error;
  }
  EXPECT_TRUE(slurp("models.csv") == text);

  ASSERT_EQ(openoutput(f, "alone.csv"), 0);
  writeall(f.fp);
  abandonoutput(f);
  {
    outputset outs;
    std::string error;
    std::FILE* fp = outs.open("models.csv", error);
    ASSERT_NE(fp, nullptr) << error;
    writeall(fp);
  }
  EXPECT_TRUE(slurp("alone.csv") == text);
  EXPECT_TRUE(slurp("models.csv") == text);

  // A disk that fills past the second slice.
  spill("full.csv", "old\n");
  ASSERT_EQ(openoutput(f, "full.csv", writefault{17L << 20, ENOSPC}), 0);
  writeall(f.fp);
  EXPECT_EQ(commitoutput(f), ENOSPC);
  EXPECT_EQ(slurp("full.csv"), "old\n");
  EXPECT_EQ(listing("."), (std::vector<std::string>{"alone.csv", "full.csv", "models.csv"}));
}

// A large file's writes are made behind the stream, on a thread of their own; a write that
// fails there (here past the process's file-size limit, in a child process) is told by its own
// errno at the commit, alone and in a set, the target as it was and no temporary left: a write
// that fails while the stream still writes, and one that fails on the last block, handed on
// by the commit's own flush.
TEST_F(OutputTest, AWriteThatFailsBehindTheStreamIsToldByItsErrno) {
  constexpr long limit = 12L << 20;
  const std::string block(1000, 'x');
  spill("alone.csv", "old\n");
  spill("set.csv", "old\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the limit a write fails with EFBIG once SIGXFSZ is ignored.
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit most = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &most) != 0) _exit(10);
    const auto fill = [&](std::FILE* fp, long size) {
      for (long at = 0; at < size; at += 1000)
        std::fwrite(block.data(), 1, std::min<long>(1000, size - at), fp);
    };
    int code = 20;
    for (const long size : {limit + (4L << 20), limit + 1000}) {
      outputfile f;
      if (openoutput(f, "alone.csv") != 0) _exit(11);
      fill(f.fp, size);
      if (commitoutput(f) != EFBIG) _exit(code);
      outputset outs;
      std::string error;
      std::FILE* fp = outs.open("set.csv", error);
      if (fp == nullptr) _exit(12);
      fill(fp, size);
      if (outs.commit(error) || error != std::string("set.csv: ") + std::strerror(EFBIG))
        _exit(code + 1);
      code += 2;
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit; 11, 12: not opened; 20, 21: failed while "
                                       "written, alone and in a set; 22, 23: on the last block";
  EXPECT_TRUE(slurp("alone.csv") == "old\n");  // (not printed: 12 MB when replaced)
  EXPECT_TRUE(slurp("set.csv") == "old\n");
  EXPECT_EQ(listing("."), (std::vector<std::string>{"alone.csv", "set.csv"}));
}

// One file of a set that cannot be written: none of the set's targets is replaced, and the
// files already written are removed with their temporaries and the set's lock file.
TEST_F(OutputTest, ASetThatFailsReplacesNothing) {
  spill("a.txt", "old a\n");
  spill("b.txt", "old b\n");
  ASSERT_EQ(mkdir("b.txt.d", 0755), 0);
  outputset outs(writefault{4, ENOSPC});
  EXPECT_EQ(outs.writefile("a.txt", [](std::FILE* fp) { return std::fputs("abc\n", fp) < 0; }), 0);
  EXPECT_EQ(outs.writefile("b.txt", [](std::FILE* fp) { return std::fputs("abcdef\n", fp) < 0; }),
            ENOSPC);
  std::string error;
  std::FILE* fp = outs.open("b.txt.d", error);
  EXPECT_EQ(fp, nullptr);
  EXPECT_EQ(error, std::string("b.txt.d: ") + std::strerror(EISDIR));
  outs.abandon();
  EXPECT_EQ(slurp("a.txt"), "old a\n");
  EXPECT_EQ(slurp("b.txt"), "old b\n");
  EXPECT_EQ(listing("."), (std::vector<std::string>{"a.txt", "b.txt", "b.txt.d"}));
}

// Paths that lead to one file, and some that do not.
TEST_F(OutputTest, PathsToOneFileAreOnePlace) {
  ASSERT_EQ(mkdir("d", 0755), 0);
  spill("a.toml", "a");
  spill("b.toml", "b");
  ASSERT_EQ(link("a.toml", "hard.toml"), 0);
  ASSERT_EQ(symlink("a.toml", "soft.toml"), 0);
  ASSERT_EQ(symlink("d", "dlink"), 0);
  const std::string here = scratch.path();
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"a.toml", "./a.toml", true},
      {"a.toml", "d/../a.toml", true},
      {"a.toml", "hard.toml", true},
      {"a.toml", "soft.toml", true},
      {"a.toml", "b.toml", false},
      {"d/new.json", "d//./new.json", true},
      {"d/new.json", "dlink/new.json", true},
      {"d/new.json", "d/New.json", false},
      {"gone/x.csv", "gone/./y/../x.csv", true},
      {"gone/x.csv", "x.csv", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameplace(placeof(c.a), placeof(c.b)), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(sameplace(placeof(c.a), placeof(here + "/" + c.b)), c.same) << c.a << " and " << c.b;
  }
}

}  // namespace
}  // namespace quelmar
