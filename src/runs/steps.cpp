// Small steps every face takes: a clock for rates, lower case, and a writer's text caught in
// memory.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runs/runs.h"

namespace quelmar {

double monotonicseconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string lowercase(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

std::string captured(const std::function<int(std::FILE*)>& write, int& error) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* fp = open_memstream(&buf, &size);
  if (fp == nullptr) {
    error = errno;
    return std::string();
  }
  error = write(fp);
  std::fclose(fp);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

}  // namespace quelmar
