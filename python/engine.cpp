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
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli/batch.h"
#include "cli/cli.h"
#include "describe/describe.h"
#include "export/export.h"
#include "physics/physics.h"
#include "report/report.h"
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

// modeltable(names, columns, kinds, structure, chemistry, threads) -> dict: every row of the
// table (column-major text cells) modelled through the catalogue's row door on C++ threads,
// its models.csv cells parsed into one array (numbers) or list (text) per output column.
py::dict modeltablecolumns(const std::vector<std::string>& names,
                           const std::vector<std::vector<std::string>>& columns,
                           const std::vector<int>& kinds, double structure,
                           const std::string& chemistry, int threads) {
  const tablelayout layout = layoutof(names);
  if (columns.size() != names.size()) throw py::value_error("one column of cells per column name");
  const std::size_t n = columns.empty() ? 0 : columns[0].size();
  for (const auto& c : columns) {
    if (c.size() != n) throw py::value_error("every column holds as many cells");
  }
  const std::size_t width = kinds.size();
  tablesettings settings;
  settings.structure = structure;
  settings.chemistry = chemistry;
  settings.csv = true;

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
  // threads never write the same element.
  auto store = [&](std::size_t i, const rowresult& result, std::vector<std::string_view>& cells,
                   std::string& scratch) {
    modelleddata[i] = result.modelled;
    linedata[i] = result.line;
    if (result.modelled) {
      splitcsv(result.csvrow, cells, scratch);
    } else {
      cells.clear();
      reasons[i] = result.reason;
    }
    for (std::size_t c = 0; c < width; ++c) {
      const std::string_view cell = c < cells.size() ? cells[c] : std::string_view();
      if (kinds[c] == kindtext)
        texts[c][i] = std::string(cell);
      else
        numberdata[c][i] = numberof(cell);
    }
    if (namecolumn >= 0 && kinds[namecolumn] == kindtext) texts[namecolumn][i] = result.name;
    if (typecolumn >= 0 && kinds[typecolumn] == kindtext) texts[typecolumn][i] = result.typegiven;
    if (linecolumn >= 0 && kinds[linecolumn] != kindtext)
      numberdata[linecolumn][i] = static_cast<double>(result.line);
  };
  {
    py::gil_scoped_release free;
    // Row i is given as line i + 2, as it stands in a CSV file below its header, which finds
    // its place again. A modelled row is stored on the thread that modelled it (its text read
    // back there, in parallel), a refused one as it is handed on.
    auto rowof = [](const rowresult& r) { return static_cast<std::size_t>(r.line - 2); };
    settings.modelledhook = [&](const run&, rowresult& out) {
      thread_local std::vector<std::string_view> cells;
      thread_local std::string scratch;
      store(rowof(out), out, cells, scratch);
      out.csvrow.clear();
    };
    std::size_t next = 0;
    std::vector<std::string_view> cells;
    std::string scratch;
    modeltable(
        layout, settings, threads > 0 ? static_cast<unsigned>(threads) : usablecores(),
        [&](tablerecord& record) {
          if (next >= n) return false;
          record.line = static_cast<long>(next) + 2;
          record.cells.resize(columns.size());
          for (std::size_t c = 0; c < columns.size(); ++c)
            record.cells[c] = columns[c][next];
          record.problem.clear();
          record.tag.clear();
          ++next;
          return true;
        },
        [&](rowresult& result) {
          if (!result.modelled) store(rowof(result), result, cells, scratch);
          return true;
        });
  }

  py::list out;
  for (std::size_t c = 0; c < width; ++c) {
    if (kinds[c] == kindtext) {
      // Many rows share a text (a class, a note, the diagnosis in words): a cell equal to the
      // one above it shares that cell's string.
      py::list cellsof(n);
      PyObject* previous = nullptr;
      for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = texts[c][i];
        PyObject* s = nullptr;
        if (previous != nullptr && i > 0 && t == texts[c][i - 1]) {
          Py_INCREF(previous);
          s = previous;
        } else {
          s = PyUnicode_DecodeUTF8(t.data(), static_cast<py::ssize_t>(t.size()), "surrogateescape");
          if (s == nullptr) throw py::error_already_set();
        }
        PyList_SET_ITEM(cellsof.ptr(), static_cast<py::ssize_t>(i), s);
        previous = s;
      }
      std::vector<std::string>().swap(texts[c]);
      out.append(cellsof);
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
            const std::string path =
                reportnames({star{s.r->models[0].in, std::string(), 0}}, ".")[0];
            return path.substr(2);
          },
          "The name of the star's report file as --report-dir names it")
      .def("description", &descriptionbytes, "What was entered, as bytes for pickling");

  m.def("describe", &describe, py::arg("fields"));
  m.def("fromdescription", &fromdescriptionbytes, py::arg("description"));
  m.def("run", &runof, py::arg("stars"), py::arg("name"));
  m.def("readstarfile", &readfile, py::arg("path"), py::arg("threads") = 0);
  m.def("tablelayout", &tablecolumns, py::arg("names"));
  m.def("modeltable", &modeltablecolumns, py::arg("names"), py::arg("columns"), py::arg("kinds"),
        py::arg("structure"), py::arg("chemistry"), py::arg("threads"));
  m.def("timecompute", &timecompute, py::arg("fields"), py::arg("repeats"));
}
