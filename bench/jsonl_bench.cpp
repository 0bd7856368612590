// What JSON lines cost beside the CSV: the same catalogue table modelled by the built program
// into models.csv (--csv) and into one JSON object a row (--jsonl), on one thread and on every
// core, the two runs taking turns (which goes first alternates) so that a machine's drift
// falls on both alike. Prints each one's median time, rows per second, CPU time and peak
// memory over five runs, and the ratio of --jsonl's time to --csv's (the goal: at most 1.5).
//
// Usage: quelmar_jsonl_bench [ROWS [THREADS...]] (100000 rows by default, on 1 thread and on
// every core; THREADS are -j's values, such as 1 2 4 8 15); QUELMAR_PROGRAM and QUELMAR_BENCH_DIR
// choose the program and the scratch directory's parent (/tmp; a tmpfs such as /dev/shm leaves
// the disk out of it: --jsonl writes seven times the bytes of --csv).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tablerun.h"

namespace {

constexpr int rounds = 5;

struct outcome {
  double seconds, cpuseconds, maxrssmb;
};

// The median of each figure over a configuration's runs.
outcome median(std::vector<tablebench::measured> runs) {
  const std::size_t mid = runs.size() / 2;
  outcome o{};
  std::sort(runs.begin(), runs.end(),
            [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  o.seconds = runs[mid].seconds;
  std::sort(runs.begin(), runs.end(),
            [](const auto& a, const auto& b) { return a.cpuseconds < b.cpuseconds; });
  o.cpuseconds = runs[mid].cpuseconds;
  std::sort(runs.begin(), runs.end(),
            [](const auto& a, const auto& b) { return a.maxrsskb < b.maxrsskb; });
  o.maxrssmb = static_cast<double>(runs[mid].maxrsskb) / 1024.0;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const char* program = std::getenv("QUELMAR_PROGRAM");
  const char* parent = std::getenv("QUELMAR_BENCH_DIR");
  std::string dir =
      std::string(parent != nullptr ? parent : "/tmp") + "/quelmar_jsonl_bench_XXXXXX";
  if (rows <= 0 || mkdtemp(&dir[0]) == nullptr) return 1;
  const std::string scratch = dir;
  tablebench::writetable(scratch + "/table.csv", rows);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> jobs;
  for (int a = 2; a < argc; ++a)
    jobs.push_back(argv[a]);
  if (jobs.empty()) jobs = {"1", std::to_string(cores)};
  const char* const options[2] = {"--csv", "--jsonl"};
  std::printf("%ld catalogue rows into models.csv and into JSON lines, %u cores, in %s\n", rows,
              cores, scratch.c_str());
  std::printf("%-8s %-8s %10s %12s %12s %14s\n", "threads", "output", "seconds", "rows/s",
              "CPU seconds", "peak RSS (MB)");
  int status = 0;
  for (std::size_t j = 0; j < jobs.size() && status == 0; ++j) {
    std::vector<tablebench::measured> runs[2];
    for (int r = 0; r < rounds && status == 0; ++r) {
      for (int turn = 0; turn < 2 && status == 0; ++turn) {
        const int k = (r + turn) % 2;
        // Each run writes an output of its own, removed and synced away before the next.
        const std::string out = std::string(k == 0 ? "csv-" : "jsonl-") + std::to_string(r);
        const tablebench::measured m = tablebench::runprogram(
            program != nullptr ? program : QUELMAR_BINARY, scratch, jobs[j], options[k], out);
        std::system(("rm -rf '" + scratch + "/" + out + "' '" + scratch + "/refused.csv'").c_str());
        sync();
        // 4: some rows were refused, as the mix means some to be.
        if (m.status != 0 && m.status != 4) {
          std::fprintf(stderr, "quelmar -j %s %s ended with status %d\n", jobs[j].c_str(),
                       options[k], m.status);
          status = 1;
        }
        runs[k].push_back(m);
      }
    }
    if (status != 0) break;
    const outcome csv = median(runs[0]), jsonl = median(runs[1]);
    for (int k = 0; k < 2; ++k) {
      const outcome& o = k == 0 ? csv : jsonl;
      std::printf("%-8s %-8s %10.2f %12.0f %12.2f %14.1f\n", jobs[j].c_str(), options[k], o.seconds,
                  static_cast<double>(rows) / o.seconds, o.cpuseconds, o.maxrssmb);
    }
    std::printf("--jsonl costs %.2fx --csv's time on %s thread%s (%.2fx its CPU time)\n",
                jsonl.seconds / csv.seconds, jobs[j].c_str(), jobs[j] == "1" ? "" : "s",
                jsonl.cpuseconds / csv.cpuseconds);
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  return status;
}
