// One table row modelled: its star described by the one description builder, computed as a run
// of its own, and its models.csv row (and JSON object, and profile rows) rendered with the
// row's line, carried cells and type reading in front; a row the builder refuses keeps its
// reasons for refused.csv.
#include <charconv>
#include <cstring>
#include <memory>

#include "catalogue/catalogue.h"
#include "export/export.h"
#include "runs/runs.h"
#include "state/state.h"

namespace quelmar {

struct rowworkspace {
  run r;
  std::vector<refusal> refusals;
};

void rowworkspacedeleter::operator()(rowworkspace* w) const {
  delete w;
}

rowworkspaceptr makerowworkspace() {
  return rowworkspaceptr(new rowworkspace());
}

namespace {

void addtext(std::string& out, const std::string& text) {
  appendcsvtext(out, text.data(), text.size());
}

// A carried cell: a number stands as the table wrote it (a negative declination keeps its sign
// as a number); any other cell is text.
void addcarried(std::string& out, const std::string& cell) {
  double v = 0;
  if (cellnumber(cell, v)) {
    out += cell;
  } else {
    addtext(out, cell);
  }
}

void addnumber(std::string& out, double v) {
  char buf[40];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

void addline(std::string& out, long line) {
  char buf[24];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, line).ptr - buf));
}

// What follows the header line of a CSV table of one run.
const char* afterheader(const std::string& table) {
  const std::size_t end = table.find("\r\n");
  return table.c_str() + (end == std::string::npos ? table.size() : end + 2);
}

// Each CRLF-ended row of rows, behind the row's line.
void addkeyedrows(std::string& out, const char* rows, long line) {
  while (*rows != '\0') {
    addline(out, line);
    out += ',';
    const char* end = std::strstr(rows, "\r\n");
    const char* next = end != nullptr ? end + 2 : rows + std::strlen(rows);
    out.append(rows, static_cast<std::size_t>(next - rows));
    rows = next;
  }
}

// The names of the columns in front of a star file's columns.
void addleadingheader(std::string& out, const tablelayout& layout) {
  out += "line";
  for (int c : layout.carried) {
    out += ',';
    addtext(out, layout.header[static_cast<std::size_t>(c)]);
  }
  out += ",type_given,type_letter,type_subtype,type_class,type_note";
}

}  // namespace

void addleadingcells(std::string& out, const rowresult& r) {
  addline(out, r.line);
  for (const std::string& cell : r.carried) {
    out += ',';
    addcarried(out, cell);
  }
  out += ',';
  addtext(out, r.typegiven);
  out += ',';
  out += r.type.letter;
  out += ',';
  addnumber(out, r.type.subtype);
  out += ',';
  addtext(out, r.type.classname);
  out += ',';
  addtext(out, r.type.note);
}

tableheaders tablecsvheaders(const tablelayout& layout) {
  std::unique_ptr<run> none(new run());
  none->count = 0;
  const csvtables t = runcsv(*none, true);
  tableheaders h;
  addleadingheader(h.models, layout);
  h.models += ',';
  h.models.append(t.models.c_str(), afterheader(t.models));
  h.profiles = "line,";
  h.profiles.append(t.profiles.c_str(), afterheader(t.profiles));
  h.lightcurve = "line,";
  h.lightcurve.append(t.lightcurve.c_str(), afterheader(t.lightcurve));
  return h;
}

std::string refusedheader(const tablelayout& layout) {
  std::string out = "line,name,reason";
  for (int c : layout.carried) {
    out += ',';
    addtext(out, layout.header[static_cast<std::size_t>(c)]);
  }
  out += "\r\n";
  return out;
}

std::string refusedrow(const rowresult& r) {
  std::string out;
  addline(out, r.line);
  out += ',';
  addtext(out, r.name);
  out += ',';
  addtext(out, r.reason);
  for (const std::string& cell : r.carried) {
    out += ',';
    addcarried(out, cell);
  }
  out += "\r\n";
  return out;
}

void modelrow(const tablelayout& layout, const tablesettings& settings, const tablerecord& row,
              rowworkspace& work, rowresult& out) {
  out.line = row.line;
  out.carried.clear();
  for (int c : layout.carried) {
    const std::size_t i = static_cast<std::size_t>(c);
    out.carried.push_back(i < row.cells.size() ? row.cells[i] : std::string());
  }
  out.modelled = false;
  out.reason.clear();
  out.csvrow.clear();
  out.profilerows.clear();
  out.lightcurverows.clear();
  out.json.clear();
  out.tag = row.tag;
  out.file.clear();
  out.fileerror = 0;
  out.type = mktype{};
  work.refusals.clear();
  const starfields f = rowfields(layout, settings, row, work.refusals);
  out.name = f.name;
  out.typegiven = f.type;
  if (!row.problem.empty()) {
    out.reason = row.problem;
    return;
  }
  const starreading reading = describestar(f);
  out.type = reading.type;
  // A cell that is no number was refused already; the builder then finds its field missing.
  const std::size_t own = work.refusals.size();
  for (const refusal& r : reading.refusals) {
    bool told = false;
    for (std::size_t k = 0; k < own && !told; ++k)
      told = (r.field == "distance" && work.refusals[k].field == layout.keys[layout.distance]) ||
             (r.field == "magnitude" && layout.magnitude >= 0 &&
              work.refusals[k].field == layout.keys[layout.magnitude]) ||
             (r.field == "structure" && layout.structure >= 0 &&
              work.refusals[k].field == layout.keys[layout.structure]);
    if (!told) work.refusals.push_back(r);
  }
  if (!work.refusals.empty()) {
    for (const refusal& r : work.refusals) {
      if (!out.reason.empty()) out.reason += "; ";
      out.reason += r.field;
      out.reason += ": ";
      out.reason += r.message;
    }
    return;
  }

  run& r = work.r;
  computestar(r, reading.in);
  out.modelled = true;
  if (settings.csv || settings.profiles) {
    const csvtables t = runcsvrows(r, settings.profiles);
    if (settings.csv) {
      addleadingcells(out.csvrow, out);
      out.csvrow += ',';
      out.csvrow += t.models;
    }
    if (settings.profiles) {
      addkeyedrows(out.profilerows, t.profiles.c_str(), row.line);
      addkeyedrows(out.lightcurverows, t.lightcurve.c_str(), row.line);
    }
  }
  if (settings.json) {
    const typereading type = {out.typegiven, reading.type.letter, reading.type.subtype,
                              reading.type.classname, reading.type.note};
    appendcataloguejson(out.json, r, 0, row.line, layout.carriedkeys, out.carried, type);
  }
  if (settings.modelledhook) settings.modelledhook(r, out);
}

}  // namespace quelmar
