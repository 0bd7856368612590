// FITS tables through cfitsio: the first binary or ASCII table of the file, or HDU N of
// "FILE.fits[N]" (taken apart by the reader itself: the path is opened as it is, without
// cfitsio's extended file names, so that no filter, URL or pipe is ever run). Rows are read a
// slice at a time, column by column, into buffers of a bounded size, and each cell written as
// a CSV would hold it: integers as integers, floating-point values as the shortest text that
// reads back the same, TNULL and NaN as empty cells, several values of a cell between blanks.
// cfitsio is loaded as a FITS file is opened (libraries.h), and a run that reads none loads it
// not at all. Compiled only where the build has the format libraries (QUELMAR_FORMATS);
// elsewhere (the WebAssembly builds) it is empty.
#ifdef QUELMAR_FORMATS
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "catalogue/formats/formats.h"
#include "catalogue/formats/libraries.h"

namespace quelmar {

namespace {

// What a column's cells are read as.
enum class fitsread { text, logical, integer, unsignedinteger, single, real };

struct fitscolumn {
  int number = 0;
  fitsread as = fitsread::text;
  long repeat = 1;  // values a cell (characters of a text cell)
  std::vector<long long> integers;
  std::vector<unsigned long long> unsignedintegers;
  std::vector<float> singles;
  std::vector<double> reals;
  std::vector<char> logicals;
  std::vector<char> nulls;
  std::vector<char> text;     // a slice's text cells, repeat + 1 bytes each
  std::vector<char*> starts;  // where each begins
};

// The most bytes a slice of rows takes in the buffers.
constexpr long long slicebytes = 8ll << 20;

struct fitstable {
  cfitsio lib = {};  // the functions of the loaded library
  fitsfile* fp = nullptr;
  std::string where;  // "FILE: HDU N", for messages
  long long rows = 0;
  long long next = 1;  // the next row to hand on, from 1
  long long slicefirst = 1, slicerows = 0, sliceof = 1;
  std::vector<fitscolumn> columns;
  tablerecord header;
  bool headergiven = false;
  ~fitstable() {
    int status = 0;
    if (fp != nullptr) lib.closefile(fp, &status);
  }
};

// cfitsio's words for a status, with the first message of its error stack.
std::string fitserror(const cfitsio& lib, int status) {
  char text[FLEN_STATUS] = {};
  lib.geterrstatus(status, text);
  std::string out = text;
  char detail[FLEN_ERRMSG] = {};
  if (lib.readerrmsg(detail) != 0 && detail[0] != '\0' && out != detail)
    out += std::string(": ") + detail;
  lib.clearerrmsg();
  return shown(out);
}

// A keyword's text, "" when it is not there.
std::string keyword(const fitstable& t, const std::string& name) {
  char value[FLEN_VALUE] = {};
  int status = 0;
  if (t.lib.readkey(t.fp, TSTRING, name.c_str(), value, nullptr, &status) != 0) {
    t.lib.clearerrmsg();
    return std::string();
  }
  return value;
}

// Reads the slice of rows that holds row t.next into the columns' buffers.
bool readslice(fitstable& t, tablestream& s) {
  t.slicefirst = t.next;
  t.slicerows = std::min(t.sliceof, t.rows - t.next + 1);
  const long long n = t.slicerows;
  for (fitscolumn& c : t.columns) {
    int status = 0, anynull = 0;
    const long long values = n * c.repeat;
    c.nulls.assign(static_cast<std::size_t>(values), 0);
    switch (c.as) {
      case fitsread::text: {
        c.text.assign(static_cast<std::size_t>(n * (c.repeat + 1)), '\0');
        c.starts.resize(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i)
          c.starts[static_cast<std::size_t>(i)] =
              &c.text[static_cast<std::size_t>(i * (c.repeat + 1))];
        char empty[] = "";
        t.lib.readcolstr(t.fp, c.number, t.slicefirst, 1, n, empty, c.starts.data(), &anynull,
                         &status);
        break;
      }
      case fitsread::logical:
        c.logicals.resize(static_cast<std::size_t>(values));
        t.lib.readcolnull(t.fp, TLOGICAL, c.number, t.slicefirst, 1, values, c.logicals.data(),
                          c.nulls.data(), &anynull, &status);
        break;
      case fitsread::integer:
        c.integers.resize(static_cast<std::size_t>(values));
        t.lib.readcolnull(t.fp, TLONGLONG, c.number, t.slicefirst, 1, values, c.integers.data(),
                          c.nulls.data(), &anynull, &status);
        break;
      case fitsread::unsignedinteger:
        c.unsignedintegers.resize(static_cast<std::size_t>(values));
        t.lib.readcolnull(t.fp, TULONGLONG, c.number, t.slicefirst, 1, values,
                          c.unsignedintegers.data(), c.nulls.data(), &anynull, &status);
        break;
      case fitsread::single:
        c.singles.resize(static_cast<std::size_t>(values));
        // Without cfitsio's null check, which reads a negative zero and a subnormal as 0: NaN
        // is told here.
        t.lib.readcol(t.fp, TFLOAT, c.number, t.slicefirst, 1, values, nullptr, c.singles.data(),
                      &anynull, &status);
        for (std::size_t i = 0; i < c.singles.size(); ++i)
          c.nulls[i] = std::isnan(c.singles[i]) ? 1 : 0;
        break;
      case fitsread::real:
        c.reals.resize(static_cast<std::size_t>(values));
        t.lib.readcol(t.fp, TDOUBLE, c.number, t.slicefirst, 1, values, nullptr, c.reals.data(),
                      &anynull, &status);
        for (std::size_t i = 0; i < c.reals.size(); ++i)
          c.nulls[i] = std::isnan(c.reals[i]) ? 1 : 0;
        break;
    }
    if (status != 0) {
      s.fault = t.where + ", column " + std::to_string(c.number) + ", rows " +
                std::to_string(t.slicefirst) + " to " + std::to_string(t.slicefirst + n - 1) +
                ": cannot be read (" + fitserror(t.lib, status) + ")";
      s.faultline = t.slicefirst + 1;
      return false;
    }
  }
  return true;
}

// Writes value i of column c (of the slice) to out; false for a null value.
bool appendvalue(std::string& out, const fitscolumn& c, std::size_t i) {
  if (c.nulls[i] != 0) return false;
  switch (c.as) {
    case fitsread::logical:
      out += c.logicals[i] != 0 ? "True" : "False";
      break;
    case fitsread::integer:
      appendnumber(out, c.integers[i]);
      break;
    case fitsread::unsignedinteger:
      appendnumber(out, c.unsignedintegers[i]);
      break;
    case fitsread::single:
      appendnumber(out, c.singles[i]);
      break;
    case fitsread::real:
      appendnumber(out, c.reals[i]);
      break;
    case fitsread::text:
      break;
  }
  return true;
}

bool nextrow(fitstable& t, tablestream& s, tablerecord& r) {
  if (!t.headergiven) {
    t.headergiven = true;
    r = t.header;
    return true;
  }
  if (t.next > t.rows) return false;
  if (t.next >= t.slicefirst + t.slicerows && !readslice(t, s)) return false;
  const std::size_t row = static_cast<std::size_t>(t.next - t.slicefirst);
  r.cells.resize(t.columns.size());
  r.problem.clear();
  // A row's line is the one it would have in the same table as CSV: the header's is 1.
  r.line = t.next + 1;
  for (std::size_t k = 0; k < t.columns.size(); ++k) {
    const fitscolumn& c = t.columns[k];
    std::string& cell = r.cells[k];
    cell.clear();
    if (c.as == fitsread::text) {
      cell = c.starts[row];
      continue;
    }
    for (long v = 0; v < c.repeat; ++v) {
      const std::size_t i = row * static_cast<std::size_t>(c.repeat) + static_cast<std::size_t>(v);
      if (v > 0) cell += ' ';
      if (!appendvalue(cell, c, i) && c.repeat > 1) cell += "nan";
    }
  }
  ++t.next;
  s.line = t.next + 1;
  return true;
}

// Finds the table HDU: number hdu (0 the primary), or the first table; false with message.
bool findtable(fitstable& t, const std::string& path, long hdu, std::string& message) {
  int status = 0, type = 0, count = 0;
  t.lib.getnumhdus(t.fp, &count, &status);
  if (hdu >= 0) {
    t.where = path + "[" + std::to_string(hdu) + "]";
    if (hdu >= count) {
      message = t.where + ": the file has no HDU " + std::to_string(hdu) + " (its HDUs are 0 to " +
                std::to_string(count - 1) + ")";
      return false;
    }
    if (t.lib.movabshdu(t.fp, static_cast<int>(hdu) + 1, &type, &status) != 0) {
      message = t.where + ": its header cannot be read (" + fitserror(t.lib, status) + ")";
      return false;
    }
    if (type != BINARY_TBL && type != ASCII_TBL) {
      message = t.where + ": HDU " + std::to_string(hdu) + " is an image, not a table";
      return false;
    }
    return true;
  }
  for (int n = 1;; ++n) {
    t.where = path + "[" + std::to_string(n) + "]";
    if (t.lib.movabshdu(t.fp, n + 1, &type, &status) != 0) {
      if (status == END_OF_FILE) {
        t.lib.clearerrmsg();
        message = path + ": the file has no table, only " +
                  (n == 1 ? std::string("its primary array") : std::to_string(n) + " images");
      } else {
        message = t.where + ": its header cannot be read (" + fitserror(t.lib, status) + ")";
      }
      return false;
    }
    if (type == BINARY_TBL || type == ASCII_TBL) return true;
  }
}

// How column c of a FITS table is read, by its cfitsio type with its repeat and width: as
// text, a logical, an integer or a real; false, with the reason, for a type no cell can carry.
bool columnkindof(int type, long long repeat, long long width, const std::string& name,
                  fitscolumn& c, formatcolumn& fc, std::string& message) {
  switch (type) {
    case TSTRING:
      c.as = fitsread::text;
      fc.kind = columnkind::text;
      c.repeat = static_cast<long>(std::max<long long>(width > 0 ? repeat : 1, 1));
      break;
    case TLOGICAL:
      c.as = fitsread::logical;
      fc.kind = columnkind::boolean;
      break;
    case TBYTE:
    case TSBYTE:
    case TSHORT:
    case TUSHORT:
    case TINT:
    case TUINT:
    case TLONG:
    case TULONG:
    case TLONGLONG:
      c.as = fitsread::integer;
      fc.kind = columnkind::integer;
      break;
    case TULONGLONG:
      c.as = fitsread::unsignedinteger;
      fc.kind = columnkind::integer;
      break;
    case TFLOAT:
      c.as = fitsread::single;
      fc.kind = columnkind::real;
      break;
    case TDOUBLE:
      c.as = fitsread::real;
      fc.kind = columnkind::real;
      break;
    default:
      // Bits, complex numbers and arrays of varying length have no cell of a CSV table.
      message = fc.place + " '" + shown(name) + "': its " + fc.type +
                (type < 0       ? " is an array of varying length"
                 : type == TBIT ? " holds bits"
                                : " holds complex numbers") +
                ", which a table's cell cannot carry: leave the column out";
      return false;
  }
  return true;
}

}  // namespace

bool openfits(formatreader& f, const std::string& path, long hdu, tablestream& s,
              std::string& message) {
  auto t = std::make_shared<fitstable>();
  std::string why;
  if (!loadcfitsio(cfitsiolibrary, t->lib, why)) {
    message = f.file + ": " + why;
    return false;
  }
  int status = 0;
  // The path as it is: a relative one is made to begin with "./", so that no name is ever read
  // as cfitsio's standard input ("-") or a driver's prefix.
  const std::string literal = !path.empty() && path[0] == '/' ? path : "./" + path;
  if (t->lib.opendiskfile(&t->fp, literal.c_str(), READONLY, &status) != 0) {
    t->fp = nullptr;
    message = f.file + ": not a FITS file that can be read: its primary header is damaged (" +
              fitserror(t->lib, status) + ")";
    return false;
  }
  if (!findtable(*t, path, hdu, message)) return false;
  int columns = 0;
  t->lib.getnumcols(t->fp, &columns, &status);
  t->lib.getnumrows(t->fp, &t->rows, &status);
  if (status != 0) {
    message = t->where + ": its header cannot be read (" + fitserror(t->lib, status) + ")";
    return false;
  }
  long long rowbytes = 0;
  for (int n = 1; n <= columns; ++n) {
    const std::string number = std::to_string(n);
    fitscolumn c;
    c.number = n;
    int type = 0;
    long long repeat = 0, width = 0;
    t->lib.geteqcoltype(t->fp, n, &type, &repeat, &width, &status);
    if (status != 0) {
      message =
          t->where + ": column " + number + " cannot be read (" + fitserror(t->lib, status) + ")";
      return false;
    }
    formatcolumn fc;
    fc.unit = keyword(*t, "TUNIT" + number);
    fc.type = "TFORM" + number + " '" + keyword(*t, "TFORM" + number) + "'";
    fc.place = t->where + ": column " + number;
    const std::string name = keyword(*t, "TTYPE" + number);
    c.repeat = static_cast<long>(std::max<long long>(repeat, 1));
    if (!columnkindof(type, repeat, width, name, c, fc, message)) return false;
    fc.array = c.as != fitsread::text && c.repeat > 1;
    rowbytes += c.repeat * 9 + 1;
    t->header.cells.push_back(name);
    t->columns.push_back(std::move(c));
    f.columns.push_back(fc);
  }
  if (t->columns.empty()) {
    message = t->where + ": the table has no columns";
    return false;
  }
  // A slice of as many rows as cfitsio reads best at once, within the buffers' bound.
  long best = 0;
  t->lib.getrowsize(t->fp, &best, &status);
  t->sliceof = std::max<long long>(
      1, std::min<long long>(std::max(best, 1L) * 4, slicebytes / std::max(rowbytes, 1LL)));
  t->sliceof = std::min<long long>(t->sliceof, 4096);
  status = 0;
  t->lib.clearerrmsg();
  t->header.line = 1;
  s.line = 1;
  f.next = [t](tablestream& st, tablerecord& r) { return nextrow(*t, st, r); };
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
