// The Monte Carlo mode's speed, side by side in one run: draws per second on one thread and on
// every usable core (the draws of many stars through the ordered pool, one star an item), a
// table row modelled with its models.csv row (what a row of `quelmar --csv DIR TABLE` costs a
// worker) and computestar alone, all on the same catalogue-like stars. Each figure is the
// median of three rounds, the rounds alternating between the kinds of work.
//
// Usage: quelmar_draws_bench [STARS [DRAWS]] (200 stars of 1,000 draws on one thread, ten times
// the stars on every core).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "draws/draws.h"
#include "runs/runs.h"

namespace {

using namespace quelmar;

// Types in roughly a bright-star catalogue's proportions, as the table bench writes them.
const char* const types[] = {
    "K0III",  "G8III",    "A0V",     "B9V",      "F5V",     "K1III",      "G5",
    "K2III",  "F8V",      "A2V",     "K5III",    "B8V",     "G0V",        "M0III",
    "F2IV/V", "G8/K0III", "F3/5V",   "K0III-IV", "A0(III)", "A7Vn",       "B8IVp",
    "A1V+DA", "M2IIIe",   "K2/3III", "B2IV-V",   "G9III:",  "K1IIICN0.5", "F0",
};

// Catalogue rows HIP, Plx (mas), e_Plx, Vmag, SpType.
std::vector<tablerecord> rows(long count) {
  std::vector<tablerecord> out;
  const long ntypes = static_cast<long>(sizeof types / sizeof types[0]);
  for (long i = 0; i < count; ++i) {
    tablerecord r;
    r.line = i + 2;
    char plx[32], eplx[32], vmag[32];
    const double parallax = 2 + static_cast<double>(i * 37 % 1980) / 10.0;
    std::snprintf(plx, sizeof plx, "%.2f", parallax);
    std::snprintf(eplx, sizeof eplx, "%.2f", 0.03 * parallax + 0.2);
    std::snprintf(vmag, sizeof vmag, "%.2f", -1 + static_cast<double>(i * 53 % 1000) / 100.0);
    r.cells = {std::to_string(i + 1), plx, eplx, vmag, types[(i * 31 + i / 7) % ntypes]};
    out.push_back(r);
  }
  return out;
}

struct table {
  tablelayout layout;
  tablesettings settings;
  std::vector<tablerecord> records;
  std::vector<drawinput> stars;  // the rows that are modelled, with their errors
};

table maketable(long count) {
  table t;
  std::string message;
  if (!readheader({"HIP", "Plx", "e_Plx", "Vmag", "SpType"}, t.layout, message)) {
    std::fprintf(stderr, "quelmar_draws_bench: %s\n", message.c_str());
    std::exit(1);
  }
  t.records = rows(count);
  for (const tablerecord& r : t.records) {
    std::vector<refusal> refusals;
    drawinput in;
    in.star = rowfields(t.layout, t.settings, r, refusals);
    in.distanceerror = std::atof(r.cells[2].c_str());
    in.magnitudeerror = 0.01;
    if (refusals.empty() && describestar(in.star).refusals.empty()) t.stars.push_back(in);
  }
  return t;
}

// CPU seconds of every thread of the process so far.
double cpuseconds() {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds to draw every star of stars n times on threads workers; the draws modelled in drawn,
// the CPU seconds of all threads in cpu.
double drawtime(const std::vector<drawinput>& stars, long long n, unsigned threads,
                long long& drawn, double& cpu) {
  drawsettings s;
  s.draws = n;
  std::size_t given = 0;
  drawn = 0;
  const double cpustart = cpuseconds();
  const double start = monotonicseconds();
  drawstars(
      [&](drawinput& in) {
        if (given == stars.size()) return false;
        in = stars[given++];
        return true;
      },
      s, threads,
      [&](const drawnstar& d) {
        drawn += d.summary.draws;
        return true;
      });
  const double seconds = monotonicseconds() - start;
  cpu = cpuseconds() - cpustart;
  return seconds;
}

// Seconds to model every record as a table row with its models.csv row, on one thread.
double rowtime(const table& t) {
  rowworkspaceptr work = makerowworkspace();
  rowresult out;
  std::size_t bytes = 0;
  const double start = monotonicseconds();
  for (const tablerecord& r : t.records) {
    modelrow(t.layout, t.settings, r, *work, out);
    bytes += out.csvrow.size();
  }
  const double seconds = monotonicseconds() - start;
  if (bytes == 0) std::exit(1);
  return seconds;
}

// Seconds to compute every star alone (describestar once, computestar), on one thread.
double computetime(const table& t) {
  std::vector<description> described;
  for (const drawinput& in : t.stars)
    described.push_back(describestar(in.star).in);
  std::unique_ptr<run> r = std::make_unique<run>();
  const double start = monotonicseconds();
  for (const description& d : described)
    computestar(*r, d);
  return monotonicseconds() - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long stars = argc > 1 ? std::atol(argv[1]) : 200;
  const long long draws = argc > 2 ? std::atoll(argv[2]) : 1000;
  const unsigned cores = usablecores();
  const table one = maketable(stars);
  const table many = maketable(stars * 10);
  const table rowtable = maketable(20000);
  std::vector<double> single, all, row, compute, singlecpu, allcpu;
  long long drawnone = 0, drawnall = 0;
  for (int round = 0; round < 3; ++round) {
    double cpu = 0;
    single.push_back(drawtime(one.stars, draws, 1, drawnone, cpu));
    singlecpu.push_back(cpu);
    all.push_back(drawtime(many.stars, draws, cores, drawnall, cpu));
    allcpu.push_back(cpu);
    row.push_back(rowtime(rowtable));
    compute.push_back(computetime(rowtable));
  }
  const double singlerate = static_cast<double>(drawnone) / median(single);
  const double allrate = static_cast<double>(drawnall) / median(all);
  const double rowcost = median(row) / static_cast<double>(rowtable.records.size());
  const double computecost = median(compute) / static_cast<double>(rowtable.stars.size());
  const double drawcost = 1 / singlerate;
  std::printf("draws of catalogue-like stars, %lld draws a star, %u usable cores\n", draws, cores);
  std::printf("  one thread     %8.0f draws/s  (%ld stars, %.2f us a draw; goal: at least 50000)\n",
              singlerate, static_cast<long>(one.stars.size()), 1e6 * drawcost);
  std::printf(
      "  %2u threads     %8.0f draws/s  (%ld stars), %.1fx one thread (goal: at least 10x)\n",
      cores, allrate, static_cast<long>(many.stars.size()), allrate / singlerate);
  // Where the threads add no work of their own, a draw costs the same CPU time on every
  // thread count, and the speed-up falls short of the threads only for want of free cores.
  std::printf("  CPU time a draw: %.2f us on one thread, %.2f us on %u threads\n",
              1e6 * median(singlecpu) / static_cast<double>(drawnone),
              1e6 * median(allcpu) / static_cast<double>(drawnall), cores);
  std::printf("a table row with its models.csv row, one thread: %.2f us (%zu rows)\n",
              1e6 * rowcost, rowtable.records.size());
  std::printf("computestar alone, one thread: %.2f us a star\n", 1e6 * computecost);
  std::printf("a draw costs %.2f table rows (goal: at most 0.5); %.2f computestar calls\n",
              drawcost / rowcost, drawcost / computecost);
  return 0;
}
