// The computation against the recorded sessions: every session of tests/e2e/cases that ends
// with a report is run in this process, and the run it computed must print, through the
// listing and the report, exactly the digits of the recorded transcript and report, which an
// independent source fixed. The recordings must keep reaching every structure of the dialogue,
// a fitted molecular weight, a progenitor, a white dwarf and a failing uniform core.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "console/console.h"
#include "entry/entry.h"
#include "listing/listing.h"
#include "report/report.h"
#include "shell/shell.h"
#include "state/state.h"
#include "support/support.h"

#ifndef QUELMAR_TEST_DATA
#define QUELMAR_TEST_DATA "tests"
#endif

namespace quelmar {
namespace {

const char* const recordedcases[] = {
    "entry_second_run", "entry_sirius", "entry_stop_model1", "entry_sun",  "entry_three_models",
    "report_optimised", "report_rigel", "report_sirius",     "report_sun",
};

// Text written to a memory stream by write(fp).
template <typename Write>
std::string printed(Write write) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  if (out == nullptr) return "open_memstream failed";
  write(out);
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

struct recordedsession {
  run computed;         // the session's last run
  std::string console;  // what it printed
  int status = -1;
};

// Runs the answers of a case in a scratch directory, where its report goes.
std::unique_ptr<recordedsession> runcase(const std::string& answers) {
  auto rec = std::make_unique<recordedsession>();
  scratchdir dir("quelmar-recorded");
  if (!dir.enter()) return nullptr;
  std::FILE* in = std::fopen(answers.c_str(), "r");
  if (in != nullptr) {
    auto s = std::make_unique<session>();
    rec->console = printed([&](std::FILE* out) {
      startsession(*s, in, out);
      rec->status = runsession(*s);
    });
    rec->computed = s->current;
    std::fclose(in);
  }
  if (!dir.remove() || in == nullptr) return nullptr;
  return rec;
}

TEST(RecordedSessions, TheComputedRunsPrintTheRecordedDigits) {
  std::set<int> structures;
  bool fitted = false, progenitor = false, whitedwarf = false, fails = false;
  for (const char* name : recordedcases) {
    SCOPED_TRACE(name);
    const std::string base = std::string(QUELMAR_TEST_DATA) + "/e2e/cases/" + name;
    const std::unique_ptr<recordedsession> rec = runcase(base + ".in");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->status, 0);
    const std::string transcript = slurp(base + ".out");
    const std::string report = slurp(base + ".report");
    ASSERT_FALSE(transcript.empty());
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(rec->console, transcript);

    // The run as the listing and the report print it, apart from the session around it.
    const run& r = rec->computed;
    ASSERT_GT(r.count, 0);
    const std::string listing = printed([&](std::FILE* out) {
      console con = makeconsole(stdin, out);
      writelisting(con, r);
    });
    EXPECT_NE(transcript.find(listing), std::string::npos) << listing;
    const std::string written = printed([&](std::FILE* out) { writereport(out, r); });
    EXPECT_EQ(undated(written), report);

    for (int j = 0; j < r.count; ++j) {
      const model& m = r.models[j];
      structures.insert(m.in.starform);
      fitted = fitted || m.fit.fitted;
      progenitor = progenitor || m.progenitor;
      whitedwarf = whitedwarf || m.diag.degenrelativistic;
      fails = fails || (m.core.fails && !m.diag.degenrelativistic);
    }
  }
  EXPECT_EQ(structures, (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(fitted);
  EXPECT_TRUE(progenitor);
  EXPECT_TRUE(whitedwarf);
  EXPECT_TRUE(fails);
}

}  // namespace
}  // namespace quelmar
