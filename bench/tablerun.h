// The catalogue table the table benches model, and one timed run of the built program on it:
// rows of parallaxes, V magnitudes and spectral types written as catalogues write them
// (ranges, class ranges, marks, peculiarity codes, a few refused), with an id, RA and Dec
// carried through.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "timedrun.h"

namespace tablebench {

// Types in roughly a bright-star catalogue's proportions: plain dwarfs and giants first.
inline const char* const types[] = {
    "K0III",   "G8III",    "A0V",     "B9V",        "F5V",        "K1III",  "G5",     "K2III",
    "F8V",     "A2V",      "K5III",   "B8V",        "G0V",        "M0III",  "F2IV/V", "G8/K0III",
    "F3/5V",   "K0III-IV", "A0(III)", "A7Vn",       "B8IVp",      "A1V+DA", "M2IIIe", "ApSi",
    "K2/3III", "B2IV-V",   "G9III:",  "kA2hA5mA7V", "K1IIICN0.5", "DA2",    "M3S",    "F0",
};

inline void writetable(const std::string& path, long rows) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) std::exit(1);
  std::fputs("HIP,RA,Dec,Plx,Vmag,SpType\n", f);
  const long ntypes = static_cast<long>(sizeof types / sizeof types[0]);
  for (long i = 0; i < rows; ++i) {
    std::fprintf(f, "%ld,%.4f,%.4f,%.2f,%.2f,%s\n", i + 1, (i * 7919 % 360000) / 1000.0,
                 (i * 104729 % 180000) / 1000.0 - 90, 2 + (i * 37 % 1980) / 10.0,
                 -1 + (i * 53 % 1000) / 100.0, types[(i * 31 + i / 7) % ntypes]);
  }
  std::fclose(f);
}

using measured = benchrun::measured;

// Runs `program -j jobs OPTION OUT table.csv` in dir (OPTION --csv, --jsonl, ...), its
// standard error discarded.
inline measured runprogram(const std::string& program, const std::string& dir,
                           const std::string& jobs, const std::string& option,
                           const std::string& out) {
  return benchrun::runprogram(program, dir, {"-j", jobs, option, out, "table.csv"});
}

}  // namespace tablebench
