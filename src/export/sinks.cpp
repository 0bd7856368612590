// The sinks of a model's fields: JSON text, rows of the CSV tables, the models row's cells.
#include "export/sinks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "export/jsontext.h"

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

// The room the sink starts with, more than a model object with its profile takes (14 kB), so
// that a row is written without growing the string.
constexpr std::size_t firstroom = 24576;

jsonsink::jsonsink(std::string& text, int indent) : out(text), step(indent) {
  const std::size_t used = out.size();
  out.resize(used + firstroom);
  at = &out[0] + used;
  end = &out[0] + out.size();
}

void jsonsink::finish() {
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void jsonsink::grow(std::size_t n) {
  const std::size_t used = static_cast<std::size_t>(at - out.data());
  out.resize(used + n + firstroom);
  at = &out[0] + used;
  end = &out[0] + out.size();
}

// Indented text puts each member on a line of its own, `step` spaces deeper than its container,
// and a container's closing bracket on a line of its own at the container's depth; an empty
// container is "{}" or "[]" either way.
inline void jsonsink::separate() {
  if (!empty[depth - 1]) *at++ = ',';
  empty[depth - 1] = false;
  if (step >= 0) {
    *at++ = '\n';
    std::memset(at, ' ', static_cast<std::size_t>(step * depth));
    at += step * depth;
  }
}

// The room of a member's separator, indentation, quotes, colon and blank.
inline std::size_t memberroom(int step, int depth) {
  return 6 + static_cast<std::size_t>(step > 0 ? step * depth : 0);
}

inline bool jsonsink::member(const char* key, std::size_t value) {
  if (absent > 0) return false;
  const std::size_t n = std::strlen(key);
  room(n + value + memberroom(step, depth));
  separate();
  *at = '"';
  std::memcpy(at + 1, key, n);
  at += n + 1;
  *at++ = '"';
  *at++ = ':';
  if (step >= 0) *at++ = ' ';
  return true;
}

bool jsonsink::member(const std::string& key, std::size_t value) {
  if (absent > 0) return false;
  room(stringroom(key.size()) + value + memberroom(step, depth));
  separate();
  at = writejsonstring(at, key.data(), key.size());
  *at++ = ':';
  if (step >= 0) *at++ = ' ';
  return true;
}

void jsonsink::push(char bracket) {
  *at++ = bracket;
  empty[depth++] = true;
}

void jsonsink::pop(char bracket) {
  --depth;
  room(memberroom(step, depth));
  if (step >= 0 && !empty[depth]) {
    *at++ = '\n';
    std::memset(at, ' ', static_cast<std::size_t>(step * depth));
    at += step * depth;
  }
  *at++ = bracket;
}

void jsonsink::open() {
  room(1 + memberroom(step, depth));
  if (depth > 0) separate();
  push('{');
}

void jsonsink::close() {
  pop('}');
}

void jsonsink::number(const char* key, double v) {
  if (member(key, numberroom)) at = writejsonnumber(at, v);
}

void jsonsink::integer(const char* key, long long v) {
  if (member(key, integerroom)) at = writejsoninteger(at, v);
}

void jsonsink::boolean(const char* key, bool v) {
  if (!member(key, 5)) return;
  std::memcpy(at, v ? "true" : "false", v ? 4 : 5);
  at += v ? 4 : 5;
}

void jsonsink::text(const char* key, const char* s, std::size_t n) {
  if (!member(key, s != nullptr ? stringroom(n) : 4)) return;
  if (s != nullptr) {
    at = writejsonstring(at, s, n);
  } else {
    std::memcpy(at, "null", 4);
    at += 4;
  }
}

void jsonsink::text(const std::string& key, const char* s, std::size_t n) {
  if (member(key, stringroom(n))) at = writejsonstring(at, s, n);
}

void jsonsink::null(const char* key) {
  if (!member(key, 4)) return;
  std::memcpy(at, "null", 4);
  at += 4;
}

void jsonsink::beginobject(const char* key) {
  if (member(key, 1))
    push('{');
  else
    ++absent;
}

void jsonsink::endobject() {
  if (absent > 0)
    --absent;
  else
    pop('}');
}

void jsonsink::beginabsent(const char* key) {
  if (member(key, 4)) {
    std::memcpy(at, "null", 4);
    at += 4;
  }
  ++absent;
}

void jsonsink::endabsent() {
  --absent;
}

void jsonsink::beginarray(const char* key) {
  if (member(key, 1))
    push('[');
  else
    ++absent;
}

void jsonsink::endarray() {
  if (absent > 0)
    --absent;
  else
    pop(']');
}

void jsonsink::beginrow(std::size_t) {
  if (absent > 0) {
    ++absent;
    return;
  }
  open();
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
