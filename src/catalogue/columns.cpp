// A table's columns: which of them the model takes (by name, with the aliases catalogues use),
// and a row's cells turned into a star as data for the description builder.
#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_set>

#include "catalogue/catalogue.h"
#include "export/export.h"
#include "numbers/numbers.h"
#include "runs/runs.h"

namespace quelmar {

namespace {

// The column name with letter case and surrounding blanks dropped.
std::string normalised(const std::string& name) {
  std::size_t from = 0, to = name.size();
  while (from < to && (name[from] == ' ' || name[from] == '\t'))
    ++from;
  while (to > from && (name[to - 1] == ' ' || name[to - 1] == '\t'))
    --to;
  return lowercase(name.substr(from, to - from));
}

bool oneof(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (s == n) return true;
  }
  return false;
}

struct distancecolumn {
  const char* name;
  distanceunit unit;
};

// Catalogues give a parallax in milli-arc-seconds unless its name says otherwise.
constexpr distancecolumn distancecolumns[] = {
    {"distance_ly", distanceunit::lightyears},   {"distance_pc", distanceunit::parsecs},
    {"parallax_mas", distanceunit::parallaxmas}, {"plx", distanceunit::parallaxmas},
    {"parallax", distanceunit::parallaxmas},     {"parallax_arcsec", distanceunit::parallax},
    {"distance_au", distanceunit::au},
};

std::string trimmed(std::string_view cell) {
  std::size_t from = 0, to = cell.size();
  while (from < to && (cell[from] == ' ' || cell[from] == '\t'))
    ++from;
  while (to > from && (cell[to - 1] == ' ' || cell[to - 1] == '\t' || cell[to - 1] == '\r'))
    --to;
  return std::string(cell.substr(from, to - from));
}

}  // namespace

bool cellnumber(const std::string& text, double& v) {
  return decimalnumber(text, v);
}

namespace {

// The row's cell in column, empty where the column is absent or the row is short.
std::string_view cellof(const tablerecord& row, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= row.cells.size()) return {};
  return row.cells[static_cast<std::size_t>(column)];
}

// The names of a parallax's error, in the unit of the parallax column beside it.
bool parallaxerrorname(const std::string& n) {
  return oneof(n, {"parallax_error", "e_plx", "plx_err", "parallax_error_mas"});
}

// The error columns among the carried ones, once the distance column is known.
void finderrorcolumns(tablelayout& layout) {
  const std::string distance = layout.distance >= 0 ? layout.keys[layout.distance] : "";
  const bool parallax =
      layout.unit == distanceunit::parallax || layout.unit == distanceunit::parallaxmas;
  for (int c : layout.carried) {
    const std::string& n = layout.keys[static_cast<std::size_t>(c)];
    const bool own = !distance.empty() && (n == distance + "_error" || n == "e_" + distance);
    if (own || (parallax && parallaxerrorname(n))) {
      layout.distanceerrors.push_back(c);
    } else if (parallaxerrorname(n)) {
      if (layout.strayparallaxerror < 0) layout.strayparallaxerror = c;
    } else if (oneof(n, {"e_vmag", "vmag_error", "magnitude_error", "e_v"})) {
      layout.magnitudeerrors.push_back(c);
    }
  }
}

// The names of an error of A_V, beside a column of A_V by any of its names.
bool averrorname(const std::string& n) {
  return oneof(n, {"e_a_v", "a_v_error"});
}

// The extinction's error columns among the carried ones, once the extinction column is known:
// the extinction column's own (NAME_error, e_NAME) and, beside an A_V column, e_a_v and
// a_v_error; an A_V's error with no A_V column is kept as stray.
void findextinctionerrors(tablelayout& layout) {
  layout.extinctionerrors.clear();
  layout.strayextinctionerror = -1;
  const std::string extinction = layout.extinction >= 0 ? layout.keys[layout.extinction] : "";
  const bool av = !extinction.empty() && layout.extinctionis == extinctionsource::av;
  for (int c : layout.carried) {
    const std::string& n = layout.keys[static_cast<std::size_t>(c)];
    const bool own = !extinction.empty() && (n == extinction + "_error" || n == "e_" + extinction);
    if (own || (av && averrorname(n))) {
      layout.extinctionerrors.push_back(c);
    } else if (averrorname(n) && layout.strayextinctionerror < 0) {
      layout.strayextinctionerror = c;
    }
  }
}

