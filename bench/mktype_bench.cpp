// The MK-notation reader on the made-up catalogue's types, and on one plain type, in time per
// type read.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "spectral/spectral.h"

namespace quelmar {
namespace {

// The types of the made-up catalogue, in its order.
std::vector<std::string> cataloguetypes() {
  std::vector<std::string> types;
  std::ifstream mix(QUELMAR_TYPE_MIX);
  std::string line;
  std::getline(mix, line);
  while (std::getline(mix, line))
    types.push_back(line.substr(line.find('\t') + 1));
  return types;
}

void readmix(benchmark::State& state) {
  const std::vector<std::string> types = cataloguetypes();
  if (types.empty()) {
    state.SkipWithError("the catalogue's types cannot be read");
    return;
  }
  long read = 0;
  for (auto _ : state) {
    for (const std::string& type : types) {
      const mktype t = readmktype(type);
      read += t.ok;
      benchmark::DoNotOptimize(t);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(types.size()));
  state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
}
BENCHMARK(readmix)->Unit(benchmark::kMillisecond);

void readplain(benchmark::State& state) {
  for (auto _ : state) {
    const mktype t = readmktype("K0III");
    benchmark::DoNotOptimize(t);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readplain);

}  // namespace
}  // namespace quelmar

BENCHMARK_MAIN();
