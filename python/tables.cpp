// A catalogue table from Python: its output columns with their kinds, and its rows taken from a
// table in memory or read from a CSV or TSV file by the command line's own table reader.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine.h"
#include "export/export.h"
#include "runs/runs.h"

namespace quelmar::binding {

namespace {

// The names of a header line none of whose names is quoted, without its line end.
std::vector<std::string> plainnames(const std::string& line) {
  if (line.find('"') != std::string::npos)
    throw std::logic_error("a models.csv column of the model's own is named in quotes");
  std::vector<std::string> names;
  std::size_t start = 0;
  const std::size_t end = line.find("\r\n");
  const std::size_t stop = end == std::string::npos ? line.size() : end;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    const std::size_t upto = comma == std::string::npos || comma > stop ? stop : comma;
    names.push_back(line.substr(start, upto - start));
    if (upto == stop) break;
    start = upto + 1;
  }
  return names;
}

// The kind of a models.csv cell of the model's own, as the export hands it on.
int kindof(const modelcell& cell) {
  switch (cell.what) {
    case modelcell::integer:
      return kindint;
    case modelcell::boolean:
      return kindbool;
    case modelcell::text:
      return kindtext;
    case modelcell::empty:
    case modelcell::number:
      break;
  }
  return kindfloat;
}

// The kinds of the model's own columns, in their order: the kinds of the cells of a model none
// of whose fields is null or absent (a progenitor, whose molecular weight was fitted, of a
// structure the export names), so that every field hands its kind on with its value.
std::vector<int> modelkinds() {
  const auto full = std::make_unique<run>();
  full->count = 1;
  full->models[0].progenitor = true;
  full->models[0].fit.fitted = true;
  modelcells cells;
  modelcellsof(*full, 0, cells);
  std::vector<int> kinds;
  for (const modelcell& cell : cells.cells)
    kinds.push_back(kindof(cell));
  return kinds;
}

// The column names and kinds of the leading columns that follow the carried ones: the reading
// of the type (a rowresult's typegiven and its type's letter, subtype, class and note).
struct leadingcolumn {
  const char* name;
  int kind;
};
constexpr leadingcolumn typecolumns[] = {{"type_given", kindtext},
                                         {"type_letter", kindtext},
                                         {"type_subtype", kindfloat},
                                         {"type_class", kindtext},
                                         {"type_note", kindtext}};

// A file's failed read as OSError with the file's name.
[[noreturn]] void oserror(int error, const std::string& path) {
  errno = error;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
  throw py::error_already_set();
}

// The bytes of the file fp, or an errno.
int readwhole(std::FILE* fp, std::string& bytes) {
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, fp)) > 0)
    bytes.append(block, got);
  return std::ferror(fp) ? (errno != 0 ? errno : EIO) : 0;
}

// The most records a table's bytes can hold: each but the last ends at a line end (LF, CR or
// CRLF), and empty lines are none.
std::size_t mostrecords(const std::string& bytes) {
  std::size_t ends = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ++ends;
  return ends + 1;
}

void appendcell(std::string& out, const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    out += cell;
    return;
  }
  out += '"';
  for (const char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void appendrecord(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) out += ',';
    appendcell(out, cells[c]);
  }
  out += '\n';
}

// A table of another format than plain CSV or TSV (FITS, VOTable, ECSV, gzip), opened in s,
// read whole through the table reader into CSV text: its header (the distance column named for
// the unit the reader found it in) and its rows as the reader gives them, units converted. False
// with the reader's one line in message.
bool recordsascsv(const std::string& path, tablestream& s, std::string& bytes,
                  std::string& message) {
  const auto at = [&](long line, const std::string& why) {
    message = path + ":" + std::to_string(line) + ": " + why;
    return false;
  };
  tablerecord record;
  if (!readrecord(s, record)) {
    if (!s.fault.empty()) return at(s.faultline, s.fault);
    message = path + ": the table is empty: it needs a header row";
    return false;
  }
  tablelayout layout;
  std::string why;
  if (!readheader(record.cells, layout, why)) return at(record.line, why);
  if (!checkcolumns(s, layout, message)) return false;
  std::vector<std::string> names = record.cells;
  names[static_cast<std::size_t>(layout.distance)] = unitcolumn(layout.unit);
  appendrecord(bytes, names);
  while (readrecord(s, record)) {
    if (!record.problem.empty()) return at(record.line, record.problem);
    appendrecord(bytes, record.cells);
  }
  if (!s.fault.empty()) return at(s.faultline, s.fault);
  if (s.error != 0) {
    message = path + ": cannot be read: " + std::strerror(s.error);
    return false;
  }
  return true;
}

}  // namespace

