// Parsing the command line with getopt_long: GNU-style long options and their short forms,
// abbreviations of long options, "--" to end the options, star files anywhere among them.
#include "cli/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "catalogue/catalogue.h"
#include "cli/drawoptions.h"
#include "describe/describe.h"
#include "numbers/numbers.h"
#include "runs/runs.h"

namespace quelmar {

namespace {

enum longonly {
  reportdiropt = 256,
  jsonopt,
  csvopt,
  versionopt,
  jsonlopt,
  profilesopt,
  structureopt,
  chemistryopt,
  onerroropt,
  nowaitopt,
  rvopt,
  temperaturefromopt
};

const struct option longoptions[] = {
    {"report", required_argument, nullptr, 'o'},
    {"report-dir", required_argument, nullptr, reportdiropt},
    {"json", required_argument, nullptr, jsonopt},
    {"csv", required_argument, nullptr, csvopt},
    {"jsonl", required_argument, nullptr, jsonlopt},
    {"profiles", no_argument, nullptr, profilesopt},
    {"structure", required_argument, nullptr, structureopt},
    {"chemistry", required_argument, nullptr, chemistryopt},
    {"on-error", required_argument, nullptr, onerroropt},
    {"no-wait", no_argument, nullptr, nowaitopt},
    {"draws", required_argument, nullptr, drawsopt},
    {"seed", required_argument, nullptr, seedopt},
    {"percentiles", required_argument, nullptr, percentilesopt},
    {"distance-prior", required_argument, nullptr, prioropt},
    {"subtype-error", required_argument, nullptr, subtypeerroropt},
    {"rv", required_argument, nullptr, rvopt},
    {"temperature-from", required_argument, nullptr, temperaturefromopt},
    {"jobs", required_argument, nullptr, 'j'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionopt},
    {nullptr, 0, nullptr, 0},
};

// The name of the option as typed (up to its "="), for messages.
std::string typedoption(const char* arg) {
  std::string s(arg);
  const std::size_t eq = s.find('=');
  if (eq != std::string::npos && s.compare(0, 2, "--") == 0) s.erase(eq);
  return s;
}

// The option that getopt_long just read, as the user typed its name.
std::string optionname(int c, int longindex, char** argv) {
  if (longindex >= 0) return std::string("--") + longoptions[longindex].name;
  (void)argv;
  return std::string("-") + static_cast<char>(c);
}

}  // namespace

bool istable(const std::string& path) {
  // A table by its name's suffix (after a FITS file's "[N]" and a ".gz"), or else by content
  // that no star file has.
  std::string name = path;
  const std::size_t open = name.rfind('[');
  if (!name.empty() && name.back() == ']' && open != std::string::npos && open + 2 < name.size() &&
      name.find_first_not_of("0123456789", open + 1) == name.size() - 1)
    name.erase(open);
  name = lowercase(name);
  const auto endswith = [&](const char* end) {
    const std::size_t n = std::strlen(end);
    return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
  };
  if (endswith(".gz")) name.resize(name.size() - 3);
  for (const char* suffix : {".csv", ".tsv", ".fits", ".fit", ".fts", ".vot", ".xml", ".ecsv"}) {
    if (endswith(suffix)) return true;
  }
  return istablecontent(path);
}

namespace {

// What parsing has gathered beside opts: the requests that end it before any check.
struct asked {
  bool help = false;
  bool version = false;
};

// A file name an option names (-o, --report-dir, --json, --csv, --jsonl); false, with the
// message, for an empty one.
bool takename(int c, const std::string& option, options& opts, std::string& message) {
  if (optarg[0] == '\0') {
    message = "option '" + option + "' needs a name, not ''";
    return false;
  }
  std::string& target = c == 'o'            ? opts.report
                        : c == reportdiropt ? opts.reportdir
                        : c == jsonopt      ? opts.json
                        : c == jsonlopt     ? opts.jsonl
                                            : opts.csv;
  target = optarg;
  return true;
}

// -j, --jobs: a whole number of threads from 1 to 1024, in digits only.
bool takejobs(const std::string& option, options& opts, std::string& message) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(optarg, &end, 10);
  if (end == optarg || *end != '\0' || errno != 0 || n < 1 || n > 1024 ||
      !(optarg[0] >= '0' && optarg[0] <= '9')) {
    message = "option '" + option + "' needs a whole number of threads from 1 to 1024, not '" +
              optarg + "'";
    return false;
  }
  opts.jobs = static_cast<int>(n);
  return true;
}

// --structure: a polytrope index by describe's structure rule, as a table's structure cell.
bool takestructure(options& opts, std::string& message) {
  const std::string n = optarg;
  if (!structurewritten(n, opts.structure)) {
    message = std::string("option '--structure' needs the polytrope index ") + structureindices +
              ", not '" + n.substr(0, 80) + "'";
    return false;
  }
  return true;
}

// --chemistry: a preset by describe's chemistry rule, as a table's chemistry cell.
bool takechemistry(options& opts, std::string& message) {
  const std::string name = optarg;
  if (presetnamed(name) == nullptr) {
    message = "option '--chemistry' needs " + presetnames() + ", not '" + name.substr(0, 80) + "'";
    return false;
  }
  opts.chemistry = name;
  return true;
}

// --rv: R_V, a positive number.
bool takerv(options& opts, std::string& message) {
  const std::string s = optarg;
  double rv = 0;
  if (!decimalnumber(s, rv) || !(rv > 0)) {
    message =
        "option '--rv' needs R_V = A_V / E(B-V), a positive number, not '" + s.substr(0, 80) + "'";
    return false;
  }
  opts.rv = rv;
  return true;
}

// --temperature-from: type or column.
bool taketemperaturefrom(options& opts, std::string& message) {
  const std::string what = optarg;
  if (what != "type" && what != "column") {
    message = "option '--temperature-from' needs type or column, not '" + what.substr(0, 80) + "'";
    return false;
  }
  opts.temperaturefromcolumn = what == "column";
  opts.temperaturefromgiven = true;
  return true;
}

// --on-error: skip or stop.
bool takeonerror(options& opts, std::string& message) {
  const std::string what = optarg;
  if (what != "skip" && what != "stop") {
    message = "option '--on-error' needs skip or stop, not '" + what.substr(0, 80) + "'";
    return false;
  }
  opts.skiperrors = what == "skip";
  opts.onerrorgiven = true;
  return true;
}

// The message for an option given without its argument; current is the argument getopt_long
// looked at.
std::string missingargument(const char* current) {
  // optopt is the short option, or the long one's value.
  if (optopt >= 256 || std::strncmp(current, "--", 2) == 0)
    return "option '" + typedoption(current) + "' needs an argument";
  return std::string("option '-") + static_cast<char>(optopt) + "' needs an argument";
}

// The message for what getopt_long refused: an unknown option, an ambiguous abbreviation, or an
// argument given to an option that takes none.
std::string refusedoption(const char* current) {
  if (std::strncmp(current, "--", 2) != 0)
    return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
  const std::string name = typedoption(current);
  int matches = 0;
  for (const struct option* o = longoptions; o->name != nullptr; ++o)
    matches += std::strncmp(o->name, name.c_str() + 2, name.size() - 2) == 0 ? 1 : 0;
  if (optopt != 0 && std::strchr(current, '=') != nullptr)
    return "option '" + name + "' takes no argument";
  if (matches > 1) return "option '" + name + "' is ambiguous: it begins more than one option";
  return "unknown option '" + name + "'";
}

// One option that getopt_long read (c, and longindex for a long one) into opts or a; false,
// with the message, for a mistake. current is the argument getopt_long looked at.
bool takeoption(int c, int longindex, const char* current, char** argv, options& opts, asked& a,
                std::string& message) {
  switch (c) {
    case 'o':
    case reportdiropt:
    case jsonopt:
    case csvopt:
    case jsonlopt:
      return takename(c, optionname(c, longindex, argv), opts, message);
    case 'j':
      return takejobs(optionname(c, longindex, argv), opts, message);
    case 'v':
      opts.verbose = true;
      return true;
    case profilesopt:
      opts.profiles = true;
      return true;
    case nowaitopt:
      opts.nowait = true;
      return true;
    case structureopt:
      return takestructure(opts, message);
    case chemistryopt:
      return takechemistry(opts, message);
    case onerroropt:
      return takeonerror(opts, message);
    case rvopt:
      return takerv(opts, message);
    case temperaturefromopt:
      return taketemperaturefrom(opts, message);
    case drawsopt:
    case seedopt:
    case percentilesopt:
    case prioropt:
    case subtypeerroropt:
      return takedrawoption(c, optarg, opts, message);
    case 'h':
      a.help = true;
      return true;
    case versionopt:
      a.version = true;
      return true;
    case ':':
      message = missingargument(current);
      return false;
    default:
      message = refusedoption(current);
      return false;
  }
}

// Every option of argv into opts and a, the files after them left at optind; false, with the
// message, at the first mistake.
bool takeoptions(int argc, char** argv, options& opts, asked& a, std::string& message) {
  // getopt_long keeps its place in optind; a fresh scan starts at 1 after resetting to 0.
  optind = 0;
  opterr = 0;
  for (;;) {
    int longindex = -1;
    const int previous = optind == 0 ? 1 : optind;
    const int c = getopt_long(argc, argv, ":o:j:vh", longoptions, &longindex);
    if (c == -1) return true;
    // The argument getopt_long looked at (a short option's cluster or a long option).
    const char* current = previous < argc ? argv[previous] : "";
    if (!takeoption(c, longindex, current, argv, opts, a, message)) return false;
  }
}

// The options of a call on one table: those for star files refused, an output required.
request checktable(options& opts, std::string& message) {
  std::size_t tables = 0;
  for (const std::string& f : opts.files)
    tables += istable(f) ? 1 : 0;
  if (opts.files.size() > 1) {
    message = tables == opts.files.size()
                  ? "more than one table: give one table a call"
                  : "a table and star files: give the table in a call of its own";
    return request::usage;
  }
  opts.table = true;
  if (!opts.onerrorgiven) opts.skiperrors = true;
  const char* notfortables = !opts.report.empty() ? "-o" : opts.verbose ? "--verbose" : nullptr;
  if (notfortables != nullptr) {
    message = std::string("option '") + notfortables +
              "' applies to star files; a table's results go to --csv, --json, --jsonl or "
              "--report-dir";
    return request::usage;
  }
  if (opts.json.empty() && opts.csv.empty() && opts.jsonl.empty() && opts.reportdir.empty()) {
    message = "a table but no output: give --csv, --json, --jsonl or --report-dir";
    return request::usage;
  }
  if (opts.profiles && opts.csv.empty()) {
    message = "option '--profiles' adds to the tables of --csv, and none is given";
    return request::usage;
  }
  return request::run;
}

// The options of the dialogue: one report a run, and the run's JSON and CSV.
request checkdialogue(const options& opts, std::string& message) {
  const char* batchonly = !opts.reportdir.empty() ? "--report-dir"
                          : opts.jobs != 0        ? "--jobs"
                          : opts.verbose          ? "--verbose"
                                                  : nullptr;
  if (batchonly != nullptr) {
    message = std::string("option '") + batchonly + "' applies to star files, and none is given";
    return request::usage;
  }
  return request::run;
}

// The options of a call on star files: one place for reports, an output required.
request checkstarfiles(const options& opts, std::string& message) {
  if (!opts.report.empty() && !opts.reportdir.empty()) {
    message = "options '-o' and '--report-dir' both name where reports go: give one of them";
    return request::usage;
  }
  if (opts.report.empty() && opts.reportdir.empty() && opts.json.empty() && opts.csv.empty() &&
      !opts.verbose) {
    message = "star files but no output: give --report-dir, --json, --csv, -o or --verbose";
    return request::usage;
  }
  return request::run;
}

// Whether the options given fit together with the files given: a table, the dialogue or star
// files.
request checkcombination(options& opts, std::string& message) {
  for (const std::string& f : opts.files) {
    if (istable(f)) return checktable(opts, message);
  }
  // Options that only a table's rows take.
  const char* tableonly = !opts.jsonl.empty()         ? "--jsonl"
                          : opts.profiles             ? "--profiles"
                          : opts.structure != 0       ? "--structure"
                          : !opts.chemistry.empty()   ? "--chemistry"
                          : opts.rv != 0              ? "--rv"
                          : opts.temperaturefromgiven ? "--temperature-from"
                                                      : nullptr;
  if (tableonly != nullptr) {
    message = std::string("option '") + tableonly + "' applies to a table, and none is given";
    return request::usage;
  }
  if (opts.skiperrors && opts.files.empty()) {
    message = "option '--on-error' applies to star files and tables, and none is given";
    return request::usage;
  }
  if (opts.files.empty()) return checkdialogue(opts, message);
  return checkstarfiles(opts, message);
}

}  // namespace

request parseoptions(int argc, char** argv, options& opts, std::string& message) {
  opts = options{};
  opts.drawing.draws = 0;  // the Monte Carlo mode is off until --draws
  asked a;
  if (!takeoptions(argc, argv, opts, a, message)) return request::usage;
  for (int i = optind; i < argc; ++i)
    opts.files.emplace_back(argv[i]);
  if (a.help) return request::help;
  if (a.version) return request::version;
  const request r = checkcombination(opts, message);
  if (r != request::run) return r;
  return checkdraws(opts, message);
}

}  // namespace quelmar
