// The run's exports as files of the engine instance's own file system, where the page reads them.
#include "pageexports.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "export/export.h"
#include "output/output.h"

namespace quelmar {

bool writepageexports(const std::string& dir, const run& r) {
  const csvtables tables = runcsv(r);
  const std::string json = runjson(r);
  const struct {
    const char* name;
    const std::string* text;
  } files[] = {{"/run.json", &json},
               {"/models.csv", &tables.models},
               {"/profiles.csv", &tables.profiles},
               {"/lightcurve.csv", &tables.lightcurve}};
  // Through the program's one file layer, as the terminal program writes its exports.
  outputset outs;
  for (const auto& f : files) {
    const int err = outs.writefile(dir + f.name, [&](std::FILE* fp) {
      return std::fwrite(f.text->data(), 1, f.text->size(), fp) == f.text->size() ? 0 : EIO;
    });
    if (err != 0) {
      outs.abandon();
      return false;
    }
  }
  std::string error;
  return outs.commit(error);
}

void usualumask() {
  umask(022);
}

}  // namespace quelmar
