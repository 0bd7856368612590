// The benchmark's own timing: the engine's cost of one star, to set beside a call from Python.
#include <memory>

#include "engine.h"
#include "runs/runs.h"

namespace quelmar::binding {

double timecompute(const py::dict& d, int repeats) {
  const starfields f = fieldsof(d);
  py::gil_scoped_release free;
  auto r = std::make_unique<run>();
  const double start = monotonicseconds();
  for (int i = 0; i < repeats; ++i) {
    const starreading reading = describestar(f);
    computestar(*r, reading.in);
  }
  return monotonicseconds() - start;
}

}  // namespace quelmar::binding
