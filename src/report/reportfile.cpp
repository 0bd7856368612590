// The report as a file: its text written through the file layer, which replaces the report only
// once the whole of it is safely written.
#include <cstdio>

#include "output/output.h"
#include "report/report.h"

namespace quelmar {

namespace {

// Big enough for every report of three models, so that a report reaches the file in one write.
constexpr std::size_t reportbuffersize = 65536;

}  // namespace

int writereportfile(const char* name, const run& r, const reportfault& fault, const char* header) {
  outputfile f;
  const int err = openoutput(f, name, fault);
  if (err != 0) return err;
  char buffer[reportbuffersize];
  std::setvbuf(f.fp, buffer, _IOFBF, sizeof buffer);
  const int written = writereport(f.fp, r, header != nullptr ? header : name);
  if (written != 0) {
    abandonoutput(f);
    return written;
  }
  return commitoutput(f);
}

int reportms(const run& r, const reportfault& fault, const char* name) {
  return writereportfile(name, r, fault);
}

}  // namespace quelmar
