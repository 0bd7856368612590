// VOTables through expat, parsed a buffer at a time and suspended at each row, so that memory
// stays that of a row and a buffer however long the table is: the first TABLE's FIELDs give
// the header (names, types, units, null values), its TABLEDATA rows their cells as written,
// BINARY and BINARY2 rows (base64) their values as a CSV would hold them. expat is loaded as the
// first VOTable is opened (libraries.h).
// Compiled only where the build has the format libraries (QUELMAR_FORMATS); elsewhere
// (a build that compiles the sources without those libraries, as the Python module does) it is
// empty.
#ifdef QUELMAR_FORMATS
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/formats/formats.h"
#include "catalogue/formats/libraries.h"

namespace quelmar {

namespace {

// What a BINARY value is, by the FIELD's datatype.
enum class votvalue {
  boolean,
  bit,
  unsignedbyte,
  shortint,
  integer,
  longint,
  character,
  unicode,
  single,
  real,
  singlecomplex,
  realcomplex,
  unknown
};

struct votfield {
  std::string name, datatype, arraysize, unit, null;
  long line = 0;
  votvalue value = votvalue::unknown;
  std::size_t bytes = 1;  // of one element
  long long count = 1;    // elements of a fixed-size value
  bool variable = false;  // its element count comes before it
  bool hasnull = false;
  long long nullvalue = 0;  // an integer field's null
};

struct votable {
  expat x = {};  // the functions of the loaded library
  XML_Parser parser = nullptr;
  std::string file;
  bool root = false, intable = false, infield = false, indata = false, done = false;
  bool headerready = false, headergiven = false, started = false, eof = false;
  int binary = 0;  // 1 or 2 inside BINARY or BINARY2's STREAM, 0 elsewhere
  std::vector<votfield> fields;
  std::vector<formatcolumn>* columns = nullptr;
  std::deque<tablerecord> ready;
  tablerecord current;
  bool intd = false;
  std::string text;
  std::size_t rowbytes = 0;
  long rows = 0;
  // The base64 stream being decoded and the bytes of the rows not yet complete.
  unsigned quad = 0;
  int quadbits = 0;
  std::string bytes;
  std::size_t at = 0;
  std::string fault;
  long faultline = 0;
  ~votable() {
    if (parser != nullptr) x.ParserFree(parser);
  }
};

const char* localname(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

const char* attribute(const char** attrs, const char* name) {
  for (int i = 0; attrs[i] != nullptr; i += 2) {
    if (std::strcmp(localname(attrs[i]), name) == 0) return attrs[i + 1];
  }
  return nullptr;
}

void stop(votable& v, const std::string& why) {
  if (v.fault.empty()) {
    v.fault = why;
    v.faultline = static_cast<long>(v.x.GetCurrentLineNumber(v.parser));
  }
  v.x.StopParser(v.parser, XML_FALSE);
}

void suspend(votable& v) {
  XML_ParsingStatus status;
  v.x.GetParsingStatus(v.parser, &status);
  if (status.parsing == XML_PARSING) v.x.StopParser(v.parser, XML_TRUE);
}

// The FIELD's type: its BINARY element, its size and count, its kind for the column checks.
void typefield(votfield& f, formatcolumn& c) {
  struct known {
    const char* name;
    votvalue value;
    std::size_t bytes;
    columnkind kind;
  };
  static constexpr known types[] = {
      {"boolean", votvalue::boolean, 1, columnkind::boolean},
      {"bit", votvalue::bit, 1, columnkind::other},
      {"unsignedByte", votvalue::unsignedbyte, 1, columnkind::integer},
      {"short", votvalue::shortint, 2, columnkind::integer},
      {"int", votvalue::integer, 4, columnkind::integer},
      {"long", votvalue::longint, 8, columnkind::integer},
      {"char", votvalue::character, 1, columnkind::text},
      {"unicodeChar", votvalue::unicode, 2, columnkind::text},
      {"float", votvalue::single, 4, columnkind::real},
      {"double", votvalue::real, 8, columnkind::real},
      {"floatComplex", votvalue::singlecomplex, 8, columnkind::other},
      {"doubleComplex", votvalue::realcomplex, 16, columnkind::other},
  };
  c.kind = columnkind::other;
  for (const known& k : types) {
    if (f.datatype != k.name) continue;
    f.value = k.value;
    f.bytes = k.bytes;
    c.kind = k.kind;
  }
  // arraysize: "N", "NxM", "*", "N*", "NxM*": fixed counts multiply, a star makes it variable.
  f.count = 1;
  std::size_t i = 0;
  while (i < f.arraysize.size()) {
    if (f.arraysize[i] == '*') {
      f.variable = true;
      break;
    }
    long long n = 0;
    while (i < f.arraysize.size() && f.arraysize[i] >= '0' && f.arraysize[i] <= '9' &&
           n < (1ll << 40))
      n = n * 10 + (f.arraysize[i++] - '0');
    if (i < f.arraysize.size() && f.arraysize[i] == '*') {
      f.variable = true;
      break;
    }
    // Held at 2^40 however many dimensions multiply: a count past any record's bytes is refused
    // further on like any other too large.
    const long long most = 1ll << 40;
    f.count = n > 0 && f.count > most / n ? most : f.count * (n > 0 ? n : 1);
    if (i < f.arraysize.size()) ++i;  // the 'x' between dimensions
  }
  if (f.value == votvalue::bit) {
    f.bytes = static_cast<std::size_t>((f.count + 7) / 8);
  }
  c.array = c.kind != columnkind::text && (f.variable || f.count > 1);
  if (!f.null.empty() && c.kind == columnkind::integer) {
    char* end = nullptr;
    f.nullvalue = std::strtoll(f.null.c_str(), &end, 10);
    f.hasnull = end != f.null.c_str() && *end == '\0';
  }
}

void makeheader(votable& v) {
  v.headerready = true;
  v.current.cells.clear();
  v.current.line = 1;
  for (std::size_t k = 0; k < v.fields.size(); ++k) {
    votfield& f = v.fields[k];
    formatcolumn c;
    c.unit = f.unit;
    c.type = "datatype '" + f.datatype + "'" +
             (f.arraysize.empty() ? "" : ", arraysize '" + f.arraysize + "'");
    c.place = v.file + ":" + std::to_string(f.line) + ": FIELD " + std::to_string(k + 1);
    typefield(f, c);
    v.columns->push_back(c);
    v.current.cells.push_back(f.name);
  }
  v.ready.push_back(v.current);
}

void onstart(void* data, const char* qname, const char** attrs) {
  votable& v = *static_cast<votable*>(data);
  const char* name = localname(qname);
  if (!v.root) {
    if (std::strcmp(name, "VOTABLE") != 0)
      return stop(v, std::string("not a VOTable: its root element is <") + shown(qname) + ">");
    v.root = true;
    return;
  }
  if (std::strcmp(name, "TABLE") == 0) {
    if (v.intable) return stop(v, "a TABLE inside a TABLE: a VOTable's tables do not nest");
    v.intable = true;
    return;
  }
  if (!v.intable) return;
  if (std::strcmp(name, "FIELD") == 0 && !v.indata) {
    if (v.fields.size() >= mostcolumns)
      return stop(v, "the table has more than 1,048,576 FIELDs, the most a table may have");
    votfield f;
    const char* n = attribute(attrs, "name");
    if (n == nullptr) n = attribute(attrs, "ID");
    f.name = n != nullptr ? n : "";
    const char* type = attribute(attrs, "datatype");
    f.datatype = type != nullptr ? type : "";
    const char* size = attribute(attrs, "arraysize");
    f.arraysize = size != nullptr ? size : "";
    const char* unit = attribute(attrs, "unit");
    f.unit = unit != nullptr ? unit : "";
    f.line = static_cast<long>(v.x.GetCurrentLineNumber(v.parser));
    v.fields.push_back(f);
    v.infield = true;
  } else if (std::strcmp(name, "VALUES") == 0 && v.infield) {
    const char* null = attribute(attrs, "null");
    if (null != nullptr) v.fields.back().null = null;
  } else if (std::strcmp(name, "DATA") == 0) {
    v.indata = true;
    if (!v.headerready) {
      makeheader(v);
      suspend(v);
    }
  } else if (std::strcmp(name, "FITS") == 0 && v.indata) {
    stop(v, "the table's data are a FITS file (FITS serialisation): read that file itself");
  } else if ((std::strcmp(name, "BINARY") == 0 || std::strcmp(name, "BINARY2") == 0) && v.indata) {
    v.binary = name[6] == '2' ? -2 : -1;  // inside, waiting for its STREAM
  } else if (std::strcmp(name, "STREAM") == 0 && v.binary != 0) {
    if (attribute(attrs, "href") != nullptr)
      return stop(v, "the STREAM's data lie elsewhere (href): only data inside the file is read");
    const char* encoding = attribute(attrs, "encoding");
    if (encoding == nullptr || std::strcmp(encoding, "base64") != 0)
      return stop(v, "the STREAM is not base64: only base64 streams are read");
    v.binary = -v.binary;
  } else if (!v.indata) {
    return;  // rows belong in DATA, after the FIELDs
  } else if (std::strcmp(name, "TR") == 0) {
    v.current.cells.clear();
    v.current.problem.clear();
    v.rowbytes = 0;
  } else if (std::strcmp(name, "TD") == 0) {
    if (v.current.cells.size() >= mostcolumns)
      return stop(v, "a row has more than 1,048,576 cells, the most a table may have");
    v.intd = true;
    v.text.clear();
  }
}

// A TABLEDATA cell as a CSV would hold it: a number's blanks dropped, its null value and NaN
// empty.
void finishcell(votable& v) {
  const std::size_t k = v.current.cells.size();
  std::string cell = std::move(v.text);
  v.text = std::string();
  if (k < v.fields.size() && k < v.columns->size()) {
    const votfield& f = v.fields[k];
    const formatcolumn& c = (*v.columns)[k];
    if (c.kind == columnkind::integer || c.kind == columnkind::real ||
        c.kind == columnkind::boolean) {
      const std::size_t from = cell.find_first_not_of(" \t\r\n");
      cell = from == std::string::npos
                 ? std::string()
                 : cell.substr(from, cell.find_last_not_of(" \t\r\n") + 1 - from);
      if (!c.array &&
          ((!f.null.empty() && cell == f.null) ||
           (c.kind == columnkind::real && (cell == "NaN" || cell == "nan" || cell == "NAN"))))
        cell.clear();
    }
  }
  v.current.cells.push_back(std::move(cell));
}

void finishrow(votable& v) {
  ++v.rows;
  v.current.line = v.rows + 1;
  v.ready.push_back(std::move(v.current));
  v.current = tablerecord();
}

void onend(void* data, const char* qname) {
  votable& v = *static_cast<votable*>(data);
  const char* name = localname(qname);
  if (!v.intable) return;
  if (std::strcmp(name, "TD") == 0 && v.intd) {
    v.intd = false;
    finishcell(v);
  } else if (!v.indata) {
    return;  // rows belong in DATA, after the FIELDs
  } else if (std::strcmp(name, "TR") == 0) {
    finishrow(v);
    suspend(v);
  } else if (std::strcmp(name, "FIELD") == 0) {
    v.infield = false;
  } else if (std::strcmp(name, "STREAM") == 0) {
    if (v.binary > 0 && v.at < v.bytes.size())
      return stop(v, "the STREAM ends inside a row: its data is cut short");
    v.binary = 0;
  } else if (std::strcmp(name, "TABLE") == 0) {
    if (!v.headerready) makeheader(v);
    v.done = true;
    suspend(v);
  }
}

std::uint64_t bigendian(const unsigned char* p, std::size_t n) {
  std::uint64_t x = 0;
  for (std::size_t i = 0; i < n; ++i)
    x = x << 8 | p[i];
  return x;
}

// One element of a BINARY value as text; false for a null scalar.
bool appendelement(std::string& out, const votfield& f, const unsigned char* p, bool scalar) {
  switch (f.value) {
    case votvalue::boolean: {
      const char ch = static_cast<char>(p[0]);
      if (ch == 'T' || ch == 't' || ch == '1') {
        out += "True";
      } else if (ch == 'F' || ch == 'f' || ch == '0') {
        out += "False";
      } else {
        return false;
      }
      return true;
    }
    case votvalue::unsignedbyte:
    case votvalue::shortint:
    case votvalue::integer:
    case votvalue::longint: {
      const std::uint64_t raw = bigendian(p, f.bytes);
      long long x = 0;
      if (f.value == votvalue::unsignedbyte) {
        x = static_cast<long long>(raw);
      } else {
        // Two's complement of the field's width.
        const unsigned bits = static_cast<unsigned>(f.bytes * 8);
        x = bits == 64
                ? static_cast<long long>(raw)
                : static_cast<long long>(raw) - ((raw >> (bits - 1)) != 0 ? (1ll << bits) : 0);
      }
      if (scalar && f.hasnull && x == f.nullvalue) return false;
      appendnumber(out, x);
      return true;
    }
    case votvalue::single: {
      const std::uint32_t raw = static_cast<std::uint32_t>(bigendian(p, 4));
      float x = 0;
      std::memcpy(&x, &raw, 4);
      if (std::isnan(x)) {
        if (scalar) return false;
        out += "nan";
      } else {
        appendnumber(out, x);
      }
      return true;
    }
    case votvalue::real: {
      const std::uint64_t raw = bigendian(p, 8);
      double x = 0;
      std::memcpy(&x, &raw, 8);
      if (std::isnan(x)) {
        if (scalar) return false;
        out += "nan";
      } else {
        appendnumber(out, x);
      }
      return true;
    }
    default:
      return true;
  }
}

// A whole BINARY value (count elements at p) as a cell.
void appendvalue(std::string& cell, const votfield& f, const unsigned char* p, long long count) {
  if (f.value == votvalue::character) {
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(count) && p[n] != 0)
      ++n;
    cell.assign(reinterpret_cast<const char*>(p), n);
    return;
  }
  if (f.value == votvalue::unicode) {
    for (long long i = 0; i < count; ++i) {
      const unsigned u = static_cast<unsigned>(p[2 * i] << 8 | p[2 * i + 1]);
      if (u == 0) break;
      if (u < 0x80) {
        cell += static_cast<char>(u);
      } else if (u < 0x800) {
        cell += static_cast<char>(0xc0 | u >> 6);
        cell += static_cast<char>(0x80 | (u & 0x3f));
      } else {
        cell += static_cast<char>(0xe0 | u >> 12);
        cell += static_cast<char>(0x80 | (u >> 6 & 0x3f));
        cell += static_cast<char>(0x80 | (u & 0x3f));
      }
    }
    return;
  }
  if (f.value == votvalue::bit) {
    for (long long i = 0; i < count; ++i) {
      if (i > 0) cell += ' ';
      cell += (p[i / 8] >> (7 - i % 8) & 1) != 0 ? '1' : '0';
    }
    return;
  }
  const bool scalar = count == 1 && !f.variable;
  const bool complexvalue = f.value == votvalue::singlecomplex || f.value == votvalue::realcomplex;
  const std::size_t part = complexvalue ? f.bytes / 2 : f.bytes;
  votfield partfield = f;
  partfield.value = f.value == votvalue::singlecomplex ? votvalue::single
                    : f.value == votvalue::realcomplex ? votvalue::real
                                                       : f.value;
  partfield.bytes = part;
  for (long long i = 0; i < count * (complexvalue ? 2 : 1); ++i) {
    if (i > 0) cell += ' ';
    if (!appendelement(cell, partfield, p + static_cast<std::size_t>(i) * part,
                       scalar && !complexvalue)) {
      cell.clear();
      return;
    }
  }
}

// Takes every whole row from the decoded bytes; false (having stopped the parser) at a row
// past the limits.
bool takerows(votable& v) {
  const std::size_t nfields = v.fields.size();
  const std::size_t maskbytes = v.binary == 2 ? (nfields + 7) / 8 : 0;
  for (;;) {
    std::size_t p = v.at;
    const auto have = [&](std::size_t n) { return v.bytes.size() - p >= n; };
    if (!have(maskbytes) || nfields == 0) break;
    const unsigned char* base = reinterpret_cast<const unsigned char*>(v.bytes.data());
    const std::size_t mask = p;
    p += maskbytes;
    // First the row's extent, so that a row cut between buffers waits for the rest.
    std::vector<std::pair<std::size_t, long long>> spans(nfields);
    bool whole = true;
    for (std::size_t k = 0; k < nfields && whole; ++k) {
      const votfield& f = v.fields[k];
      long long count = f.count;
      if (f.variable) {
        if (!have(4)) {
          whole = false;
          break;
        }
        count = static_cast<long long>(bigendian(base + p, 4)) * f.count;
        p += 4;
      }
      const std::uint64_t size = f.value == votvalue::bit
                                     ? static_cast<std::uint64_t>((count + 7) / 8)
                                     : static_cast<std::uint64_t>(count) * f.bytes;
      if (size > mostrecordbytes || p - v.at + size > mostrecordbytes) {
        stop(v, "a row of the STREAM is longer than 16 MB, the most a row may hold");
        return false;
      }
      if (!have(static_cast<std::size_t>(size))) {
        whole = false;
        break;
      }
      spans[k] = {p, count};
      p += static_cast<std::size_t>(size);
    }
    if (!whole) break;
    v.current.cells.assign(nfields, std::string());
    for (std::size_t k = 0; k < nfields; ++k) {
      const bool null = maskbytes > 0 && (base[mask + k / 8] >> (7 - k % 8) & 1) != 0;
      if (!null)
        appendvalue(v.current.cells[k], v.fields[k], base + spans[k].first, spans[k].second);
    }
    finishrow(v);
    v.at = p;
  }
  if (v.at > (1u << 16) || v.at == v.bytes.size()) {
    v.bytes.erase(0, v.at);
    v.at = 0;
  }
  return true;
}

// The value of a base64 digit, -1 for any other character.
int base64value(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
  if (ch >= '0' && ch <= '9') return ch - '0' + 52;
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return -1;
}

void ontext(void* data, const char* s, int len) {
  votable& v = *static_cast<votable*>(data);
  if (v.intd) {
    v.rowbytes += static_cast<std::size_t>(len);
    if (v.rowbytes > mostrecordbytes)
      return stop(v, "a row is longer than 16 MB (16,777,216 bytes), the most a row may hold");
    v.text.append(s, static_cast<std::size_t>(len));
    return;
  }
  if (v.binary <= 0) return;
  const std::size_t before = v.rows;
  for (int i = 0; i < len; ++i) {
    const int value = base64value(static_cast<unsigned char>(s[i]));
    if (value < 0) {
      if (s[i] == '=') v.quadbits = 0;  // padding ends a group
      continue;
    }
    v.quad = v.quad << 6 | static_cast<unsigned>(value);
    v.quadbits += 6;
    if (v.quadbits >= 8) {
      v.quadbits -= 8;
      v.bytes += static_cast<char>(v.quad >> v.quadbits & 0xff);
    }
  }
  if (takerows(v) && v.rows > static_cast<long>(before)) suspend(v);
}

// Parses on until a record is ready, the table ends or a fault stops it.
void pump(votable& v, std::FILE* fp) {
  while (v.ready.empty() && !v.done && v.fault.empty()) {
    XML_ParsingStatus status;
    v.x.GetParsingStatus(v.parser, &status);
    enum XML_Status result;
    if (status.parsing == XML_SUSPENDED) {
      result = v.x.ResumeParser(v.parser);
    } else if (v.eof) {
      if (v.fault.empty()) {
        v.fault = v.root ? "the VOTable has no TABLE" : "not a VOTable: it has no VOTABLE element";
        v.faultline = static_cast<long>(v.x.GetCurrentLineNumber(v.parser));
      }
      return;
    } else {
      const int chunk = 1 << 16;
      void* buffer = v.x.GetBuffer(v.parser, chunk);
      if (buffer == nullptr) {
        v.fault = "out of memory";
        return;
      }
      const std::size_t n = std::fread(buffer, 1, chunk, fp);
      if (n < static_cast<std::size_t>(chunk)) v.eof = true;
      result = v.x.ParseBuffer(v.parser, static_cast<int>(n), v.eof ? XML_TRUE : XML_FALSE);
    }
    if (result == XML_STATUS_ERROR && v.fault.empty()) {
      v.fault = std::string("not well formed XML: ") + v.x.ErrorString(v.x.GetErrorCode(v.parser));
      v.faultline = static_cast<long>(v.x.GetCurrentLineNumber(v.parser));
    }
  }
}

bool nextrecord(votable& v, tablestream& s, tablerecord& r) {
  pump(v, s.fp);
  if (!v.ready.empty()) {
    r = std::move(v.ready.front());
    v.ready.pop_front();
    return true;
  }
  if (!v.fault.empty()) {
    s.fault = v.fault;
    s.faultline = v.faultline;
  }
  if (std::ferror(s.fp) != 0 && s.error == 0 && s.fault.empty()) s.error = EIO;
  return false;
}

}  // namespace

bool openvotable(formatreader& f, tablestream& s, std::string& message) {
  auto v = std::make_shared<votable>();
  v->file = f.file;
  v->columns = &f.columns;
  std::string why;
  if (!loadexpat(v->x, why)) {
    message = f.file + ": " + why;
    return false;
  }
  v->parser = v->x.ParserCreate(nullptr);
  if (v->parser == nullptr) {
    message = f.file + ": out of memory";
    return false;
  }
  v->x.SetUserData(v->parser, v.get());
  v->x.SetElementHandler(v->parser, onstart, onend);
  v->x.SetCharacterDataHandler(v->parser, ontext);
  pump(*v, s.fp);
  if (v->ready.empty()) {
    message = v->fault.empty() ? f.file + ": cannot be read"
                               : f.file + ":" + std::to_string(v->faultline) + ": " + v->fault;
    return false;
  }
  s.line = 1;
  f.next = [v](tablestream& st, tablerecord& r) { return nextrecord(*v, st, r); };
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
