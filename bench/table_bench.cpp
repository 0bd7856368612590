// A catalogue table as a user models it: rows of parallaxes, V magnitudes and spectral types
// written as catalogues write them (ranges, class ranges, marks, peculiarity codes, a few
// refused), with an id, RA and Dec carried through, modelled into models.csv alone on one
// thread and on every core. For each table size prints rows per second and the program's peak
// resident memory (each the median of three runs), and the ratio of the two rates; the memory
// shows whether it stays flat as the rows grow.
//
// Usage: quelmar_table_bench [ROWS...] (100000 and 1000000 by default); QUELMAR_PROGRAM and
// QUELMAR_BENCH_DIR choose the program and the scratch directory's parent (/tmp).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tablerun.h"

using tablebench::measured;
using tablebench::runprogram;
using tablebench::writetable;

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  const char* program = std::getenv("QUELMAR_PROGRAM");
  const char* parent = std::getenv("QUELMAR_BENCH_DIR");
  std::string dir =
      std::string(parent != nullptr ? parent : "/tmp") + "/quelmar_table_bench_XXXXXX";
  if (mkdtemp(&dir[0]) == nullptr) return 1;
  const std::string scratch = dir;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string all = std::to_string(cores);
  std::printf("tables modelled into models.csv, %u cores\n", cores);
  std::printf("%-10s %-8s %10s %12s %14s\n", "rows", "threads", "seconds", "rows/s",
              "peak RSS (MB)");
  int status = 0;
  for (long rows : sizes) {
    writetable(scratch + "/table.csv", rows);
    double rates[2] = {0, 0};
    const std::string jobs[2] = {"1", all};
    for (int k = 0; k < 2 && status == 0; ++k) {
      // Each run writes a directory of its own, removed and synced away before the next: a run
      // replacing the last one's 180 MB models.csv would also time the kernel dropping the old
      // file's pages at the rename (0.1 s here), and a removal's disk work would land in the
      // next run's syncs. The median of three runs is the figure.
      std::vector<measured> runs;
      for (int r = 0; r < 3; ++r) {
        const std::string out = "out-" + jobs[k] + "-" + std::to_string(r);
        const measured m = runprogram(program != nullptr ? program : QUELMAR_BINARY, scratch,
                                      jobs[k], "--csv", out);
        std::system(("rm -rf '" + scratch + "/" + out + "'").c_str());
        sync();
        // 4: some rows were refused, as the mix means some to be.
        if (m.status != 0 && m.status != 4) {
          std::fprintf(stderr, "quelmar -j %s ended with status %d\n", jobs[k].c_str(), m.status);
          status = 1;
          break;
        }
        runs.push_back(m);
      }
      if (status != 0) break;
      std::sort(runs.begin(), runs.end(),
                [](const measured& a, const measured& b) { return a.seconds < b.seconds; });
      const measured& m = runs[1];
      rates[k] = static_cast<double>(rows) / m.seconds;
      std::printf("%-10ld %-8s %10.2f %12.0f %14.1f\n", rows, jobs[k].c_str(), m.seconds, rates[k],
                  static_cast<double>(m.maxrsskb) / 1024.0);
    }
    if (rates[0] > 0) std::printf("speed-up on %u cores: %.1fx\n", cores, rates[1] / rates[0]);
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  return status;
}
