// The report file quelmar.txt: header, inputs and outputs, profile tables, core dimensions,
// fusion diagnosis, supernova and nova section, for the models of a computed run. The report
// only reads the run.
#pragma once

#include <cstdio>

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

}  // namespace quelmar
