// Tables in the archives' formats for the tests and benchmarks: FITS through cfitsio, VOTable as
// text with its binary streams encoded here, gzip through zlib.
#include "support/tablefiles.h"

#include <fitsio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quelmar {

namespace {

// The whole of text as a number of type T; false when it is not one.
bool parsed(const std::string& text, long long& v) {
  char* end = nullptr;
  v = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

bool parsed(const std::string& text, double& v) {
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

bool parsed(const std::string& text, float& v) {
  char* end = nullptr;
  v = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// Column k of rows as values of type T (what cfitsio writes for the column's form); false when
// a cell is not one.
template <typename T, typename parsedas = T>
bool columnof(const tablecells& rows, std::size_t k, std::vector<T>& out) {
  for (const std::vector<std::string>& row : rows) {
    parsedas v{};
    if (!parsed(row[k], v)) return false;
    out.push_back(static_cast<T>(v));
  }
  return true;
}

// Writes column k (FITS column k + 1) of rows by its form; false for a cell not of its form.
bool writecolumn(fitsfile* fp, const std::string& form, const tablecells& rows, std::size_t k,
                 int& status) {
  const int column = static_cast<int>(k) + 1;
  const LONGLONG n = static_cast<LONGLONG>(rows.size());
  const char type = form.empty() ? '\0' : form.back();
  if (type == 'A') {
    std::vector<char*> cells;
    for (const std::vector<std::string>& row : rows)
      cells.push_back(const_cast<char*>(row[k].c_str()));
    return fits_write_col(fp, TSTRING, column, 1, 1, n, cells.data(), &status) == 0;
  }
  if (type == 'J') {
    std::vector<long> v;
    return columnof<long, long long>(rows, k, v) &&
           fits_write_col(fp, TLONG, column, 1, 1, n, v.data(), &status) == 0;
  }
  if (type == 'K') {
    std::vector<LONGLONG> v;
    return columnof<LONGLONG, long long>(rows, k, v) &&
           fits_write_col(fp, TLONGLONG, column, 1, 1, n, v.data(), &status) == 0;
  }
  if (type == 'E') {
    std::vector<float> v;
    return columnof(rows, k, v) &&
           fits_write_col(fp, TFLOAT, column, 1, 1, n, v.data(), &status) == 0;
  }
  if (type == 'D') {
    std::vector<double> v;
    return columnof(rows, k, v) &&
           fits_write_col(fp, TDOUBLE, column, 1, 1, n, v.data(), &status) == 0;
  }
  return false;
}

template <typename T>
void bigendian(std::string& out, T v) {
  unsigned char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  for (std::size_t i = sizeof v; i-- > 0;)
    out += static_cast<char>(b[i]);
}

// A cell of a binary stream by its field's datatype; an empty cell as 0, NaN or no text.
bool encodecell(std::string& out, const std::string& datatype, const std::string& cell) {
  const bool empty = cell.empty();
  if (datatype == "char") {
    bigendian(out, static_cast<std::int32_t>(cell.size()));
    out += cell;
    return true;
  }
  if (datatype == "int" || datatype == "long") {
    long long v = 0;
    if (!empty && !parsed(cell, v)) return false;
    if (datatype == "int")
      bigendian(out, static_cast<std::int32_t>(v));
    else
      bigendian(out, static_cast<std::int64_t>(v));
    return true;
  }
  if (datatype == "float") {
    float v = std::nanf("");
    if (!empty && !parsed(cell, v)) return false;
    bigendian(out, v);
    return true;
  }
  double v = std::nan("");
  if (datatype != "double" || (!empty && !parsed(cell, v))) return false;
  bigendian(out, v);
  return true;
}

// bytes in base64, a line feed after every 76 digits.
std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? digits[v >> (18 - 6 * k) & 63] : '=';
    if (i % 57 == 54) out += '\n';
  }
  return out;
}

// The rows as a binary stream: each row's null flags first for BINARY2, then its cells.
std::string binarystream(const std::vector<votablefield>& fields, const tablecells& rows,
                         bool flags) {
  std::string out;
  for (const std::vector<std::string>& row : rows) {
    if (flags) {
      std::string nulls((fields.size() + 7) / 8, '\0');
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (row[k].empty()) nulls[k / 8] = static_cast<char>(nulls[k / 8] | 0x80 >> (k % 8));
      }
      out += nulls;
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!encodecell(out, fields[k].datatype, row[k])) std::abort();
    }
  }
  return out;
}

}  // namespace

bool writefitstable(const std::string& path, const std::vector<fitscolumn>& columns,
                    const tablecells& rows, const std::vector<fitskey>& keys, int images) {
  fitsfile* fp = nullptr;
  int status = 0;
  fits_create_file(&fp, ("!" + path).c_str(), &status);
  long axes[2] = {3, 2};
  fits_create_img(fp, SHORT_IMG, images > 0 ? 2 : 0, axes, &status);
  for (int i = 1; i < images; ++i)
    fits_create_img(fp, SHORT_IMG, 2, axes, &status);
  std::vector<char*> ttype, tform, tunit;
  for (const fitscolumn& c : columns) {
    ttype.push_back(const_cast<char*>(c.name.c_str()));
    tform.push_back(const_cast<char*>(c.form.c_str()));
    tunit.push_back(const_cast<char*>(c.unit.c_str()));
  }
  fits_create_tbl(fp, BINARY_TBL, 0, static_cast<int>(columns.size()), ttype.data(), tform.data(),
                  tunit.data(), "stars", &status);
  for (const fitskey& key : keys) {
    long value = key.value;
    fits_write_key(fp, TLONG, key.name.c_str(), &value, key.comment.c_str(), &status);
  }
  bool cells = true;
  for (std::size_t k = 0; k < columns.size() && status == 0 && cells; ++k)
    cells = writecolumn(fp, columns[k].form, rows, k, status);
  fits_close_file(fp, &status);
  return cells && status == 0;
}

std::string votabletext(const std::vector<votablefield>& fields, const tablecells& rows,
                        votabledata data) {
  std::string v =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VOTABLE version=\"1.4\" "
      "xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\">\n<RESOURCE "
      "type=\"results\">\n<INFO name=\"QUERY_STATUS\" value=\"OK\"/>\n"
      "<TABLE name=\"stars\">\n";
  for (const votablefield& f : fields) {
    v += "<FIELD name=\"" + f.name + "\" datatype=\"" + f.datatype + "\"";
    if (!f.attributes.empty()) v += " " + f.attributes;
    v += f.content.empty() ? "/>\n" : ">" + f.content + "</FIELD>\n";
  }
  v += "<DATA>";
  if (data == votabledata::tabledata) {
    v += "<TABLEDATA>\n";
    for (const std::vector<std::string>& row : rows) {
      v += "<TR>";
      for (const std::string& cell : row)
        v += "<TD>" + cell + "</TD>";
      v += "</TR>\n";
    }
    v += "</TABLEDATA>";
  } else {
    const std::string tag = data == votabledata::binary2 ? "BINARY2" : "BINARY";
    v += "<" + tag + "><STREAM encoding=\"base64\">\n" +
         base64(binarystream(fields, rows, data == votabledata::binary2)) + "\n</STREAM></" + tag +
         ">";
  }
  return v + "</DATA>\n</TABLE>\n</RESOURCE>\n</VOTABLE>\n";
}

std::string gzipped(const std::string& bytes) {
  z_stream z = {};
  // Window bits 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    std::abort();
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (done != Z_STREAM_END) std::abort();
  return out;
}

}  // namespace quelmar
