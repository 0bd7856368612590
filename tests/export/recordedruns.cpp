// The runs the export tests export, each session run whole in a scratch directory of its own.
#include "recordedruns.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "entry/entry.h"
#include "shell/shell.h"
#include "support/support.h"

namespace quelmar::exporttest {

#ifndef QUELMAR_TEST_DATA
#define QUELMAR_TEST_DATA "tests"
#endif

extern const source sources[] = {
    {"sun", "examples/sun.txt", nullptr},
    {"sirius", "examples/sirius.txt", nullptr},
    {"altair", "examples/altair.txt", nullptr},
    {"vega", "examples/vega.txt", nullptr},
    {"arcturus", "examples/arcturus.txt", nullptr},
    {"rigel", "examples/rigel.txt", nullptr},
    {"deneb", "examples/deneb.txt", nullptr},
    {"antares", "examples/antares.txt", nullptr},
    {"betelgeuse", "examples/betelgeuse.txt", nullptr},
    {"proxima-centauri", "examples/proxima-centauri.txt", nullptr},
    {"61-cygni-a", "examples/61-cygni-a.txt", nullptr},
    {"sun-three-structures", "examples/sun-three-structures.txt", nullptr},
    {"entry_second_run", "tests/e2e/cases/entry_second_run.in",
     "tests/e2e/cases/entry_second_run.report"},
    {"entry_sirius", "tests/e2e/cases/entry_sirius.in", "tests/e2e/cases/entry_sirius.report"},
    {"entry_stop_model1", "tests/e2e/cases/entry_stop_model1.in",
     "tests/e2e/cases/entry_stop_model1.report"},
    {"entry_sun", "tests/e2e/cases/entry_sun.in", "tests/e2e/cases/entry_sun.report"},
    {"entry_three_models", "tests/e2e/cases/entry_three_models.in",
     "tests/e2e/cases/entry_three_models.report"},
    {"report_optimised", "tests/e2e/cases/report_optimised.in",
     "tests/e2e/cases/report_optimised.report"},
    {"report_rigel", "tests/e2e/cases/report_rigel.in", "tests/e2e/cases/report_rigel.report"},
    {"report_sirius", "tests/e2e/cases/report_sirius.in", "tests/e2e/cases/report_sirius.report"},
    {"report_sun", "tests/e2e/cases/report_sun.in", "tests/e2e/cases/report_sun.report"},
};

const std::size_t sourcecount = std::size(sources);

namespace {

// Runs the whole program on the answers of src in a scratch directory, where its report goes.
std::unique_ptr<recordedrun> runsource(const source& src) {
  const std::string top = std::string(QUELMAR_TEST_DATA) + "/../";
  scratchdir dir("quelmar-export");
  if (!dir.enter()) return nullptr;
  std::FILE* in = std::fopen((top + src.answers).c_str(), "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  auto s = std::make_unique<session>();
  auto rec = std::make_unique<recordedrun>();
  int status = -1;
  if (in != nullptr && out != nullptr) {
    startsession(*s, in, out);
    status = runsession(*s);
    rec->r = s->current;
    rec->report = slurp("quelmar.txt");
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) std::fclose(out);
  if (!dir.remove() || status != 0 || rec->report.empty()) return nullptr;
  if (src.recorded != nullptr) rec->report = slurp(top + src.recorded);
  if (rec->report.empty()) return nullptr;
  return rec;
}

}  // namespace

const std::vector<std::unique_ptr<recordedrun>>& recordedruns() {
  static const std::vector<std::unique_ptr<recordedrun>> runs = [] {
    std::vector<std::unique_ptr<recordedrun>> v;
    for (const source& src : sources)
      v.push_back(runsource(src));
    return v;
  }();
  return runs;
}

}  // namespace quelmar::exporttest
