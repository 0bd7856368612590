// The stars' reports: their file names in a directory, and each written into an output set.
#include <string>
#include <vector>

#include "report/report.h"
#include "runs/runs.h"

namespace quelmar {

std::string reportnamer::next(const std::string& starname) {
  std::string base;
  for (const char ch : starname) {
    const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '_';
    base += safe ? ch : '_';
  }
  if (base.empty()) base = "star";
  if (base[0] == '.') base.insert(0, "_");
  // The first of base, base-2, base-3, ... not yet taken (letter case aside). Every number
  // below a base's next one is taken already, so the search starts there: a class's list
  // of many stars of one name costs one step per star, not one per earlier namesake.
  std::string name = base;
  if (used.count(lowercase(name)) != 0) {
    int& number = nextnumber[lowercase(base)];
    int k = number < 2 ? 2 : number;
    for (name = base + "-" + std::to_string(k); used.count(lowercase(name)) != 0;)
      name = base + "-" + std::to_string(++k);
    number = k + 1;
  }
  used.insert(lowercase(name));
  return dir + "/" + name + ".txt";
}

std::vector<std::string> starnames(const std::vector<star>& stars) {
  std::vector<std::string> names;
  names.reserve(stars.size());
  for (const star& s : stars)
    names.push_back(s.in.sp.starname);
  return names;
}

std::vector<std::string> reportnames(const std::vector<std::string>& starnames,
                                     const std::string& dir) {
  std::vector<std::string> names;
  reportnamer namer;
  namer.dir = dir;
  names.reserve(starnames.size());
  for (const std::string& s : starnames)
    names.push_back(namer.next(s));
  return names;
}

int writereportinto(outputset& outs, const run& r, const std::string& target) {
  return outs.writefile(target, [&](std::FILE* fp) { return writereport(fp, r, target.c_str()); });
}

}  // namespace quelmar
