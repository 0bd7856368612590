// libFuzzer target: the table formats read through libraries (FITS, VOTable, ECSV, gzip) on
// an arbitrary byte string. Its first byte chooses the name the file is given (no suffix, or
// that of a format, so that both the content's and the suffix's ways are taken); the rest is
// the file, written to a scratch file, since cfitsio reads a file in place. The file is
// opened, its header read into a layout and its columns checked, and every row read and
// described.
//
// Afterwards it checks what no input may break: a refusal to open is one line that names the
// file, rows come on lines that only grow, and reading stops only at the end of the table, a
// read error or a fault that says why and where.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "formats_fuzz: %s%s\n", what, detail.substr(0, 300).c_str());
  std::abort();
}

const char* const suffixes[] = {"",        ".fits", ".vot", ".ecsv",
                                ".csv.gz", ".tsv",  ".xml", ".ecsv.gz"};

}  // namespace

// cfitsio sizes some of its buffers by a damaged header's numbers and copes when calloc
// fails (the file is refused); under the sanitizer such a request would end the run instead.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/quelmar_formats_fuzz_" +
                           std::to_string(getpid()) + "_table" +
                           suffixes[data[0] % (sizeof suffixes / sizeof suffixes[0])];
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, out);
  std::fclose(out);

  quelmar::tablestream stream;
  std::string message;
  if (!quelmar::opentablestream(path, stream, message)) {
    if (message.compare(0, path.size(), path) != 0 || message.find('\n') != std::string::npos)
      finding("a refusal that is not one line naming the file: ", message);
    unlink(path.c_str());
    return 0;
  }
  quelmar::tablerecord header;
  quelmar::tablelayout layout;
  if (quelmar::readrecord(stream, header) && quelmar::headerproblem(header).empty() &&
      quelmar::readheader(header.cells, layout, message)) {
    if (quelmar::checkcolumns(stream, layout, message)) {
      quelmar::tablesettings settings;
      quelmar::tablerecord row;
      std::vector<quelmar::refusal> refusals;
      long lastline = header.line;
      while (quelmar::readrecord(stream, row)) {
        if (row.line <= lastline) finding("a record on a line before the last: ", "");
        lastline = row.line;
        refusals.clear();
        quelmar::rowfields(layout, settings, row, refusals);
      }
    } else if (message.compare(0, path.size(), path) != 0) {
      finding("a column refused without the file's name: ", message);
    }
  }
  if (!stream.fault.empty() && stream.fault.find('\n') != std::string::npos)
    finding("a fault of more than one line: ", stream.fault);
  if (stream.fp != nullptr) std::fclose(stream.fp);
  unlink(path.c_str());
  return 0;
}
