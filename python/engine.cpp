// quelmar._engine: the Python module's doors to the engine. A star given as data goes through
// the one description builder, a run through the computation, and every text the module hands
// back (the JSON model, the report, the CSV tables) is written by the engine's own writers; the
// package around this module only reshapes what they give.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "describe/describe.h"
#include "export/export.h"
#include "physics/physics.h"
#include "report/report.h"
#include "runs/runs.h"
#include "starfile/starfile.h"
#include "state/state.h"

namespace py = pybind11;

namespace quelmar {

namespace {

// One computed star: its description and the run that holds it as model 0.
struct computedstar {
  std::shared_ptr<run> r;
};

computedstar computedfrom(const description& in) {
  computedstar s{std::make_shared<run>()};
  s.r->count = 1;
  s.r->models[0].in = in;
  computerun(*s.r);
  return s;
}

// The text a writer of a FILE* prints, caught in memory; a writer's failure is a RuntimeError.
template <class Writer>
std::string captured(Writer write) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* fp = open_memstream(&buf, &size);
  if (fp == nullptr) throw std::runtime_error(std::strerror(errno));
  const int err = write(fp);
  std::fclose(fp);
  std::string text(buf, size);
  std::free(buf);
  if (err != 0) throw std::runtime_error(std::strerror(err));
  return text;
}

std::string reporttext(const run& r, const std::string& name) {
  return captured([&](std::FILE* fp) { return writereport(fp, r, name.c_str()); });
}

distanceunit unitnamed(const std::string& unit) {
  if (unit == "ly") return distanceunit::lightyears;
  if (unit == "pc") return distanceunit::parsecs;
  if (unit == "parallax_arcsec") return distanceunit::parallax;
  if (unit == "parallax_mas") return distanceunit::parallaxmas;
  if (unit == "au") return distanceunit::au;
  throw py::value_error(
      "distance_unit must be one of 'ly', 'pc', 'parallax_arcsec', "
      "'parallax_mas', 'au', not '" +
      unit + "'");
}

chemistrykind chemistrynamed(const std::string& kind) {
  if (kind == "preset") return chemistrykind::preset;
  if (kind == "custom") return chemistrykind::custom;
  if (kind == "fit") return chemistrykind::fit;
  throw py::value_error("unknown chemistry kind '" + kind + "'");
}

// The star fields of a dict whose keys are starfields' members (the package builds it from a
// call's keyword arguments); a member missing from the dict keeps its default, and a required
// one left out is refused by the builder as missing.
starfields fieldsof(const py::dict& d) {
  starfields f;
  // The member named key, or a null handle when the dict lacks it or holds None.
  auto item = [&](const char* key) {
    PyObject* v = PyDict_GetItemString(d.ptr(), key);
    return py::handle(v == Py_None ? nullptr : v);
  };
  if (py::handle v = item("name")) f.name = v.cast<std::string>();
  if (py::handle v = item("nameblanks")) f.nameblanks = v.cast<bool>();
  if (py::handle v = item("distance")) {
    f.hasdistance = true;
    f.distance = v.cast<double>();
  }
  if (py::handle v = item("unit")) f.unit = unitnamed(v.cast<std::string>());
  if (py::handle v = item("magnitude")) {
    f.hasmagnitude = true;
    f.magnitude = v.cast<double>();
  }
  if (py::handle v = item("type")) {
    f.hastype = true;
    f.type = v.cast<std::string>();
  }
  if (py::handle v = item("structure")) f.structure = v.cast<double>();
  if (py::handle v = item("chemistry")) f.chemistry = chemistrynamed(v.cast<std::string>());
  if (py::handle v = item("preset")) f.preset = v.cast<std::string>();
  if (py::handle v = item("x")) f.x = v.cast<double>();
  if (py::handle v = item("y")) f.y = v.cast<double>();
  if (py::handle v = item("cno")) f.cno = v.cast<double>();
  if (py::handle v = item("fit")) f.fit = v.cast<std::string>();
  if (py::handle v = item("z")) f.z = v.cast<double>();
  return f;
}

// How the builder read a spectral type: the type as given, the letter, subtype and class used,
// and the note of what the reading did (or why it could not read it).
py::dict typereadingof(const starfields& f, const mktype& t) {
  py::dict d;
  d["given"] = f.type;
  d["ok"] = t.ok;
  d["letter"] = t.ok ? std::string(1, t.letter) : std::string();
  d["subtype"] = t.subtype;
  d["class"] = t.classname;
  d["class_code"] = t.classcode;
  d["note"] = t.note;
  d["reason"] = t.reason;
  return d;
}

// describe(fields) -> (star or None, [(field, message), ...], type reading): the star computed
// when the builder accepts it, otherwise its refusals.
py::tuple describe(const py::dict& d) {
  const starfields f = fieldsof(d);
  starreading reading;
  computedstar s;
  {
    py::gil_scoped_release free;
    reading = describestar(f);
    if (reading.refusals.empty()) s = computedfrom(reading.in);
  }
  py::list refusals;
  for (const refusal& r : reading.refusals)
    refusals.append(py::make_tuple(r.field, r.message));
  py::object star = s.r ? py::cast(std::move(s)) : py::object(py::none());
  return py::make_tuple(star, refusals, typereadingof(f, reading.type));
}

// The description of a computed star as bytes, and back: a star pickles as what was entered and
// is computed again where it is unpickled (the same build gives the same doubles).
py::bytes descriptionbytes(const computedstar& s) {
  const description& in = s.r->models[0].in;
  return py::bytes(reinterpret_cast<const char*>(&in), sizeof in);
}

computedstar fromdescriptionbytes(const py::bytes& b) {
  const std::string raw = b;
  if (raw.size() != sizeof(description))
    throw py::value_error("this pickled star comes from another build of the quelmar module");
  description in;
  std::memcpy(&in, raw.data(), sizeof in);
  // The name is read as a C string: it ends inside its array whatever the bytes said.
  in.sp.starname[namesize - 1] = '\0';
  py::gil_scoped_release free;
  return computedfrom(in);
}

// run(stars, name) -> (report text, JSON text) of one run of up to three computed stars, each
// computed again as model i of the run, as the dialogue computes its models.
py::tuple runof(const std::vector<computedstar>& stars, const std::string& name) {
  if (stars.empty() || stars.size() > static_cast<std::size_t>(nmodels))
    throw py::value_error("a run holds one to three stars, not " + std::to_string(stars.size()));
  auto r = std::make_shared<run>();
  std::string report, json;
  {
    py::gil_scoped_release free;
    r->count = static_cast<int>(stars.size());
    for (std::size_t i = 0; i < stars.size(); ++i)
      r->models[i].in = stars[i].r->models[0].in;
    computerun(*r);
    report = reporttext(*r, name);
    json = runjson(*r);
  }
  return py::make_tuple(py::bytes(report), json);
}

// readstarfile(path) -> ([(star, file, line), ...], [(file, line, column, message, text), ...]):
// the stars computed on threads when the file has no error, else its errors and no star.
py::tuple readfile(const std::string& path, int threads) {
  starlist list;
  std::vector<computedstar> computed;
  {
    py::gil_scoped_release free;
    readstarfile(path, list);
    if (list.errors.empty()) {
      computed.resize(list.stars.size());
      std::size_t n = threads > 0 ? std::min<std::size_t>(threads, usablecores()) : usablecores();
      n = std::min(n, std::max<std::size_t>(1, list.stars.size()));
      std::vector<std::thread> workers;
      for (std::size_t w = 0; w < n; ++w) {
        workers.emplace_back([&, w] {
          for (std::size_t i = w; i < list.stars.size(); i += n)
            computed[i] = computedfrom(list.stars[i].in);
        });
      }
      for (std::thread& t : workers)
        t.join();
    }
  }
  py::list stars, errors;
  for (std::size_t i = 0; i < computed.size(); ++i)
    stars.append(py::make_tuple(computed[i], list.stars[i].file, list.stars[i].line));
  for (const starerror& e : list.errors)
    errors.append(py::make_tuple(e.file, e.line, e.column, e.message, errortext(e)));
  return py::make_tuple(stars, errors);
}

// ---- Catalogue tables

// How the package wants an output column: a number (a missing one NaN), text, a whole number
// or a flag (both as numbers here, typed by the package).
enum columnkind { kindfloat = 0, kindtext = 1, kindint = 2, kindbool = 3 };

// The cells of one CSV record (RFC 4180, as the table writers quote), without its line end: an
// unquoted cell is a view of row itself, a quoted one its unescaped text in scratch (reserved
// to the row's size first, so that no view into it moves).
void splitcsv(std::string_view row, std::vector<std::string_view>& cells, std::string& scratch) {
  cells.clear();
  scratch.clear();
  scratch.reserve(row.size());
  while (!row.empty() && (row.back() == '\n' || row.back() == '\r'))
    row.remove_suffix(1);
  std::size_t i = 0;
  for (;;) {
    if (i < row.size() && row[i] == '"') {
      const std::size_t start = scratch.size();
      for (++i; i < row.size(); ++i) {
        if (row[i] != '"') {
          scratch += row[i];
        } else if (i + 1 < row.size() && row[i + 1] == '"') {
          scratch += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      while (i < row.size() && row[i] != ',')
        scratch += row[i++];
      cells.emplace_back(scratch.data() + start, scratch.size() - start);
    } else {
      const std::size_t start = i;
      while (i < row.size() && row[i] != ',')
        ++i;
      cells.push_back(row.substr(start, i - start));
    }
    if (i >= row.size()) break;
    ++i;  // the comma
  }
}

double numberof(std::string_view cell) {
  if (cell.empty()) return std::nan("");
  if (cell == "true") return 1;
  if (cell == "false") return 0;
  double v = 0;
  const auto [end, err] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  return err == std::errc() && end == cell.data() + cell.size() ? v : std::nan("");
}

// The layout of a table whose header is names, or ValueError with the command line's words.
tablelayout layoutof(const std::vector<std::string>& names) {
  tablelayout layout;
  std::string message;
  if (!readheader(names, layout, message)) throw py::value_error(message);
  return layout;
}

// tablelayout(names) -> (output column names, their sources): the models.csv columns a table
// with this header gives, and for each the input column it carries (-1 for the model's own).
py::tuple tablecolumns(const std::vector<std::string>& names) {
  const tablelayout layout = layoutof(names);
  std::vector<std::string_view> cells;
  std::string scratch;
  const std::string header = tablecsvheaders(layout).models;
  splitcsv(header, cells, scratch);
  std::vector<std::string> columns(cells.begin(), cells.end());
  std::vector<int> sources(columns.size(), -1);
  // The carried columns follow the row's line, in the layout's order, under their own names.
  for (std::size_t c = 0; c < layout.carried.size() && c + 1 < columns.size(); ++c) {
    sources[c + 1] = layout.carried[c];
    columns[c + 1] = names[static_cast<std::size_t>(layout.carried[c])];
  }
  return py::make_tuple(columns, sources);
}

// A double as Python writes it (repr, and numpy's text of a float64): the shortest digits that
// read back as the same double, positional where the decimal point falls within 16 digits of
// the first (with ".0" on a whole number), else in exponent form ("1e-05", "1.5e+16"). A float
// column's cells are the texts a catalogue file written from the frame would hold, formed here
// instead of by numpy, many times slower.
void appendpythonfloat(std::string& out, double v) {
  if (std::isnan(v)) return;  // a missing value: an empty cell
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = std::find(p, end, 'e');
  std::string digits;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits += *q;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  if (point > 16 || point < -3) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += tail;
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
}

// pythonfloats(values) -> list of str: the texts appendpythonfloat gives, for the test that
// holds them to Python's own.
std::vector<std::string> pythonfloats(const py::array_t<double>& values) {
  std::vector<std::string> out;
  const auto v = values.unchecked<1>();
  for (py::ssize_t i = 0; i < v.shape(0); ++i) {
    out.emplace_back();
    appendpythonfloat(out.back(), v(i));
  }
  return out;
}

// modeltable(names, columns, kinds, structure, chemistry, threads) -> dict: every row of the
// table (column-major: each column a list of text cells, or a float64 or int64 array whose
// cells are its values' Python texts) modelled through the catalogue's row door on C++ threads, its
// models.csv cells as one array (numbers) or list (text) per output column.
// A list of Python strings of texts (bytes that are not UTF-8 kept as surrogates). Many rows
// share a text (a class, a note, the diagnosis in words): a cell equal to the one above it
// shares that cell's string.
py::list textlist(const std::vector<std::string>& texts) {
  const std::size_t n = texts.size();
  py::list cellsof(n);
  PyObject* previous = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& t = texts[i];
    PyObject* s = nullptr;
    if (previous != nullptr && i > 0 && t == texts[i - 1]) {
      Py_INCREF(previous);
      s = previous;
    } else {
      s = PyUnicode_DecodeUTF8(t.data(), static_cast<py::ssize_t>(t.size()), "surrogateescape");
      if (s == nullptr) throw py::error_already_set();
    }
    PyList_SET_ITEM(cellsof.ptr(), static_cast<py::ssize_t>(i), s);
    previous = s;
  }
  return cellsof;
}

// A table's rows as the modelling takes them: per column its text cells, or the values of a
// float64 or int64 column whose texts are formed as each row is read; and for a table read
// from a file, each row's line and what kept it from being read whole.
struct inputcolumns {
  std::size_t n = 0;
  std::vector<std::vector<std::string>> text;
  std::vector<const double*> floats;
  std::vector<const long long*> integers;
  std::vector<long> lines;  // empty: row i is given as line i + 2
  std::vector<std::string> problems;
};

py::dict modelinputs(const std::vector<std::string>& names, const inputcolumns& input,
                     const std::vector<int>& kinds, double structure, const std::string& chemistry,
                     int threads);

py::dict modeltablecolumns(const std::vector<std::string>& names, const py::list& given,
                           const std::vector<int>& kinds, double structure,
                           const std::string& chemistry, int threads) {
  if (given.size() != names.size()) throw py::value_error("one column of cells per column name");
  inputcolumns input;
  input.text.resize(given.size());
  input.floats.assign(given.size(), nullptr);
  input.integers.assign(given.size(), nullptr);
  std::vector<py::array_t<double>> floats(given.size());
  std::vector<py::array_t<long long>> integers(given.size());
  for (std::size_t c = 0; c < given.size(); ++c) {
    std::size_t size = 0;
    const bool isarray = py::isinstance<py::array>(given[c]);
    const char kind = isarray ? py::reinterpret_borrow<py::array>(given[c]).dtype().kind() : ' ';
    if (kind == 'i') {
      integers[c] = given[c].cast<py::array_t<long long>>();
      if (integers[c].ndim() != 1) throw py::value_error("a column is 1-D");
      input.integers[c] = integers[c].data();
      size = static_cast<std::size_t>(integers[c].shape(0));
    } else if (isarray) {
      floats[c] = py::array_t<double>::ensure(given[c]);
      if (!floats[c] || floats[c].ndim() != 1) throw py::value_error("a column is 1-D");
      input.floats[c] = floats[c].data();
      size = static_cast<std::size_t>(floats[c].shape(0));
    } else {
      input.text[c] = given[c].cast<std::vector<std::string>>();
      size = input.text[c].size();
    }
    if (c == 0) input.n = size;
    if (size != input.n) throw py::value_error("every column holds as many cells");
  }
  return modelinputs(names, input, kinds, structure, chemistry, threads);
}

// modeltablefile(path, kinds, structure, chemistry, threads) -> dict: a CSV or TSV file (by
// its name, as the command line tells them) read by the command line's own table reader, then
// modelled as modeltable models a frame; the dict also holds the header's "names" and every
// input column's text cells ("inputs"), for the carried columns.
py::dict tablefromfile(const std::string& path, const std::map<std::string, int>& kindsbyname,
                       double structure, const std::string& chemistry, int threads) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closein(in, std::fclose);
  tablestream stream;
  stream.fp = in;
  stream.format = tableformatof(path);
  tablerecord record;
  inputcolumns input;
  std::vector<std::string> names;
  {
    py::gil_scoped_release free;
    if (readrecord(stream, record)) {
      names = record.cells;
      input.text.resize(names.size());
      input.floats.assign(names.size(), nullptr);
      input.integers.assign(names.size(), nullptr);
      while (readrecord(stream, record)) {
        for (std::size_t c = 0; c < names.size(); ++c)
          input.text[c].push_back(c < record.cells.size() ? std::move(record.cells[c])
                                                          : std::string());
        input.lines.push_back(record.line);
        input.problems.push_back(record.problem);
        ++input.n;
      }
    }
  }
  if (stream.error != 0) {
    errno = stream.error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
  }
  if (names.empty()) throw py::value_error(path + ": the table is empty: it needs a header row");
  // Each output column's kind by its name; a column the package does not know is text.
  std::vector<int> kinds;
  for (const std::string& name : tablecolumns(names)[0].cast<std::vector<std::string>>()) {
    const auto known = kindsbyname.find(name);
    kinds.push_back(known != kindsbyname.end() ? known->second : kindtext);
  }
  py::dict d = modelinputs(names, input, kinds, structure, chemistry, threads);
  d["names"] = textlist(names);
  py::list inputs;
  for (std::size_t c = 0; c < names.size(); ++c)
    inputs.append(textlist(input.text[c]));
  d["inputs"] = inputs;
  return d;
}

py::dict modelinputs(const std::vector<std::string>& names, const inputcolumns& input,
                     const std::vector<int>& kinds, double structure, const std::string& chemistry,
                     int threads) {
  const tablelayout layout = layoutof(names);
  const std::size_t n = input.n;
  const std::size_t width = kinds.size();
  tablesettings settings;
  settings.structure = structure;
  settings.chemistry = chemistry;
  settings.csv = false;  // the model columns come as values, not as models.csv text

  // The output columns the package names by their header: the name and type as given come
  // from the row's result itself, not from its spreadsheet-safe CSV text.
  py::tuple described = tablecolumns(names);
  const auto outnames = described[0].cast<std::vector<std::string>>();
  if (outnames.size() != width) throw py::value_error("one kind per output column");
  int namecolumn = -1, typecolumn = -1, linecolumn = -1;
  for (std::size_t c = 0; c < width; ++c) {
    if (outnames[c] == "name" && namecolumn < 0) namecolumn = static_cast<int>(c);
    if (outnames[c] == "type_given") typecolumn = static_cast<int>(c);
    if (outnames[c] == "line" && c == 0) linecolumn = 0;
  }

  std::vector<py::array_t<double>> numbers(width);
  std::vector<double*> numberdata(width, nullptr);
  std::vector<std::vector<std::string>> texts(width);
  for (std::size_t c = 0; c < width; ++c) {
    if (kinds[c] == kindtext) {
      texts[c].resize(n);
    } else {
      numbers[c] = py::array_t<double>(static_cast<py::ssize_t>(n));
      numberdata[c] = numbers[c].mutable_data();
    }
  }
  py::array_t<bool> modelled(static_cast<py::ssize_t>(n));
  py::array_t<long> lines(static_cast<py::ssize_t>(n));
  bool* modelleddata = modelled.mutable_data();
  long* linedata = lines.mutable_data();
  std::vector<std::string> reasons(n);

  // A row's result into row i of the columns; each row is stored once, so the modelling
  // threads never write the same element. A modelled row's model columns come as values from
  // its computed run, its leading columns (line, carried cells, type reading) as the text of
  // its models.csv row; a text cell in a numeric column and a number in a text column are read
  // and written as that row's text would be.
  struct rowbuffers {
    std::string leading, scratch;
    std::vector<std::string_view> cells;
    modelcells values;
  };
  auto store = [&](std::size_t i, const run* r, const rowresult& result, rowbuffers& b) {
    modelleddata[i] = result.modelled;
    linedata[i] = result.line;
    b.cells.clear();
    b.values.cells.clear();
    if (result.modelled) {
      b.leading.clear();
      addleadingcells(b.leading, result);
      splitcsv(b.leading, b.cells, b.scratch);
      modelcellsof(*r, 0, b.values);
    } else {
      reasons[i] = result.reason;
    }
    const std::size_t lead = b.cells.size();
    for (std::size_t c = 0; c < width; ++c) {
      const bool text = kinds[c] == kindtext;
      if (c < lead || c - lead >= b.values.cells.size()) {
        const std::string_view cell = c < lead ? b.cells[c] : std::string_view();
        if (text)
          texts[c][i] = std::string(cell);
        else
          numberdata[c][i] = numberof(cell);
        continue;
      }
      const modelcell& v = b.values.cells[c - lead];
      const std::string_view cell = v.what == modelcell::text
                                        ? std::string_view(b.values.texts).substr(v.at, v.n)
                                        : std::string_view();
      if (!text) {
        numberdata[c][i] = v.what == modelcell::empty  ? std::nan("")
                           : v.what == modelcell::text ? numberof(cell)
                                                       : v.value;
        continue;
      }
      char buf[40];
      std::size_t n = 0;
      if (v.what == modelcell::number)
        n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v.value).ptr - buf);
      if (v.what == modelcell::integer)
        n = static_cast<std::size_t>(
            std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v.value)).ptr - buf);
      if (v.what == modelcell::boolean) {
        std::strcpy(buf, v.value != 0 ? "true" : "false");
        n = std::strlen(buf);
      }
      texts[c][i] = v.what == modelcell::text ? std::string(cell) : std::string(buf, n);
    }
    if (namecolumn >= 0 && kinds[namecolumn] == kindtext) texts[namecolumn][i] = result.name;
    if (typecolumn >= 0 && kinds[typecolumn] == kindtext) texts[typecolumn][i] = result.typegiven;
    if (linecolumn >= 0 && kinds[linecolumn] != kindtext)
      numberdata[linecolumn][i] = static_cast<double>(result.line);
  };
  {
    py::gil_scoped_release free;
    // Row i of a frame is given as line i + 2, as it stands in a CSV file below its header, and
    // a file's rows are given their own lines, which grow with the rows: either finds the row
    // again. A modelled row is stored on the thread that modelled it (its values read there,
    // in parallel), a refused one as it is handed on.
    auto rowof = [&](const rowresult& r) {
      if (input.lines.empty()) return static_cast<std::size_t>(r.line - 2);
      return static_cast<std::size_t>(
          std::lower_bound(input.lines.begin(), input.lines.end(), r.line) - input.lines.begin());
    };
    settings.modelledhook = [&](const run& r, rowresult& out) {
      thread_local rowbuffers buffers;
      store(rowof(out), &r, out, buffers);
    };
    std::size_t next = 0;
    rowbuffers buffers;
    modeltable(
        layout, settings, threads > 0 ? static_cast<unsigned>(threads) : 0,
        [&](tablerecord& record) {
          if (next >= n) return false;
          record.line = input.lines.empty() ? static_cast<long>(next) + 2 : input.lines[next];
          record.cells.resize(input.text.size());
          for (std::size_t c = 0; c < input.text.size(); ++c) {
            if (input.floats[c] != nullptr) {
              record.cells[c].clear();
              appendpythonfloat(record.cells[c], input.floats[c][next]);
            } else if (input.integers[c] != nullptr) {
              char buf[24];
              record.cells[c].assign(
                  buf, std::to_chars(buf, buf + sizeof buf, input.integers[c][next]).ptr);
            } else {
              record.cells[c] = input.text[c][next];
            }
          }
          record.problem = input.problems.empty() ? std::string() : input.problems[next];
          record.tag.clear();
          ++next;
          return true;
        },
        [&](rowresult& result) {
          if (!result.modelled) store(rowof(result), nullptr, result, buffers);
          return true;
        });
  }

  py::list out;
  for (std::size_t c = 0; c < width; ++c) {
    if (kinds[c] == kindtext) {
      out.append(textlist(texts[c]));
      std::vector<std::string>().swap(texts[c]);
    } else {
      out.append(numbers[c]);
    }
  }
  py::dict d;
  d["columns"] = out;
  d["sources"] = described[1];
  d["modelled"] = modelled;
  d["lines"] = lines;
  d["reasons"] = reasons;
  return d;
}

