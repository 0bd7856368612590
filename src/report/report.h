// The report file quelmar.txt: header, inputs and outputs, profile tables, core dimensions,
// fusion diagnosis, supernova and nova section, for the models of a computed run. The report
// only reads the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "output/output.h"
#include "state/state.h"

namespace quelmar {

// A fault planted in the report's file layer by tests (the program never plants one).
using reportfault = writefault;

// The report's file name unless the command line names another.
constexpr char defaultreportname[] = "quelmar.txt";

// Writes the whole report of run r to the file name (a path; quelmar.txt for the dialogue unless
// the command line names another) through the file layer (output/output.h): name is replaced
// only once the report is completely written and on disk, keeps the mode, owner and group of the
// file it replaces, and is refused (EACCES) where this user may not write it. On any failure the
// previous report stays as it was and no partial file is left. Returns 0, or the errno of the
// failure (never 0 then). Prints nothing. The header names header where one is given (the page
// keeps every report as report.txt, under the name the command line would give it).
int writereportfile(const char* name, const run& r, const reportfault& fault,
                    const char* header = nullptr);

// writereportfile for the dialogue's report, quelmar.txt in the working directory by default.
int reportms(const run& r, const reportfault& fault, const char* name = defaultreportname);

// Writes the text of run r's report to the stream fp, the date line from the wall clock; the
// header names the report file name. Returns 0, or the errno of the first write that failed
// (later writes are then skipped).
int writereport(std::FILE* fp, const run& r, const char* name = defaultreportname);

// What the Monte Carlo mode adds to a star's report, behind the model's own sections: the draws
// made and the seed, each quantity's percentiles over the modelled draws, the shares of the
// modelled draws that carry each flag, and the draws not modelled with their reasons.
struct drawblock {
  long long draws = 0;                  // draws made
  long long modelled = 0;               // of them modelled
  std::uint64_t seed = 0;               // the run's seed
  std::vector<double> percentiles;      // the percentiles asked for, 0 .. 100
  std::vector<const char*> quantities;  // each quantity's name (its models.csv column)
  std::vector<double> values;           // values[q * P + j]: quantity q at percentiles[j]
  std::vector<std::pair<const char*, double>> shares;          // a flag's name and share
  std::vector<std::pair<const char*, long long>> notmodelled;  // a reason in words, its count
};

// Writes block b to fp, the stream of a report whose model sections are written. Returns 0, or
// the errno of the first write that failed.
int writedrawblock(std::FILE* fp, const drawblock& b);

}  // namespace quelmar
