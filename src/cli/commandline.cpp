// What the command line asks for: help, the version, the dialogue with its outputs named, or
// the stars of star files.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cli/batch.h"
#include "cli/cli.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "export/export.h"
#include "output/output.h"
#include "runs/runs.h"
#include "starfile/starfile.h"

namespace quelmar {

namespace {

// Ends an informational option: its output must have reached standard output.
int finished(const char* option) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    tell("error writing %s to standard output", option);
    return 1;
  }
  return 0;
}

// After each run of the dialogue: its JSON and CSV, each file replaced safely.
bool writerunoutputs(void* context, const run& r) {
  const options& opts = *static_cast<const options*>(context);
  outputset outs(nofault, !opts.nowait);
  std::string error;
  const bool ok = writerunfiles(outs, r, {opts.json, opts.csv}, error) && outs.commit(error);
  if (!ok) tell("cannot write %s", error.c_str());
  return ok;
}

// A file the call reads or writes, as its message names it.
struct namedfile {
  std::string path;
  std::string what;  // "star file in.toml", "--json out.json", ...
  bool input;
};

// Refuses, before anything is written, a call whose outputs would replace one of its inputs or
// one another: prints one line naming both and returns false. Files are told apart by device
// and inode where they exist and by their normalised paths otherwise.
bool outputsapart(const std::vector<namedfile>& files) {
  std::map<std::pair<dev_t, ino_t>, std::size_t> byidentity;
  std::map<std::string, std::size_t> bypath;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fileplace place = placeof(files[i].path);
    std::size_t other = files.size();
    if (place.exists) {
      const auto found = byidentity.find({place.device, place.inode});
      if (found != byidentity.end()) other = found->second;
    }
    if (other == files.size()) {
      const auto found = bypath.find(place.path);
      if (found != bypath.end()) other = found->second;
    }
    if (other != files.size() && !files[i].input) {
      if (files[other].input) {
        tell("%s would overwrite %s", files[i].what.c_str(), files[other].what.c_str());
      } else {
        tell("%s and %s are the same file", files[other].what.c_str(), files[i].what.c_str());
      }
      return false;
    }
    if (place.exists) byidentity.emplace(std::make_pair(place.device, place.inode), i);
    bypath.emplace(place.path, i);
  }
  return true;
}

// The JSON and CSV files that opts asks for, after those already in files: every CSV table, or
// with tablesonly a table call's models.csv alone unless --profiles asks for the other two.
void addexports(const options& opts, bool tablesonly, std::vector<namedfile>& files) {
  if (!opts.json.empty()) files.push_back({opts.json, "--json " + opts.json, false});
  if (tablesonly && !opts.jsonl.empty())
    files.push_back({opts.jsonl, "--jsonl " + opts.jsonl, false});
  for (int t = 0; t < csvtablecount && !opts.csv.empty(); ++t) {
    if (tablesonly && !opts.profiles && t > 0) break;
    const std::string path = csvfilepath(opts.csv, static_cast<csvtable>(t));
    files.push_back({path, "--csv table " + path, false});
  }
}

// Standard output must have taken what the call printed: status, or 1 when it did not.
int flushed(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    tell("error writing standard output");
    return 1;
  }
  return status;
}

// The dialogue, with the report and exports that opts names.
int rundialoguewith(options& opts) {
  const char* report = opts.report.empty() ? defaultreportname : opts.report.c_str();
  const bool exports = !opts.json.empty() || !opts.csv.empty();
  std::vector<namedfile> files = {
      {report, (opts.report.empty() ? "the report " : "-o ") + std::string(report), false}};
  addexports(opts, false, files);
  if (!outputsapart(files)) return 2;
  return rundialogue(report, exports ? writerunoutputs : nullptr, &opts);
}

