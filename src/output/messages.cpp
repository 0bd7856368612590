// The program's one-line messages on standard error: their form decided in one place.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "output/output.h"

namespace quelmar {

void tell(const char* format, ...) {
  char line[1024];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof line) {
    std::fprintf(stderr, "quelmar: %s\n", line);
    return;
  }
  std::string longer(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(&longer[0], longer.size(), format, args);
  va_end(args);
  longer.resize(static_cast<std::size_t>(n));
  std::fprintf(stderr, "quelmar: %s\n", longer.c_str());
}

std::string excerpt(const std::string& text, std::size_t most) {
  std::size_t end = 0, characters = 0;
  while (end < text.size() && characters < most) {
    // A character is its first byte and the continuation bytes (10xxxxxx) after it.
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
      ++end;
    ++characters;
  }
  if (end >= text.size()) return text;
  return text.substr(0, end) + "...";
}

}  // namespace quelmar
