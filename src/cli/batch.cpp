// Modelling the stars of star files on threads. Each worker takes the next star, computes it as
// a run of its own, writes its report to a temporary file and renders its JSON, CSV and listing
// as text; the calling thread takes the results in file order and only copies their bytes to
// the output files. The workers run at most a window of stars ahead of the output, so memory
// stays bounded by what is being written however many stars there are.
#include "cli/batch.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "cli/cli.h"
#include "console/console.h"
#include "export/export.h"
#include "listing/listing.h"
#include "output/output.h"
#include "physics/physics.h"
#include "report/report.h"

namespace quelmar {

namespace {

// What one star gives: every output as the main thread is to write it.
struct starresult {
  int reporterr = 0;    // errno of the report that could not be written, 0 otherwise
  std::string json;     // the compact JSON objects of the run's models, comma-separated
  csvtables csv;        // the CSV tables of the star's run
  std::string listing;  // the result listing (--verbose)
};

// What a worker needs to know of the call.
struct workplan {
  const std::vector<star>* stars;
  const std::vector<std::string>* reporttargets;  // empty when no report is written
  bool json, csv, verbose;
  outputset* outs;  // where each star's report is written, complete, until the batch commits
};

double seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The text that a writer of a FILE* prints, caught in memory.
template <class Writer>
std::string captured(Writer write) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* fp = open_memstream(&buf, &size);
  if (fp == nullptr) return std::string();
  write(fp);
  std::fclose(fp);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

void modelone(const workplan& plan, std::size_t i, run& r, starresult& res) {
  r = run{};
  r.count = 1;
  r.models[0].in = (*plan.stars)[i].in;
  computerun(r);
  if (!plan.reporttargets->empty())
    res.reporterr = writereportinto(*plan.outs, r, (*plan.reporttargets)[i]);
  if (plan.json) {
    for (int m = 0; m < r.count; ++m) {
      if (m > 0) res.json += ',';
      res.json += modeljson(r, m);
    }
  }
  // The first star's tables carry the header lines; the others' are their rows alone.
  if (plan.csv) res.csv = i == 0 ? runcsv(r) : runcsvrows(r, true);
  if (plan.verbose) {
    res.listing = captured([&](std::FILE* fp) {
      console con = makeconsole(nullptr, fp);
      writelisting(con, r);
    });
  }
}

// The JSON of every star as one document, each model object rendered by its worker.
struct jsonwriter {
  std::FILE* fp = nullptr;
  bool first = true;

