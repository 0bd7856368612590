// Modelling the stars of star files on threads. Each worker takes the next star, computes it as
// a run of its own, writes its report to a temporary file and renders its JSON, CSV and listing
// as text; the calling thread takes the results in file order and only copies their bytes to
// the output files. The workers run at most a window of stars ahead of the output, so memory
// stays bounded by what is being written however many stars there are.
#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "catalogue/catalogue.h"
#include "console/console.h"
#include "export/export.h"
#include "listing/listing.h"
#include "output/output.h"
#include "report/report.h"
#include "runs/runs.h"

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
  const drawsettings* draws;  // the Monte Carlo mode's settings (null: no draws)
  double subtypeerror;        // and every type's subtype spread W
  // A star of the call gives an extinction: every star's models.csv row and JSON object carry
  // the observed and the corrected magnitude, as a table's rows do beside an extinction column.
  bool extinction;
};

// What one worker keeps from star to star: the run of a star as given, and in the Monte Carlo
// mode the star ready to draw and the workspace its draws are modelled in.
struct workerspace {
  std::unique_ptr<run> r = std::make_unique<run>();
  preparedstar prepared;
  std::unique_ptr<drawworkspace> drawing;  // made at the first draw (a run is large)
};

// The draws of star i of plan summarised into d, drawn in the worker's space. A star the files
// accepted is accepted as given by preparestar too; were it not, every draw counts as refused.
void drawone(const workplan& plan, std::size_t i, workerspace& space, drawsummary& d) {
  const star& st = (*plan.stars)[i];
  drawinput in;
  in.star = st.fields;
  in.distanceerror = st.distanceerror;
  in.magnitudeerror = st.magnitudeerror;
  in.extinctionerror = st.extinctionerror;
  in.subtypeerror = plan.subtypeerror;
  if (preparestar(in, *plan.draws, space.prepared)) {
    if (!space.drawing) space.drawing = std::make_unique<drawworkspace>();
    drawstar(space.prepared, *plan.draws, *space.drawing, d);
    return;
  }
  d = drawsummary{};
  d.draws = plan.draws->draws;
  d.notmodelled[static_cast<int>(drawreason::refused)] = d.draws;
  d.percentiles.assign(static_cast<std::size_t>(drawquantitycount) * plan.draws->percentiles.size(),
                       std::nan(""));
  for (double& share : d.shares)
    share = std::nan("");
}

// Appends the summary's cells to every row of a star's models.csv text, and the columns' names
// to its header line when it has one.
void adddrawcolumns(std::string& models, bool header, const drawsettings& s, const drawsummary& d) {
  std::string out;
  std::size_t from = 0;
  while (from < models.size()) {
    const std::size_t end = models.find("\r\n", from);
    const std::size_t stop = end == std::string::npos ? models.size() : end;
    out.append(models, from, stop - from);
    out += ',';
    if (header && from == 0) {
      out += drawcsvheader(s);
    } else {
      appenddrawcsvcells(out, d);
    }
    out += "\r\n";
    from = stop + 2;
  }
  models = std::move(out);
}

// Appends the extinction's cells to the row of a star's models.csv text (the star is model 0 of
// its run), and the columns' names to its header line when it has one.
void addextinctioncolumns(std::string& models, bool header, const description& d) {
  std::string out;
  std::size_t from = 0;
  while (from < models.size()) {
    const std::size_t end = models.find("\r\n", from);
    const std::size_t stop = end == std::string::npos ? models.size() : end;
    out.append(models, from, stop - from);
    out += ',';
    if (header && from == 0) {
      out += extinctioncsvheader;
    } else {
      appendextinctioncells(out, d);
    }
    out += "\r\n";
    from = stop + 2;
  }
  models = std::move(out);
}

// The compact JSON objects of run r's models, comma-separated.
std::string modelsjson(const run& r) {
  std::string json;
  for (int m = 0; m < r.count; ++m) {
    if (m > 0) json += ',';
    json += modeljson(r, m);
  }
  return json;
}

