// The dialogue at a terminal: answers are read with line editing and history, so the Up arrow
// brings back the previous answer instead of being read as "^[[A".
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/support.h"

namespace {

// The program on a pseudo-terminal, its output collected as it comes.
struct Terminal {
  pid_t pid = -1;
  int fd = -1;
  std::string seen;

  explicit Terminal(const std::string& dir) {
    pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(QUELMAR_BINARY, QUELMAR_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd >= 0) close(fd);
  }

  // Reads until the output holds `count` occurrences of text, or 10 seconds pass.
  bool waitfor(const std::string& text, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      int found = 0;
      for (std::size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1))
        ++found;
      if (found >= count) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  int status() {
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

TEST(Terminal, TheUpArrowRepeatsThePreviousAnswer) {
  const quelmar::scratchdir dir("quelmar_terminal");
  {
    Terminal t(dir.path());
    ASSERT_GT(t.pid, 0);
    const std::string prompt = "4 to view spectral-type vs. temp.: ";
    ASSERT_TRUE(t.waitfor(prompt)) << t.seen;
    // An answer the menu does not know, then the same answer again through the history.
    t.type("9\r");
    ASSERT_TRUE(t.waitfor("Input select switch underfined. Try again.")) << t.seen;
    ASSERT_TRUE(t.waitfor(prompt, 2)) << t.seen;
    t.type("\x1b[A\r");
    EXPECT_TRUE(t.waitfor("Input select switch underfined. Try again.", 2)) << t.seen;
    // The recalled answer is shown on the prompt's line (libedit may move the cursor first).
    const std::size_t second = t.seen.find(prompt, t.seen.find(prompt) + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string line = t.seen.substr(second, t.seen.find('\n', second) - second);
    EXPECT_NE(line.find('9'), std::string::npos) << line;
    ASSERT_TRUE(t.waitfor(prompt, 3)) << t.seen;
    t.type("3\r");
    EXPECT_TRUE(t.waitfor("Exit QUELMAR.")) << t.seen;
    EXPECT_EQ(t.seen.find("^[[A"), std::string::npos) << t.seen;
    EXPECT_EQ(t.status(), 0);
  }
}

}  // namespace