  void add(const std::string& models) {
    if (models.empty()) return;
    if (first) {
      const std::string open = batchjsonopen();
      std::fwrite(open.data(), 1, open.size(), fp);
      first = false;
    } else {
      std::fputc(',', fp);
    }
    std::fwrite(models.data(), 1, models.size(), fp);
  }
  void finish() {
    if (fp == nullptr) return;
    if (first) {
      const std::string open = batchjsonopen();
      std::fwrite(open.data(), 1, open.size(), fp);
    }
    std::fputs(batchjsonclose, fp);
  }
};

std::string lowercase(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

}  // namespace

int writereportinto(outputset& outs, const run& r, const std::string& target) {
  return outs.writefile(target, [&](std::FILE* fp) { return writereport(fp, r, target.c_str()); });
}

std::string reportnamer::next(const std::string& starname) {
  std::string base;
  for (const char ch : starname) {
    const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '_';
    base += safe ? ch : '_';
  }
  if (base.empty()) base = "star";
  if (base[0] == '.') base.insert(0, "_");
  // The first of base, base-2, base-3, ... not yet taken (letter case aside). Every number
  // below a base's next one is taken already, so the search starts there: a class's list
  // of many stars of one name costs one step per star, not one per earlier namesake.
  std::string name = base;
  if (used.count(lowercase(name)) != 0) {
    int& number = nextnumber[lowercase(base)];
    int k = number < 2 ? 2 : number;
    for (name = base + "-" + std::to_string(k); used.count(lowercase(name)) != 0;)
      name = base + "-" + std::to_string(++k);
    number = k + 1;
  }
  used.insert(lowercase(name));
  return dir + "/" + name + ".txt";
}

std::vector<std::string> reportnames(const std::vector<star>& stars, const std::string& dir) {
  std::vector<std::string> names;
  reportnamer namer;
  namer.dir = dir;
  names.reserve(stars.size());
  for (const star& s : stars)
    names.push_back(namer.next(s.in.sp.starname));
  return names;
}

int modelstars(const starlist& list, const options& opts) {
  const std::vector<star>& stars = list.stars;
  const std::size_t n = stars.size();

  for (const std::string* dir : {&opts.reportdir, &opts.csv}) {
    if (dir->empty()) continue;
    const int err = makedirectory(*dir);
    if (err != 0) {
      std::fprintf(stderr, "quelmar: cannot make directory %s: %s\n", dir->c_str(),
                   std::strerror(err));
      return 1;
    }
  }
  std::vector<std::string> targets;
  if (!opts.reportdir.empty()) {
    targets = reportnames(stars, opts.reportdir);
  } else if (!opts.report.empty()) {
    targets.assign(n, opts.report);
  }

  outputset outs;
  std::string error;
  jsonwriter json;
  std::FILE* csvfiles[3] = {nullptr, nullptr, nullptr};
  bool opened = true;
  if (!opts.json.empty()) {
    json.fp = outs.open(opts.json, error);
    opened = json.fp != nullptr;
  }
  const char* const csvnames[3] = {"models.csv", "profiles.csv", "lightcurve.csv"};
  for (int t = 0; t < 3 && opened && !opts.csv.empty(); ++t) {
    csvfiles[t] = outs.open(opts.csv + "/" + csvnames[t], error);
    opened = csvfiles[t] != nullptr;
  }
  if (!opened) {
    std::fprintf(stderr, "quelmar: cannot write %s\n", error.c_str());
    return 1;
  }

  // More workers than cores only take turns on them.
  const unsigned threads = std::min<unsigned>(
      opts.jobs > 0 ? static_cast<unsigned>(opts.jobs) : usablecores(),
      static_cast<unsigned>(std::min<std::size_t>(std::max<std::size_t>(n, 1), usablecores())));
  const workplan plan = {&stars,       &targets, !opts.json.empty(), !opts.csv.empty(),
                         opts.verbose, &outs};
  const std::size_t window = threads == 1 ? 1 : orderedwindow(threads);
  std::vector<std::size_t> index(window);
  std::vector<starresult> slots(window);
  std::vector<std::unique_ptr<run>> runs(threads);
  for (std::unique_ptr<run>& r : runs)
    r.reset(new run());

  const bool progress = isatty(STDERR_FILENO) != 0;
  const double start = seconds();
  double shown = start;
  bool ok = true;
  std::size_t claimed = 0, done = 0;
  orderedwork w;
  w.next = [&](std::size_t slot) {
    if (claimed >= n) return false;
    index[slot] = claimed++;
    return true;
  };
  w.work = [&](std::size_t slot, unsigned worker) {
    slots[slot] = starresult{};
    modelone(plan, index[slot], *runs[worker], slots[slot]);
  };
  w.deliver = [&](std::size_t slot) {
    starresult res = std::move(slots[slot]);
    slots[slot] = starresult{};
    const std::size_t i = index[slot];
    if (res.reporterr != 0) {
      error = targets[i] + ": " + std::strerror(res.reporterr);
      ok = false;
      return false;
    }
    if (json.fp != nullptr) json.add(res.json);
    if (csvfiles[0] != nullptr) {
      const std::string* tables[3] = {&res.csv.models, &res.csv.profiles, &res.csv.lightcurve};
      for (int t = 0; t < 3; ++t)
        std::fwrite(tables[t]->data(), 1, tables[t]->size(), csvfiles[t]);
    }
    if (opts.verbose) std::fputs(res.listing.c_str(), stdout);
    ++done;
    if (progress) {
      const double now = seconds();
      if (now - shown >= 0.25) {
        shown = now;
        std::fprintf(stderr, "\rquelmar: %zu of %zu stars, %.0f stars/s ", done, n,
                     static_cast<double>(done) / (now - start));
      }
    }
    return true;
  };
  // A call stopped early leaves reports of stars the output never took: the set abandons them.
  runinorder(w, threads, window);
  if (ok) {
    json.finish();
    ok = outs.commit(error);
  }
  const double elapsed = seconds() - start;
  if (progress) std::fputs("\r\033[K", stderr);
  if (!ok) {
    outs.abandon();
    std::fprintf(stderr, "quelmar: cannot write %s; no file was replaced\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "quelmar: %zu star%s modelled in %.2f s (%.0f stars/s, %u thread%s)\n", n,
               n == 1 ? "" : "s", elapsed, elapsed > 0 ? static_cast<double>(n) / elapsed : 0.0,
               threads, threads == 1 ? "" : "s");
  return 0;
}

}  // namespace quelmar