tableextinction tableextinctionof(const py::object& given) {
  tableextinction e;
  if (given.is_none()) return e;
  if (py::isinstance<py::str>(given) || py::isinstance<py::bytes>(given)) {
    e.column = textof(given, "an extinction column's name");
  } else {
    e.every = true;
    e.av = given.cast<double>();
  }
  return e;
}

tablelayout layoutof(const std::vector<std::string>& names, bool draws,
                     const tableextinction& extinction) {
  tablelayout layout;
  std::string message;
  if (!readheader(names, layout, message)) throw py::value_error(message);
  if (!extinction.column.empty() && !extinctioncolumnnamed(layout, extinction.column, message))
    throw py::value_error(message);
  if (extinction.every && layout.extinction >= 0)
    throw py::value_error("extinction is given for every row, and column '" +
                          excerpt(layout.keys[layout.extinction]) +
                          "' gives it too: keep one of them");
  // Error columns are read only by the Monte Carlo mode; without it they are carried.
  if (draws) message = drawcolumnsproblem(layout);
  if (!message.empty()) throw py::value_error(message);
  return layout;
}

// The column name that says a distance's unit by itself, as the table reader reads it.
const char* unitcolumn(distanceunit unit) {
  switch (unit) {
    case distanceunit::lightyears:
      return "distance_ly";
    case distanceunit::parsecs:
      return "distance_pc";
    case distanceunit::parallax:
      return "parallax_arcsec";
    case distanceunit::parallaxmas:
      return "parallax_mas";
    case distanceunit::au:
      break;
  }
  return "distance_au";
}

// The header of a layout without carried columns names the leading and the model's columns,
// none of them quoted; the carried columns go in behind the row's line under their own names.
outputcolumns outputcolumnsof(const tablelayout& layout, const drawsettings* draws,
                              bool everyextinction) {
  tablelayout plain;
  const std::vector<std::string> names = plainnames(tablecsvheaders(plain).models);
  const std::vector<int> kinds = modelkinds();
  const std::size_t typecount = sizeof typecolumns / sizeof typecolumns[0];
  if (names.size() != 1 + typecount + kinds.size())
    throw std::logic_error("the model's columns and their cells differ in number");
  outputcolumns out;
  out.names.push_back(names[0]);
  out.kinds.push_back(kindint);  // the row's line
  out.sources.push_back(-1);
  for (int c : layout.carried) {
    out.names.push_back(layout.header[static_cast<std::size_t>(c)]);
    out.kinds.push_back(kindtext);
    out.sources.push_back(c);
  }
  for (std::size_t t = 0; t < typecount; ++t) {
    if (names[1 + t] != typecolumns[t].name)
      throw std::logic_error("models.csv's type columns are not those of a row's result");
    out.names.push_back(names[1 + t]);
    out.kinds.push_back(typecolumns[t].kind);
    out.sources.push_back(-1);
  }
  out.lead = out.names.size();
  for (std::size_t m = 0; m < kinds.size(); ++m) {
    if (names[1 + typecount + m] == "name" && out.name == 0) out.name = out.names.size();
    out.names.push_back(names[1 + typecount + m]);
    out.kinds.push_back(kinds[m]);
    out.sources.push_back(-1);
  }
  if (out.name == 0) throw std::logic_error("models.csv names no star");
  if (layout.extinction >= 0 || everyextinction) {
    out.extinction = out.names.size();
    for (const std::string& name : plainnames(extinctioncsvheader)) {
      out.names.push_back(name);
      out.kinds.push_back(kindfloat);
      out.sources.push_back(-1);
    }
  }
  if (draws != nullptr) {
    // The percentiles and shares are numbers, the counts behind them whole numbers.
    const std::vector<std::string> drawn = plainnames(drawcsvheader(*draws));
    const std::size_t numbers =
        static_cast<std::size_t>(drawquantitycount) * draws->percentiles.size() + drawflagcount;
    out.draws = out.names.size();
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      out.names.push_back(drawn[k]);
      out.kinds.push_back(k < numbers ? kindfloat : kindint);
      out.sources.push_back(-1);
    }
  }
  return out;
}