// True when the layout has Gaia's G and a BP - RP (its column, or BP and RP).
bool gaiaphotometry(const tablelayout& layout) {
  return layout.gmag >= 0 && (layout.bprp >= 0 || (layout.bp >= 0 && layout.rp >= 0));
}

// The extinction and temperature columns, each also carried: false, with the message, for two
// columns that give the extinction, the temperature or log g.
bool findphysicalcolumns(tablelayout& layout, std::string& message) {
  for (const int c : layout.carried) {
    const std::string& n = layout.keys[static_cast<std::size_t>(c)];
    int* role = nullptr;
    const char* what = nullptr;
    if (oneof(n, {"a_v", "av", "extinction_v", "ebv", "e_b_v", "e(b-v)", "ag_gspphot"})) {
      role = &layout.extinction;
      what = "extinction";
      layout.extinctionis = n == "ag_gspphot"                      ? extinctionsource::ag
                            : oneof(n, {"ebv", "e_b_v", "e(b-v)"}) ? extinctionsource::ebv
                                                                   : extinctionsource::av;
    } else if (oneof(n, {"teff_gspphot", "teff"})) {
      role = &layout.temperature;
      what = "surface temperature";
    } else if (oneof(n, {"logg_gspphot", "logg"})) {
      role = &layout.logg;
      what = "surface gravity";
    } else if (n == "phot_g_mean_mag") {
      role = &layout.gmag;
      what = "G magnitude";
    } else if (n == "bp_rp") {
      role = &layout.bprp;
      what = "BP-RP colour";
    } else if (n == "phot_bp_mean_mag") {
      role = &layout.bp;
      what = "BP magnitude";
    } else if (n == "phot_rp_mean_mag") {
      role = &layout.rp;
      what = "RP magnitude";
    }
    if (role == nullptr) continue;
    if (*role >= 0) {
      message = "columns '" + excerpt(layout.keys[*role]) + "' and '" + excerpt(n) +
                "' both give the " + what + ": keep one of them";
      return false;
    }
    *role = c;
  }
  return true;
}

// A number cell of column (-1: none): false when it is absent or empty; a cell that is not a
// number is a refusal added to refusals.
bool numberat(const tablelayout& layout, const tablerecord& row, int column, double& v,
              std::vector<refusal>& refusals) {
  const std::string text = trimmed(cellof(row, column));
  if (column < 0 || text.empty()) return false;
  if (cellnumber(text, v)) return true;
  refusals.push_back({layout.keys[column], "'" + excerpt(text) + "' is not a number"});
  return false;
}

// The row's V from Gaia's G and BP - RP into f, for a table without a magnitude column; a colour
// outside the relation's range is a refusal naming the range.
void gaiamagnitude(const tablelayout& layout, const tablerecord& row, starfields& f,
                   std::vector<refusal>& refusals) {
  double g = 0, colour = 0, bp = 0, rp = 0;
  const std::size_t before = refusals.size();
  const bool hasg = numberat(layout, row, layout.gmag, g, refusals);
  bool hascolour = numberat(layout, row, layout.bprp, colour, refusals);
  if (layout.bprp < 0 && numberat(layout, row, layout.bp, bp, refusals) &&
      numberat(layout, row, layout.rp, rp, refusals)) {
    colour = bp - rp;
    hascolour = true;
  }
  if (refusals.size() != before || !hasg || !hascolour) return;
  if (!(colour > gaiabprplow && colour < gaiabprphigh)) {
    char text[40];
    const std::string written(text, std::to_chars(text, text + sizeof text, colour).ptr);
    refusals.push_back(
        {layout.bprp >= 0 ? layout.keys[layout.bprp] : std::string("bp_rp"),
         "BP-RP " + written + " is outside -0.5 to 5.0, the range of Gaia's G-V relation"});
    return;
  }
  f.hasmagnitude = true;
  f.magnitude = g - gaiagminusv(colour);
}

// Below this surface gravity log g (cgs) a star given by its temperature takes the giants'
// table: the dwarf/giant divide at log g = 3.5 that docs/gaia.md gives with its source.
constexpr double giantlogg = 3.5;

