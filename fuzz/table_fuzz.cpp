// libFuzzer target: the catalogue table reader on an arbitrary byte string (its first byte
// chooses CSV or TSV, the rest is the table), then the header read into a layout and the rows
// described, the first few modelled and rendered as models.csv rows, JSON and refused.csv lines.
//
// Afterwards it checks what no input may break: records start on lines that only grow, a
// reason for a refusal is bounded however long the cells are (a cell is quoted to 80
// characters), a modelled row's CSV is one CRLF-ended line per record outside its quotes, and
// reading stops only at the end of the input, a read error or a record past the limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

// The rows of one input that are modelled: each costs a whole model.
constexpr std::size_t modelledrows = 3;

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "table_fuzz: %s%s\n", what, detail.substr(0, 300).c_str());
  std::abort();
}

// A CSV text whose quotes pair up and whose every line end outside them is CRLF, ending in one.
void checkcsvline(const std::string& text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
    finding("a CSV row without its CRLF: ", text);
  bool quoted = false;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')))
      finding("a bare line end in a CSV row: ", text);
  }
  if (quoted) finding("an unclosed quote in a CSV row: ", text);
}

void checkrow(const quelmar::rowresult& r, const quelmar::tablesettings& settings) {
  if (r.modelled) {
    if (settings.csv) checkcsvline(r.csvrow);
    if (settings.json && (r.json.empty() || r.json.front() != '{' || r.json.back() != '}'))
      finding("a row's JSON is no object: ", r.json);
  } else {
    // A refusal names each fault once, quoting at most 80 characters of a cell.
    if (r.reason.empty()) finding("a refusal without its reason", "");
    if (r.reason.size() > 4000) finding("a refusal's reason too long: ", r.reason);
    checkcsvline(quelmar::refusedrow(r));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::FILE* fp = fmemopen(text.empty() ? nullptr : &text[0], text.size(), "rb");
  if (fp == nullptr) return 0;
  quelmar::tablestream stream;
  stream.fp = fp;
  stream.format = (data[0] & 1) != 0 ? quelmar::tableformat::tsv : quelmar::tableformat::csv;
  quelmar::tablerecord header;
  quelmar::tablelayout layout;
  std::string message;
  if (readrecord(stream, header) && quelmar::headerproblem(header).empty() &&
      quelmar::readheader(header.cells, layout, message)) {
    quelmar::tablesettings settings;
    settings.csv = (data[0] & 2) == 0;
    settings.json = (data[0] & 4) != 0;
    settings.profiles = (data[0] & 8) != 0;
    checkcsvline(quelmar::tablecsvheaders(layout).models);
    quelmar::rowworkspaceptr work = quelmar::makerowworkspace();
    quelmar::tablerecord row;
    quelmar::rowresult result;
    std::vector<quelmar::refusal> refusals;
    long lastline = header.line;
    for (std::size_t n = 0; readrecord(stream, row); ++n) {
      if (row.line <= lastline) finding("a record on a line before the last: ", row.cells[0]);
      lastline = row.line;
      if (n < modelledrows) {
        quelmar::modelrow(layout, settings, row, *work, result);
        checkrow(result, settings);
      } else {
        refusals.clear();
        quelmar::rowfields(layout, settings, row, refusals);
      }
    }
  }
  if (stream.error != 0) finding("a read error from memory", "");
  if (!stream.fault.empty() && text.size() < quelmar::mostrecordbytes &&
      stream.fault.find("columns") == std::string::npos)
    finding("a record too long in a short input: ", stream.fault);
  std::fclose(fp);
  return 0;
}
