// Tables written in the archives' formats for the tests and the benchmarks: the same cells as a
// FITS binary table (by cfitsio), as a VOTable (TABLEDATA, BINARY or BINARY2) and gzip-compressed
// (by zlib), so that a reader's input is made by the libraries and layouts the archives use.
#pragma once

#include <string>
#include <vector>

namespace quelmar {

// A table's rows, each a cell of text a column (a number as its digits, "NaN" for a NaN).
using tablecells = std::vector<std::vector<std::string>>;

// A column of a FITS binary table: its TTYPE, TFORM (J a 32-bit integer, K a 64-bit integer,
// E a float, D a double, nA text of n bytes) and TUNIT ("" for none).
struct fitscolumn {
  std::string name;
  std::string form;
  std::string unit;
};

// A header card of a whole number written after the table's own (TNULLn for a column's null).
struct fitskey {
  std::string name;
  long value;
  std::string comment;
};

// Writes rows as the binary table "stars" of a new FITS file at path (replacing one there),
// behind `images` image HDUs of 3 x 2 shorts (none: the primary array is empty), each cell read
// from its text by its column's form. False when a cell is not of its column's form or cfitsio
// fails.
bool writefitstable(const std::string& path, const std::vector<fitscolumn>& columns,
                    const tablecells& rows, const std::vector<fitskey>& keys = {}, int images = 0);

// A FIELD of a VOTable: its name and datatype (int, long, float, double or char), the rest of
// its attributes as written ("unit=\"deg\"", "" for none) and what it holds ("" for nothing).
struct votablefield {
  std::string name;
  std::string datatype;
  std::string attributes;
  std::string content;
};

// How a VOTable's DATA holds the rows.
enum class votabledata {
  tabledata,  // as text, a TD a cell
  binary,     // BINARY, base64: each cell by its datatype, big-endian
  binary2,    // BINARY2: as BINARY behind each row's null flags, one bit a field
};

// A VOTable of one table "stars", a FIELD a line after the XML declaration, VOTABLE, RESOURCE,
// INFO and TABLE lines (so FIELD k stands on line 5 + k), then the rows in DATA. In the binary
// forms a cell is read from its text by its field's datatype, a char field as arraysize "*" (its
// length, then its bytes); an empty cell is 0, NaN or no text, and in BINARY2 flagged null. A
// cell not of its field's datatype, a mistake in the caller's table, stops the program.
std::string votabletext(const std::vector<votablefield>& fields, const tablecells& rows,
                        votabledata data);

// bytes as a gzip file holds them, compressed by zlib at its default level.
std::string gzipped(const std::string& bytes);

}  // namespace quelmar