void modelone(const workplan& plan, std::size_t i, workerspace& space, starresult& res) {
  run& r = *space.r;
  computestar(r, (*plan.stars)[i].in);
  drawsummary drawn;
  if (plan.draws != nullptr) drawone(plan, i, space, drawn);
  if (!plan.reporttargets->empty()) {
    const std::string& target = (*plan.reporttargets)[i];
    res.reporterr = plan.draws != nullptr
                        ? writedrawnreport(*plan.outs, r, target, *plan.draws, drawn)
                        : writereportinto(*plan.outs, r, target);
  }
  if (plan.json) {
    res.json =
        plan.draws != nullptr ? modeljson(r, 0, uncertaintyof(*plan.draws, drawn)) : modelsjson(r);
    if (plan.extinction) addextinctionmember(res.json, r.models[0].in);
  }
  // The first star's tables carry the header lines; the others' are their rows alone.
  if (plan.csv) res.csv = i == 0 ? runcsv(r) : runcsvrows(r, true);
  if (plan.csv && plan.extinction) addextinctioncolumns(res.csv.models, i == 0, r.models[0].in);
  if (plan.csv && plan.draws != nullptr) adddrawcolumns(res.csv.models, i == 0, *plan.draws, drawn);
  if (plan.verbose) {
    int err = 0;
    res.listing = captured(
        [&](std::FILE* fp) {
          console con = makeconsole(nullptr, fp);
          writelisting(con, r);
          return 0;
        },
        err);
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

// The files a batch writes, open in its output set.
struct batchfiles {
  jsonwriter json;
  std::FILE* csv[csvtablecount] = {nullptr, nullptr, nullptr};
};

// Opens the JSON document and the CSV tables that opts asks for in outs; false, with the file
// that could not be opened in error, when one fails.
bool openbatchfiles(const options& opts, outputset& outs, batchfiles& files, std::string& error) {
  if (!opts.json.empty()) {
    files.json.fp = outs.open(opts.json, error);
    if (files.json.fp == nullptr) return false;
  }
  for (int t = 0; t < csvtablecount && !opts.csv.empty(); ++t) {
    files.csv[t] = outs.open(csvfilepath(opts.csv, static_cast<csvtable>(t)), error);
    if (files.csv[t] == nullptr) return false;
  }
  return true;
}

// Copies one star's rendered outputs to the batch's files and standard output.
void putstar(const starresult& res, bool verbose, batchfiles& files) {
  if (files.json.fp != nullptr) files.json.add(res.json);
  if (files.csv[0] != nullptr) {
    const std::string* tables[csvtablecount] = {&res.csv.models, &res.csv.profiles,
                                                &res.csv.lightcurve};
    for (int t = 0; t < csvtablecount; ++t)
      std::fwrite(tables[t]->data(), 1, tables[t]->size(), files.csv[t]);
  }
  if (verbose) std::fputs(res.listing.c_str(), stdout);
}

// The rate shown at a terminal while a batch runs, at most four times a second.
struct batchprogress {
  bool shown = isatty(STDERR_FILENO) != 0;
  double start = monotonicseconds();
  double last = start;

  void update(std::size_t done, std::size_t total) {
    if (!shown) return;
    const double now = monotonicseconds();
    if (now - last < 0.25) return;
    last = now;
    std::fprintf(stderr, "\rquelmar: %zu of %zu stars, %.0f stars/s ", done, total,
                 static_cast<double>(done) / (now - start));
  }
  void clear() const {
    if (shown) std::fputs("\r\033[K", stderr);
  }
};

// Makes the directories the outputs of opts go into; false, having said why, when one fails.
bool makeoutputdirectories(const options& opts) {
  for (const std::string* dir : {&opts.reportdir, &opts.csv}) {
    if (dir->empty()) continue;
    const int err = makedirectory(*dir);
    if (err != 0) {
      tell("cannot make directory %s: %s", dir->c_str(), std::strerror(err));
      return false;
    }
  }
  return true;
}

// The report each star of stars is written to: one a star with --report-dir, the one -o names
// for a single star, or none.
std::vector<std::string> reporttargets(const std::vector<star>& stars, const options& opts) {
  if (!opts.reportdir.empty()) return reportnames(starnames(stars), opts.reportdir);
  if (!opts.report.empty()) return std::vector<std::string>(stars.size(), opts.report);
  return std::vector<std::string>();
}

// Models the stars of plan on threads, their outputs copied to files in their order; false,
// with the report that could not be written in error, when one fails.
bool modelinorder(const workplan& plan, unsigned threads, batchfiles& files, std::string& error) {
  const std::vector<star>& stars = *plan.stars;
  const std::size_t n = stars.size();
  const std::size_t window = orderedwindow(threads);
  std::vector<std::size_t> index(window);
  std::vector<starresult> slots(window);
  std::vector<workerspace> spaces(threads);
  batchprogress progress;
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
    modelone(plan, index[slot], spaces[worker], slots[slot]);
  };
  w.deliver = [&](std::size_t slot) {
    const starresult res = std::move(slots[slot]);
    slots[slot] = starresult{};
    if (res.reporterr != 0) {
      error = (*plan.reporttargets)[index[slot]] + ": " + std::strerror(res.reporterr);
      ok = false;
      return false;
    }
    putstar(res, plan.verbose, files);
    progress.update(++done, n);
    return true;
  };
  // A call stopped early leaves reports of stars the output never took: the set abandons them.
  runinorder(w, threads, window);
  progress.clear();
  return ok;
}

}  // namespace