// The row's extinction as given (A_V, E(B-V) with R_V, or A_G) and its temperature in place of
// its type, into f.
void physicalfields(const tablelayout& layout, const tablesettings& settings,
                    const tablerecord& row, starfields& f, std::vector<refusal>& refusals) {
  double v = 0;
  if (numberat(layout, row, layout.extinction, v, refusals)) {
    f.hasextinction = true;
    f.extinction = v;
    f.extinctionfrom = layout.extinctionis;
    f.rv = settings.rv;
  } else if (layout.extinction < 0 && settings.everyextinction) {
    f.hasextinction = true;
    f.extinction = settings.extinction;
    f.extinctionfrom = extinctionsource::av;
  }
  // A type, where one is given, is read unless the temperature column is chosen over it.
  if (f.hastype && !settings.temperaturefromcolumn) return;
  double kelvin = 0;
  if (!numberat(layout, row, layout.temperature, kelvin, refusals)) return;
  f.hastemperature = true;
  f.temperature = kelvin;
  double logg = 0;
  if (numberat(layout, row, layout.logg, logg, refusals) && logg < giantlogg)
    f.temperatureclass = giantclass;
}

}  // namespace

bool readheader(const std::vector<std::string>& header, tablelayout& layout, std::string& message) {
  layout = tablelayout{};
  layout.header = header;
  layout.keys.reserve(header.size());
  // The names met so far, looked up in constant time: a table may have tens of thousands.
  std::unordered_set<std::string> seen;
  for (std::size_t c = 0; c < header.size(); ++c) {
    layout.keys.push_back(normalised(header[c]));
    const std::string& n = layout.keys.back();
    const int column = static_cast<int>(c);
    if (!n.empty() && !seen.insert(n).second) {
      message = "column '" + excerpt(n) + "' is named twice";
      return false;
    }
    int* role = nullptr;
    if (oneof(n, {"name", "star", "star_name"})) {
      role = &layout.name;
    } else if (oneof(n, {"magnitude", "vmag", "v", "mag_v"})) {
      role = &layout.magnitude;
    } else if (oneof(n, {"type", "sptype", "spectral_type", "sp_type"})) {
      role = &layout.type;
    } else if (n == "structure") {
      role = &layout.structure;
    } else if (n == "chemistry") {
      role = &layout.chemistry;
    } else {
      for (const distancecolumn& d : distancecolumns) {
        if (n != d.name) continue;
        if (layout.distance >= 0) {
          message = "columns '" + excerpt(layout.keys[layout.distance]) + "' and '" + excerpt(n) +
                    "' both give the distance: keep one of them";
          return false;
        }
        layout.distance = column;
        layout.unit = d.unit;
        break;
      }
      if (layout.distance == column) continue;
    }
    if (role != nullptr) {
      if (*role >= 0) {
        message = "columns '" + excerpt(layout.keys[*role]) + "' and '" + excerpt(n) +
                  "' both give the same thing: keep one of them";
        return false;
      }
      *role = column;
      continue;
    }
    if (layout.id < 0 && oneof(n, {"id", "hip", "hd", "hr", "hic", "tyc", "gj", "source_id",
                                   "gaia_id", "designation", "identifier", "main_id", "oid"}))
      layout.id = column;
    layout.carried.push_back(column);
  }
  finderrorcolumns(layout);
  if (!findphysicalcolumns(layout, message)) return false;
  findextinctionerrors(layout);
  const char* missing =
      layout.distance < 0 ? "distance column (distance_ly, distance_pc, "
                            "parallax_mas, parallax_arcsec or distance_au)"
      : layout.magnitude < 0 && !gaiaphotometry(layout) ? "magnitude column (magnitude, vmag or V)"
      : layout.type < 0 && layout.temperature < 0 ? "type column (type, sptype or spectral_type)"
                                                  : nullptr;
  if (missing != nullptr) {
    message = std::string("the table has no ") + missing;
    return false;
  }
  layout.carriedkeys = carriedkeys(layout.header, layout.carried);
  return true;
}

bool extinctioncolumnnamed(tablelayout& layout, const std::string& name, std::string& message) {
  const std::string key = normalised(name);
  const auto at = std::find(layout.keys.begin(), layout.keys.end(), key);
  if (key.empty() || at == layout.keys.end()) {
    message = "the extinction column '" + excerpt(name) + "' is no column of the table";
    return false;
  }
  const int column = static_cast<int>(at - layout.keys.begin());
  if (column == layout.extinction) return true;
  if (layout.extinction >= 0) {
    message = "columns '" + excerpt(layout.keys[layout.extinction]) + "' and '" + excerpt(key) +
              "' both give the extinction: keep one of them";
    return false;
  }
  if (std::find(layout.carried.begin(), layout.carried.end(), column) == layout.carried.end() ||
      column == layout.temperature || column == layout.logg || column == layout.gmag ||
      column == layout.bprp || column == layout.bp || column == layout.rp) {
    message = "column '" + excerpt(key) + "' gives another of the star's values, not its A_V";
    return false;
  }
  layout.extinction = column;
  layout.extinctionis = extinctionsource::av;
  findextinctionerrors(layout);
  return true;
}

