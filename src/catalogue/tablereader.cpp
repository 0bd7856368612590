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
    // Only a whole mark is one: bytes that merely begin like it are the table's own. The first
    // byte that breaks the mark is pushed back (one byte can be, portably), so that a separator
    // or line end there keeps its meaning; the bytes before it begin the first cell.
    const int a = getc_unlocked(s.fp);
    if (a == 0xef) {
      const int b = getc_unlocked(s.fp);
      const int c = b == 0xbb ? getc_unlocked(s.fp) : EOF;
      if (b != 0xbb || c != 0xbf) {
        r.cells.emplace_back(1, static_cast<char>(a));
        if (b == 0xbb) r.cells.back() += static_cast<char>(b);
        const int breaking = b == 0xbb ? c : b;
        if (breaking != EOF) ungetc(breaking, s.fp);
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
  std::size_t bytes = 0;  // of the record so far
  for (;;) {
    std::string& cell = r.cells.back();
    if (bytes > mostrecordbytes || r.cells.size() > mostcolumns) {
      s.fault = bytes > mostrecordbytes
                    ? "a record is longer than 16 MB (16,777,216 bytes), the most a row may "
                      "hold: the file has no line end where one belongs, or is no table"
                    : "a record has more than 65,536 columns, the most a table may have";
      s.faultline = r.line;
      return false;
    }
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
        if (++bytes > mostrecordbytes) break;
      }
      if (bytes > mostrecordbytes) continue;
      if (ch != separator && ch != '\n' && ch != '\r' && ch != EOF && r.problem.empty())
        r.problem = "text after the closing quote of column " + std::to_string(r.cells.size());
      continue;
    }
    cell += static_cast<char>(ch);
    ++bytes;
    ch = nextbyte(s);
  }
  return true;
}

std::string headerproblem(const tablerecord& header) {
  if (!header.problem.empty()) return "in the header row: " + header.problem;
  const std::string& first = header.cells.empty() ? std::string() : header.cells[0];
  const auto starts = [&](const char* mark, std::size_t n) {
    return first.size() >= n && first.compare(0, n, mark, n) == 0;
  };
  const char* encoding = nullptr;
  if (starts("\xff\xfe\0\0", 4) || starts("\0\0\xfe\xff", 4)) {
    encoding = "UTF-32";
  } else if (starts("\xff\xfe", 2) || starts("\xfe\xff", 2)) {
    encoding = "UTF-16";
  } else {
    // Without a mark, the NUL bytes of every ASCII letter tell UTF-16 (one in two) and UTF-32
    // (three in four); a NUL byte has no place in a UTF-8 table's names.
    std::size_t bytes = 0, nuls = 0;
    for (const std::string& cell : header.cells) {
      bytes += cell.size() + 1;
      for (const char ch : cell)
        nuls += ch == '\0';
    }
    if (nuls > 0) encoding = nuls * 3 >= bytes * 2 ? "UTF-32" : "UTF-16";
  }
  if (encoding == nullptr) return std::string();
  return std::string("the table is ") + encoding +
         " text, and tables are read as UTF-8: convert it first (for example with iconv -f " +
         encoding + " -t UTF-8)";
}

}  // namespace quelmar
