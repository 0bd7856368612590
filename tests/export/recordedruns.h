// The runs the export tests export: every example answer file, its report as the program writes
// it now, and every recorded session of the end-to-end tests that ends with a report of its
// own, with that recorded report (date line left out). Each session is run whole, once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "state/state.h"

namespace quelmar::exporttest {

struct source {
  const char* name;
  const char* answers;   // the answers, from the top of the source tree
  const char* recorded;  // the recorded report, or none: the report the session writes
};

// The sessions, and how many.
extern const source sources[];
extern const std::size_t sourcecount;

// What one session gives: the run it computed last and the text of its report.
struct recordedrun {
  run r;
  std::string report;
};

// The runs of every source, in the order of sources, computed once for all the tests (null for
// a session that did not end with a report).
const std::vector<std::unique_ptr<recordedrun>>& recordedruns();

}  // namespace quelmar::exporttest
