// The ordered worker pool: every item handed on once and in order, however many workers and
// however uneven their work; no more items in flight than the window; a stop ends the stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "runs/runs.h"

namespace {

struct Stream {
  std::size_t count;
  std::size_t window;
  std::size_t stopafter;  // deliver returns false after this many (0: never)
  std::vector<std::size_t> input, result;
  std::vector<std::size_t> handed;
  std::size_t claimed = 0;
  std::atomic<int> inflight{0};
  std::atomic<int> mostinflight{0};
  std::atomic<unsigned> highestworker{0};

  quelmar::orderedwork work() {
    input.assign(window, 0);
    result.assign(window, 0);
    quelmar::orderedwork w;
    w.next = [this](std::size_t slot) {
      if (claimed >= count) return false;
      input[slot] = claimed++;
      const int now = ++inflight;
      int seen = mostinflight.load();
      while (now > seen && !mostinflight.compare_exchange_weak(seen, now)) {
      }
      return true;
    };
    w.work = [this](std::size_t slot, unsigned worker) {
      unsigned seen = highestworker.load();
      while (worker > seen && !highestworker.compare_exchange_weak(seen, worker)) {
      }
      // Uneven work: every seventh item is slow, so later items finish first.
      if (input[slot] % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      result[slot] = input[slot] * 3 + 1;
    };
    w.deliver = [this](std::size_t slot) {
      --inflight;
      handed.push_back(result[slot]);
      return stopafter == 0 || handed.size() < stopafter;
    };
    return w;
  }
};

TEST(OrderedPool, EveryItemIsHandedOnOnceInOrder) {
  const unsigned cores = quelmar::usablecores();
  for (unsigned threads : {1u, 2u, 4u, cores, 64u}) {
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(500)}) {
      Stream s{count, threads == 1 ? 1 : quelmar::orderedwindow(threads), 0, {}, {}, {}};
      const quelmar::orderedwork w = s.work();
      const std::size_t n = quelmar::runinorder(w, threads, s.window);
      EXPECT_EQ(n, count) << threads << " threads";
      ASSERT_EQ(s.handed.size(), count) << threads << " threads";
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(s.handed[i], i * 3 + 1) << "item " << i << ", " << threads << " threads";
      EXPECT_LE(static_cast<std::size_t>(s.mostinflight.load()), s.window);
      // More threads than cores are not started: the workers are capped.
      EXPECT_LT(s.highestworker.load(), std::min(threads, cores));
    }
  }
}

TEST(OrderedPool, AStopHandsOnNothingFurther) {
  for (unsigned threads : {1u, 4u}) {
    Stream s{1000, 16, 10, {}, {}, {}};
    const quelmar::orderedwork w = s.work();
    EXPECT_EQ(quelmar::runinorder(w, threads, s.window), 10u) << threads << " threads";
    ASSERT_EQ(s.handed.size(), 10u);
    EXPECT_EQ(s.handed.back(), 9u * 3 + 1);
    // The workers claimed at most a window beyond the stop.
    EXPECT_LE(s.claimed, 10u + s.window);
  }
}

}  // namespace
