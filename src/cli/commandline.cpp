// What the command line asks for: help, the version, the dialogue with its outputs named, or
// the stars of star files.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/batch.h"
#include "cli/cli.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/terminal.h"
#include "export/export.h"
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
  const mode_t mask = currentumask();
  // A terminating signal while the files are written removes their temporaries first.
  temporarywatch watch;
  outputset outs(&watch);
  std::string error;
  bool ok = true;
  if (!opts.json.empty()) {
    std::FILE* fp = outs.open(opts.json, mask, error);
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
        std::FILE* fp = outs.open(opts.csv + name, mask, error);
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
    return rundialogue(report, exports ? writerunoutputs : nullptr, &opts);
  }

  if (opts.table) {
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
  int status = modelstars(list, opts);
  if (status == 0 && skipped) status = 4;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "quelmar: error writing standard output\n");
    status = 1;
  }
  return status;
}

}  // namespace quelmar
