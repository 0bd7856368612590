// The shared test helpers: files read whole and written, directories listed, reports undated,
// scratch directories, the built program run in one, and a CSV file's records.
#include "support/support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "catalogue/catalogue.h"

namespace quelmar {

std::string slurp(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    text.append(buf, n);
  std::fclose(f);
  return text;
}

std::string undated(const std::string& report) {
  const std::size_t first = report.find('\n');
  if (first == std::string::npos) return report;
  const std::size_t second = report.find('\n', first + 1);
  if (second == std::string::npos) return report.substr(0, first + 1);
  return report.substr(0, first + 1) + report.substr(second + 1);
}

bool removetree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  // A directory's entries can be removed only while it may be written and searched.
  chmod(path.c_str(), 0700);
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    closedir(d);
  }
  bool removed = true;
  for (const std::string& name : names)
    removed = removetree(path + "/" + name) && removed;
  return rmdir(path.c_str()) == 0 && removed;
}

scratchdir::scratchdir(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a scratch directory %s: %s\n", name.c_str(),
                 std::strerror(errno));
    std::abort();
  }
  dir = name;
}

scratchdir::~scratchdir() {
  remove();
}

bool scratchdir::enter() {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(dir.c_str()) != 0) return false;
  home = here;
  return true;
}

bool scratchdir::remove() {
  if (dir.empty()) return true;
  bool left = true;
  if (!home.empty()) left = chdir(home.c_str()) == 0;
  home.clear();
  const bool removed = removetree(dir);
  dir.clear();
  return left && removed;
}

void spill(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool csvrecords(const std::string& path, std::vector<tablerecord>& out) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  tablestream s;
  s.fp = fp;
  tablerecord r;
  while (readrecord(s, r))
    out.push_back(r);
  std::fclose(fp);
  return true;
}

void programscratch::write(const std::string& name, const std::string& text) const {
  spill(path(name), text);
}

bool programscratch::exists(const std::string& name) const {
  return access(path(name).c_str(), F_OK) == 0;
}

programoutcome programscratch::run(const std::string& args) const {
  const std::string command =
      "cd '" + path() + "' && '" + QUELMAR_BINARY + "' " + args + " < /dev/null > .out 2> .err";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(path(".err"))};
}

}  // namespace quelmar
