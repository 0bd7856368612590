// The run's exports as files of the engine instance's own file system, where the page reads them.
#include "pageexports.h"

#include <sys/stat.h>

#include "output/output.h"
#include "runs/runs.h"

namespace quelmar {

bool writepageexports(const std::string& dir, const run& r) {
  // Through the program's one file layer and its one list of a run's files, as the terminal
  // program writes its exports.
  outputset outs;
  std::string error;
  return writerunfiles(outs, r, {dir + "/run.json", dir}, error) && outs.commit(error);
}

void usualumask() {
  umask(022);
}

}  // namespace quelmar
