// Modelling the stars of star files: each star a run of its own, on several threads, with the
// outputs written in file order as the results arrive.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/outputs.h"
#include "starfile/starfile.h"

namespace quelmar {

// The file names of the stars' reports in directory dir: each name made safe for a file name
// (letters, digits, '.', '-' and '_' kept, anything else '_'; never empty or hidden), a name
// that repeats another (ignoring case) numbered NAME-2, NAME-3, ...; each ends in ".txt".
std::vector<std::string> reportnames(const std::vector<star>& stars, const std::string& dir);

// The same names one star at a time, for stars that arrive one by one (a table's rows): next
// gives the file name in dir of the next star called name.
struct reportnamer {
  std::string dir;
  std::set<std::string> used;             // the names given, in lower case
  std::map<std::string, int> nextnumber;  // per base name in lower case: the next number to try
  std::string next(const std::string& name);
};

// Writes the report of run r for target to a new temporary beside it (registered with watch),
// whose name goes to temp; returns 0, or the errno of the failure (then no temporary is left).
int writereporttemporary(const run& r, const std::string& target, mode_t mask,
                         temporarywatch* watch, std::string& temp);

// Models every row of the table file opts.files[0] with the outputs opts asks for and returns
// the exit status: 0, 1 (an output could not be written), 3 (the table cannot be read, or a row
// was refused under --on-error=stop; nothing was written), 4 (some rows were refused and
// skipped, the others modelled).
int modeltablefile(const options& opts);

// Models every star of list with the outputs that opts asks for and returns the exit status
// (0, or 1 when an output could not be written; then no target was replaced).
int modelstars(const starlist& list, const options& opts);

}  // namespace quelmar
