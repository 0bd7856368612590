// Helpers of the reliability tests: a scratch working directory, the whole program run in this
// process on a given console input, the built program run as a child process with a deadline,
// and the checks of a complete report.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "report/report.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/support.h"

namespace quelmar {

// What a run of the program printed and returned, and the run record it left.
struct Session {
  int status = -1;
  std::string out;
  run record{};  // the models of the session's latest modelling run
};

// Runs the whole program in this process on the given console input in a session of its own,
// collecting what it prints; fault, when given, is planted in the report's file layer.
inline Session runsession(const std::string& input, const reportfault& fault = nofault) {
  std::string text = input;
  // fmemopen cannot open an empty buffer on every C library; a lone blank ends input the same.
  if (text.empty()) text = " ";
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  if (in == nullptr || out == nullptr) std::abort();
  session program;
  startsession(program, in, out);
  program.fault = fault;
  Session s;
  s.status = runsession(program);
  s.record = program.current;
  std::fclose(out);
  std::fclose(in);
  s.out.assign(buf, size);
  std::free(buf);
  return s;
}

inline bool endswith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline void writefile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// Names in a directory other than . and .., sorted.
inline std::vector<std::string> entriesof(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A complete report of `models` models: it names that count and every model block ends with its
// form-feed line, the last one closing the file.
inline ::testing::AssertionResult completereport(const std::string& report, int models) {
  const std::string count = std::to_string(models) + " models processed in this run, 0-" +
                            std::to_string(models - 1) + ".\n";
  if (!contains(report, count)) return ::testing::AssertionFailure() << "no line " << count;
  int feeds = 0;
  for (std::size_t at = report.find("\n\f\n"); at != std::string::npos;
       at = report.find("\n\f\n", at + 1))
    ++feeds;
  if (feeds != models) return ::testing::AssertionFailure() << feeds << " form-feed lines";
  if (!endswith(report, "\n\f\n")) return ::testing::AssertionFailure() << "report cut short";
  return ::testing::AssertionSuccess();
}

// Every test runs in a fresh scratch working directory, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.enter()); }
  void TearDown() override { ASSERT_TRUE(scratch.remove()); }

  scratchdir scratch{"quelmar-reliability"};
};

// Where the child's standard input comes from and its standard output goes.
enum class Stdin { pipe, closed, devnull };
enum class Stdout { pipe, devfull, brokenpipe };

struct ProcessRun {
  int status = -1;        // exit status, or -1 when it was killed or died by a signal
  bool timedout = false;  // it had not ended at the deadline and was killed
  double seconds = 0;     // wall time until it ended
  std::string out, err;
};

// Runs the built program in directory dir with the given console input, its standard input
// closed after the input (or never opened), and kills it if it has not ended within `deadline`
// seconds. Output that the test reads is collected while it runs.
inline ProcessRun runprogram(const std::string& input, const std::string& dir,
                             Stdin inmode = Stdin::pipe, Stdout outmode = Stdout::pipe,
                             double deadline = 20) {
  int inpipe[2], outpipe[2], errpipe[2];
  if (pipe(inpipe) != 0 || pipe(outpipe) != 0 || pipe(errpipe) != 0) std::abort();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (inmode == Stdin::pipe) {
      dup2(inpipe[0], 0);
    } else if (inmode == Stdin::devnull) {
      const int fd = open("/dev/null", O_RDONLY);
      dup2(fd, 0);
      close(fd);
    } else {
      close(0);
    }
    if (outmode == Stdout::pipe) {
      dup2(outpipe[1], 1);
    } else if (outmode == Stdout::devfull) {
      const int fd = open("/dev/full", O_WRONLY);
      dup2(fd, 1);
      close(fd);
    } else {
      // A reader that went away, with SIGPIPE ignored as some shells and runners leave it:
      // every write fails with EPIPE.
      int broken[2];
      if (pipe(broken) != 0) _exit(126);
      close(broken[0]);
      dup2(broken[1], 1);
      close(broken[1]);
      signal(SIGPIPE, SIG_IGN);
    }
    dup2(errpipe[1], 2);
    for (int fd : {inpipe[0], inpipe[1], outpipe[0], outpipe[1], errpipe[0], errpipe[1]})
      close(fd);
    execl(QUELMAR_BINARY, QUELMAR_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(inpipe[0]);
  close(outpipe[1]);
  close(errpipe[1]);
  // The inputs of these tests fit in the pipe's buffer, so writing them all first cannot block.
  if (inmode == Stdin::pipe) {
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(inpipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  close(inpipe[1]);

  ProcessRun run;
  pollfd fds[2] = {{outpipe[0], POLLIN, 0}, {errpipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const double left =
        deadline - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) {
      run.timedout = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left * 1000) + 1) < 0) continue;
    for (int n = 0; n < 2; ++n) {
      if (fds[n].fd < 0 || fds[n].revents == 0) continue;
      char buf[65536];
      const ssize_t got = read(fds[n].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[n]->append(buf, static_cast<std::size_t>(got));
      } else {
        close(fds[n].fd);
        fds[n].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!run.timedout && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}

// The built program driven as a user drives it: an answer is sent only once the question it
// answers has appeared on standard output. Every wait has the same deadline.
class Conversation {
 public:
  Conversation(const std::string& dir, double deadline = 20)
      : deadline_(std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(deadline * 1000))) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd : {in[0], in[1], out[0], out[1]})
        close(fd);
      execl(QUELMAR_BINARY, QUELMAR_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Conversation() {
    if (pid_ > 0) finish();
  }

  // Waits until text has been printed since the last wait; false at the deadline or the end.
  bool expect(const std::string& text) {
    for (;;) {
      const std::size_t at = printed.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (!readsome()) return false;
    }
  }

  void send(const std::string& answers) {
    std::size_t done = 0;
    while (done < answers.size()) {
      const ssize_t n = write(in_, answers.data() + done, answers.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  // Ends the input, reads the rest and returns the exit status (-1 when killed at the deadline).
  int finish() {
    if (in_ >= 0) close(in_);
    in_ = -1;
    while (readsome()) {
    }
    close(out_);
    if (std::chrono::steady_clock::now() >= deadline_) kill(pid_, SIGKILL);
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    pid_ = -1;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }

  std::string printed;  // all standard output so far

 private:
  bool readsome() {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline_ - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p = {out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    printed.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::size_t seen_ = 0;
};

}  // namespace quelmar
