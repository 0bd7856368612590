// libFuzzer target: the star-file reader on an arbitrary byte string as a star file's text, then
// every star it accepts computed and written by every writer (the report to a memory stream,
// the run's JSON and its CSV tables).
//
// Afterwards it checks what no input may break: an error message is one line of bounded length
// (a value is quoted to 80 characters), the errors come in order of place, a file with errors
// gives no star, and every star's description lies in the ranges the computation takes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "export/export.h"
#include "physics/physics.h"
#include "report/report.h"
#include "starfile/starfile.h"

namespace {

// The most stars of one input that are computed: each costs a whole model.
constexpr std::size_t computedstars = 3;

// Stops the fuzzer with a finding: the message names the broken invariant.
[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "starfile_fuzz: %s%s\n", what, detail.c_str());
  std::abort();
}

void checkerrors(const quelmar::starlist& list) {
  for (std::size_t i = 0; i < list.errors.size(); ++i) {
    const quelmar::starerror& e = list.errors[i];
    const std::string text = quelmar::errortext(e);
    if (text.find('\n') != std::string::npos) finding("an error of more than one line: ", text);
    // A message names its key and quotes at most 80 characters of a value, a few times over.
    if (e.message.size() > 1000) finding("an error message too long: ", text.substr(0, 300));
    if ((e.line < 1 || e.column < 1) && !list.outofmemory)
      finding("an error without its place: ", text);
    if (i > 0) {
      const quelmar::starerror& p = list.errors[i - 1];
      if (p.line > e.line || (p.line == e.line && p.column > e.column))
        finding("errors out of order: ", text);
    }
  }
  if (!list.errors.empty() && !list.stars.empty())
    finding("stars taken from a file with errors", "");
}

void checkdescription(const quelmar::description& d) {
  const std::string name = d.sp.starname;
  if (!(std::isfinite(d.lightyears) && d.lightyears > 0)) finding("unusable distance: ", name);
  if (!std::isfinite(d.visualmag)) finding("magnitude not finite: ", name);
  if (d.starform < 0 || d.starform > 2) finding("structure code out of range: ", name);
  if (d.sp.classification < 1 || d.sp.classification > 8)
    finding("class code out of range: ", name);
  if (!(d.sp.spectnumber >= 0 && d.sp.spectnumber <= 10)) finding("subtype out of range: ", name);
  if (!(d.surfacetemp > 0) || d.surfacetemp != d.sp.surftemp)
    finding("surface temperature not looked up: ", name);
  if (d.abuncode < 1 || d.abuncode > 6) finding("chemistry choice out of range: ", name);
  if (!(std::isfinite(d.chem.mu) && d.chem.mu > 0)) finding("molecular weight unusable: ", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quelmar::starlist list;
  quelmar::readstars(text, "fuzz.toml", list);
  checkerrors(list);
  // The run record is large; it lives on the heap, as a worker of the command line keeps it.
  std::unique_ptr<quelmar::run> r(new quelmar::run());
  for (std::size_t i = 0; i < list.stars.size() && i < computedstars; ++i) {
    checkdescription(list.stars[i].in);
    *r = quelmar::run{};
    r->count = 1;
    r->models[0].in = list.stars[i].in;
    quelmar::computerun(*r);
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* report = open_memstream(&buffer, &length);
    if (report == nullptr) finding("open_memstream failed", "");
    const int err = quelmar::writereport(report, *r, "fuzz.txt");
    std::fclose(report);
    std::free(buffer);
    if (err != 0) finding("the report could not be written to memory", "");
    if (quelmar::runjson(*r).empty()) finding("an empty JSON document", "");
    if (quelmar::runcsv(*r).models.empty()) finding("an empty models table", "");
  }
  return 0;
}
