// Where a path leads, so that a call whose outputs would replace one of its inputs, or one
// another, is told before anything is written.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "output/output.h"

namespace quelmar {

namespace {

// path absolute, its '.', '..' and repeated slashes taken out by their names alone.
std::string lexical(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) whole = std::string(cwd) + "/" + whole;
  }
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= whole.size()) {
    std::size_t end = whole.find('/', at);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string normal;
  for (const std::string& part : parts)
    normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

}  // namespace

fileplace placeof(const std::string& path) {
  fileplace place = {false, 0, 0, std::string()};
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    place.exists = true;
    place.device = st.st_dev;
    place.inode = st.st_ino;
  }
  // The directory through its real path, where it exists; the last name as it is given.
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char* real =
      base.empty() || base == "." || base == ".." ? nullptr : realpath(dir.c_str(), nullptr);
  if (real != nullptr) {
    const std::string resolved = real;
    std::free(real);
    place.path = (resolved == "/" ? "" : resolved) + "/" + base;
  } else {
    place.path = lexical(path);
  }
  return place;
}

bool sameplace(const fileplace& a, const fileplace& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.path == b.path;
}

}  // namespace quelmar
