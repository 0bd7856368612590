// Reading a table one record at a time: CSV by RFC 4180 (quoted fields may hold commas, doubled
// quotes and line ends), TSV (tab-separated, no quoting) and blank-separated text, CRLF or LF
// line ends; the other formats (FITS, VOTable, ECSV, gzip) through src/catalogue/formats where
// the build has their libraries (QUELMAR_FORMATS), told apart by their first bytes.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/catalogue.h"
#include "runs/runs.h"
#ifdef QUELMAR_FORMATS
#include "catalogue/formats/formats.h"
#endif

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
#ifdef QUELMAR_FORMATS
  if (s.reader != nullptr) return formatrecord(s, r);
#endif
  return readtextrecord(s, r);
}

namespace {

// At the start of a table: a UTF-8 byte-order mark, as spreadsheets save CSV, is not part of the
// first name. Only a whole mark is one: bytes that merely begin like it are the table's own. The
// first byte that breaks the mark is pushed back (one byte can be, portably), so that a
// separator or line end there keeps its meaning; the bytes before it begin r's first cell.
void skipbyteordermark(tablestream& s, tablerecord& r) {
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

// Why a record of bytes bytes and cells cells is past the limits, or nullptr.
const char* pastlimits(std::size_t bytes, std::size_t cells) {
  if (bytes > mostrecordbytes)
    return "a record is longer than 16 MB (16,777,216 bytes), the most a row may hold: the file "
           "has no line end where one belongs, or is no table";
  if (cells > mostcolumns)
    return "a record has more than 1,048,576 columns, the most a table may have";
  return nullptr;
}

// A quoted field after its opening quote, into cell: up to the quote that is not doubled. Returns
// the byte after the closing quote (EOF at the end of the table, with the record's problem
// told). bytes counts the record's bytes; it stops past the limit.
int readquoted(tablestream& s, tablerecord& r, std::string& cell, std::size_t& bytes) {
  int ch = 0;
  for (;;) {
    ch = nextbyte(s);
    if (ch == EOF) {
      if (r.problem.empty())
        r.problem = "a quoted field of column " + std::to_string(r.cells.size()) +
                    " is not closed before the end of the table";
      return ch;
    }
    if (ch == '"') {
      ch = nextbyte(s);
      if (ch != '"') return ch;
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
    if (++bytes > mostrecordbytes) return ch;
  }
}

}  // namespace

bool readtextrecord(tablestream& s, tablerecord& r) {
  r.cells.clear();
  r.problem.clear();
  if (!s.started) {
    s.started = true;
    skipbyteordermark(s, r);
  }
  const bool blanks = s.format == tableformat::blanks;
  const bool quoting = s.format != tableformat::tsv;
  const char separator = s.format == tableformat::csv ? ',' : blanks ? ' ' : '\t';
  int ch = nextbyte(s);
  // Empty lines between records are skipped (and, between blanks, lines of blanks).
  while (r.cells.empty() && (ch == '\n' || ch == '\r' || (blanks && ch == ' '))) {
    if (ch != ' ') endline(s, ch);
    ch = nextbyte(s);
  }
  if (ch == EOF && r.cells.empty()) return false;
  r.line = s.line;
  if (r.cells.empty()) r.cells.emplace_back();
  std::size_t bytes = 0;  // of the record so far
  for (;;) {
    std::string& cell = r.cells.back();
    if (const char* fault = pastlimits(bytes, r.cells.size())) {
      s.fault = fault;
      s.faultline = r.line;
      return false;
    }
    if (ch == EOF) break;
    if (ch == '\n' || ch == '\r') {
      endline(s, ch);
      break;
    }
    if (ch == separator) {
      ch = nextbyte(s);
      if (blanks) {
        // A run of blanks is one separator, and blanks before the line end separate nothing.
        while (ch == ' ')
          ch = nextbyte(s);
        if (ch == '\n' || ch == '\r' || ch == EOF) continue;
      }
      r.cells.emplace_back();
      continue;
    }
    if (ch == '"' && quoting && cell.empty()) {
      ch = readquoted(s, r, cell, bytes);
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

tablecontent contentof(const char* bytes, std::size_t n) {
  const auto starts = [&](std::size_t at, const char* mark) {
    const std::size_t m = std::strlen(mark);
    return n >= at + m && std::memcmp(bytes + at, mark, m) == 0;
  };
  if (n >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
      static_cast<unsigned char>(bytes[1]) == 0x8b)
    return tablecontent::gzip;
  if (starts(0, "SIMPLE  =")) return tablecontent::fits;
  if (starts(0, "# %ECSV")) return tablecontent::ecsv;
  std::size_t at = starts(0, "\xef\xbb\xbf") ? 3 : 0;
  while (at < n &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  if (starts(at, "<?xml") || starts(at, "<VOTABLE")) return tablecontent::xml;
  return tablecontent::text;
}

bool istablecontent(const std::string& path) {
  struct stat st = {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  char head[512];
  const std::size_t n = std::fread(head, 1, sizeof head, fp);
  std::fclose(fp);
  return contentof(head, n) != tablecontent::text;
}

bool opentablestream(const std::string& path, tablestream& s, std::string& message) {
#ifdef QUELMAR_FORMATS
  return openformat(path, s, message);
#else
  // A build without the format libraries reads CSV and TSV, and says so of the others.
  s.fp = std::fopen(path.c_str(), "rb");
  if (s.fp == nullptr) {
    message = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  s.format = tableformatof(path);
  if (!istablecontent(path)) return true;
  {
    std::fclose(s.fp);
    s.fp = nullptr;
    message = path + ": this build reads tables as CSV or TSV text only";
    return false;
  }
  return true;
#endif
}

bool checkcolumns(tablestream& s, tablelayout& layout, std::string& message) {
#ifdef QUELMAR_FORMATS
  if (s.reader != nullptr) return formatcolumns(s, layout, message);
#endif
  (void)s, (void)layout, (void)message;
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
