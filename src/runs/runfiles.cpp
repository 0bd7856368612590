// A star as a run of its own, and a run's JSON document and CSV tables written through the
// output set: the one list of the CSV tables' file names.
#include <cstring>
#include <string>

#include "export/export.h"
#include "physics/physics.h"
#include "runs/runs.h"

namespace quelmar {

void computestar(run& r, const description& in) {
  r = run{};
  r.count = 1;
  r.models[0].in = in;
  computerun(r);
}

void computestarheadline(run& r, const description& in) {
  r.count = 1;
  r.models[0].in = in;
  computeheadline(r.models[0]);
}

const char* csvfilename(csvtable t) {
  switch (t) {
    case csvtable::models:
      return "models.csv";
    case csvtable::profiles:
      return "profiles.csv";
    case csvtable::lightcurve:
      break;
  }
  return "lightcurve.csv";
}

std::string csvfilepath(const std::string& dir, csvtable t) {
  return dir + "/" + csvfilename(t);
}

namespace {

// Writes text as the file path of the set; false, with the path in error, when it cannot.
bool writetext(outputset& outs, const std::string& path, const std::string& text,
               std::string& error) {
  std::FILE* fp = outs.open(path, error);
  if (fp == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), fp);
  return true;
}

}  // namespace

bool writerunfiles(outputset& outs, const run& r, const runfiles& files, std::string& error) {
  if (!files.json.empty() && !writetext(outs, files.json, runjson(r), error)) return false;
  if (files.csvdir.empty()) return true;
  const int err = makedirectory(files.csvdir);
  if (err != 0) {
    error = files.csvdir + ": " + std::strerror(err);
    return false;
  }
  const csvtables t = runcsv(r);
  const std::string* const texts[csvtablecount] = {&t.models, &t.profiles, &t.lightcurve};
  for (int i = 0; i < csvtablecount; ++i) {
    if (!writetext(outs, csvfilepath(files.csvdir, static_cast<csvtable>(i)), *texts[i], error))
      return false;
  }
  return true;
}

}  // namespace quelmar
