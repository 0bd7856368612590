// Opening a table file whatever its format: "FILE.fits[N]" taken apart, the first bytes read to
// tell gzip, FITS, VOTable, ECSV and CSV apart (a name's suffix only where the content cannot be
// looked at first), gzip data decompressed as it is read (zlib loaded as the first gzip file is
// opened, libraries.h), and the format's reader started.
// Compiled only where the build has the format libraries (QUELMAR_FORMATS); elsewhere
// (a build that compiles the sources without those libraries, as the Python module does) it is
// empty.
#ifdef QUELMAR_FORMATS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "catalogue/formats/formats.h"
#include "catalogue/formats/libraries.h"
#include "output/output.h"
#include "runs/runs.h"

namespace quelmar {

// gzip data being decompressed for a stream: its first bytes, read to tell the format inside,
// are handed out again before the rest.
struct gzipsource {
  zlib z = {};  // the functions of the loaded library
  gzFile gz = nullptr;
  std::string head;
  std::size_t at = 0;
  bool failed = false;  // the data ended early or is damaged
  bool truncated = false;
  std::string why;  // zlib's words for it
  ~gzipsource() {
    if (gz != nullptr) z.close(gz);
  }
};

namespace {

// Bytes read to tell a format: a FITS header block.
constexpr std::size_t headbytes = 2880;

// Reads up to n decompressed bytes into buf; -1 when the data is truncated or damaged.
long gzipbytes(gzipsource& g, char* buf, std::size_t n) {
  const int got = g.z.read(g.gz, buf, static_cast<unsigned>(n));
  if (got > 0) return got;
  // The end of the data, or its fault: gzread gives 0 for data cut short (Z_BUF_ERROR).
  int code = Z_OK;
  const char* text = g.z.error(g.gz, &code);
  if (got == 0 && code == Z_OK) return 0;
  g.failed = true;
  g.truncated = code == Z_BUF_ERROR;
  g.why = text != nullptr ? text : "";
  return -1;
}

// The stream functions of a FILE onto gzip data (fopencookie): the cookie is a shared owner.
ssize_t gzipread(void* cookie, char* buf, std::size_t size) {
  gzipsource& g = **static_cast<std::shared_ptr<gzipsource>*>(cookie);
  if (g.at < g.head.size()) {
    const std::size_t n = std::min(size, g.head.size() - g.at);
    std::memcpy(buf, g.head.data() + g.at, n);
    g.at += n;
    if (g.at == g.head.size()) std::string().swap(g.head);
    return static_cast<ssize_t>(n);
  }
  if (g.failed) {
    errno = EIO;
    return -1;
  }
  const long got = gzipbytes(g, buf, std::min<std::size_t>(size, 1u << 30));
  if (got < 0) errno = EIO;
  return got;
}

int gzipclose(void* cookie) {
  delete static_cast<std::shared_ptr<gzipsource>*>(cookie);
  return 0;
}

const cookie_io_functions_t gzipfunctions = {gzipread, nullptr, nullptr, gzipclose};

bool endswith(const std::string& s, const char* end) {
  const std::size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// The format a name's suffix promises, for content that cannot be looked at first (a pipe)
// and to refuse a file whose content breaks the promise.
tablecontent promised(const std::string& lowername) {
  if (endswith(lowername, ".fits") || endswith(lowername, ".fit") || endswith(lowername, ".fts"))
    return tablecontent::fits;
  if (endswith(lowername, ".vot") || endswith(lowername, ".xml")) return tablecontent::xml;
  if (endswith(lowername, ".ecsv")) return tablecontent::ecsv;
  return tablecontent::text;
}

const char* formatname(tablecontent c) {
  switch (c) {
    case tablecontent::gzip:
      return "gzip data";
    case tablecontent::fits:
      return "a FITS file";
    case tablecontent::xml:
      return "a VOTable";
    case tablecontent::ecsv:
      return "an ECSV table";
    case tablecontent::text:
      break;
  }
  return "text";
}

// What a promised format's content begins with, for the message that it does not.
const char* promisedstart(tablecontent c) {
  switch (c) {
    case tablecontent::gzip:
      return "the bytes 1f 8b";
    case tablecontent::fits:
      return "\"SIMPLE  =\"";
    case tablecontent::xml:
      return "\"<?xml\" or \"<VOTABLE\"";
    case tablecontent::ecsv:
      return "\"# %ECSV\"";
    case tablecontent::text:
      break;
  }
  return "text";
}

// Splits "FILE[N]" into the file and HDU N when FILE is there and "FILE[N]" is not.
void splithdu(const std::string& path, std::string& file, long& hdu) {
  file = path;
  hdu = -1;
  if (path.empty() || path.back() != ']') return;
  const std::size_t open = path.rfind('[');
  if (open == std::string::npos || open == 0) return;
  const std::string digits = path.substr(open + 1, path.size() - open - 2);
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return;
  struct stat st = {};
  const std::string base = path.substr(0, open);
  if (stat(path.c_str(), &st) == 0 || stat(base.c_str(), &st) != 0) return;
  file = base;
  hdu = std::stol(digits);
}

}  // namespace

std::string shown(const std::string& text) {
  std::string s = excerpt(text);
  for (char& ch : s) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) ch = '?';
  }
  return s;
}

