// A catalogue table's rows modelled through the catalogue's row door on the pool's workers, and
// each row's result stored as values into the output columns the package turns into a frame:
// the leading columns from the row's result, the model's own from its cells as the export gives
// them with their kinds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine.h"
#include "export/export.h"

namespace quelmar::binding {

namespace {

// The output columns being filled, one row at a time: the arrays are made while the interpreter
// lock is held, the texts' cells without it, and both filled from any thread, each row by one
// thread.
struct outputstore {
  const outputcolumns& columns;
  std::size_t n;
  std::vector<py::array_t<double>> floats;          // kindfloat
  std::vector<py::array_t<std::int64_t>> integers;  // kindint
  std::vector<py::array_t<bool>> flags;             // kindbool
  std::vector<py::array_t<bool>> missing;           // kindint, kindbool: the cell is missing
  std::vector<std::vector<std::string>> texts;      // kindtext (not carried)
  std::vector<double*> floatdata;
  std::vector<std::int64_t*> integerdata;
  std::vector<bool*> flagdata;
  std::vector<bool*> missingdata;
  py::array_t<bool> modelled;
  py::array_t<long> lines;
  bool* modelleddata;
  long* linedata;
  std::vector<std::string> reasons;

  bool textcarried;  // the carried columns' cells are stored (a file's), as texts

