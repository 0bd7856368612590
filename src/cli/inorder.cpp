// Items worked on several threads and handed on in order. The workers and the output share one
// lock, held only to claim an item and to mark it done. Every wake-up is aimed: the output is
// woken only by the worker that finished the very item it waits for, and a worker held back by
// a full window only by the output freeing a slot, one worker per slot freed. (Waking every
// waiting worker on every item handed on made them fight for the lock as soon as the output
// fell behind, and the rate of a call collapsed to that of one thread.)
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/cli.h"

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
  return std::max(1u, cores);
}

std::size_t orderedwindow(unsigned threads) {
  return std::max<std::size_t>(64, 8 * static_cast<std::size_t>(threads));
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

void workerloop(const orderedwork& w, pool& p, std::size_t window, unsigned worker) {
  for (;;) {
    std::size_t slot = 0;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      while (!p.ended && p.claimed >= p.delivered + window) {
        ++p.roomwaiters;
        p.room.wait(hold);
        --p.roomwaiters;
      }
      if (p.ended) return;
      slot = p.claimed % window;
      if (!w.next(slot)) {
        p.ended = true;
        p.counted = true;
        p.total = p.claimed;
        hold.unlock();
        p.room.notify_all();   // the other workers end too
        p.ready.notify_one();  // the output may be waiting for an item that never comes
        return;
      }
      ++p.claimed;
    }
    w.work(slot, worker);
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      p.done[slot] = 1;
      wake = p.outputwaits && p.delivered % window == slot;
    }
    if (wake) p.ready.notify_one();
  }
}

}  // namespace

std::size_t runinorder(const orderedwork& w, unsigned threads, std::size_t window) {
  threads = std::min(std::max(threads, 1u), usablecores());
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
    const std::size_t slot = p.delivered % window;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      p.outputwaits = true;
      p.ready.wait(hold,
                   [&] { return p.done[slot] != 0 || (p.counted && p.delivered >= p.total); });
      p.outputwaits = false;
      if (p.done[slot] == 0) break;  // every item was handed on
    }
    const bool more = w.deliver(slot);
    bool wake = false;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      p.done[slot] = 0;
      ++p.delivered;
      if (!more) p.ended = true;
      wake = p.roomwaiters > 0;
    }
    if (!more) {
      p.room.notify_all();
      break;
    }
    if (wake) p.room.notify_one();
  }
  for (std::thread& t : workers)
    t.join();
  return p.delivered;
}

}  // namespace quelmar
