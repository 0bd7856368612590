// Benchmarks: the numerics, the fusion integration of each structure and the whole computation
// of the heaviest run, each beside its straightforward form, then the console listing and the
// report writer. The listing goes to /dev/null; the report is written in a scratch directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "heavyrun.h"
#include "listing/listing.h"
#include "nuclear/nuclear.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "reference/reference.h"
#include "report/report.h"
#include "state/state.h"

namespace quelmar {
namespace {

// Eddington quantities met in practice: the n = 3 models of the heavy run, a hot star, and
// the ends of the scan's range.
const double fbetas[] = {3.9e-4, 3.7e-4, 2.2e-3, 0.003, 0.05, 1.0, 0.0, 1e12};

void BM_findbeta(benchmark::State& state) {
  for (auto _ : state) {
    for (double f : fbetas)
      benchmark::DoNotOptimize(findbeta(f));
  }
  state.SetItemsProcessed(state.iterations() * std::size(fbetas));
}
BENCHMARK(BM_findbeta);

void BM_findbeta_reference(benchmark::State& state) {
  for (auto _ : state) {
    for (double f : fbetas)
      benchmark::DoNotOptimize(reference::findbeta(f));
  }
  state.SetItemsProcessed(state.iterations() * std::size(fbetas));
}
BENCHMARK(BM_findbeta_reference);

// The arguments the rates take roots of: 1e6/T and T/1e6 through a model's temperature range.
struct rootarguments {
  double inverse[34], t6[34];
  rootarguments() {
    for (int i = 0; i < 34; ++i) {
      const double t = 1.2e7 * (1 - i / 35.0);
      inverse[i] = 1e6 / t;
      t6[i] = t / 1e6;
    }
  }
};
const rootarguments roots;

void BM_cuberoot(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 34; ++i) {
      benchmark::DoNotOptimize(cuberoot(roots.inverse[i]));
      benchmark::DoNotOptimize(cuberoot(roots.t6[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * 68);
}
BENCHMARK(BM_cuberoot);

void BM_cuberoots_batch(benchmark::State& state) {
  double out[34];
  for (auto _ : state) {
    cuberoots(roots.inverse, out, 34);
    cuberoots(roots.t6, out, 34);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 68);
}
BENCHMARK(BM_cuberoots_batch);

void BM_nthroot10(benchmark::State& state) {
  for (auto _ : state) {
    for (double v : roots.t6)
      benchmark::DoNotOptimize(nthroot(v, 10));
  }
  state.SetItemsProcessed(state.iterations() * 34);
}
BENCHMARK(BM_nthroot10);

void BM_nthroots10_batch(benchmark::State& state) {
  double out[34];
  for (auto _ : state) {
    nthroots(roots.t6, 10, out, 34);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 34);
}
BENCHMARK(BM_nthroots10_batch);

// Model 0 of the heavy run with the given structure, through its central conditions: the
// fusion stage starts from the entered composition and central temperature.
model onemodel(short form) {
  run r;
  enterheavyrun(r);
  model m = r.models[0];
  m.in.starform = form;
  m.lmr = luminositymassradiusof(m.in);
  m.central = centralconditionsof(m.in, m.lmr);
  m.chem = m.in.chem;
  m.tcfinal = m.central.tcasentered;
  return m;
}

void BM_nuclearluminosity(benchmark::State& state) {
  model m = onemodel(static_cast<short>(state.range(0)));
  for (auto _ : state) {
    nuclearluminosity(m.chem, m.in.starform, m.central.densitycentral, m.tcfinal, m.lmr.xrstar,
                      m.fusion, m.profile);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_nuclearluminosity)->DenseRange(0, 3)->ArgName("structure");

void BM_nuclearluminosity_reference(benchmark::State& state) {
  model m = onemodel(static_cast<short>(state.range(0)));
  for (auto _ : state) {
    reference::nuclearluminosity(m.chem, m.in.starform, m.central.densitycentral, m.tcfinal,
                                 m.lmr.xrstar, m.fusion, m.profile);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_nuclearluminosity_reference)->DenseRange(0, 3)->ArgName("structure");

// The whole computation of the heavy run; setting up the inputs (a clean run record) is part
// of every iteration for both forms alike.
void BM_computerun(benchmark::State& state) {
  run r;
  for (auto _ : state) {
    enterheavyrun(r);
    computerun(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_computerun)->Unit(benchmark::kMillisecond);

// The console listing of the computed heavy run, printed to /dev/null.
void BM_writelisting(benchmark::State& state) {
  std::FILE* devnull = std::fopen("/dev/null", "w");
  if (devnull == nullptr) {
    state.SkipWithError("/dev/null could not be opened");
    return;
  }
  console con = makeconsole(stdin, devnull);
  run r;
  enterheavyrun(r);
  computerun(r);
  for (auto _ : state) {
    writelisting(con, r);
  }
  std::fclose(devnull);
}
BENCHMARK(BM_writelisting)->Unit(benchmark::kMicrosecond);

// The report of the computed heavy run, written into quelmar.txt of a scratch directory.
void BM_reportms(benchmark::State& state) {
  run r;
  enterheavyrun(r);
  computerun(r);
  for (auto _ : state) {
    if (reportms(r, nofault) != 0) {
      state.SkipWithError("the report could not be written");
      break;
    }
  }
}
BENCHMARK(BM_reportms)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quelmar

int main(int argc, char** argv) {
  char scratch[] = "/tmp/quelmar-bench-XXXXXX";
  if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
    std::perror("quelmar_bench: scratch directory");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove((std::string(scratch) + "/quelmar.txt").c_str());
  rmdir(scratch);
  return 0;
}
