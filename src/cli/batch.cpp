// Modelling the stars of star files on threads. Each worker takes the next star, computes it as
// a run of its own, writes its report to a temporary file and renders its JSON, CSV and listing
// as text; the main thread takes the results in file order and appends them to the output
// files. A worker runs at most `window` stars ahead of the output, so memory stays bounded by
// what is being written however many stars there are.
#include "cli/batch.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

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
  bool ready = false;
  int reporterr = 0;    // errno of the report that could not be written, 0 otherwise
  std::string json;     // the JSON document of the star's run
  csvtables csv;        // the CSV tables of the star's run
  std::string listing;  // the result listing (--verbose)
};

// What the workers and the main thread share, under one lock.
struct workqueue {
  std::mutex lock;
  std::condition_variable produced;  // a result is ready
  std::condition_variable consumed;  // the output has moved on, or the work stops
  std::size_t nextclaim = 0;         // the next star a worker takes
  std::size_t nextconsume = 0;       // the next star the output takes
  int waiting = 0;                   // workers waiting for the output to move on
  bool stop = false;                 // an output failed: the workers end
  std::vector<starresult> slots;     // star i's result is in slots[i % slots.size()]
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
  if (!plan.reporttargets->empty()) {
    const std::string& target = (*plan.reporttargets)[i];
    res.reporterr = plan.outs->writefile(
        target, [&](std::FILE* fp) { return writereport(fp, r, target.c_str()); });
  }
  if (plan.json) res.json = runjson(r);
  if (plan.csv) res.csv = runcsv(r);
  if (plan.verbose) {
    res.listing = captured([&](std::FILE* fp) {
      console con = makeconsole(nullptr, fp);
      writelisting(con, r);
    });
  }
}

void work(const workplan& plan, workqueue& q) {
  const std::size_t n = plan.stars->size();
  const std::size_t window = q.slots.size();
  std::unique_ptr<run> r(new run());
  for (;;) {
    std::size_t i = 0;
    {
      std::unique_lock<std::mutex> hold(q.lock);
      ++q.waiting;
      q.consumed.wait(
          hold, [&] { return q.stop || q.nextclaim >= n || q.nextclaim < q.nextconsume + window; });
      --q.waiting;
      if (q.stop || q.nextclaim >= n) return;
      i = q.nextclaim++;
    }
    starresult res;
    modelone(plan, i, *r, res);
    {
      std::lock_guard<std::mutex> hold(q.lock);
      res.ready = true;
      q.slots[i % window] = std::move(res);
    }
    // Only the output waits for results.
    q.produced.notify_one();
  }
}

// The JSON of every star as one document: the first star's document with the models of all
// the others joined into its "models" array.
struct jsonjoiner {
  std::FILE* fp = nullptr;
  std::string tail;  // what follows the last model: the array's and the document's ends
  bool first = true;

  void add(const std::string& doc) {
    const std::string key = "\"models\": [";
    const std::size_t open = doc.find(key);
    const std::size_t close = doc.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    const std::size_t bodystart = open + key.size();
    std::size_t bodyend = close;
    while (bodyend > bodystart && (doc[bodyend - 1] == ' ' || doc[bodyend - 1] == '\n'))
      --bodyend;
    if (first) {
      std::fwrite(doc.data(), 1, bodystart, fp);
      tail = doc.substr(bodyend);
      first = false;
    } else if (bodyend > bodystart) {
      std::fputc(',', fp);
    }
    std::fwrite(doc.data() + bodystart, 1, bodyend - bodystart, fp);
  }
  void finish() {
    if (!first) std::fwrite(tail.data(), 1, tail.size(), fp);
  }
};

// Appends a CSV table, its header line only for the first star.
void addtable(std::FILE* fp, const std::string& table, bool first) {
  std::size_t from = 0;
  if (!first) {
    const std::size_t end = table.find("\r\n");
    from = end == std::string::npos ? table.size() : end + 2;
  }
  std::fwrite(table.data() + from, 1, table.size() - from, fp);
}

std::string lowercase(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

}  // namespace

std::vector<std::string> reportnames(const std::vector<star>& stars, const std::string& dir) {
  std::vector<std::string> names;
  std::set<std::string> used;
  std::map<std::string, int> nextnumber;
  names.reserve(stars.size());
  for (const star& s : stars) {
    std::string base;
    for (const char* p = s.in.sp.starname; *p != '\0'; ++p) {
      const char ch = *p;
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
      int& next = nextnumber[lowercase(base)];
      int k = next < 2 ? 2 : next;
      for (name = base + "-" + std::to_string(k); used.count(lowercase(name)) != 0;)
        name = base + "-" + std::to_string(++k);
      next = k + 1;
    }
    used.insert(lowercase(name));
    names.push_back(dir + "/" + name + ".txt");
  }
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
  jsonjoiner json;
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

  unsigned threads = opts.jobs > 0 ? static_cast<unsigned>(opts.jobs)
                                   : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(n, 1)));
  const workplan plan = {&stars,       &targets, !opts.json.empty(), !opts.csv.empty(),
                         opts.verbose, &outs};
  workqueue q;
  q.slots.resize(std::max<std::size_t>(64, 8 * static_cast<std::size_t>(threads)));
  const std::size_t window = q.slots.size();

  const bool progress = isatty(STDERR_FILENO) != 0;
  const double start = seconds();
  double shown = start;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back(work, std::cref(plan), std::ref(q));

  bool ok = true;
  std::size_t done = 0;
  for (; done < n; ++done) {
    starresult res;
    bool wake = false;
    {
      std::unique_lock<std::mutex> hold(q.lock);
      q.produced.wait(hold, [&] { return q.slots[done % window].ready; });
      res = std::move(q.slots[done % window]);
      q.slots[done % window] = starresult{};
      q.nextconsume = done + 1;
      wake = q.waiting > 0;
    }
    // The workers are woken only when one waits for the output (the window was full).
    if (wake) q.consumed.notify_all();
    if (res.reporterr != 0) {
      error = targets[done] + ": " + std::strerror(res.reporterr);
      ok = false;
      break;
    }
    if (json.fp != nullptr) json.add(res.json);
    if (csvfiles[0] != nullptr) {
      addtable(csvfiles[0], res.csv.models, done == 0);
      addtable(csvfiles[1], res.csv.profiles, done == 0);
      addtable(csvfiles[2], res.csv.lightcurve, done == 0);
    }
    if (opts.verbose) std::fputs(res.listing.c_str(), stdout);
    if (progress) {
      const double now = seconds();
      if (now - shown >= 0.25) {
        shown = now;
        std::fprintf(stderr, "\rquelmar: %zu of %zu stars, %.0f stars/s ", done + 1, n,
                     static_cast<double>(done + 1) / (now - start));
      }
    }
  }
  {
    std::lock_guard<std::mutex> hold(q.lock);
    q.stop = true;
  }
  q.consumed.notify_all();
  for (std::thread& w : workers)
    w.join();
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
