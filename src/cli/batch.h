// Modelling the stars of star files: each star a run of its own, on several threads, with the
// outputs written in file order as the results arrive.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "starfile/starfile.h"

namespace quelmar {

// The file names of the stars' reports in directory dir: each name made safe for a file name
// (letters, digits, '.', '-' and '_' kept, anything else '_'; never empty or hidden), a name
// that repeats another (ignoring case) numbered NAME-2, NAME-3, ...; each ends in ".txt".
std::vector<std::string> reportnames(const std::vector<star>& stars, const std::string& dir);

// Models every row of the table file opts.files[0] with the outputs opts asks for and returns
// the exit status: 0, 1 (an output could not be written), 3 (the table cannot be read, or a row
// was refused under --on-error=stop; nothing was written), 4 (some rows were refused and
// skipped, the others modelled).
int modeltablefile(const options& opts);

// Models every star of list with the outputs that opts asks for and returns the exit status
// (0, or 1 when an output could not be written; then no target was replaced).
int modelstars(const starlist& list, const options& opts);

}  // namespace quelmar