  outputstore(const outputcolumns& c, std::size_t rows, bool carried);
  // Makes the cells of the text columns and of the reasons, empty (without the interpreter
  // lock: a table's texts take far longer to set up than its arrays).
  void maketexts();
  // Shortens every column to its first rows (the interpreter lock held): each array becomes a
  // view of its first rows, since resizing would move every column's cells under the lock.
  void truncate(std::size_t rows);
};

template <class T>
void makecolumn(std::vector<py::array_t<T>>& arrays, std::vector<T*>& data, std::size_t c,
                std::size_t n) {
  arrays[c] = py::array_t<T>(static_cast<py::ssize_t>(n));
  data[c] = arrays[c].mutable_data();
}

outputstore::outputstore(const outputcolumns& c, std::size_t rows, bool carried)
    : columns(c),
      n(rows),
      floats(c.names.size()),
      integers(c.names.size()),
      flags(c.names.size()),
      missing(c.names.size()),
      texts(c.names.size()),
      floatdata(c.names.size(), nullptr),
      integerdata(c.names.size(), nullptr),
      flagdata(c.names.size(), nullptr),
      missingdata(c.names.size(), nullptr),
      modelled(static_cast<py::ssize_t>(rows)),
      lines(static_cast<py::ssize_t>(rows)),
      modelleddata(modelled.mutable_data()),
      linedata(lines.mutable_data()),
      textcarried(carried) {
  for (std::size_t k = 0; k < c.names.size(); ++k) {
    // Carried: a file's cells as texts (made by maketexts); a frame's column the package keeps
    // as it is.
    if (c.sources[k] >= 0) continue;
    switch (c.kinds[k]) {
      case kindfloat:
        makecolumn(floats, floatdata, k, n);
        break;
      case kindint:
        makecolumn(integers, integerdata, k, n);
        makecolumn(missing, missingdata, k, n);
        break;
      case kindbool:
        makecolumn(flags, flagdata, k, n);
        makecolumn(missing, missingdata, k, n);
        break;
      default:
        break;  // a text column: made by maketexts
    }
  }
}

void outputstore::maketexts() {
  for (std::size_t k = 0; k < columns.names.size(); ++k)
    if (columns.sources[k] >= 0 ? textcarried : columns.kinds[k] == kindtext) texts[k].resize(n);
  reasons.resize(n);
}

// The view of a's first rows (a kept as it is when it is none).
template <class T>
void shorten(py::array_t<T>& a, std::size_t rows) {
  if (!a) return;
  PyObject* view = PySequence_GetSlice(a.ptr(), 0, static_cast<py::ssize_t>(rows));
  if (view == nullptr) throw py::error_already_set();
  a = py::reinterpret_steal<py::array_t<T>>(view);
}

void outputstore::truncate(std::size_t rows) {
  if (rows == n) return;
  n = rows;
  for (std::size_t k = 0; k < columns.names.size(); ++k) {
    shorten(floats[k], rows);
    shorten(integers[k], rows);
    shorten(flags[k], rows);
    shorten(missing[k], rows);
    if (!texts[k].empty()) texts[k].resize(rows);
  }
  shorten(modelled, rows);
  shorten(lines, rows);
  reasons.resize(rows);
}

// A cell in row i of column k: a number, a whole number, a flag, a text, or missing (NaN in a
// float column, <NA> in the others, an empty text). A cell of another kind than its column's
// is stored as the models.csv text of it would be read.
void putmissing(outputstore& s, std::size_t k, std::size_t i) {
  switch (s.columns.kinds[k]) {
    case kindfloat:
      s.floatdata[k][i] = std::nan("");
      break;
    case kindint:
      s.integerdata[k][i] = 0;
      s.missingdata[k][i] = true;
      break;
    case kindbool:
      s.flagdata[k][i] = false;
      s.missingdata[k][i] = true;
      break;
    default:
      s.texts[k][i].clear();
  }
}

void putnumber(outputstore& s, std::size_t k, std::size_t i, double v) {
  if (std::isnan(v)) {
    putmissing(s, k, i);
    return;
  }
  switch (s.columns.kinds[k]) {
    case kindfloat:
      s.floatdata[k][i] = v;
      break;
    case kindint:
      s.integerdata[k][i] = static_cast<std::int64_t>(v);
      s.missingdata[k][i] = false;
      break;
    case kindbool:
      s.flagdata[k][i] = v != 0;
      s.missingdata[k][i] = false;
      break;
    default: {
      char buf[40];
      s.texts[k][i].assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
  }
}

// A text cell read as a number where its column holds numbers (NaN: it is none).
double numberof(std::string_view cell) {
  if (cell.empty()) return std::nan("");
  if (cell == "true") return 1;
  if (cell == "false") return 0;
  double v = 0;
  const auto [end, err] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  return err == std::errc() && end == cell.data() + cell.size() ? v : std::nan("");
}

void puttext(outputstore& s, std::size_t k, std::size_t i, std::string_view text) {
  if (s.columns.kinds[k] == kindtext)
    s.texts[k][i].assign(text.data(), text.size());
  else
    putnumber(s, k, i, numberof(text));
}

// A model's cell as its models.csv text would read back into column k.
void putcell(outputstore& s, std::size_t k, std::size_t i, const modelcell& v,
             const std::string& texts) {
  const bool text = s.columns.kinds[k] == kindtext;
  switch (v.what) {
    case modelcell::empty:
      putmissing(s, k, i);
      break;
    case modelcell::text:
      puttext(s, k, i, std::string_view(texts).substr(v.at, v.n));
      break;
    case modelcell::integer:
      if (text) {
        char buf[24];
        s.texts[k][i].assign(
            buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v.value)).ptr);
      } else {
        putnumber(s, k, i, v.value);
      }
      break;
    case modelcell::boolean:
      if (text)
        s.texts[k][i] = v.value != 0 ? "true" : "false";
      else
        putnumber(s, k, i, v.value);
      break;
    case modelcell::number:
      putnumber(s, k, i, v.value);
      break;
  }
}

// The leading columns of row i but the carried ones: the row's line, and the reading of its type
// (that of a refused row missing but for the type as given), its five columns last of the lead.
void putleading(outputstore& s, std::size_t i, const rowresult& result) {
  const std::size_t type = s.columns.lead - 5;
  putnumber(s, 0, i, static_cast<double>(result.line));
  puttext(s, type, i, result.typegiven);
  if (!result.modelled) {
    for (std::size_t k = type + 1; k < s.columns.lead; ++k)
      putmissing(s, k, i);
    return;
  }
  const std::string letter(1, result.type.letter);
  const std::string typeclass =
      csvcelltext(result.type.classname.data(), result.type.classname.size());
  const std::string note = csvcelltext(result.type.note.data(), result.type.note.size());
  puttext(s, type + 1, i, letter);
  putnumber(s, type + 2, i, result.type.subtype);
  puttext(s, type + 3, i, typeclass);
  puttext(s, type + 4, i, note);
}

// The Monte Carlo mode's cells of row i, under models.csv's columns in their order (as
// appenddrawcsvcells writes them): the percentiles, the shares, the draws made, not modelled, and
// not modelled by reason; a row that was not drawn (refused) has them all missing.
void putdraws(outputstore& s, std::size_t i, const rowresult& result) {
  std::size_t k = s.columns.draws;
  if (!result.drawn) {
    for (; k < s.columns.names.size(); ++k)
      putmissing(s, k, i);
    return;
  }
  const drawsummary& d = result.draws;
  for (double v : d.percentiles)
    putnumber(s, k++, i, v);
  for (double share : d.shares)
    putnumber(s, k++, i, share);
  putnumber(s, k++, i, static_cast<double>(d.draws));
  putnumber(s, k++, i, static_cast<double>(d.draws - d.modelled));
  for (int r = 1; r < drawreasoncount; ++r)
    putnumber(s, k++, i, static_cast<double>(d.notmodelled[r]));
}

// The extinction's cells of row i, as models.csv's (appendextinctioncells): the magnitude as
// observed, A_V (missing for a row without one) and the corrected magnitude; all missing for a
// refused row.
void putextinction(outputstore& s, std::size_t i, const run* r) {
  const std::size_t k = s.columns.extinction;
  if (r == nullptr) {
    for (std::size_t c = 0; c < 3; ++c)
      putmissing(s, k + c, i);
    return;
  }
  const description& d = r->models[0].in;
  const bool given = d.extinction.from != extinctionsource::none;
  putnumber(s, k, i, given ? d.extinction.observedmag : d.visualmag);
  putnumber(s, k + 1, i, given ? d.extinction.av : std::nan(""));
  putnumber(s, k + 2, i, d.visualmag);
}

// Row i's result: a modelled row's model columns from the cells of its computed run r, a refused
// row's missing; a file's carried cells as the row gives them; the name as the row was modelled
// or refused under, not its CSV text.
void storerow(outputstore& s, std::size_t i, const run* r, const rowresult& result,
              modelcells& cells) {
  s.modelleddata[i] = result.modelled;
  s.linedata[i] = result.line;
  if (!result.modelled) s.reasons[i] = result.reason;
  putleading(s, i, result);
  if (s.textcarried)
    for (std::size_t c = 0; c < result.carried.size(); ++c)
      s.texts[1 + c][i] = result.carried[c];
  cells.cells.clear();
  if (result.modelled) modelcellsof(*r, 0, cells);
  const std::size_t end = s.columns.extinction > 0 ? s.columns.extinction
                          : s.columns.draws > 0    ? s.columns.draws
                                                   : s.columns.names.size();
  for (std::size_t k = s.columns.lead; k < end; ++k) {
    const std::size_t m = k - s.columns.lead;
    if (m < cells.cells.size())
      putcell(s, k, i, cells.cells[m], cells.texts);
    else
      putmissing(s, k, i);
  }
  if (s.columns.extinction > 0) putextinction(s, i, result.modelled ? r : nullptr);
  if (s.columns.draws > 0) putdraws(s, i, result);
  puttext(s, s.columns.name, i, result.name);
}

// The record of row `next` of a table in memory, its cells as a catalogue file would hold them:
// a float64 or int64 cell as Python writes the number.
void recordof(const inputcolumns& input, std::size_t next, tablerecord& record) {
  record.line = input.firstline + static_cast<long>(next);
  record.cells.resize(input.text.size());
  for (std::size_t c = 0; c < input.text.size(); ++c) {
    if (input.floats[c] != nullptr) {
      record.cells[c].clear();
      appendpythonfloat(record.cells[c], input.floats[c][next]);
    } else if (input.integers[c] != nullptr) {
      char buf[24];
      record.cells[c].assign(buf,
                             std::to_chars(buf, buf + sizeof buf, input.integers[c][next]).ptr);
    } else {
      record.cells[c] = input.text[c][next];
    }
  }
  record.problem.clear();
  record.tag.clear();
}

// The next record of a file, tagged with its row's number: its line does not tell the row.
bool nextrecord(tablestream& stream, std::size_t next, tablerecord& record) {
  if (!readrecord(stream, record)) return false;
  char buf[24];
  record.tag.assign(buf, std::to_chars(buf, buf + sizeof buf, next).ptr);
  return true;
}

// The row a result is of: a frame's row i is given as line firstline + i, as it stands in a CSV
// file below its header (firstline 2) or below the rows before it; a file's row is told by its
// record's tag.
std::size_t rowof(const inputcolumns& input, const rowresult& r) {
  if (input.stream == nullptr) return static_cast<std::size_t>(r.line - input.firstline);
  std::size_t row = 0;
  std::from_chars(r.tag.data(), r.tag.data() + r.tag.size(), row);
  return row;
}

// Models every row of input into s (without the interpreter lock) and returns how many there
// were. A modelled row is stored on the thread that modelled it (its cells read there, in
// parallel), a refused one as it is handed on.
std::size_t modelrows(const tablelayout& layout, const inputcolumns& input, const tablecall& call,
                      outputstore& s) {
  tablesettings settings;
  settings.structure = call.structure;
  settings.chemistry = call.chemistry;
  settings.csv = false;  // the model columns come as values, not as models.csv text
  if (call.drawing) settings.draws = &call.draws;
  settings.subtypeerror = call.subtypeerror;
  settings.everyextinction = call.extinction.every;
  settings.extinction = call.extinction.av;
  settings.modelledhook = [&](const run& r, rowresult& out) {
    thread_local modelcells cells;
    storerow(s, rowof(input, out), &r, out, cells);
  };
  std::size_t next = 0;
  modelcells cells;
  modeltable(
      layout, settings, call.threads > 0 ? static_cast<unsigned>(call.threads) : 0,
      [&](tablerecord& record) {
        if (next >= input.n) return false;
        if (input.stream != nullptr) {
          if (!nextrecord(*input.stream, next, record)) return false;
        } else {
          recordof(input, next, record);
        }
        ++next;
        return true;
      },
      [&](rowresult& result) {
        if (!result.modelled) storerow(s, rowof(input, result), nullptr, result, cells);
        return true;
      });
  return next;
}

// Whether column k of s is handed on as texts.
bool istext(const outputstore& s, std::size_t k) {
  return s.columns.sources[k] >= 0 ? s.textcarried : s.columns.kinds[k] == kindtext;
}

// The text columns of s, the reasons last.
std::vector<const std::vector<std::string>*> textcolumns(const outputstore& s) {
  std::vector<const std::vector<std::string>*> texts;
  for (std::size_t k = 0; k < s.columns.names.size(); ++k)
    if (istext(s, k)) texts.push_back(&s.texts[k]);
  texts.push_back(&s.reasons);
  return texts;
}

// The output columns as the package takes them; firsts are the text columns' firstsame, as
// textcolumns lists them.
py::list columnsof(outputstore& s, const std::vector<std::vector<std::size_t>>& firsts,
                   lockturns& turns) {
  py::list out;
  std::size_t text = 0;
  for (std::size_t k = 0; k < s.columns.names.size(); ++k) {
    if (istext(s, k)) {
      out.append(textarray(s.texts[k], firsts[text++], turns));
      // A column's texts are freed as soon as its strings are made, and without the lock.
      py::gil_scoped_release free;
      std::vector<std::string>().swap(s.texts[k]);
      continue;
    }
    if (s.columns.sources[k] >= 0) {
      out.append(py::none());
      continue;
    }
    switch (s.columns.kinds[k]) {
      case kindfloat:
        out.append(s.floats[k]);
        break;
      case kindint:
        out.append(py::make_tuple(s.integers[k], s.missing[k]));
        break;
      default:
        out.append(py::make_tuple(s.flags[k], s.missing[k]));
    }
  }
  return out;
}

}  // namespace

py::dict modelinputs(const std::vector<std::string>& names, const inputcolumns& input,
                     const tablecall& call) {
  const tablelayout layout = layoutof(names, call.drawing, call.extinction);
  const outputcolumns columns =
      outputcolumnsof(layout, call.drawing ? &call.draws : nullptr, call.extinction.every);
  outputstore s(columns, input.n, input.stream != nullptr);
  std::size_t rows = 0;
  {
    py::gil_scoped_release free;
    s.maketexts();
    rows = modelrows(layout, input, call, s);
  }
  s.truncate(rows);
  std::vector<std::vector<std::size_t>> firsts;
  {
    py::gil_scoped_release free;
    firsts = firstsames(textcolumns(s), call.threads);
  }
  lockturns turns;
  py::dict d;
  d["columns"] = columnsof(s, firsts, turns);
  d["sources"] = columns.sources;
  d["kinds"] = columns.kinds;
  d["modelled"] = s.modelled;
  d["lines"] = s.lines;
  d["reasons"] = textarray(s.reasons, firsts.back(), turns);
  {
    py::gil_scoped_release free;
    std::vector<std::string>().swap(s.reasons);
  }
  return d;
}

}  // namespace quelmar::binding
