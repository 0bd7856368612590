// The report's header and the order of the sections of every model.
#include <cstring>
#include <ctime>

#include "report/sections.h"
#include "state/state.h"

namespace quelmar {

namespace {

const char feedfwd = 12;  // form feed: every model starts on a new printer page

// Reads the wall clock into secs_now and its local-time text (ctime's 24 characters and line
// feed) into str_now.
void readclock() {
  const std::time_t now = std::time(nullptr);
  secs_now = static_cast<long>(now);
  const char* text = std::ctime(&now);
  str_now[0] = '\0';
  if (text != nullptr) std::strncat(str_now, text, sizeof str_now - 1);
}

}  // namespace

void writewholereport(reportout& out) {
  put(out, "QUELMAR : Main Sequence Modeling. Report_File = quelmar.txt.\n");
  readclock();
  put(out, "%s\n", str_now);
  put(out, "%d models processed in this run, 0-%d.\n", msmodels, msmodels - 1);

  for (int i = 0; i < msmodels; ++i) {
    writeinputs(out, i);
    writeoutputs(out, i);
    const double degenrelativistic = writeprofiles(out, i);
    writecoreandfusion(out, i, degenrelativistic);
    writesupernova(out, i);
    put(out, "%c\n", feedfwd);
  }
}

}  // namespace quelmar
