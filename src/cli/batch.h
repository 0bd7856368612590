// The command line's batches: the stars of star files, each a run of its own, and the rows of
// a catalogue table, modelled on the ordered pool with the outputs written in order as the
// results arrive.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "draws/draws.h"
#include "output/output.h"
#include "starfile/starfile.h"
#include "state/state.h"

namespace quelmar {

// Where a table call lists its refused rows: refused.csv in the --csv directory, or else beside
// the JSON or JSON Lines file, or in the report directory.
std::string refusedcsvpath(const options& opts);

// Models every row of the table file opts.files[0] with the outputs opts asks for and returns
// the exit status: 0, 1 (an output could not be written), 3 (the table cannot be read, or a row
// was refused under --on-error=stop; nothing was written), 4 (some rows were refused and
// skipped, the others modelled).
int modeltablefile(const options& opts);

// Writes the report of run r for target into outs, as writereportinto does, with the block of
// its draws under s (summary d) behind the model's own sections; 0, or the errno of the failure.
int writedrawnreport(outputset& outs, const run& r, const std::string& target,
                     const drawsettings& s, const drawsummary& d);

// Appends the Monte Carlo mode's column names to the models.csv header line `header` (before
// its CRLF).
void adddrawheader(std::string& header, const drawsettings& s);

// Models every star of list with the outputs that opts asks for and returns the exit status
// (0, or 1 when an output could not be written; then no target was replaced).
int modelstars(const starlist& list, const options& opts);

}  // namespace quelmar
