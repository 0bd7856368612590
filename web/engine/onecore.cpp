// The cores the engine may run on, for the worker pool's limit: one. The engine is compiled
// without threads, so the pool must run every item on the calling thread, as the terminal
// program does with -j 1; emscripten's C library has no sched_getaffinity of its own.
#include <errno.h>
#include <sched.h>

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  if (set == nullptr || size < sizeof(cpu_set_t)) {
    errno = EINVAL;
    return -1;
  }
  CPU_ZERO(set);
  CPU_SET(0, set);
  return 0;
}

// The number of CPUs in a set (CPU_COUNT), which emscripten's C library leaves out with
// sched_getaffinity.
extern "C" int __sched_cpucount(size_t size, const cpu_set_t* set) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(set);
  int count = 0;
  for (size_t i = 0; i < size; ++i)
    for (unsigned char b = bytes[i]; b != 0; b &= static_cast<unsigned char>(b - 1))
      ++count;
  return count;
}
