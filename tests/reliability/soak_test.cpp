// A thousand modelling runs in one process: every report complete and the same as the checked
// one, and neither heap, resident memory nor open files growing from run to run.
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "reliability/harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUELMAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMAR_ASAN 1
#endif
#endif
#ifdef QUELMAR_ASAN
// The sanitizer runtime's count of heap bytes in use (its header comes with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quelmar {
namespace {

#ifdef QUELMAR_ASAN
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Bytes of heap in use, as the allocator in use counts them.
long heapinuse() {
#ifdef QUELMAR_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long>(mallinfo2().uordblks);
#endif
}

// Resident pages of this process.
long residentpages() {
  long size = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident;
}

long openfiles() {
  return static_cast<long>(entriesof("/proc/self/fd").size());
}

class Soak : public ScratchTest {};

TEST_F(Soak, ThousandModellingRunsInOneProcess) {
  const std::string cases = std::string(QUELMAR_TEST_DATA) + "/e2e/cases/";
  const std::string input = slurp(cases + "entry_sun.in");
  const std::string expected = slurp(cases + "entry_sun.report");
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(expected.empty());

  long heap = 0, resident = 0, files = 0;
  const int runs = 1000, warmup = 20;
  for (int n = 0; n < runs; ++n) {
    if (n == warmup) {
      heap = heapinuse();
      resident = residentpages();
      files = openfiles();
    }
    std::remove("quelmar.txt");
    const Session s = runsession(input);
    ASSERT_EQ(s.status, 0) << "run " << n;
    ASSERT_TRUE(endswith(s.out, "Exit QUELMAR.\n")) << "run " << n;
    ASSERT_EQ(undated(slurp("quelmar.txt")), expected) << "run " << n;
  }
  EXPECT_LT(heapinuse() - heap, 16 * 1024) << "heap grew from " << heap << " bytes";
  EXPECT_EQ(openfiles(), files);
  // The sanitizer's quarantine keeps freed memory resident, so only a plain build can tell.
  if (!sanitized) {
    EXPECT_LT(residentpages() - resident, 256) << "resident pages grew from " << resident;
  }
}

}  // namespace
}  // namespace quelmar
