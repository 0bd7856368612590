// One table row modelled: its star described by the one description builder, computed as a run
// of its own, and its models.csv row (and JSON object, and profile rows) rendered with the
// row's line, carried cells and type reading in front; a row the builder refuses keeps its
// reasons for refused.csv.
#include <charconv>
#include <cmath>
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
  preparedstar prepared;  // the Monte Carlo mode: the row ready to draw
  // and what its draws are modelled in, made at the first draw (a run is large)
  std::unique_ptr<drawworkspace> drawing;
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

// A number of the Monte Carlo mode's columns as models.csv writes one: its shortest text, and
// nothing for a value that is not finite (the percentiles of a star of which no draw was
// modelled).
void adddrawnumber(std::string& out, double v) {
  if (std::isfinite(v)) addnumber(out, v);
}

void addcount(std::string& out, long long n) {
  char buf[24];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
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

// Replaces the CRLF that ends line with ",", so that cells can follow it.
void reopenline(std::string& line) {
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
    line.resize(line.size() - 2);
  line += ',';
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

tableheaders tablecsvheaders(const tablelayout& layout, bool everyextinction) {
  std::unique_ptr<run> none(new run());
  none->count = 0;
  const csvtables t = runcsv(*none, true);
  tableheaders h;
  addleadingheader(h.models, layout);
  h.models += ',';
  h.models.append(t.models.c_str(), afterheader(t.models));
  if (layout.extinction >= 0 || everyextinction) {
    reopenline(h.models);
    h.models += extinctioncsvheader;
    h.models += "\r\n";
  }
  h.profiles = "line,";
  h.profiles.append(t.profiles.c_str(), afterheader(t.profiles));
  h.lightcurve = "line,";
  h.lightcurve.append(t.lightcurve.c_str(), afterheader(t.lightcurve));
  return h;
}

std::string drawcsvheader(const drawsettings& s) {
  std::string out;
  for (int q = 0; q < drawquantitycount; ++q) {
    for (double p : s.percentiles) {
      if (!out.empty()) out += ',';
      out += drawquantityat(q).name;
      out += "_p";
      adddrawnumber(out, p);
    }
  }
  for (int f = 0; f < drawflagcount; ++f) {
    out += ',';
    out += drawflagname(f);
  }
  out += ",draws,draws_not_modelled";
  for (int r = 1; r < drawreasoncount; ++r) {
    out += ",draws_not_modelled_";
    out += drawreasonname(static_cast<drawreason>(r));
  }
  return out;
}

void appenddrawcsvcells(std::string& out, const drawsummary& d) {
  bool first = true;
  for (double v : d.percentiles) {
    if (!first) out += ',';
    first = false;
    adddrawnumber(out, v);
  }
  for (double share : d.shares) {
    out += ',';
    adddrawnumber(out, share);
  }
  out += ',';
  addcount(out, d.draws);
  out += ',';
  addcount(out, d.draws - d.modelled);
  for (int r = 1; r < drawreasoncount; ++r) {
    out += ',';
    addcount(out, d.notmodelled[r]);
  }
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

namespace {

// Every member of out set afresh for row, before it is modelled.
void resetresult(const tablelayout& layout, const tablerecord& row, rowresult& out) {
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
  out.drawn = false;
}

// True when refusal r names one of Gaia's photometry columns, which stand for the magnitude.
bool gaiacolumn(const tablelayout& layout, const refusal& r) {
  for (const int c : {layout.gmag, layout.bprp, layout.bp, layout.rp}) {
    if (c >= 0 && r.field == layout.keys[static_cast<std::size_t>(c)]) return true;
  }
  return r.field == "bp_rp";
}

// Adds the builder's refusals to the row's own (a cell that is no number was refused already,
// and the builder then finds its field missing: that is not told twice).
void addbuilderrefusals(const tablelayout& layout, const starreading& reading,
                        std::vector<refusal>& refusals) {
  const std::size_t own = refusals.size();
  for (const refusal& r : reading.refusals) {
    bool told = false;
    for (std::size_t k = 0; k < own && !told; ++k)
      told = (r.field == "distance" && refusals[k].field == layout.keys[layout.distance]) ||
             (r.field == "magnitude" && layout.magnitude >= 0 &&
              refusals[k].field == layout.keys[layout.magnitude]) ||
             (r.field == "structure" && layout.structure >= 0 &&
              refusals[k].field == layout.keys[layout.structure]) ||
             (r.field == "magnitude" && layout.magnitude < 0 && gaiacolumn(layout, refusals[k]));
    if (!told) refusals.push_back(r);
  }
}

// The Monte Carlo mode: the row's star f with its error cells made ready to draw into the
// workspace; false, with the refusals added, for an error cell that is not one.
bool preparerow(const tablelayout& layout, const tablesettings& settings, const tablerecord& row,
                const starfields& f, rowworkspace& work) {
  drawinput in;
  in.star = f;
  in.subtypeerror = settings.subtypeerror;
  const std::size_t before = work.refusals.size();
  rowerrors(layout, row, in, work.refusals);
  if (work.refusals.size() != before) return false;
  if (preparestar(in, *settings.draws, work.prepared)) return true;
  for (const refusal& r : work.prepared.nominal.refusals)
    work.refusals.push_back(r);
  return false;
}

}  // namespace

void modelrow(const tablelayout& layout, const tablesettings& settings, const tablerecord& row,
              rowworkspace& work, rowresult& out) {
  resetresult(layout, row, out);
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
  addbuilderrefusals(layout, reading, work.refusals);
  const bool drawn = work.refusals.empty() && settings.draws != nullptr &&
                     preparerow(layout, settings, row, f, work);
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
  if (drawn) {
    if (!work.drawing) work.drawing = std::make_unique<drawworkspace>();
    drawstar(work.prepared, *settings.draws, *work.drawing, out.draws);
    out.drawn = true;
  }
  if (settings.csv || settings.profiles) {
    const csvtables t = runcsvrows(r, settings.profiles);
    if (settings.csv) {
      addleadingcells(out.csvrow, out);
      out.csvrow += ',';
      out.csvrow += t.models;
      if (layout.extinction >= 0 || settings.everyextinction)
        addextinctionline(out.csvrow, r.models[0].in);
      if (drawn) {
        // The summary's cells follow the single model's, before the row's line end.
        out.csvrow.resize(out.csvrow.size() - 2);
        out.csvrow += ',';
        appenddrawcsvcells(out.csvrow, out.draws);
        out.csvrow += "\r\n";
      }
    }
    if (settings.profiles) {
      addkeyedrows(out.profilerows, t.profiles.c_str(), row.line);
      addkeyedrows(out.lightcurverows, t.lightcurve.c_str(), row.line);
    }
  }
  if (settings.json) {
    const typereading type = {out.typegiven, reading.type.letter, reading.type.subtype,
                              reading.type.classname, reading.type.note};
    if (drawn) {
      const uncertaintyjson u = uncertaintyof(*settings.draws, out.draws);
      appendcataloguejson(out.json, r, 0, row.line, layout.carriedkeys, out.carried, type, &u);
    } else {
      appendcataloguejson(out.json, r, 0, row.line, layout.carriedkeys, out.carried, type);
    }
    if (layout.extinction >= 0 || settings.everyextinction)
      addextinctionmember(out.json, r.models[0].in);
  }
  if (settings.modelledhook) settings.modelledhook(r, out);
}

}  // namespace quelmar
