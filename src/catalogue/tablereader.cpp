// Reading a table one record at a time: CSV by RFC 4180 (quoted fields may hold commas, doubled
// quotes and line ends) and TSV (tab-separated, no quoting), CRLF or LF line ends.
#include <cerrno>
#include <cstdio>
#include <string>

#include "catalogue/catalogue.h"
#include "runs/runs.h"

namespace quelmar {

namespace {

int nextbyte(tablestream& s) {
  const int ch = getc_unlocked(s.fp);
  if (ch == EOF && std::ferror(s.fp) != 0 && s.error == 0) s.error = errno != 0 ? errno : EIO;
  return ch;
}

// A line end: LF, or CR LF (a CR alone ends a line too).
void endline(tablestream& s, int ch) {
  if (ch == '\r') {
    const int after = getc_unlocked(s.fp);
    if (after != '\n' && after != EOF) ungetc(after, s.fp);
  }
  ++s.line;
}

}  // namespace

tableformat tableformatof(const std::string& path) {
  const std::string extension =
      lowercase(path.size() >= 4 ? path.substr(path.size() - 4) : std::string());
  return extension == ".tsv" ? tableformat::tsv : tableformat::csv;
}

bool readrecord(tablestream& s, tablerecord& r) {
  r.cells.clear();
  r.problem.clear();
  if (!s.started) {
    s.started = true;
    // A UTF-8 byte-order mark, as spreadsheets save CSV, is not part of the first name.
    const int a = getc_unlocked(s.fp);
    if (a == 0xef) {
      const int b = getc_unlocked(s.fp), c = b == 0xbb ? getc_unlocked(s.fp) : EOF;
      if (b != 0xbb || c != 0xbf) {
        // Not a mark: the bytes are the table's own. Only one byte can be pushed back
        // portably, so they are kept as the start of the first cell.
        r.cells.emplace_back();
        r.cells.back() += static_cast<char>(a);
        if (b != EOF) r.cells.back() += static_cast<char>(b);
        if (c != EOF) r.cells.back() += static_cast<char>(c);
      }
    } else if (a != EOF) {
      ungetc(a, s.fp);
    }
  }
  const char separator = s.format == tableformat::csv ? ',' : '\t';
  int ch = nextbyte(s);
  // Empty lines between records are skipped.
  while (r.cells.empty() && (ch == '\n' || ch == '\r')) {
    endline(s, ch);
    ch = nextbyte(s);
  }
  if (ch == EOF && r.cells.empty()) return false;
  r.line = s.line;
  if (r.cells.empty()) r.cells.emplace_back();
  for (;;) {
    std::string& cell = r.cells.back();
    if (ch == EOF) break;
    if (ch == '\n' || ch == '\r') {
      endline(s, ch);
      break;
    }
    if (ch == separator) {
      r.cells.emplace_back();
      ch = nextbyte(s);
      continue;
    }
    if (ch == '"' && s.format == tableformat::csv && cell.empty()) {
      // A quoted field: up to the quote that is not doubled.
      for (;;) {
        ch = nextbyte(s);
        if (ch == EOF) {
          if (r.problem.empty())
            r.problem = "a quoted field of column " + std::to_string(r.cells.size()) +
                        " is not closed before the end of the table";
          break;
        }
        if (ch == '"') {
          ch = nextbyte(s);
          if (ch != '"') break;
        } else if (ch == '\n' || (ch == '\r')) {
          // A line end inside quotes is part of the field, and still a line of the file.
          if (ch == '\r') {
            const int after = getc_unlocked(s.fp);
            if (after == '\n') {
              cell += '\r';
              ch = '\n';
            } else if (after != EOF) {
              ungetc(after, s.fp);
            }
          }
          ++s.line;
        }
        cell += static_cast<char>(ch);
      }
      if (ch != separator && ch != '\n' && ch != '\r' && ch != EOF && r.problem.empty())
        r.problem = "text after the closing quote of column " + std::to_string(r.cells.size());
      continue;
    }
    cell += static_cast<char>(ch);
    ch = nextbyte(s);
  }
  return true;
}

}  // namespace quelmar
