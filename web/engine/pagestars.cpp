// The engine's doors for the page's star form and star files: stars described as a star file
// are checked by the star file's rules (the dialogue's own), then modelled, and each run's
// report, JSON and CSV are left as files of this engine instance's file system.
#include <emscripten.h>
#include <sys/stat.h>
#include <toml++/toml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pageexports.h"
#include "physics/physics.h"
#include "report/report.h"
#include "runs/runs.h"
#include "starfile/starfile.h"

namespace quelmar {

namespace {

// The most models one run holds, as in the dialogue.
constexpr std::size_t modelsperrun = 3;

// text as a C string that the page frees (with _free) once it has read it.
char* handover(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Any text as JSON; bytes that are not UTF-8 (a star name may hold any) become U+FFFD.
std::string jsontext(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Leaves computed run r's report (named name), JSON and CSV in dir.
bool leaverun(const run& r, const std::string& dir, const std::string& name) {
  mkdir(dir.c_str(), 0777);
  const bool report = writereportfile((dir + "/report.txt").c_str(), r, nofault, name.c_str()) == 0;
  return writepageexports(dir, r) && report;
}

}  // namespace

}  // namespace quelmar

// How quelmar_model_stars treats the stars it has checked.
enum starmode {
  checkonly = 0,  // only the errors are told
  onerun = 1,     // the stars are the models of one run, at most three (the star form)
  eachrun = 2,    // each star is a run of its own (a star file)
};

// Tells the page (Module.quelmarProgress, when it has one) that done of total stars are modelled.
EM_JS(void, quelmar_page_progress, (int done, int total), {
  if (Module.quelmarProgress) Module.quelmarProgress(done, total);
});

// Tells the page (Module.quelmarReading, when it has one) that done of total bytes of the star
// file are read; bytes as doubles, since a file may pass what an int holds.
EM_JS(void, quelmar_page_reading, (double done, double total), {
  if (Module.quelmarReading) Module.quelmarReading(done, total);
});

namespace quelmar {
namespace {

// The reader's progress, told to the page each time another hundredth of the file is read (a
// large file's stars are many thousands: telling each would flood the page with messages).
readprogress pagereading() {
  return [told = std::size_t(0)](std::size_t done, std::size_t total) mutable {
    if (total == 0) return;
    const std::size_t hundredths = done / (total / 100 + 1);
    if (hundredths <= told && done < total) return;
    told = hundredths;
    quelmar_page_reading(static_cast<double>(done), static_cast<double>(total));
  };
}

// The whole file at path of this instance's file system, or false when it cannot be read.
bool readwhole(const char* path, std::string& text) {
  std::FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return false;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
    text.append(buffer, got);
  const bool ok = std::ferror(fp) == 0;
  std::fclose(fp);
  return ok;
}

}  // namespace
}  // namespace quelmar

// Checks the star file at path of this instance's file system (named file in its messages; the
// page writes the text there, so a file of any size reaches the engine) and, as mode asks and
// when it holds no error, models its stars: together as one run of at most three models
// (onerun), or each as a run of its own whose report is named as the command line's
// --report-dir=reports names it (eachrun). In eachrun, only >= 0 models that star alone;
// otherwise every star is modelled, in order, with progress told after each, and the outputs
// of the first keep runs are kept. A kept run's outputs go to /runs/K/ (report.txt, run.json,
// models.csv, profiles.csv, lightcurve.csv). Returns, as JSON for the page to free:
//   {"errors": [{"line", "column", "message", "text"}...], "count": stars,
//    "runs": [{"index", "dir" (kept runs only), "report", "names": [...]}...],
//    "written": true|false}
extern "C" EMSCRIPTEN_KEEPALIVE char* quelmar_model_stars(const char* path, const char* file,
                                                          int mode, int only, int keep) {
  using quelmar::run;
  using quelmar::star;
  quelmar::usualumask();
  quelmar::starlist list;
  std::string text;
  if (!quelmar::readwhole(path, text)) {
    list.errors.push_back({file, 0, 0, "the file cannot be read"});
  } else {
    quelmar::readstars(text, file, list, quelmar::pagereading());
  }
  text = std::string();
  nlohmann::json result = {{"errors", nlohmann::json::array()},
                           {"count", list.stars.size()},
                           {"runs", nlohmann::json::array()},
                           {"written", true}};
  for (const quelmar::starerror& e : list.errors) {
    result["errors"].push_back({{"line", e.line},
                                {"column", e.column},
                                {"message", e.message},
                                {"text", quelmar::errortext(e)}});
  }
  if (!list.errors.empty() || list.stars.empty() || mode == checkonly)
    return quelmar::handover(quelmar::jsontext(result));
  if (mode == onerun && list.stars.size() > quelmar::modelsperrun) {
    result["errors"].push_back({{"line", 0},
                                {"column", 0},
                                {"message", "a run holds at most three models"},
                                {"text", "a run holds at most three models"}});
    return quelmar::handover(quelmar::jsontext(result));
  }
  mkdir("/runs", 0777);
  // The run record is large; it lives on the heap, as a worker of the command line keeps it.
  std::unique_ptr<run> r(new run());
  bool written = true;
  if (mode == onerun) {
    *r = run{};
    nlohmann::json names = nlohmann::json::array();
    for (const star& s : list.stars) {
      r->models[r->count++].in = s.in;
      names.push_back(s.in.sp.starname);
    }
    quelmar::computerun(*r);
    written = quelmar::leaverun(*r, "/runs/0", quelmar::defaultreportname);
    result["runs"].push_back({{"index", 0},
                              {"dir", "/runs/0"},
                              {"report", quelmar::defaultreportname},
                              {"names", names}});
  } else {
    const std::vector<std::string> reports =
        quelmar::reportnames(quelmar::starnames(list.stars), "reports");
    const int total = static_cast<int>(list.stars.size());
    for (int i = 0; i < total; ++i) {
      if (only >= 0 && i != only) continue;
      const std::size_t at = static_cast<std::size_t>(i);
      nlohmann::json entry = {
          {"index", i}, {"report", reports[at]}, {"names", {list.stars[at].in.sp.starname}}};
      if (only >= 0 || i < keep) {
        const std::string dir = "/runs/" + std::to_string(i);
        quelmar::computestar(*r, list.stars[at].in);
        written = quelmar::leaverun(*r, dir, reports[at]) && written;
        entry["dir"] = dir;
      } else {
        quelmar::computestar(*r, list.stars[at].in);
      }
      result["runs"].push_back(entry);
      if (only < 0) quelmar_page_progress(i + 1, total);
    }
  }
  result["written"] = written;
  return quelmar::handover(quelmar::jsontext(result));
}

// The tables of the star file text as JSON (toml++'s rendering), for the page's list of sample
// stars; an empty object when the text is not valid TOML.
extern "C" EMSCRIPTEN_KEEPALIVE char* quelmar_star_tables(const char* text) {
  std::ostringstream out;
  try {
    const toml::table root = toml::parse(std::string_view(text));
    out << toml::json_formatter{root};
  } catch (const toml::parse_error&) {
    out.str("{}");
  }
  return quelmar::handover(out.str());
}
