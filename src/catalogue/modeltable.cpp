// A table's rows modelled on the worker threads of the ordered pool, each worker with a
// workspace of its own, the results handed on in the table's order.
#include <cstdint>

#include "catalogue/catalogue.h"
#include "runs/runs.h"

namespace quelmar {

std::size_t modeltable(const tablelayout& layout, const tablesettings& settings, unsigned threads,
                       const std::function<bool(tablerecord&)>& source,
                       const std::function<bool(rowresult&)>& take) {
  threads = workerthreads(threads, SIZE_MAX);
  const std::size_t window = orderedwindow(threads);
  std::vector<tablerecord> rows(window);
  std::vector<rowresult> results(window);
  std::vector<rowworkspaceptr> spaces;
  for (unsigned t = 0; t < threads; ++t)
    spaces.push_back(makerowworkspace());
  orderedwork w;
  w.next = [&](std::size_t slot) { return source(rows[slot]); };
  w.work = [&](std::size_t slot, unsigned worker) {
    modelrow(layout, settings, rows[slot], *spaces[worker], results[slot]);
  };
  w.deliver = [&](std::size_t slot) { return take(results[slot]); };
  return runinorder(w, threads, window);
}

}  // namespace quelmar
