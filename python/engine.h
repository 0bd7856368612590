// Private to the Python module (quelmar._engine): what its files share. module.cpp lists the
// module's whole surface; stars.cpp binds one star and runs of stars, tables.cpp and
// tablerows.cpp a catalogue table, numbers.cpp the texts of Python's numbers, bench.cpp the
// benchmark's own timing.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "describe/describe.h"
#include "state/state.h"

namespace py = pybind11;

namespace quelmar::binding {

// ---- One star (stars.cpp)

// One computed star: the run that holds it as model 0 (its description is model 0's input).
struct computedstar {
  std::shared_ptr<run> r;
};

// The star fields of a dict whose keys are starfields' members (the package builds it from a
// call's keyword arguments); a member missing from the dict keeps its default.
starfields fieldsof(const py::dict& d);

// describe(fields) -> (star or None, [(field, message), ...], type reading).
py::tuple describe(const py::dict& d);

// A computed star's description as bytes (for pickling), and the star computed again from them.
py::bytes descriptionbytes(const computedstar& s);
computedstar fromdescriptionbytes(const py::bytes& b);

// run(stars, name) -> (report text, JSON text) of one run of up to three computed stars.
py::tuple runof(const std::vector<computedstar>& stars, const std::string& name);

// readstarfile(path, threads) -> ([(star, file, line), ...], [(file, line, column, message,
// text), ...]).
py::tuple readfile(const std::string& path, int threads);

// A computed star's exports: its run's JSON document, its report naming file name, its three
// CSV tables (models, profiles, light curve), and the file name --report-dir gives its report.
std::string starjson(const computedstar& s);
py::bytes starreport(const computedstar& s, const std::string& name);
py::tuple starcsv(const computedstar& s);
std::string starreportname(const computedstar& s);

// ---- Texts from Python, and the interpreter lock while they are made (tables.cpp)

// Gives the interpreter lock to Python's other threads now and then during a loop that holds it
// (Python strings of a table's cells made or read one at a time): turn() after each cell gives
// the lock up for a moment once it has been held for 10 ms. A thread that has waited Python's
// switch interval (5 ms) asks for the lock and is handed it then; given up more often, the lock
// would be taken back before any waiting thread asked.
struct lockturns {
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  unsigned cells = 0;  // since the clock was last read
  void turn();
};

// The bytes of a text given from Python, as a catalogue file would hold them: a str as UTF-8, a
// byte that is not UTF-8 kept in it as a surrogate escape given back as that byte (a lone
// surrogate of another kind as its three bytes), bytes as they are. So a text that is not UTF-8
// reaches the engine's rules, which refuse it where the command line does. TypeError, naming
// what, for anything else.
std::string textof(py::handle text, const char* what);

// The texts of a list of str and bytes, as textof gives them.
std::vector<std::string> textsof(const py::handle& texts, const char* what, lockturns& turns);

// ---- Catalogue tables (tables.cpp, tablerows.cpp)

// How the package types an output column.
enum columnkind {
  kindfloat = 0,  // float64, NaN where missing
  kindtext = 1,   // object: str
  kindint = 2,    // Int64: an int64 array and its mask of missing cells
  kindbool = 3,   // boolean: a bool array and its mask of missing cells
};

// The output columns of a table: models.csv's columns for its header, in their order.
struct outputcolumns {
  std::vector<std::string> names;  // carried columns under the input's own names
  std::vector<int> sources;        // per column: the input column it carries, or -1
  std::vector<int> kinds;          // per column: its columnkind (a carried one: kindtext)
  std::size_t lead = 0;            // the columns before the model's own: line, carried, type
  std::size_t name = 0;            // the model's name column
  std::size_t extinction = 0;      // the extinction's first column (0: none)
  std::size_t draws = 0;           // the Monte Carlo mode's first column (0: none)
};

// A table's extinction= as the package hands it on: None, the name of the table's A_V column (a
// str), or an A_V in magnitudes for every row (a float the package has checked).
struct tableextinction {
  std::string column;  // the A_V column's name; "" for none
  bool every = false;  // every row takes av
  double av = 0;
};
tableextinction tableextinctionof(const py::object& given);

// The layout of a table whose header is names, or ValueError with the command line's words (in
// the Monte Carlo mode, draws, also those of error columns it cannot read), with the column
// extinction names as its A_V column.
tablelayout layoutof(const std::vector<std::string>& names, bool draws,
                     const tableextinction& extinction);

// The output columns of a table with this layout (its header is layout.header), with the
// extinction's three columns behind the model's own where the layout has an extinction column or
// every row is given one, and with draws the Monte Carlo mode's behind those, as models.csv has
// them.
outputcolumns outputcolumnsof(const tablelayout& layout, const drawsettings* draws,
                              bool everyextinction);

// tablelayout(names, draws, extinction) -> (output column names, their sources, their kinds, and
// the (column, field) of each input column where a number belongs: "distance", "magnitude",
// "structure", "extinction").
py::tuple tablecolumns(const py::list& names, const py::object& draws,
                       const py::object& extinction);

// A table's rows as the modelling takes them: from a table in memory, per column its text
// cells, or the values of a float64 or int64 column whose texts are formed as each row is
// claimed; or from a file, its records read as the rows are claimed.
struct inputcolumns {
  std::size_t n = 0;   // the rows (of a file: at most this many)
  long firstline = 2;  // of a table in memory: the line of its first row (the header is line 1)
  std::vector<std::vector<std::string>> text;
  std::vector<const double*> floats;
  std::vector<const long long*> integers;
  tablestream* stream = nullptr;  // a file's records below its header, or none
};

// What holds for every row: the table-wide structure and chemistry, and the threads asked for
// (0 or less: as many as the pool's one limit starts).
struct tablecall {
  double structure = 3;
  std::string chemistry;
  int threads = 0;
  bool drawing = false;  // the Monte Carlo mode: every modelled row drawn under draws
  drawsettings draws;    //   (drawsettingsof's)
  double subtypeerror = 0;
  tableextinction extinction;  // extinction=
};

// Models every row of input (a table whose header is names) and returns the output columns as
// the package takes them: "columns" (per output column None for a carried one, a float64 array,
// an object array of str, or a (values, missing) pair of arrays for whole numbers and flags),
// "sources", "kinds", "modelled", "lines" and "reasons" (an object array: the refusal of each
// refused row, else "").
py::dict modelinputs(const std::vector<std::string>& names, const inputcolumns& input,
                     const tablecall& call);

// modeltable(names, columns, structure, chemistry, threads, firstline, draws, extinction) ->
// modelinputs' dict (draws as drawsettingsof takes them, extinction as tableextinctionof),
// for a table in memory (each column a list of str and bytes cells, or a float64 or int64
// array) whose first row stands on line firstline (one part of a larger table: its own lines).
py::dict modeltablecolumns(const py::list& names, const py::list& given, double structure,
                           const std::string& chemistry, int threads, long firstline,
                           const py::object& draws, const py::object& extinction);

// modeltablefile(path, structure, chemistry, threads, draws, extinction) -> modelinputs' dict and
// the header's
// "names"; a carried column's cells are the file's texts, an object array in "columns".
py::dict tablefromfile(const std::string& path, double structure, const std::string& chemistry,
                       int threads, const py::object& draws, const py::object& extinction);

// A list of Python strings of texts (bytes that are not UTF-8 kept as surrogate escapes).
py::list textlist(const std::vector<std::string>& texts);

// Per cell of texts, the first cell that holds the same text (the cell itself when none before
// it does); firstsames gives those of many columns, worked on the pool's workers (threads as
// modeltable takes them). Safe without the interpreter lock.
std::vector<std::size_t> firstsame(const std::vector<std::string>& texts);
std::vector<std::vector<std::size_t>> firstsames(
    const std::vector<const std::vector<std::string>*>& columns, int threads);

// An object array of the Python strings of texts (surrogate escapes as textlist's), as the
// frame's text columns hold them; a cell whose text stands in a cell before it (first, from
// firstsame) shares that cell's string, so that a column makes one string for each text it
// holds. Gives the lock its turns as it goes.
py::array textarray(const std::vector<std::string>& texts, const std::vector<std::size_t>& first,
                    lockturns& turns);

// ---- The Monte Carlo mode (draws.cpp)

// The draw settings of a call (None: no draws; else a dict of "draws", "seed", "percentiles",
// "prior" as --distance-prior's text, "subtype_error", each None for its default) into s and
// the subtype spread W; false for None. ValueError with the engine's words for settings it
// cannot draw under (drawsettingsproblem), a W outside 0 .. 10 or a percentile named twice.
bool drawsettingsof(const py::object& spec, drawsettings& s, double& subtypeerror);

// drawone(fields, distance error, magnitude error, extinction error, settings) -> dict: "refusals"
// [(field, message), ...] of a star refused as given (and nothing else); else per draw its values
// ("distance" in "distance_column"'s unit, "magnitude", for a star given an extinction
// "extinction" as drawn and held at 0, "subtype", "class_code"), "reason" (an
// index into "reason_names"), the headline "quantities" and "flags" (NaN and false for a draw
// not modelled) under "quantity_names" and "flag_names", and the summary every face gives:
// "percentiles" (quantity by percentile, columns "percentile_names"), and the whole summary as
// models.csv's cells, "summary_values" under "summary_columns" (drawcsvheader's names).
// ValueError with drawinputproblem's words for an error that cannot be drawn.
py::dict drawone(const py::dict& fields, double distanceerror, double magnitudeerror,
                 double extinctionerror, const py::object& spec);

// percentiles(values, ps) -> array: the percentiles ps (each 0 .. 100) of the values by the
// estimator of every summary (percentilesof), for comparing it with numpy's. ValueError for a
// percentile outside 0 .. 100.
py::array_t<double> percentilesofvalues(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& values,
    const std::vector<double>& ps);

// The table column name that says a distance's unit by itself (distance_ly, parallax_mas, ...).
const char* unitcolumn(distanceunit unit);

// ---- Numbers (numbers.cpp)

// Appends a double as Python writes it (repr, and numpy's text of a float64); nothing for NaN.
void appendpythonfloat(std::string& out, double v);

// pythonfloats(values) -> list of str: the texts appendpythonfloat gives.
std::vector<std::string> pythonfloats(const py::array_t<double>& values);

// ---- The benchmark (bench.cpp)

// The seconds that describing and computing one star repeats times takes in C++.
double timecompute(const py::dict& d, int repeats);

}  // namespace quelmar::binding