py::tuple tablecolumns(const py::list& names, const py::object& draws,
                       const py::object& extinction) {
  lockturns turns;
  drawsettings settings;
  double subtypeerror = 0;
  const bool drawing = drawsettingsof(draws, settings, subtypeerror);
  const tableextinction e = tableextinctionof(extinction);
  const tablelayout layout = layoutof(textsof(names, "a column name", turns), drawing, e);
  const outputcolumns columns = outputcolumnsof(layout, drawing ? &settings : nullptr, e.every);
  py::list numbers;
  const std::pair<int, const char*> fields[] = {{layout.distance, "distance"},
                                                {layout.magnitude, "magnitude"},
                                                {layout.structure, "structure"},
                                                {layout.extinction, "extinction"}};
  for (const auto& [column, field] : fields)
    if (column >= 0) numbers.append(py::make_tuple(column, field));
  return py::make_tuple(textlist(columns.names), columns.sources, columns.kinds, numbers);
}

py::dict modeltablecolumns(const py::list& names, const py::list& given, double structure,
                           const std::string& chemistry, int threads, long firstline,
                           const py::object& draws, const py::object& extinction) {
  if (given.size() != names.size()) throw py::value_error("one column of cells per column name");
  tablecall call;
  call.structure = structure;
  call.chemistry = chemistry;
  call.threads = threads;
  call.drawing = drawsettingsof(draws, call.draws, call.subtypeerror);
  call.extinction = tableextinctionof(extinction);
  lockturns turns;
  inputcolumns input;
  input.firstline = firstline;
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
      input.text[c] = textsof(given[c], "a text cell", turns);
      size = input.text[c].size();
    }
    if (c == 0) input.n = size;
    if (size != input.n) throw py::value_error("every column holds as many cells");
  }
  py::dict d = modelinputs(textsof(names, "a column name", turns), input, call);
  {
    // The cells' texts are freed without the lock: a large table's take a while.
    py::gil_scoped_release free;
    std::vector<std::vector<std::string>>().swap(input.text);
  }
  return d;
}

// A CSV or TSV file (by its name, as the command line tells them) read into memory, its records
// then read by the table reader as the rows are claimed, as the command line reads them.
py::dict tablefromfile(const std::string& path, double structure, const std::string& chemistry,
                       int threads, const py::object& draws, const py::object& extinction) {
  tablecall call;
  call.structure = structure;
  call.chemistry = chemistry;
  call.threads = threads;
  call.drawing = drawsettingsof(draws, call.draws, call.subtypeerror);
  call.extinction = tableextinctionof(extinction);
  // The format by the file's content, as the command line tells it: a plain CSV or TSV file is
  // read as it stands, any other through the table reader into the same CSV text.
  tablestream opened;
  std::string message;
  if (!opentablestream(path, opened, message)) {
    if (errno == ENOENT || errno == EACCES || errno == EISDIR) oserror(errno, path);
    throw py::value_error(message);
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closein(opened.fp, std::fclose);
  std::string bytes;
  int error = 0;
  std::size_t most = 0;
  bool read = true;
  {
    py::gil_scoped_release free;
    if (opened.reader == nullptr)
      error = readwhole(opened.fp, bytes);
    else
      read = recordsascsv(path, opened, bytes, message);
    most = mostrecords(bytes);
  }
  if (!read) throw py::value_error(message);
  if (error != 0) oserror(error, path);
  std::FILE* memory = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
  if (!bytes.empty() && memory == nullptr) oserror(errno, path);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closememory(memory, std::fclose);
  tablestream stream;
  stream.fp = memory;
  stream.format = opened.reader == nullptr ? opened.format : tableformat::csv;
  tablerecord header;
  if (memory == nullptr || !readrecord(stream, header)) {
    if (!stream.fault.empty())
      throw py::value_error(path + ":" + std::to_string(stream.faultline) + ": " + stream.fault);
    throw py::value_error(path + ": the table is empty: it needs a header row");
  }
  const std::string problem = headerproblem(header);
  if (!problem.empty())
    throw py::value_error(path + ":" + std::to_string(header.line) + ": " + problem);
  inputcolumns input;
  input.n = most;
  input.stream = &stream;
  py::dict d = modelinputs(header.cells, input, call);
  if (stream.error != 0) oserror(stream.error, path);
  if (!stream.fault.empty())
    throw py::value_error(path + ":" + std::to_string(stream.faultline) + ": " + stream.fault);
  d["names"] = textlist(header.cells);
  return d;
}

}  // namespace quelmar::binding
