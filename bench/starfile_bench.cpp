// The star-file batch as a user runs it: 10,000 stars of mixed types, structures and
// chemistries (a third of them with the molecular weight fitted) from one star file, modelled
// with --json, --csv and --report-dir, on one thread and on every core. Prints stars per second
// and the program's peak resident memory for each, and the ratio of the two rates.
//
// Usage: quelmar_starfile_bench [STARS] [PROGRAM] [DIR]
// (10000 stars, the built quelmar, and a scratch directory in /tmp by default; DIR chooses the
// file system the outputs are written to, e.g. /dev/shm to leave the disk out.)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "timedrun.h"

namespace {

std::string starfile(int stars) {
  const char* types[] = {"G2 V", "A1 V", "K3.5 V", "M5.5 V", "B8 Ia", "K2 III", "F5 IV", "O9 V"};
  const char* structures[] = {"3", "1.5", "3.5"};
  // Six chemistries, two of them fits: a third of the stars are fitted.
  const char* chemistries[] = {"\"population I\"",
                               "\"helium-rich\"",
                               "{ X = 0.70, Y = 0.26, CNO = 0.0178 }",
                               "{ fit = \"metals\", Z = 0.02 }",
                               "{ X = 0.74, Y = 0.25, CNO = 0.0045 }",
                               "{ fit = \"iron\", Z = 0.02 }"};
  std::string text;
  char buf[512];
  for (int i = 0; i < stars; ++i) {
    std::snprintf(buf, sizeof buf,
                  "[[star]]\nname = \"Star_%d\"\ndistance = { light-years = %g }\n"
                  "magnitude = %g\ntype = \"%s\"\nstructure = %s\nchemistry = %s\n\n",
                  i, 4.0 + (i * 37) % 2000, -1.5 + (i % 13) * 0.5, types[i % 8],
                  structures[(i / 8) % 3], chemistries[(i / 3) % 6]);
    text += buf;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int stars = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string program = argc > 2 ? argv[2] : QUELMAR_BINARY;
  std::string dir = std::string(argc > 3 ? argv[3] : "/tmp") + "/quelmar_starfile_bench_XXXXXX";
  if (mkdtemp(&dir[0]) == nullptr) return 1;
  const std::string scratch = dir;
  std::FILE* f = std::fopen((scratch + "/stars.toml").c_str(), "w");
  if (f == nullptr) return 1;
  const std::string text = starfile(stars);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string all = std::to_string(cores);
  std::printf("%d stars, --json --csv --report-dir into %s, %u cores\n", stars,
              argc > 3 ? argv[3] : "/tmp", cores);
  std::printf("%-8s %10s %12s %14s\n", "threads", "seconds", "stars/s", "peak RSS (MB)");
  double rates[2] = {0, 0};
  const char* jobs[2] = {"1", all.c_str()};
  for (int k = 0; k < 2; ++k) {
    const benchrun::measured m =
        benchrun::runprogram(program, scratch,
                             {"-j", jobs[k], "--json", "stars.json", "--csv", "csv", "--report-dir",
                              "reports", "stars.toml"});
    if (m.status != 0) {
      std::fprintf(stderr, "quelmar -j %s ended with status %d\n", jobs[k], m.status);
      return 1;
    }
    rates[k] = stars / m.seconds;
    std::printf("%-8s %10.2f %12.0f %14.1f\n", jobs[k], m.seconds, rates[k],
                static_cast<double>(m.maxrsskb) / 1024.0);
  }
  std::printf("speed-up on %u cores: %.1fx\n", cores, rates[1] / rates[0]);
  std::system(("rm -rf '" + scratch + "'").c_str());
  return 0;
}