// The seconds that describing and computing one star repeats times takes in C++, for the
// benchmark that compares a call from Python with the engine's own cost.
double timecompute(const py::dict& d, int repeats) {
  const starfields f = fieldsof(d);
  py::gil_scoped_release free;
  auto r = std::make_unique<run>();
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  for (int i = 0; i < repeats; ++i) {
    starreading reading = describestar(f);
    r->count = 1;
    r->models[0].in = reading.in;
    computerun(*r);
  }
  clock_gettime(CLOCK_MONOTONIC, &b);
  return static_cast<double>(b.tv_sec - a.tv_sec) +
         static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
}

}  // namespace

}  // namespace quelmar

PYBIND11_MODULE(_engine, m) {
  using namespace quelmar;
  m.doc() = "The engine's doors for the quelmar package (use quelmar, not this module)";
  m.attr("version") = QUELMAR_VERSION;

  py::class_<computedstar>(m, "ComputedStar")
      .def(
          "json",
          [](const computedstar& s) {
            py::gil_scoped_release free;
            return runjson(*s.r);
          },
          "The JSON document of the star's run, as --json writes it")
      .def(
          "report",
          [](const computedstar& s, const std::string& name) {
            std::string text;
            {
              py::gil_scoped_release free;
              text = reporttext(*s.r, name);
            }
            return py::bytes(text);
          },
          py::arg("name"), "The star's report as the star files' face writes it to file name")
      .def(
          "csv",
          [](const computedstar& s) {
            csvtables t;
            {
              py::gil_scoped_release free;
              t = runcsv(*s.r);
            }
            return py::make_tuple(py::bytes(t.models), py::bytes(t.profiles),
                                  py::bytes(t.lightcurve));
          },
          "The star's three CSV tables as --csv writes them")
      .def(
          "reportname",
          [](const computedstar& s) {
            // The file name --report-dir gives this star's report inside its directory.
            const std::string path = reportnames({s.r->models[0].in.sp.starname}, ".")[0];
            return path.substr(2);
          },
          "The name of the star's report file as --report-dir names it")
      .def("description", &descriptionbytes, "What was entered, as bytes for pickling");

  m.def("describe", &describe, py::arg("fields"));
  m.def("fromdescription", &fromdescriptionbytes, py::arg("description"));
  m.def("run", &runof, py::arg("stars"), py::arg("name"));
  m.def("readstarfile", &readfile, py::arg("path"), py::arg("threads") = 0);
  m.def("tablelayout", &tablecolumns, py::arg("names"));
  m.def("pythonfloats", &pythonfloats, py::arg("values"));
  m.def("modeltablefile", &tablefromfile, py::arg("path"), py::arg("kinds"), py::arg("structure"),
        py::arg("chemistry"), py::arg("threads"));
  m.def("modeltable", &modeltablecolumns, py::arg("names"), py::arg("columns"), py::arg("kinds"),
        py::arg("structure"), py::arg("chemistry"), py::arg("threads"));
  m.def("timecompute", &timecompute, py::arg("fields"), py::arg("repeats"));
}
