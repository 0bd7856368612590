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

}  // namespace quelmar
