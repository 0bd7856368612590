// A catalogue table given on the command line: its rows read as they are modelled, the results
// written in the table's order to models.csv, the JSON document and the JSON lines, each refused
// row told on standard error (the first few) and listed in refused.csv.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/batch.h"
#include "export/export.h"
#include "runs/runs.h"

namespace quelmar {

namespace {

// Refused rows told on standard error; the rest are counted there and listed in refused.csv.
constexpr std::size_t toldrefusals = 20;

// Text from the table, fit for one line of a terminal: control characters as '?'.
std::string oneline(const std::string& text) {
  std::string s = text;
  for (char& ch : s) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) ch = '?';
  }
  return s;
}

// The directory a file path lies in ("." for a bare name).
std::string directoryof(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void put(std::FILE* fp, const std::string& text) {
  if (fp != nullptr) std::fwrite(text.data(), 1, text.size(), fp);
}

// An open table file, closed when it goes.
struct tablefile {
  std::FILE* fp = nullptr;
  tablestream stream;
  ~tablefile() {
    if (fp != nullptr) std::fclose(fp);
  }
};

// Opens the table and reads its header into layout; 0, or the status of a table that cannot be
// read (3), having said why.
int opentable(const std::string& file, bool draws, tablefile& table, tablelayout& layout) {
  std::string message;
  if (!opentablestream(file, table.stream, message)) {
    tell("%s", message.c_str());
    return 3;
  }
  table.fp = table.stream.fp;
  tablerecord header;
  if (!readrecord(table.stream, header)) {
    if (table.stream.error != 0)
      tell("%s: cannot be read: %s", file.c_str(), std::strerror(table.stream.error));
    else if (!table.stream.fault.empty())
      tell("%s:%ld: %s", file.c_str(), table.stream.faultline, table.stream.fault.c_str());
    else
      tell("%s: the table is empty: it needs a header row", file.c_str());
    return 3;
  }
  message = headerproblem(header);
  if (!message.empty()) {
    tell("%s:%ld: %s", file.c_str(), header.line, message.c_str());
    return 3;
  }
  if (!readheader(header.cells, layout, message)) {
    tell("%s:%ld: %s", file.c_str(), header.line, oneline(message).c_str());
    return 3;
  }
  // Error columns are read only by the Monte Carlo mode; without it they are carried.
  if (draws) message = drawcolumnsproblem(layout);
  if (!message.empty()) {
    tell("%s:%ld: %s", file.c_str(), header.line, oneline(message).c_str());
    return 3;
  }
  if (!checkcolumns(table.stream, layout, message)) {
    tell("%s", oneline(message).c_str());
    return 3;
  }
  return 0;
}

// What holds for every row of the table, by the options.
tablesettings settingsof(const options& opts) {
  tablesettings settings;
  if (opts.structure != 0) settings.structure = opts.structure;
  if (!opts.chemistry.empty()) settings.chemistry = opts.chemistry;
  if (opts.rv != 0) settings.rv = opts.rv;
  settings.temperaturefromcolumn = opts.temperaturefromcolumn;
  settings.csv = !opts.csv.empty();
  settings.profiles = opts.profiles;
  settings.json = !opts.json.empty() || !opts.jsonl.empty();
  if (opts.drawmode()) settings.draws = &opts.drawing;
  settings.subtypeerror = opts.subtypeerror;
  return settings;
}

// The files a table call writes, open in its output set (those not asked for stay null).
struct tablefiles {
  std::FILE* csv[csvtablecount] = {nullptr, nullptr, nullptr};
  std::FILE* json = nullptr;
  std::FILE* jsonl = nullptr;
  std::FILE* refused = nullptr;
};

// Makes the output directories and opens every file opts asks for in outs, each with its header
// written; 0, or 1 having said what could not be made or written.
int opentablefiles(const options& opts, const tablelayout& layout, outputset& outs,
                   tablefiles& files) {
  for (const std::string* dir : {&opts.reportdir, &opts.csv}) {
    if (dir->empty()) continue;
    const int err = makedirectory(*dir);
    if (err != 0) {
      tell("cannot make directory %s: %s", dir->c_str(), std::strerror(err));
      return 1;
    }
  }
  struct target {
    const std::string path;
    std::FILE** fp;
  };
  const bool profiles = !opts.csv.empty() && opts.profiles;
  const target targets[] = {
      {opts.csv.empty() ? "" : csvfilepath(opts.csv, csvtable::models), &files.csv[0]},
      {profiles ? csvfilepath(opts.csv, csvtable::profiles) : "", &files.csv[1]},
      {profiles ? csvfilepath(opts.csv, csvtable::lightcurve) : "", &files.csv[2]},
      {opts.json, &files.json},
      {opts.jsonl, &files.jsonl},
      {refusedcsvpath(opts), &files.refused},
  };
  std::string error;
  for (const target& t : targets) {
    if (t.path.empty()) continue;
    *t.fp = outs.open(t.path, error);
    if (*t.fp == nullptr) {
      tell("cannot write %s", error.c_str());
      return outs.busy() ? 2 : 1;
    }
  }
  tableheaders headers = tablecsvheaders(layout);
  if (opts.drawmode()) adddrawheader(headers.models, opts.drawing);
  put(files.csv[0], headers.models);
  put(files.csv[1], headers.profiles);
  put(files.csv[2], headers.lightcurve);
  put(files.refused, refusedheader(layout));
  put(files.json, batchjsonopen());
  return 0;
}

// How the rows of a call went, and its rate shown at a terminal at most four times a second.
struct tabletally {
  std::size_t modelled = 0, refused = 0;
  bool stopped = false;  // a row was refused under --on-error=stop
  bool failed = false;   // a row's report could not be written (error says which)
  std::string error;
  bool progress = isatty(STDERR_FILENO) != 0;
  double start = monotonicseconds();
  double shown = start;

  void show() {
    if (!progress) return;
    const double t = monotonicseconds();
    if (t - shown < 0.25) return;
    shown = t;
    std::fprintf(stderr, "\rquelmar: %zu rows modelled, %zu refused, %.0f rows/s ", modelled,
                 refused, static_cast<double>(modelled + refused) / (t - start));
  }
};

// Copies a modelled row's rendered outputs to the files.
void putmodelled(const rowresult& r, tablefiles& files, std::size_t modelledbefore) {
  put(files.csv[0], r.csvrow);
  put(files.csv[1], r.profilerows);
  put(files.csv[2], r.lightcurverows);
  if (files.json != nullptr) {
    if (modelledbefore > 0) std::fputc(',', files.json);
    put(files.json, r.json);
  }
  if (files.jsonl != nullptr) {
    put(files.jsonl, r.json);
    std::fputc('\n', files.jsonl);
  }
}

// Tells a refused row (the first few under --on-error=skip) and lists it in refused.csv.
void putrefused(const std::string& file, const rowresult& r, const options& opts, tablefiles& files,
                tabletally& tally) {
  if (tally.refused < toldrefusals || !opts.skiperrors) {
    if (tally.progress) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "%s:%ld: %s\n", file.c_str(), r.line, oneline(r.reason).c_str());
  }
  put(files.refused, refusedrow(r));
}

