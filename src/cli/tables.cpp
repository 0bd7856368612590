// A catalogue table given on the command line: its rows read as they are modelled, the results
// written in the table's order to models.csv, the JSON document and the JSON lines, each refused
// row told on standard error (the first few) and listed in refused.csv.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/batch.h"
#include "cli/cli.h"
#include "export/export.h"

namespace quelmar {

namespace {

// Refused rows told on standard error; the rest are counted there and listed in refused.csv.
constexpr std::size_t toldrefusals = 20;

double now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "quelmar: %s: cannot be read: %s\n", file.c_str(), std::strerror(errno));
    return 3;
  }
  struct closer {
    std::FILE* fp;
    ~closer() { std::fclose(fp); }
  } closein{in};
  tablestream stream;
  stream.fp = in;
  stream.format = tableformatof(file);
  tablerecord header;
  if (!readrecord(stream, header)) {
    if (stream.error != 0)
      std::fprintf(stderr, "quelmar: %s: cannot be read: %s\n", file.c_str(),
                   std::strerror(stream.error));
    else
      std::fprintf(stderr, "quelmar: %s: the table is empty: it needs a header row\n",
                   file.c_str());
    return 3;
  }
  tablelayout layout;
  std::string message;
  if (!readheader(header.cells, layout, message)) {
    std::fprintf(stderr, "quelmar: %s:%ld: %s\n", file.c_str(), header.line,
                 oneline(message).c_str());
    return 3;
  }

  tablesettings settings;
  if (opts.structure != 0) settings.structure = opts.structure;
  if (!opts.chemistry.empty()) settings.chemistry = opts.chemistry;
  settings.csv = !opts.csv.empty();
  settings.profiles = opts.profiles;
  settings.json = !opts.json.empty() || !opts.jsonl.empty();

  for (const std::string* dir : {&opts.reportdir, &opts.csv}) {
    if (dir->empty()) continue;
    const int err = makedirectory(*dir);
    if (err != 0) {
      std::fprintf(stderr, "quelmar: cannot make directory %s: %s\n", dir->c_str(),
                   std::strerror(err));
      return 1;
    }
  }
  const std::string refusedpath = refusedcsvpath(opts);

  outputset outs;
  std::string error;
  std::FILE* models = nullptr;
  std::FILE* profiles = nullptr;
  std::FILE* lightcurve = nullptr;
  std::FILE* json = nullptr;
  std::FILE* jsonl = nullptr;
  std::FILE* refused = nullptr;
  struct target {
    const std::string path;
    std::FILE** fp;
  };
  const target targets[] = {
      {opts.csv.empty() ? "" : opts.csv + "/models.csv", &models},
      {opts.csv.empty() || !opts.profiles ? "" : opts.csv + "/profiles.csv", &profiles},
      {opts.csv.empty() || !opts.profiles ? "" : opts.csv + "/lightcurve.csv", &lightcurve},
      {opts.json, &json},
      {opts.jsonl, &jsonl},
      {refusedpath, &refused},
  };
  for (const target& t : targets) {
    if (t.path.empty()) continue;
    *t.fp = outs.open(t.path, error);
    if (*t.fp == nullptr) {
      std::fprintf(stderr, "quelmar: cannot write %s\n", error.c_str());
      return 1;
    }
  }
  const tableheaders headers = tablecsvheaders(layout);
  put(models, headers.models);
  put(profiles, headers.profiles);
  put(lightcurve, headers.lightcurve);
  put(refused, refusedheader(layout));
  put(json, batchjsonopen());

  const unsigned threads =
      std::min(opts.jobs > 0 ? static_cast<unsigned>(opts.jobs) : usablecores(), usablecores());
  const bool progress = isatty(STDERR_FILENO) != 0;
  const double start = now();
  double shown = start;
  std::size_t modelled = 0, refusedrows = 0;
  bool stopped = false;
  // Each modelled row's report, with --report-dir: named in the order of the rows (as a star
  // file's are), written by the worker that modelled it into the set of outputs, and renamed
  // with the others at the end; a call that stops early abandons them with the rest.
  reportnamer namer;
  namer.dir = opts.reportdir;
  if (!opts.reportdir.empty()) {
    settings.modelledhook = [&](const run& r, rowresult& out) {
      out.fileerror = writereportinto(outs, r, out.tag);
    };
  }
  std::vector<refusal> ignored;
  auto source = [&](tablerecord& r) {
    if (!readrecord(stream, r)) return false;
    if (!opts.reportdir.empty()) {
      ignored.clear();
      r.tag = namer.next(rowfields(layout, settings, r, ignored).name);
    }
    return true;
  };
  bool failed = false;
  auto take = [&](rowresult& r) {
    if (r.modelled && r.fileerror != 0) {
      error = r.tag + ": " + std::strerror(r.fileerror);
      failed = true;
      return false;
    }
    if (r.modelled) {
      put(models, r.csvrow);
      put(profiles, r.profilerows);
      put(lightcurve, r.lightcurverows);
      if (json != nullptr) {
        if (modelled > 0) std::fputc(',', json);
        put(json, r.json);
      }
      if (jsonl != nullptr) {
        put(jsonl, r.json);
        std::fputc('\n', jsonl);
      }
      ++modelled;
    } else {
      if (refusedrows < toldrefusals || !opts.skiperrors) {
        if (progress) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s:%ld: %s\n", file.c_str(), r.line, oneline(r.reason).c_str());
      }
      put(refused, refusedrow(r));
      ++refusedrows;
      if (!opts.skiperrors) {
        stopped = true;
        return false;
      }
    }
    if (progress) {
      const double t = now();
      if (t - shown >= 0.25) {
        shown = t;
        std::fprintf(stderr, "\rquelmar: %zu rows modelled, %zu refused, %.0f rows/s ", modelled,
                     refusedrows, static_cast<double>(modelled + refusedrows) / (t - start));
      }
    }
    return true;
  };
  modeltable(layout, settings, threads, source, take);
  const double elapsed = now() - start;
  if (progress) std::fputs("\r\033[K", stderr);
  if (failed) {
    outs.abandon();
    std::fprintf(stderr, "quelmar: cannot write %s; no file was replaced\n", error.c_str());
    return 1;
  }
  if (stream.error != 0) {
    outs.abandon();
    std::fprintf(stderr, "quelmar: %s: cannot be read: %s; no file was replaced\n", file.c_str(),
                 std::strerror(stream.error));
    return 3;
  }
  if (stopped) {
    outs.abandon();
    std::fprintf(stderr,
                 "quelmar: a row was refused and --on-error=stop ends the call; "
                 "no file was replaced\n");
    return 3;
  }
  put(json, batchjsonclose);
  if (!outs.commit(error)) {
    std::fprintf(stderr, "quelmar: cannot write %s; no file was replaced\n", error.c_str());
    return 1;
  }
  if (refusedrows > toldrefusals)
    std::fprintf(stderr, "quelmar: %zu more refused rows are listed in %s\n",
                 refusedrows - toldrefusals, refusedpath.c_str());
  const std::size_t rows = modelled + refusedrows;
  std::fprintf(stderr,
               "quelmar: %zu row%s modelled, %zu refused (listed in %s) in %.2f s (%.0f rows/s, "
               "%u thread%s)\n",
               modelled, modelled == 1 ? "" : "s", refusedrows, refusedpath.c_str(), elapsed,
               elapsed > 0 ? static_cast<double>(rows) / elapsed : 0.0, threads,
               threads == 1 ? "" : "s");
  return refusedrows > 0 ? 4 : 0;
}

}  // namespace quelmar
