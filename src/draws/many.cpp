// Many stars' draws on the ordered pool: a star an item, a workspace a worker, the stars handed
// on in their order.
#include <cstdint>
#include <vector>

#include "draws/draws.h"
#include "runs/runs.h"

namespace quelmar {

std::size_t drawstars(const std::function<bool(drawinput&)>& next, const drawsettings& s,
                      unsigned threads, const std::function<bool(const drawnstar&)>& take) {
  const unsigned workers = workerthreads(threads, SIZE_MAX);
  const std::size_t window = orderedwindow(workers);
  std::vector<drawinput> inputs(window);
  std::vector<drawnstar> stars(window);
  std::vector<drawworkspace> workspaces(workers);
  orderedwork w;
  w.next = [&](std::size_t slot) { return next(inputs[slot]); };
  w.work = [&](std::size_t slot, unsigned worker) {
    drawnstar& star = stars[slot];
    star.prepared = preparestar(inputs[slot], s, star.p);
    if (star.prepared)
      drawstar(star.p, s, workspaces[worker], star.summary);
    else
      star.summary = drawsummary{};
  };
  w.deliver = [&](std::size_t slot) { return take(stars[slot]); };
  return runinorder(w, workers, window);
}

}  // namespace quelmar
