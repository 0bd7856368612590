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
#include "starfile/starfile.h"

namespace quelmar {

namespace {

// Ends an informational option: its output must have reached standard output.
int finished(const char* option) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "quelmar: error writing %s to standard output\n", option);
    return 1;
  }
  return 0;
}

// After each run of the dialogue: its JSON and CSV, each file replaced safely.
bool writerunoutputs(void* context, const run& r) {
  const options& opts = *static_cast<const options*>(context);
  outputset outs;
  std::string error;
  bool ok = true;
  if (!opts.json.empty()) {
    std::FILE* fp = outs.open(opts.json, error);
    ok = fp != nullptr;
    if (ok) std::fputs(runjson(r).c_str(), fp);
  }
  if (ok && !opts.csv.empty()) {
    const int err = makedirectory(opts.csv);
    if (err != 0) {
      error = opts.csv + ": " + std::strerror(err);
      ok = false;
    } else {
      const csvtables t = runcsv(r);
      const std::pair<const char*, const std::string*> tables[3] = {
          {"/models.csv", &t.models},
          {"/profiles.csv", &t.profiles},
          {"/lightcurve.csv", &t.lightcurve}};
      for (const auto& [name, text] : tables) {
        std::FILE* fp = outs.open(opts.csv + name, error);
        ok = fp != nullptr;
        if (!ok) break;
        std::fwrite(text->data(), 1, text->size(), fp);
      }
    }
  }
  if (ok) ok = outs.commit(error);
  if (!ok) std::fprintf(stderr, "quelmar: cannot write %s\n", error.c_str());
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
        std::fprintf(stderr, "quelmar: %s would overwrite %s\n", files[i].what.c_str(),
                     files[other].what.c_str());
      } else {
        std::fprintf(stderr, "quelmar: %s and %s are the same file\n", files[other].what.c_str(),
                     files[i].what.c_str());
      }
      return false;
    }
    if (place.exists) byidentity.emplace(std::make_pair(place.device, place.inode), i);
    bypath.emplace(place.path, i);
  }
  return true;
}

// The JSON and CSV files that opts asks for, after those already in files.
void addexports(const options& opts, std::vector<namedfile>& files) {
  if (!opts.json.empty()) files.push_back({opts.json, "--json " + opts.json, false});
  for (const char* table : {"/models.csv", "/profiles.csv", "/lightcurve.csv"}) {
    if (opts.csv.empty()) break;
    files.push_back({opts.csv + table, "--csv table " + opts.csv + table, false});
  }
}

}  // namespace

int runcommandline(int argc, char** argv) {
  options opts;
  std::string message;
  switch (parseoptions(argc, argv, opts, message)) {
    case request::usage:
      std::fprintf(stderr, "quelmar: %s\n", message.c_str());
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

  if (opts.files.empty()) {
    const char* report = opts.report.empty() ? defaultreportname : opts.report.c_str();
    const bool exports = !opts.json.empty() || !opts.csv.empty();
    std::vector<namedfile> files = {
        {report, (opts.report.empty() ? "the report " : "-o ") + std::string(report), false}};
    addexports(opts, files);
    if (!outputsapart(files)) return 2;
    return rundialogue(report, exports ? writerunoutputs : nullptr, &opts);
  }

  if (opts.table) {
    // A table's reports end in .txt, so only its other outputs can meet the table itself.
    std::vector<namedfile> files = {{opts.files[0], "table " + opts.files[0], true}};
    if (!opts.json.empty()) files.push_back({opts.json, "--json " + opts.json, false});
    if (!opts.jsonl.empty()) files.push_back({opts.jsonl, "--jsonl " + opts.jsonl, false});
    for (const char* table : {"/models.csv", "/profiles.csv", "/lightcurve.csv"}) {
      if (opts.csv.empty() || (!opts.profiles && table[1] != 'm')) continue;
      files.push_back({opts.csv + table, "--csv table " + opts.csv + table, false});
    }
    files.push_back(
        {refusedcsvpath(opts), "the refused rows' list " + refusedcsvpath(opts), false});
    if (!outputsapart(files)) return 2;
    int status = modeltablefile(opts);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "quelmar: error writing standard output\n");
      status = 1;
    }
    return status;
  }

  starlist list;
  for (const std::string& file : opts.files) {
    // With --on-error=skip each file is read on its own, so that the sound stars of a file in
    // error keep their place among the others.
    starlist one;
    readstarfile(file, one);
    list.errors.insert(list.errors.end(), one.errors.begin(), one.errors.end());
    list.stars.insert(list.stars.end(), one.stars.begin(), one.stars.end());
    if (opts.skiperrors) list.stars.insert(list.stars.end(), one.sound.begin(), one.sound.end());
    list.outofmemory = list.outofmemory || one.outofmemory;
  }
  const bool skipped = !list.errors.empty();
  if (skipped) {
    for (const starerror& e : list.errors)
      std::fprintf(stderr, "%s\n", errortext(e).c_str());
    // Memory running out is no fault of the files: the status of a failure, not of bad input.
    if (!opts.skiperrors || list.stars.empty() || list.outofmemory) {
      std::fprintf(stderr, "quelmar: %zu error%s in star files; nothing was modelled\n",
                   list.errors.size(), list.errors.size() == 1 ? "" : "s");
      return list.outofmemory ? 1 : 3;
    }
    std::fprintf(stderr, "quelmar: %zu error%s in star files; the stars in error are skipped\n",
                 list.errors.size(), list.errors.size() == 1 ? "" : "s");
  }
  if (list.stars.empty()) {
    std::fprintf(stderr, "quelmar: the star files hold no star\n");
    return 3;
  }
  if (!opts.report.empty() && opts.reportdir.empty() && list.stars.size() != 1) {
    std::fprintf(stderr,
                 "quelmar: option '-o' names the report of one star, and the files hold %zu; "
                 "use --report-dir\n",
                 list.stars.size());
    std::fputs(shortusage, stderr);
    return 2;
  }
  std::vector<namedfile> files;
  for (const std::string& file : opts.files)
    files.push_back({file, "star file " + file, true});
  if (!opts.reportdir.empty()) {
    for (const std::string& name : reportnames(list.stars, opts.reportdir))
      files.push_back({name, "--report-dir report " + name, false});
  } else if (!opts.report.empty()) {
    files.push_back({opts.report, "-o " + opts.report, false});
  }
  addexports(opts, files);
  if (!outputsapart(files)) return 2;
  int status = modelstars(list, opts);
  if (status == 0 && skipped) status = 4;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "quelmar: error writing standard output\n");
    status = 1;
  }
  return status;
}

}  // namespace quelmar