// Models the rows of the open table with the outputs opts asks for, counting them in tally.
void modelrows(const options& opts, const tablelayout& layout, tablefile& table, outputset& outs,
               tablefiles& files, tabletally& tally) {
  tablesettings settings = settingsof(opts);
  // Each modelled row's report, with --report-dir: named in the order of the rows (as a star
  // file's are), written by the worker that modelled it into the set of outputs, and renamed
  // with the others at the end; a call that stops early abandons them with the rest.
  reportnamer namer;
  namer.dir = opts.reportdir;
  if (!opts.reportdir.empty()) {
    settings.modelledhook = [&](const run& r, rowresult& out) {
      out.fileerror = out.drawn ? writedrawnreport(outs, r, out.tag, opts.drawing, out.draws)
                                : writereportinto(outs, r, out.tag);
    };
  }
  std::vector<refusal> ignored;
  auto source = [&](tablerecord& r) {
    if (!readrecord(table.stream, r)) return false;
    if (!opts.reportdir.empty()) {
      ignored.clear();
      r.tag = namer.next(rowfields(layout, settings, r, ignored).name);
    }
    return true;
  };
  const std::string& file = opts.files[0];
  auto take = [&](rowresult& r) {
    if (r.modelled && r.fileerror != 0) {
      tally.error = r.tag + ": " + std::strerror(r.fileerror);
      tally.failed = true;
      return false;
    }
    if (r.modelled) {
      putmodelled(r, files, tally.modelled++);
    } else {
      putrefused(file, r, opts, files, tally);
      ++tally.refused;
      if (!opts.skiperrors) {
        tally.stopped = true;
        return false;
      }
    }
    tally.show();
    return true;
  };
  modeltable(layout, settings, workerthreads(opts.jobs, SIZE_MAX), source, take);
}