void adddrawheader(std::string& header, const drawsettings& s) {
  const bool crlf = header.size() >= 2 && header.compare(header.size() - 2, 2, "\r\n") == 0;
  if (crlf) header.resize(header.size() - 2);
  header += ',';
  header += drawcsvheader(s);
  header += "\r\n";
}

int writedrawnreport(outputset& outs, const run& r, const std::string& target,
                     const drawsettings& s, const drawsummary& d) {
  const drawblock b = drawblockof(s, d);
  return outs.writefile(target, [&](std::FILE* fp) {
    const int err = writereport(fp, r, target.c_str());
    return err != 0 ? err : writedrawblock(fp, b);
  });
}

int modelstars(const starlist& list, const options& opts) {
  const std::vector<star>& stars = list.stars;
  const std::size_t n = stars.size();
  if (!makeoutputdirectories(opts)) return 1;
  const std::vector<std::string> targets = reporttargets(stars, opts);

  outputset outs(nofault, !opts.nowait);
  std::string error;
  batchfiles files;
  if (!openbatchfiles(opts, outs, files, error)) {
    tell("cannot write %s", error.c_str());
    return outs.busy() ? 2 : 1;
  }
  const unsigned threads = workerthreads(opts.jobs, n);
  const workplan plan = {&stars,
                         &targets,
                         !opts.json.empty(),
                         !opts.csv.empty(),
                         opts.verbose,
                         &outs,
                         opts.drawmode() ? &opts.drawing : nullptr,
                         opts.subtypeerror,
                         std::any_of(stars.begin(), stars.end(),
                                     [](const star& s) { return s.fields.hasextinction; })};
  const double start = monotonicseconds();
  bool ok = modelinorder(plan, threads, files, error);
  if (ok) {
    files.json.finish();
    ok = outs.commit(error);
  }
  const double elapsed = monotonicseconds() - start;
  if (!ok) {
    outs.abandon();
    tell("cannot write %s; no file was replaced", error.c_str());
    return outs.busy() ? 2 : 1;
  }
  tell("%zu star%s modelled in %.2f s (%.0f stars/s, %u thread%s)", n, n == 1 ? "" : "s", elapsed,
       elapsed > 0 ? static_cast<double>(n) / elapsed : 0.0, threads, threads == 1 ? "" : "s");
  return 0;
}

}  // namespace quelmar
