// A byte-for-byte copy of every global of the model state, so that two runs of the pass (or of
// one of its parts) can be compared with memcmp and a difference named.
#pragma once

#include <cstddef>

namespace quelmar {

struct statesnapshot {
  static constexpr std::size_t capacity = 16384;
  unsigned char bytes[capacity];
  std::size_t size;
};

// Copies every global of state.h, in a fixed order, into s.
void capturestate(statesnapshot& s);

// Name of the first global that differs between a and b, or nullptr when they are identical.
const char* firstdifference(const statesnapshot& a, const statesnapshot& b);

}  // namespace quelmar