std::string drawcolumnsproblem(const tablelayout& layout) {
  if (layout.strayparallaxerror >= 0)
    return "column '" + excerpt(layout.keys[layout.strayparallaxerror]) +
           "' gives a parallax's error, and the distance column '" +
           excerpt(layout.keys[layout.distance]) + "' is no parallax";
  if (layout.strayextinctionerror >= 0)
    return "column '" + excerpt(layout.keys[layout.strayextinctionerror]) +
           "' gives the error of A_V, and " +
           (layout.extinction >= 0
                ? "the extinction column '" + excerpt(layout.keys[layout.extinction]) +
                      "' is no A_V: name its error '" + excerpt(layout.keys[layout.extinction]) +
                      "_error'"
                : std::string("the table has no extinction column"));
  const std::pair<const std::vector<int>*, const char*> kinds[] = {
      {&layout.distanceerrors, "distance's"},
      {&layout.magnitudeerrors, "magnitude's"},
      {&layout.extinctionerrors, "extinction's"}};
  for (const auto& [errors, what] : kinds) {
    if (errors->size() > 1)
      return "columns '" + excerpt(layout.keys[(*errors)[0]]) + "' and '" +
             excerpt(layout.keys[(*errors)[1]]) + "' both give the " + what +
             " error: keep one of them";
  }
  return "";
}

void rowerrors(const tablelayout& layout, const tablerecord& row, drawinput& in,
               std::vector<refusal>& refusals) {
  in.distanceerror = 0;
  in.magnitudeerror = 0;
  in.extinctionerror = 0;
  const std::pair<const std::vector<int>*, double*> errors[] = {
      {&layout.distanceerrors, &in.distanceerror},
      {&layout.magnitudeerrors, &in.magnitudeerror},
      {&layout.extinctionerrors, &in.extinctionerror}};
  for (const auto& [columns, value] : errors) {
    if (columns->empty()) continue;
    const int column = columns->front();
    const std::string text = trimmed(cellof(row, column));
    if (text.empty()) continue;
    double v = 0;
    if (!cellnumber(text, v)) {
      refusals.push_back({layout.keys[column], "'" + excerpt(text) + "' is not a number"});
    } else if (v < 0) {
      refusals.push_back(
          {layout.keys[column], "'" + excerpt(text) + "' is negative: an error is 0 or more"});
    } else {
      *value = v;
    }
  }
}

starfields rowfields(const tablelayout& layout, const tablesettings& settings,
                     const tablerecord& row, std::vector<refusal>& refusals) {
  starfields f;
  f.nameblanks = true;  // catalogue names are "alpha Cen A" or "HD 48915"
  f.name = trimmed(cellof(row, layout.name));
  if (f.name.empty()) f.name = trimmed(cellof(row, layout.id));
  if (f.name.empty()) f.name = "line " + std::to_string(row.line);

  struct numbercell {
    int column;
    bool* given;
    double* value;
  };
  bool structuregiven = false;
  double structure = settings.structure;
  const numbercell numbers[] = {
      {layout.distance, &f.hasdistance, &f.distance},
      {layout.magnitude, &f.hasmagnitude, &f.magnitude},
      {layout.structure, &structuregiven, &structure},
  };
  for (const numbercell& n : numbers) {
    const std::string text = trimmed(cellof(row, n.column));
    if (n.column < 0 || text.empty()) continue;
    if (cellnumber(text, *n.value)) {
      *n.given = true;
    } else {
      refusals.push_back({layout.keys[n.column], "'" + excerpt(text) + "' is not a number"});
    }
  }
  f.unit = layout.unit;
  f.structure = structure;
  f.type = trimmed(cellof(row, layout.type));
  f.hastype = !f.type.empty();
  const std::string chemistry = trimmed(cellof(row, layout.chemistry));
  f.chemistry = chemistrykind::preset;
  f.preset = chemistry.empty() ? settings.chemistry : chemistry;
  if (layout.magnitude < 0) gaiamagnitude(layout, row, f, refusals);
  physicalfields(layout, settings, row, f, refusals);
  return f;
}

}  // namespace quelmar
