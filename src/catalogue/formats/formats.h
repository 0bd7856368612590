// The door of the table formats read through libraries (FITS with cfitsio, VOTable with expat,
// gzip with zlib) and of ECSV's header: the table reader alone calls it, in the builds that
// have those libraries (QUELMAR_FORMATS). Each format gives the same records as CSV: the
// column names, then each row's cells as text, numbers as a CSV would hold them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace quelmar {

// What a format declares a column to hold.
enum class columnkind {
  undeclared,  // the format says nothing (CSV text)
  text,        // characters
  integer,     // whole numbers
  real,        // floating-point numbers
  boolean,     // true or false
  other,       // anything else (complex numbers, bits)
};

// One column as its format declares it.
struct formatcolumn {
  std::string unit;                          // as given ("" for none)
  columnkind kind = columnkind::undeclared;  // what its cells hold
  bool array = false;                        // several values a row
  std::string place;                         // where it is declared, for messages
  std::string type;                          // its type in the format's words (TFORM)
};

struct gzipsource;

struct formatreader {
  std::string file;                   // the path as given, for messages
  std::vector<formatcolumn> columns;  // as declared, in the header's order
  // The records, the header's first; null: the text of s.fp (CSV, TSV, ECSV's rows).
  std::function<bool(tablestream& s, tablerecord& r)> next;
  std::shared_ptr<gzipsource> gzip;  // the gzip data s.fp reads, null for a plain file
  int scaledcolumn = -1;             // a column whose cells are scaled as they are read
  int scaleexponent = 0;             // by this power of ten
  bool headerread = false;           // the header record was handed on
};

// Opens path as opentablestream does (catalogue.h), for the builds with the format libraries.
bool openformat(const std::string& path, tablestream& s, std::string& message);

// The next record of a stream that has a reader, as readrecord gives it.
bool formatrecord(tablestream& s, tablerecord& r);

// checkcolumns (catalogue.h) for a stream that has a reader.
bool formatcolumns(tablestream& s, tablelayout& layout, std::string& message);

// The format readers, each given s with s.fp at the start of the table's bytes: they fill
// f.columns and f.next (FITS reads the file at path itself; hdu -1 for the first table).
bool openecsv(formatreader& f, tablestream& s, std::string& message);
bool openfits(formatreader& f, const std::string& path, long hdu, tablestream& s,
              std::string& message);
bool openvotable(formatreader& f, tablestream& s, std::string& message);

// Numbers written as a CSV would hold them: the shortest text that reads back as the same
// value, whole numbers without a point.
void appendnumber(std::string& out, double v);
void appendnumber(std::string& out, float v);
void appendnumber(std::string& out, long long v);
void appendnumber(std::string& out, unsigned long long v);

// Text fit for a message: at most 80 characters, control characters as '?'.
std::string shown(const std::string& text);

}  // namespace quelmar
