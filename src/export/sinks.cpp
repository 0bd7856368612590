// The two sinks of a model's fields: JSON objects, and rows of the CSV tables.
#include "export/sinks.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelmar {

namespace {

// Appends one CSV field; a text is quoted when it holds a comma, a double quote, CR or LF, its
// double quotes doubled.
bool needsquotes(const char* data, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = data[i];
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
  }
  return false;
}

// A text that a spreadsheet would take for a formula (its first character '=', '+', '-', '@',
// a tab or a carriage return) is written behind a "'", which makes it plain text there; numbers
// are never text cells, so a negative number keeps its sign.
bool readsasformula(const char* data, std::size_t n) {
  if (n == 0) return false;
  const char ch = data[0];
  return ch == '=' || ch == '+' || ch == '-' || ch == '@' || ch == '\t' || ch == '\r';
}

void putfield(std::string& out, const char* data, std::size_t n, bool text) {
  if (!text) {
    out.append(data, n);
    return;
  }
  const bool formula = readsasformula(data, n);
  if (!needsquotes(data, n)) {
    if (formula) out += '\'';
    out.append(data, n);
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (std::size_t i = 0; i < n; ++i) {
    if (data[i] == '"') out += '"';
    out += data[i];
  }
  out += '"';
}

}  // namespace

void appendcsvtext(std::string& out, const char* data, std::size_t n) {
  putfield(out, data, n, true);
}

std::string csvcelltext(const char* data, std::size_t n) {
  std::string t;
  if (readsasformula(data, n)) t += '\'';
  t.append(data, n);
  return t;
}

// ---- JSON
// --------------------------------------------------------------------------------------

void jsonsink::put(const char* key, exportjson v) {
  if (absent == 0) (*open.back())[key] = std::move(v);
}

void jsonsink::number(const char* key, double v) {
  put(key, std::isfinite(v) ? exportjson(v) : exportjson(nullptr));
}

void jsonsink::integer(const char* key, long long v) {
  put(key, exportjson(static_cast<std::int64_t>(v)));
}

void jsonsink::boolean(const char* key, bool v) {
  put(key, exportjson(v));
}

void jsonsink::text(const char* key, const char* s, std::size_t n) {
  put(key, s != nullptr ? exportjson(std::string(s, n)) : exportjson(nullptr));
}

void jsonsink::null(const char* key) {
  put(key, exportjson(nullptr));
}

void jsonsink::openmember(const char* key, exportjson empty) {
  if (absent > 0) {
    ++absent;
    return;
  }
  exportjson& member = (*open.back())[key] = std::move(empty);
  open.push_back(&member);
}

void jsonsink::beginobject(const char* key) {
  openmember(key, exportjson::object());
}

void jsonsink::endobject() {
  if (absent > 0)
    --absent;
  else
    open.pop_back();
}

void jsonsink::beginabsent(const char* key) {
  put(key, exportjson(nullptr));
  ++absent;
}

void jsonsink::endabsent() {
  --absent;
}

void jsonsink::beginarray(const char* key) {
  openmember(key, exportjson::array());
}

void jsonsink::endarray() {
  endobject();
}

void jsonsink::beginrow(std::size_t members) {
  if (absent > 0) {
    ++absent;
    return;
  }
  exportjson row = exportjson::object();
  row.get_ref<exportjson::object_t&>().reserve(members);
  exportjson& a = *open.back();
  a.push_back(std::move(row));
  open.push_back(&a.back());
}

void jsonsink::endrow() {
  endobject();
}

// ---- CSV
// ---------------------------------------------------------------------------------------

void csvsink::beginmodel(bool withvalues) {
  values = withvalues;
  current = models;
  absent = 0;
  path.clear();
  rowkeys.clear();
  firstfield[models] = true;
}

void csvsink::endmodel() {
  if (values) rows[models] += "\r\n";
  gathered[models] = true;
}

void csvsink::finish() {
  std::string* out[tablecount] = {&tables.models, &tables.profiles, &tables.lightcurve};
  for (int t = 0; t < tablecount; ++t) {
    if (t != models && !withprofiles) continue;
    if (!withheaders) {
      *out[t] = std::move(rows[t]);
      continue;
    }
    *out[t] = std::move(header[t]);
    *out[t] += "\r\n";
    *out[t] += rows[t];
  }
}

