// Many stars' draws on the ordered pool: a star an item, a workspace a worker, the stars handed
// on in their order.
#include <vector>

#include "draws/draws.h"
#include "runs/runs.h"

namespace quelmar {

std::size_t drawstars(const std::function<bool(drawinput&)>& next, const drawsettings& s,
                      unsigned threads, const std::function<bool(const drawnstar&)>& take) {
  const std::size_t window = threads <= 1 ? 1 : orderedwindow(threads);
  std::vector<drawinput> inputs(window);
  std::vector<drawnstar> stars(window);
  std::vector<drawworkspace> workspaces(threads == 0 ? 1 : threads);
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
  return runinorder(w, threads == 0 ? 1 : threads, window);
}

}  // namespace quelmar
