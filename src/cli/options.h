// The command line: options in GNU style (getopt_long) and the star files or tables they apply
// to.
#pragma once

#include <string>
#include <vector>

#include "draws/draws.h"

namespace quelmar {

struct options {
  std::string report;              // -o, --report: the report file ("" for quelmar.txt)
  std::string reportdir;           // --report-dir: each star's report as DIR/NAME.txt
  std::string json;                // --json: the run as JSON
  std::string csv;                 // --csv: DIR/models.csv, DIR/profiles.csv, DIR/lightcurve.csv
  std::string jsonl;               // --jsonl: a table's models as JSON, one line each
  int jobs;                        // -j: threads modelling stars, 0 for one per core
  bool verbose;                    // --verbose: each star's result listing on standard output
  bool profiles;                   // --profiles: a table's profiles.csv and lightcurve.csv too
  bool skiperrors;                 // --on-error=skip (tables' default): refused rows are skipped
  bool onerrorgiven;               // --on-error was given
  double structure;                // --structure: a table's polytrope index n (0: not given)
  std::string chemistry;           // --chemistry: a table's chemistry preset ("": not given)
  double rv;                       // --rv: a table's R_V for an E(B-V) column (0: not given)
  bool temperaturefromcolumn;      // --temperature-from=column: a temperature over a type
  bool temperaturefromgiven;       // --temperature-from was given
  std::vector<std::string> files;  // the star files, in order, or the one table
  bool table;                      // files is one table (FILE.csv or FILE.tsv)
  bool nowait;                     // --no-wait: refuse outputs that another run is writing
  // The Monte Carlo mode: on with --draws (drawing.draws > 0), its settings from --draws,
  // --seed, --percentiles and --distance-prior, and every type's subtype spread W.
  drawsettings drawing;
  double subtypeerror;     // --subtype-error: ±W subtypes, 0 for none
  std::string drawoption;  // the first of --seed ... --subtype-error given ("": none)
  bool drawmode() const { return drawing.draws > 0; }
};

// True when path names a table: by its suffix (.csv, .tsv, .fits, .fit, .fts, .vot, .xml, .ecsv,
// each also with .gz, letter case aside, a FITS name also with [N]) or by content that no star
// file has (gzip, FITS, XML, ECSV).
bool istable(const std::string& path);

// What the command line asks for.
enum class request {
  run,      // the dialogue (no star files) or the star files
  help,     // --help
  version,  // --version
  usage,    // a mistake in the command line: message says which, the status is 2
};

// Parses argv (argc > 1) into opts; for request::usage, message is the one line naming the
// mistake (without the program's name or line feed).
request parseoptions(int argc, char** argv, options& opts, std::string& message);

// The usage line and the pointer to --help, printed after a mistake.
extern const char shortusage[];

// The whole --help text.
extern const char helptext[];

}  // namespace quelmar
