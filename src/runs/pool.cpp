// Items worked on several threads and handed on in order. The workers and the output share one
// lock, held only to claim a short run of items, to mark it done and to take the items done.
// Every wake-up is aimed: the output is woken only by the worker that finished the very item it
// waits for, and a worker held back by a full window only by the output freeing slots, one
// worker per run of slots freed. (Waking every
// waiting worker on every item handed on made them fight for the lock as soon as the output
// fell behind, and the rate of a call collapsed to that of one thread.)
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "runs/runs.h"

namespace quelmar {

unsigned usablecores() {
  unsigned cores = std::thread::hardware_concurrency();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int allowed = CPU_COUNT(&set);
    if (allowed > 0 && (cores == 0 || static_cast<unsigned>(allowed) < cores))
      cores = static_cast<unsigned>(allowed);
  }
  return cores > 2 ? cores - 1 : std::max(1u, cores);
}

unsigned workerthreads(long long asked, std::size_t items) {
  const unsigned cores = usablecores();
  const std::size_t most = std::min<std::size_t>(std::max<std::size_t>(items, 1), cores);
  if (asked <= 0) return static_cast<unsigned>(most);
  return static_cast<unsigned>(
      std::min<std::size_t>(static_cast<std::size_t>(std::min<long long>(asked, cores)), most));
}

std::size_t orderedwindow(unsigned threads) {
  if (threads <= 1) return 1;
  return std::max<std::size_t>(256, 128 * static_cast<std::size_t>(threads));
}

namespace {

struct pool {
  std::mutex lock;
  std::condition_variable room;   // a slot was freed: one held-back worker may claim
  std::condition_variable ready;  // the item the output waits for is done
  std::size_t claimed = 0;        // items claimed so far
  std::size_t delivered = 0;      // items handed on so far
  std::size_t roomwaiters = 0;    // workers waiting for a free slot
  bool outputwaits = false;       // the output waits for item `delivered`
  bool ended = false;             // no further item: the source ran dry or the output stopped
  std::vector<char> done;         // per slot: its item's result is complete
  std::size_t total = 0;          // the number of items, once the source ran dry
  bool counted = false;           // total is known
};

// Items a worker claims at once and marks done together, and the output takes together: a
// lock for each run of items rather than two for each item. (At one lock an item, 14 workers
// on 100,000 catalogue rows made 220,000 futex calls and 34,000 context switches.) A run is
// short beside the window, so the slow item of a run holds back few others.
constexpr std::size_t claimrun = 8;

void workerloop(const orderedwork& w, pool& p, std::size_t window, unsigned worker) {
  for (;;) {
    std::size_t first = 0, count = 0;
    bool dry = false;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      while (!p.ended && p.claimed >= p.delivered + window) {
        ++p.roomwaiters;
        p.room.wait(hold);
        --p.roomwaiters;
      }
      if (p.ended) return;
      first = p.claimed;
      const std::size_t room = std::min(claimrun, p.delivered + window - first);
      while (count < room && w.next((first + count) % window))
        ++count;
      p.claimed = first + count;
      if (count < room) {
        dry = true;
        p.ended = true;
        p.counted = true;
        p.total = p.claimed;
      }
    }
    if (dry) {
      p.room.notify_all();   // the other workers end too
      p.ready.notify_one();  // the output may be waiting for an item that never comes
    }
    for (std::size_t i = 0; i < count; ++i)
      w.work((first + i) % window, worker);
    if (count == 0) return;
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      for (std::size_t i = 0; i < count; ++i)
        p.done[(first + i) % window] = 1;
      wake = p.outputwaits && p.delivered >= first && p.delivered < first + count;
    }
    if (wake) p.ready.notify_one();
  }
}

}  // namespace

std::size_t runinorder(const orderedwork& w, unsigned threads, std::size_t window) {
  threads = workerthreads(threads, SIZE_MAX);
  if (threads == 1) {
    std::size_t n = 0;
    while (w.next(0)) {
      w.work(0, 0);
      ++n;
      if (!w.deliver(0)) break;
    }
    return n;
  }
  window = std::max<std::size_t>(window, threads);
  pool p;
  p.done.assign(window, 0);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back(workerloop, std::cref(w), std::ref(p), window, t);

  for (;;) {
    std::size_t first = 0, ready = 0;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      first = p.delivered;
      const std::size_t slot = first % window;
      p.outputwaits = true;
      p.ready.wait(hold,
                   [&] { return p.done[slot] != 0 || (p.counted && p.delivered >= p.total); });
      p.outputwaits = false;
      if (p.done[slot] == 0) break;  // every item was handed on
      while (ready < window && p.done[(first + ready) % window] != 0)
        ++ready;
    }
    std::size_t handed = 0;
    bool more = true;
    while (more && handed < ready)
      more = w.deliver((first + handed++) % window);
    std::size_t wakes = 0;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      for (std::size_t i = 0; i < handed; ++i)
        p.done[(first + i) % window] = 0;
      p.delivered += handed;
      if (!more) p.ended = true;
      // A held-back worker claims a run of the slots freed.
      wakes = std::min(p.roomwaiters, (handed + claimrun - 1) / claimrun);
    }
    if (!more) {
      p.room.notify_all();
      break;
    }
    for (std::size_t i = 0; i < wakes; ++i)
      p.room.notify_one();
  }
  for (std::thread& t : workers)
    t.join();
  return p.delivered;
}

}  // namespace quelmar