// The directory of a normalised path.
std::string parentof(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// A table's reports are named as its rows are read, so a clash with them is refused before any
// row is: an output of the call that is a .txt file in the report directory could be given the
// name of a star's report. Prints one line naming it and returns false.
bool apartfromreports(const options& opts, const std::vector<namedfile>& files) {
  if (opts.reportdir.empty()) return true;
  const std::string reports = parentof(placeof(opts.reportdir + "/report.txt").path);
  for (const namedfile& f : files) {
    const std::string path = placeof(f.path).path;
    const bool text = path.size() > 4 && lowercase(path.substr(path.size() - 4)) == ".txt";
    if (!f.input && text && parentof(path) == reports) {
      tell("%s lies in the --report-dir %s, where a star's report may take its name",
           f.what.c_str(), opts.reportdir.c_str());
      return false;
    }
  }
  return true;
}

// The table opts.files[0] with the outputs opts asks for.
int runtable(const options& opts) {
  // A table's reports end in .txt, so only its other outputs can meet the table itself.
  std::vector<namedfile> files = {{opts.files[0], "table " + opts.files[0], true}};
  addexports(opts, true, files);
  files.push_back({refusedcsvpath(opts), "the refused rows' list " + refusedcsvpath(opts), false});
  if (!outputsapart(files) || !apartfromreports(opts, files)) return 2;
  return flushed(modeltablefile(opts));
}

// The stars of every star file, in order; with --on-error=skip each file is read on its own, so
// that the sound stars of a file in error keep their place among the others.
starlist readstarfiles(const options& opts) {
  starlist list;
  for (const std::string& file : opts.files) {
    starlist one;
    readstarfile(file, one);
    list.errors.insert(list.errors.end(), one.errors.begin(), one.errors.end());
    list.stars.insert(list.stars.end(), one.stars.begin(), one.stars.end());
    if (opts.skiperrors) list.stars.insert(list.stars.end(), one.sound.begin(), one.sound.end());
    list.outofmemory = list.outofmemory || one.outofmemory;
  }
  return list;
}

// Tells the errors of the star files; 0 when the stars are to be modelled, or the status of a
// call that ends here.
int tellstarerrors(const starlist& list, const options& opts) {
  if (!list.errors.empty()) {
    for (const starerror& e : list.errors)
      std::fprintf(stderr, "%s\n", errortext(e).c_str());
    const std::size_t n = list.errors.size();
    // Memory running out is no fault of the files: the status of a failure, not of bad input.
    if (!opts.skiperrors || list.stars.empty() || list.outofmemory) {
      tell("%zu error%s in star files; nothing was modelled", n, n == 1 ? "" : "s");
      return list.outofmemory ? 1 : 3;
    }
    tell("%zu error%s in star files; the stars in error are skipped", n, n == 1 ? "" : "s");
  }
  if (list.stars.empty()) {
    tell("the star files hold no star");
    return 3;
  }
  if (!opts.report.empty() && opts.reportdir.empty() && list.stars.size() != 1) {
    tell("option '-o' names the report of one star, and the files hold %zu; use --report-dir",
         list.stars.size());
    std::fputs(shortusage, stderr);
    return 2;
  }
  return 0;
}

// The stars of the star files with the outputs opts asks for.
int runstarfiles(const options& opts) {
  const starlist list = readstarfiles(opts);
  const int refused = tellstarerrors(list, opts);
  if (refused != 0) return refused;
  std::vector<namedfile> files;
  for (const std::string& file : opts.files)
    files.push_back({file, "star file " + file, true});
  if (!opts.reportdir.empty()) {
    for (const std::string& name : reportnames(starnames(list.stars), opts.reportdir))
      files.push_back({name, "--report-dir report " + name, false});
  } else if (!opts.report.empty()) {
    files.push_back({opts.report, "-o " + opts.report, false});
  }
  addexports(opts, false, files);
  if (!outputsapart(files)) return 2;
  int status = modelstars(list, opts);
  if (status == 0 && !list.errors.empty()) status = 4;
  return flushed(status);
}

}  // namespace

int runcommandline(int argc, char** argv) {
  options opts;
  std::string message;
  switch (parseoptions(argc, argv, opts, message)) {
    case request::usage:
      tell("%s", message.c_str());
      std::fputs(shortusage, stderr);
      return 2;
    case request::help:
      std::fputs(helptext, stdout);
      return finished("--help");
    case request::version:
      std::printf("quelmar %s\n", QUELMAR_VERSION);
      return finished("--version");
    case request::run:
      break;
  }
  if (opts.files.empty()) return rundialoguewith(opts);
  if (opts.table) return runtable(opts);
  return runstarfiles(opts);
}

}  // namespace quelmar