void csvsink::name(const char* key) {
  std::string& h = header[current];
  if (!firstname[current]) h += ',';
  firstname[current] = false;
  // The rows of the profile and light-curve tables are flat: their columns are the keys.
  if (current == models) {
    for (const char* group : path) {
      h += group;
      h += '.';
    }
  }
  h += key;
}

void csvsink::cell(const char* key, const char* data, std::size_t n, bool quote) {
  if (current != models && !withprofiles) return;
  if (!gathered[current]) name(key);
  if (!values) return;
  if (current != models && absent > 0) return;  // an absent group's rows are not written
  if (absent > 0) n = 0;                        // an absent group's columns stay empty
  std::string& out = rows[current];
  if (!firstfield[current]) out += ',';
  firstfield[current] = false;
  putfield(out, data, n, quote);
  if (current == models && path.empty() &&
      (std::strcmp(key, "model") == 0 || std::strcmp(key, "name") == 0)) {
    if (!rowkeys.empty()) rowkeys += ',';
    putfield(rowkeys, data, n, quote);
  }
}

void csvsink::number(const char* key, double v) {
  if (current != models && !withprofiles) return;  // not formatted only to be dropped
  char buf[40];
  const std::size_t n =
      std::isfinite(v) ? std::to_chars(buf, buf + sizeof buf, v).ptr - buf : std::size_t(0);
  cell(key, buf, n, false);
}

void csvsink::integer(const char* key, long long v) {
  char buf[24];
  cell(key, buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf, false);
}

void csvsink::boolean(const char* key, bool v) {
  cell(key, v ? "true" : "false", v ? 4 : 5, false);
}

void csvsink::text(const char* key, const char* s, std::size_t n) {
  if (s == nullptr) n = 0;
  cell(key, s != nullptr ? s : "", n, true);
}

void csvsink::null(const char* key) {
  cell(key, "", 0, false);
}

void csvsink::beginobject(const char* key) {
  path.push_back(key);
}

void csvsink::endobject() {
  path.pop_back();
}

void csvsink::beginabsent(const char* key) {
  path.push_back(key);
  ++absent;
}

void csvsink::endabsent() {
  path.pop_back();
  --absent;
}

void csvsink::beginarray(const char* key) {
  current = std::strcmp(key, "profile") == 0 ? profiles : lightcurve;
}

void csvsink::endarray() {
  current = models;
}

void csvsink::beginrow(std::size_t) {
  if (!withprofiles) return;
  firstfield[current] = true;
  if (!gathered[current]) {
    name("model");
    name("name");
  }
  if (values && absent == 0) {
    rows[current] += rowkeys;
    firstfield[current] = false;
  }
}

void csvsink::endrow() {
  if (!withprofiles) return;
  if (values && absent == 0) rows[current] += "\r\n";
  gathered[current] = true;
}

// ---- Cells as values
// -----------------------------------------------------------------------------

void cellsink::put(modelcell::kind what, double value) {
  if (inarray) return;
  if (absent > 0) what = modelcell::empty;  // an absent group's columns stay empty
  cells.cells.push_back({what, what == modelcell::empty ? 0.0 : value, 0, 0});
}

void cellsink::number(const char*, double v) {
  put(std::isfinite(v) ? modelcell::number : modelcell::empty, v);
}

void cellsink::integer(const char*, long long v) {
  put(modelcell::integer, static_cast<double>(v));
}

void cellsink::boolean(const char*, bool v) {
  put(modelcell::boolean, v ? 1.0 : 0.0);
}

void cellsink::text(const char*, const char* s, std::size_t n) {
  if (inarray) return;
  if (s == nullptr || absent > 0) n = 0;
  modelcell c = {modelcell::text, 0.0, cells.texts.size(), 0};
  if (n > 0 && readsasformula(s, n)) cells.texts += '\'';
  if (n > 0) cells.texts.append(s, n);
  c.n = cells.texts.size() - c.at;
  cells.cells.push_back(c);
}

void cellsink::null(const char*) {
  put(modelcell::empty, 0.0);
}

}  // namespace quelmar