void appendnumber(std::string& out, double v) {
  char buf[40];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void appendnumber(std::string& out, float v) {
  char buf[40];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void appendnumber(std::string& out, long long v) {
  char buf[24];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void appendnumber(std::string& out, unsigned long long v) {
  char buf[24];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

namespace {

// Puts a gzip stream between the table's file s.fp and its reader, and reads its first bytes
// for what they hold (content); "" when it opened, else why not.
std::string opengzip(const std::string& path, tablestream& s, formatreader& reader,
                     tablecontent& content) {
  auto g = std::make_shared<gzipsource>();
  std::string why;
  if (!loadzlib(g->z, why)) return path + ": " + why;
  const int fd = dup(fileno(s.fp));
  g->gz = fd < 0 ? nullptr : g->z.dopen(fd, "rb");
  if (g->gz == nullptr) {
    if (fd >= 0) close(fd);
    return path + ": cannot be read: " + std::strerror(errno != 0 ? errno : ENOMEM);
  }
  g->z.buffer(g->gz, 1u << 16);
  g->head.resize(headbytes);
  long got = 0;
  while (static_cast<std::size_t>(got) < headbytes) {
    const long n = gzipbytes(*g, &g->head[static_cast<std::size_t>(got)],
                             headbytes - static_cast<std::size_t>(got));
    if (n <= 0) break;
    got += n;
  }
  if (g->failed)
    return path + ": " +
           (g->truncated ? std::string("the gzip data ends early: the file is truncated")
                         : "the gzip data is damaged (" + shown(g->why) + ")");
  g->head.resize(static_cast<std::size_t>(got));
  content = contentof(g->head.data(), g->head.size());
  if (content == tablecontent::gzip || content == tablecontent::fits)
    return path + ": " + formatname(content) +
           " inside gzip data: decompress it first (gunzip), it is read in place";
  std::fclose(s.fp);
  s.fp = fopencookie(new std::shared_ptr<gzipsource>(g), "r", gzipfunctions);
  if (s.fp == nullptr) return path + ": cannot be read: " + std::strerror(errno);
  setvbuf(s.fp, nullptr, _IOFBF, 1u << 16);
  reader.gzip = g;
  return std::string();
}

}  // namespace

bool openformat(const std::string& path, tablestream& s, std::string& message) {
  std::string file;
  long hdu = -1;
  splithdu(path, file, hdu);
  s.fp = std::fopen(file.c_str(), "rb");
  if (s.fp == nullptr) {
    message = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  const auto fail = [&](const std::string& why) {
    if (s.fp != nullptr) std::fclose(s.fp);
    s.fp = nullptr;
    s.reader.reset();
    message = why;
    return false;
  };
  std::string name = lowercase(file);
  const bool gzipname = endswith(name, ".gz");
  if (gzipname) name.resize(name.size() - 3);
  // A regular file's first bytes are read in place; a pipe's cannot be put back, so there
  // the name tells.
  struct stat st = {};
  const bool regular = fstat(fileno(s.fp), &st) == 0 && S_ISREG(st.st_mode);
  tablecontent content = gzipname ? tablecontent::gzip : promised(name);
  if (regular) {
    char head[headbytes];
    const ssize_t n = pread(fileno(s.fp), head, sizeof head, 0);
    if (n < 0) return fail(path + ": cannot be read: " + std::strerror(errno));
    content = contentof(head, static_cast<std::size_t>(n));
    if (gzipname && content != tablecontent::gzip)
      return fail(path + ": not gzip data: a name ending in .gz needs " +
                  promisedstart(tablecontent::gzip) + " first");
  }
  auto reader = std::make_shared<formatreader>();
  reader->file = path;
  if (content == tablecontent::gzip) {
    const std::string why = opengzip(path, s, *reader, content);
    if (!why.empty()) return fail(why);
  }
  const tablecontent expected = promised(name);
  if (expected != tablecontent::text && content != expected)
    return fail(path + ": not " + formatname(expected) + ": it does not begin with " +
                promisedstart(expected));
  if (hdu >= 0 && content != tablecontent::fits)
    return fail(path + ": [" + std::to_string(hdu) +
                "] chooses an HDU of a FITS file, and this is not one");
  s.format = endswith(name, ".tsv") ? tableformat::tsv : tableformat::csv;
  bool opened = true;
  switch (content) {
    case tablecontent::text:
      // Plain CSV or TSV is read as it always was; gzipped, through the reader.
      if (reader->gzip == nullptr) return true;
      break;
    case tablecontent::ecsv:
      opened = openecsv(*reader, s, message);
      break;
    case tablecontent::xml:
      opened = openvotable(*reader, s, message);
      break;
    case tablecontent::fits:
      if (!regular) return fail(path + ": a FITS file is read in place: give a regular file");
      opened = openfits(*reader, file, hdu, s, message);
      break;
    case tablecontent::gzip:
      break;
  }
  if (!opened) {
    std::fclose(s.fp);
    s.fp = nullptr;
    return false;
  }
  s.reader = reader;
  return true;
}

namespace {

// A number's text times 10^exponent, exactly as decimal text: the exponent it carries changed.
std::string scaled(const std::string& cell, int exponent) {
  const std::size_t from = cell.find_first_not_of(" \t");
  const std::size_t to = cell.find_last_not_of(" \t\r");
  if (from == std::string::npos) return cell;
  const std::string text = cell.substr(from, to + 1 - from);
  double v = 0;
  if (!cellnumber(text, v)) return cell;
  const std::size_t e = text.find_first_of("eE");
  long carried = 0;
  if (e != std::string::npos) {
    const char* digits = text.data() + e + 1;
    if (*digits == '+') ++digits;
    std::from_chars(digits, text.data() + text.size(), carried);
  }
  return text.substr(0, e) + "e" + std::to_string(carried + exponent);
}

}  // namespace

bool formatrecord(tablestream& s, tablerecord& r) {
  formatreader& f = *s.reader;
  const bool got = f.next ? f.next(s, r) : readtextrecord(s, r);
  if (f.gzip != nullptr && f.gzip->failed) {
    // Stopped by the gzip data, not by the table: the rows so far are not the table's.
    s.error = 0;
    s.fault = f.gzip->truncated ? "the gzip data ends early: the file is truncated"
                                : "the gzip data is damaged (" + shown(f.gzip->why) + ")";
    s.faultline = s.line;
    return false;
  }
  if (!got) return false;
  if (!f.headerread) {
    f.headerread = true;
    return true;
  }
  if (f.scaledcolumn >= 0 && static_cast<std::size_t>(f.scaledcolumn) < r.cells.size()) {
    std::string& cell = r.cells[static_cast<std::size_t>(f.scaledcolumn)];
    cell = scaled(cell, f.scaleexponent);
  }
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
