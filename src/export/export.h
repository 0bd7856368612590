// Machine-readable exports of a computed run: one JSON document, and three CSV tables. Both only
// read the run; every number is written as a decimal text that reads back as the same double
// (the shortest such text; in the JSON, as nlohmann-json writes it, a digit longer for about
// four numbers in ten thousand), and a number that is not finite as JSON null or an empty CSV
// cell. The JSON is text written straight from the fields, without a JSON library.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/state.h"

namespace quelmar {

// The JSON document of run r (its models 0 .. r.count - 1), UTF-8, indented by two spaces per
// level and ending in a line feed:
//   {"schema": "quelmar-run", "schema_version": 2, "program": "quelmar",
//    "program_version": "...", "models": [ one object per model ]}
// with the members in that order, "models" last. Each model object names every number's unit
// at the end of its key (docs/json.md lists them); a model whose star was given an extinction
// (a star of Python's or the page's) ends with the member "extinction" that
// addextinctionmember writes. Bytes of a star name that are not UTF-8 are
// written as U+FFFD; the CSV tables carry the name's bytes as they stand.
std::string runjson(const run& r);

// Model `index` of run r as compact JSON text (no white space): the object runjson's "models"
// array holds for it, with the same members and values.
std::string modeljson(const run& r, int index);

// What the Monte Carlo mode found of a star, for the "uncertainty" member of its JSON object:
//   "uncertainty": {"draws": N, "draws_modelled": M, "seed": "S",
//                   "draws_not_modelled": {REASON: count, ...},
//                   "quantities": {NAME: {"pP": value, ...}, ...}, "shares": {NAME: share, ...}}
// (the seed as its decimal digits, a string, since it may pass what a JSON number holds
// exactly; a value that is not finite, as for a star of which no draw was modelled, null).
struct uncertaintyjson {
  long long draws = 0;                  // draws made
  long long modelled = 0;               // of them modelled
  unsigned long long seed = 0;          // the run's seed
  std::vector<double> percentiles;      // the percentiles asked for, 0 .. 100
  std::vector<std::string> quantities;  // each quantity's name (its models.csv column)
  std::vector<double> values;           // values[q * P + j]: quantity q at percentiles[j]
  std::vector<std::pair<std::string, double>> shares;          // a flag's name and share
  std::vector<std::pair<std::string, long long>> notmodelled;  // a reason's name and count
};

// modeljson(r, index) with the member "uncertainty" of u at its end.
std::string modeljson(const run& r, int index, const uncertaintyjson& u);

// How a catalogue row's spectral type was read (the table reader's mktype, as plain values).
struct typereading {
  std::string_view given;      // the type cell as the table gives it
  char letter;                 // O B A F G K M, or 0 for a type not read
  double subtype;              // on the dialogue's scale 0..10
  std::string_view classname;  // the luminosity class used: "I", "II", ..., "VII"
  std::string_view note;       // what the reading did: "exact", "class assumed V", ...
};

// Appends to out modeljson(r, index) with one member more at its end, the catalogue row's own:
//   "catalogue": {"line": line, "columns": {keys[k]: cells[k], ...},
//                 ["not_utf8": {keys[k]: bytes of cells[k], ...},]
//                 "type": {"given", "letter", "subtype", "class", "note"}}
// keys are the carried columns' distinct keys (carriedkeys); a cell that is not UTF-8 is written
// in "columns" with U+FFFD for each sequence that is not, as JSON text must be, and again under
// "not_utf8" with those bytes as \xHH (and a backslash as \\), so that no byte of it is lost.
// With u, the member "uncertainty" of u follows "catalogue".
void appendcataloguejson(std::string& out, const run& r, int index, long line,
                         const std::vector<std::string>& keys,
                         const std::vector<std::string>& cells, const typereading& type,
                         const uncertaintyjson* u = nullptr);

// The JSON keys of a table's carried columns, one a column, all distinct: a column's name as the
// table gives it; a column whose name is empty or blank is "column_N" (N its place in the table,
// from 1); a key taken already gets the first free of "_2", "_3", ... after it.
std::vector<std::string> carriedkeys(const std::vector<std::string>& header,
                                     const std::vector<int>& carried);

// The compact text that opens the JSON document of many runs, up to the "models" array's '['
// (the members runjson writes before it, in its order); its models follow separated by commas,
// and batchjsonclose ends it.
std::string batchjsonopen();
constexpr const char batchjsonclose[] = "]}\n";

// The three CSV tables of run r (RFC 4180: CRLF line ends, a field quoted when it holds a comma,
// a double quote, CR or LF, its double quotes doubled). Each table is one header line, whose
// column names end with their units as in the JSON, then its rows; the header is the same for
// every run, so tables of several runs join by dropping the first line of every later one.
struct csvtables {
  std::string models;      // a row per model: every input and result
  std::string profiles;    // a row per model and table row, centre first
  std::string lightcurve;  // a row per progenitor and light-curve day
};
// With profiles false only the models table is written (profiles and lightcurve stay empty),
// which saves most of a star's formatting when the profile rows are not wanted.
csvtables runcsv(const run& r, bool profiles = true);

// The rows of runcsv's tables alone, without their header lines (which cost a run's rows a
// fifth of their formatting when a batch writes the header once).
csvtables runcsvrows(const run& r, bool profiles);

// Appends a text cell as the CSV tables write text: quoted where it holds a comma, a double quote,
// CR or LF, and behind a "'" where a spreadsheet would take it for a formula (it begins with '=',
// '+', '-', '@', a tab or a carriage return).
void appendcsvtext(std::string& out, const char* data, std::size_t n);

// The cells of model `index`'s models.csv row (runcsvrows's models table) as values, for a face
// that would otherwise read the row's text back: each cell an empty one (a number that is not
// finite, an absent group's member), a number, a whole number, a flag (1 or 0) or a text, as
// the cell's text reads back (behind the "'" of one that would read as a formula). A number's
// shortest text reads back as the same double, so the values are those of the row's text.
struct modelcell {
  enum kind : unsigned char { empty, number, integer, boolean, text } what;
  double value;       // number, integer, boolean
  std::size_t at, n;  // text: its bytes in modelcells::texts
};
struct modelcells {
  std::vector<modelcell> cells;
  std::string texts;
};
// Replaces out's cells with those of model `index` of run r.
void modelcellsof(const run& r, int index, modelcells& out);

// ---- Extinction --------------------------------------------------------------------------------
// A table with an extinction column, and star files of which any star gives an extinction, add
// three columns behind a model's models.csv row (before the Monte Carlo mode's) and one member at
// the end of its JSON object; stars without an extinction write the bytes they always have.

// The names of the three columns, comma-separated, without a line end:
// visual_magnitude_observed_mag (as given), extinction_A_V_mag (empty where the star gives none)
// and visual_magnitude_corrected_mag (what the model used, input.visual_magnitude_mag).
extern const char extinctioncsvheader[];

// Appends the three cells of description d under extinctioncsvheader, comma-separated, each
// number its shortest text: the observed magnitude, A_V, the corrected magnitude.
void appendextinctioncells(std::string& out, const description& d);

// The same cells behind one models.csv row or header line's cells (a comma, then the cells),
// before its CRLF where it has one.
void addextinctionline(std::string& line, const description& d);

// Inserts before the closing brace of json, one compact model object, its last member:
//   ,"extinction":{"visual_magnitude_observed_mag":M,"A_V_mag":A,"visual_magnitude_corrected_mag":C}
// with A null where d gives no extinction and each number with a point or an exponent.
void addextinctionmember(std::string& json, const description& d);

// The text of a cell as the CSV tables write it, once read back: a text that a spreadsheet
// would take for a formula behind a "'".
std::string csvcelltext(const char* data, std::size_t n);

}  // namespace quelmar
