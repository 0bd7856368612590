// The shell run in this process: menu dispatch, screen navigation, end of input, exit status
// and output that cannot be written.
#include "shell/shell.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "reliability/harness.h"
#include "state/state.h"
#include "support/support.h"

namespace quelmar {
namespace {

// Runs the whole program on the given console input and collects what it prints.
Session run(const std::string& input) {
  return runsession(input);
}

// What the user saw, one word per screen or message, in the order printed.
std::string trace(const std::string& out) {
  static const std::pair<const char*, const char*> marks[] = {
      {"\nQUELMAR - MAIN SEQUENCE STAR MODELING.\n", "menu"},
      {"Properties of some well-known Main Sequence Stars..\n", "list"},
      {"THE BRIGHTEST STARS as seen from Earth.\n", "bright"},
      {"Adhara            Epsilon CMa", "more"},
      {"NEAREST STARS as seen from Earth.\n", "near"},
      {"REFERENCES - \n", "refs"},
      {"Spectral Type and Tsurface in degrees Kelvin (Zombeck)\n", "tsurf"},
      {"SPECTRAL DATA REFERENCE - ", "spectral"},
      {"Input select switch underfined. Try again.", "underfined"},
      {"\nEnd of input.\n", "eof"},
      {"Exit QUELMAR.\n", "exit"},
  };
  std::vector<std::pair<std::size_t, const char*>> seen;
  for (const auto& m : marks)
    for (auto at = out.find(m.first); at != std::string::npos; at = out.find(m.first, at + 1))
      seen.emplace_back(at, m.second);
  std::sort(seen.begin(), seen.end());
  std::string words;
  for (const auto& s : seen)
    words += (words.empty() ? "" : " ") + std::string(s.second);
  return words;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

struct NavigationCase {
  const char* input;
  const char* seen;
};

// Each screen with each of its choices 1, 2, 3, 4, 5 and one it does not offer.
TEST(Shell, EveryScreenChoiceOpensItsScreenOrGoesBack) {
  const NavigationCase cases[] = {
      {"1 1 3 3", "menu list bright menu exit"},
      {"1 2 3 3", "menu list near menu exit"},
      {"1 3 3", "menu list menu exit"},
      {"1 4 3 3", "menu list refs menu exit"},
      {"1 5 x 3", "menu list spectral menu exit"},
      {"1 0 3", "menu list menu exit"},
      {"1 1 1 x 3", "menu list bright more menu exit"},
      {"1 1 2 3 3", "menu list bright near menu exit"},
      {"1 1 3 3", "menu list bright menu exit"},
      {"1 1 4 3 3", "menu list bright refs menu exit"},
      {"1 1 5 x 3", "menu list bright spectral menu exit"},
      {"1 1 abc 3", "menu list bright menu exit"},
      {"1 2 1 3 3", "menu list near bright menu exit"},
      {"1 2 2 3 3", "menu list near list menu exit"},
      {"1 2 3 3", "menu list near menu exit"},
      {"1 2 4 3 3", "menu list near refs menu exit"},
      {"1 2 5 x 3", "menu list near spectral menu exit"},
      {"1 2 -1 3", "menu list near menu exit"},
      {"1 4 1 3 3", "menu list refs bright menu exit"},
      {"1 4 2 3 3", "menu list refs near menu exit"},
      {"1 4 3 3", "menu list refs menu exit"},
      {"1 4 4 3", "menu list refs menu exit"},
      {"1 4 5 x 3", "menu list refs spectral menu exit"},
      {"1 4 6 3", "menu list refs menu exit"},
      {"4 1 3", "menu tsurf menu exit"},
      {"4 2 3", "menu tsurf menu exit"},
      {"4 3 3", "menu tsurf menu exit"},
      {"4 4 3", "menu tsurf menu exit"},
      {"4 5 1 3", "menu tsurf spectral menu exit"},
      {"5 1 3", "menu spectral menu exit"},
      {"5 4 3", "menu spectral menu exit"},
      {"5 5 3", "menu spectral menu exit"},
      {"1 2 1 4 2 2 4 5 3 3", "menu list near bright refs near list refs spectral menu exit"},
  };
  for (const auto& c : cases) {
    const Session s = run(c.input);
    EXPECT_EQ(trace(s.out), c.seen) << "input \"" << c.input << "\"";
    EXPECT_EQ(s.status, 0) << "input \"" << c.input << "\"";
  }
}

TEST(Shell, MenuEchoesTheTruncatedSaturatedChoice) {
  const Session s = run("0 -0.5 abc 99999 -1e9 5.9 x 3.7");
  EXPECT_EQ(trace(s.out),
            "menu underfined menu underfined menu underfined menu underfined menu underfined "
            "menu spectral menu exit");
  std::string echoes;
  for (auto at = s.out.find("Entered "); at != std::string::npos;
       at = s.out.find("Entered ", at + 1))
    echoes += s.out.substr(at, s.out.find('\n', at) - at + 1);
  EXPECT_EQ(echoes,
            "Entered 0\nEntered 0\nEntered 0\nEntered 32767\nEntered -32768\nEntered 5\n"
            "Entered 3\n");
  EXPECT_EQ(s.status, 0);
}

// The message ends without a line break: the banner's leading one ends its line.
TEST(Shell, UnofferedChoiceMessageRunsIntoTheBanner) {
  const Session s = run("7 3");
  EXPECT_NE(s.out.find("Entered 7\nInput select switch underfined. Try again.\n"
                       "QUELMAR - MAIN SEQUENCE STAR MODELING.\n"),
            std::string::npos);
}

TEST(Shell, EndOfInputEndsTheProgramFromTheMenuOrAnyScreen) {
  const NavigationCase cases[] = {
      {"", "menu eof exit"},
      {" \n\t", "menu eof exit"},
      {"1", "menu list menu eof exit"},
      {"1 1", "menu list bright menu eof exit"},
      {"1 1 1", "menu list bright more menu eof exit"},
      {"1 2", "menu list near menu eof exit"},
      {"1 4", "menu list refs menu eof exit"},
      {"4", "menu tsurf menu eof exit"},
      {"5", "menu spectral menu eof exit"},
      {"4 5", "menu tsurf spectral menu eof exit"},
  };
  for (const auto& c : cases) {
    const Session s = run(c.input);
    EXPECT_EQ(trace(s.out), c.seen) << "input \"" << c.input << "\"";
    EXPECT_EQ(s.status, 0) << "input \"" << c.input << "\"";
    const std::string tail = "temp.: \nEnd of input.\nExit QUELMAR.\n";
    EXPECT_EQ(s.out.substr(s.out.size() - std::min(s.out.size(), tail.size())), tail)
        << "input \"" << c.input << "\"";
  }
}

TEST(Shell, BrightestStarsFinalPromptTakesAnyAnswer) {
  // The answer "1" is not examined: it neither repeats the four stars nor reaches the menu.
  const Session s = run("1 1 1 1 3");
  EXPECT_EQ(trace(s.out), "menu list bright more menu exit");
  EXPECT_NE(s.out.find("B1.5 IV\nEnter 3 to return to main menu: \nQUELMAR"), std::string::npos);
}

// The stack of a thread running the long chain: far too small for one frame per screen.
void* longchain(void* arg) {
  auto* result = static_cast<Session*>(arg);
  std::string input = "1 ";
  for (int i = 0; i < 20000; ++i)
    input += "2 2 ";
  input += "3 3";
  *result = run(input);
  return nullptr;
}

TEST(Shell, LongChainOfScreensRunsInConstantStack) {
  // 40000 screens opened from one another on a 256 KiB stack: a screen per stack frame would
  // need several times that and crash.
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
  Session s{};
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, longchain, &s), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(count(s.out, "Properties of some well-known Main Sequence Stars..\n"), 20001u);
  EXPECT_EQ(count(s.out, "NEAREST STARS as seen from Earth.\n"), 20000u);
  EXPECT_EQ(count(s.out, "\nQUELMAR - MAIN SEQUENCE STAR MODELING.\n"), 2u);
  // Only the last sample screen goes back (its prompt followed by the banner).
  EXPECT_EQ(count(s.out, "4->Refs: \nQUELMAR"), 1u);
}

TEST(Shell, EntryDialogueThatEndsTheProgramEndsItAtOnce) {
  // Stopping before any model, and end of input inside the dialogue: the dialogue's own
  // farewell is the last line, with no second banner and no second "Exit QUELMAR.".
  const struct {
    const char* input;
    int status;
  } cases[] = {
      {"2 5 3", 0},
      {"2", 1},
  };
  for (const auto& c : cases) {
    const Session s = run(c.input);
    EXPECT_EQ(s.status, c.status) << "input \"" << c.input << "\"";
    EXPECT_EQ(count(s.out, "\nQUELMAR - MAIN SEQUENCE STAR MODELING.\n"), 1u) << c.input;
    EXPECT_EQ(count(s.out, "Exit QUELMAR.\n"), 1u) << c.input;
    EXPECT_EQ(s.out.substr(s.out.size() - std::min<std::size_t>(s.out.size(), 14)),
              "Exit QUELMAR.\n")
        << c.input;
  }
}

// The main menu alone, in a session set as a modelling run could leave it.
int menuwith(const char* input, bool failedreport) {
  std::string text = input;
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  if (in == nullptr || out == nullptr) std::abort();
  session s;
  startsession(s, in, out);
  s.reportfailed = failedreport;
  const int status = mainmenu(s);
  std::fclose(out);
  std::fclose(in);
  return status;
}

TEST(Shell, NormalEndReportsAReportThatCouldNotBeWritten) {
  const struct {
    const char* input;
    bool failedreport;
    int status;
  } cases[] = {
      {"3", false, 0}, {"3", true, 1}, {" ", false, 0}, {" ", true, 1}, {"4 1 3", true, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(menuwith(c.input, c.failedreport), c.status)
        << "input \"" << c.input << "\", failed report " << c.failedreport;
}

TEST(Shell, EachRunStartsFromAFreshState) {
  // A session left as a run with a lost report, a planted fault and three models leaves it:
  // starting it again clears all of that, and the program then ends with status 0.
  std::string text = "3";
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  session s;
  startsession(s, stdin, stdout);
  s.reportfailed = true;
  s.fault = reportfault{0, 5};
  s.current.count = 3;
  s.current.models[2].in.sp.starname[0] = 'X';
  s.con.value[0] = '7';
  startsession(s, in, out);
  EXPECT_FALSE(s.reportfailed);
  EXPECT_LT(s.fault.limit, 0);
  EXPECT_EQ(s.current.count, 0);
  EXPECT_EQ(s.current.models[2].in.sp.starname[0], '\0');
  EXPECT_EQ(s.con.in, in);
  EXPECT_EQ(s.con.out, out);
  EXPECT_EQ(s.con.value[0], '\0');
  EXPECT_EQ(runsession(s), 0);
  std::fclose(out);
  std::fclose(in);

  // A whole program run in this process whose report was lost does not make the next one fail.
  scratchdir dir("quelmar_shell");
  ASSERT_TRUE(dir.enter());
  ASSERT_EQ(mkdir("quelmar.txt", 0755), 0);
  const Session lost = run("2 4 1 Sun 0 -26.74 G 2 8 1 5 1 3");
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.record.count, 1);
  const Session next = run("3");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.record.count, 0);
  ASSERT_TRUE(dir.remove());
}

TEST(Shell, OutputThatCannotBeWrittenEndsWithStatusOne) {
  std::string text = "1 2 2 3 3";
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStderr();
  const int status = runquelmar(in, full);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(full);
  std::fclose(in);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "quelmar: error writing standard output\n");

  testing::internal::CaptureStderr();
  const Session ok = run("1 2 2 3 3");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ok.status, 0);
}

}  // namespace
}  // namespace quelmar