// Commits the outputs of a call that went to its end, or abandons them; the call's status.
int finishtable(const std::string& file, const tablefile& table, outputset& outs, tablefiles& files,
                tabletally& tally) {
  if (tally.failed) {
    outs.abandon();
    tell("cannot write %s; no file was replaced", tally.error.c_str());
    return outs.busy() ? 2 : 1;
  }
  if (table.stream.error != 0) {
    outs.abandon();
    tell("%s: cannot be read: %s; no file was replaced", file.c_str(),
         std::strerror(table.stream.error));
    return 3;
  }
  if (!table.stream.fault.empty()) {
    outs.abandon();
    tell("%s:%ld: %s; no file was replaced", file.c_str(), table.stream.faultline,
         table.stream.fault.c_str());
    return 3;
  }
  if (tally.stopped) {
    outs.abandon();
    tell("a row was refused and --on-error=stop ends the call; no file was replaced");
    return 3;
  }
  put(files.json, batchjsonclose);
  std::string error;
  if (!outs.commit(error)) {
    tell("cannot write %s; no file was replaced", error.c_str());
    return 1;
  }
  return tally.refused > 0 ? 4 : 0;
}

}  // namespace

std::string refusedcsvpath(const options& opts) {
  // refused.csv lies beside the outputs: in the CSV directory, or else beside the JSON.
  const std::string dir = !opts.csv.empty()     ? opts.csv
                          : !opts.json.empty()  ? directoryof(opts.json)
                          : !opts.jsonl.empty() ? directoryof(opts.jsonl)
                                                : opts.reportdir;
  return dir == "." ? std::string("refused.csv") : dir + "/refused.csv";
}

int modeltablefile(const options& opts) {
  const std::string& file = opts.files[0];
  tablefile table;
  tablelayout layout;
  int status = opentable(file, opts.drawmode(), table, layout);
  if (status != 0) return status;
  outputset outs(nofault, !opts.nowait);
  tablefiles files;
  status = opentablefiles(opts, layout, outs, files);
  if (status != 0) return status;

  tabletally tally;
  modelrows(opts, layout, table, outs, files, tally);
  const double elapsed = monotonicseconds() - tally.start;
  if (tally.progress) std::fputs("\r\033[K", stderr);
  status = finishtable(file, table, outs, files, tally);
  if (status == 0 || status == 4) {
    const std::string refusedpath = refusedcsvpath(opts);
    if (tally.refused > toldrefusals)
      tell("%zu more refused rows are listed in %s", tally.refused - toldrefusals,
           refusedpath.c_str());
    const unsigned threads = workerthreads(opts.jobs, SIZE_MAX);
    const std::size_t rows = tally.modelled + tally.refused;
    tell("%zu row%s modelled, %zu refused (listed in %s) in %.2f s (%.0f rows/s, %u thread%s)",
         tally.modelled, tally.modelled == 1 ? "" : "s", tally.refused, refusedpath.c_str(),
         elapsed, elapsed > 0 ? static_cast<double>(rows) / elapsed : 0.0, threads,
         threads == 1 ? "" : "s");
  }
  return status;
}

}  // namespace quelmar
