// The JSON document and the CSV tables of a run, both written from the same fields.
#include "export/export.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "export/fields.h"
#include "export/sinks.h"

namespace quelmar {

namespace {

constexpr const char* schemaname = "quelmar-run";
constexpr int schemaversion = 2;  // 2: the keys renamed to say what they hold

void text(jsonsink& sink, const char* key, std::string_view s) {
  sink.text(key, s.data(), s.size());
}

// The members of a run's document before its "models", in their order.
void envelope(jsonsink& sink) {
  text(sink, "schema", schemaname);
  sink.integer("schema_version", schemaversion);
  text(sink, "program", "quelmar");
  text(sink, "program_version", QUELMAR_VERSION);
}

// The length of the UTF-8 sequence at s[i] (of n), or 0 where none begins there: the ranges of
// Unicode's well-formed sequences (no overlong form, no surrogate, nothing past U+10FFFF).
std::size_t utf8length(const unsigned char* s, std::size_t i, std::size_t n) {
  const unsigned char b = s[i];
  if (b < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) {
    length = 2;
  } else if (b >= 0xe0 && b <= 0xef) {
    length = 3;
    if (b == 0xe0) low = 0xa0;
    if (b == 0xed) high = 0x9f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    length = 4;
    if (b == 0xf0) low = 0x90;
    if (b == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (i + length > n || s[i + 1] < low || s[i + 1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (s[i + k] < 0x80 || s[i + k] > 0xbf) return 0;
  return length;
}

// cell with every byte outside a UTF-8 sequence as \xHH and every backslash doubled, or empty
// when the whole cell is UTF-8.
std::string escapedbytes(const std::string& cell) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(cell.data());
  const std::size_t n = cell.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t length = utf8length(s, i, n);
    if (length == 0) break;
    i += length;
  }
  if (i == n) return std::string();
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (i = 0; i < n;) {
    const std::size_t length = utf8length(s, i, n);
    if (length == 0) {
      out += "\\x";
      out += hex[s[i] >> 4];
      out += hex[s[i] & 15];
      ++i;
    } else {
      if (s[i] == '\\') out += '\\';
      out.append(cell, i, length);
      i += length;
    }
  }
  return out;
}

// A catalogue row's carried columns under their keys, and those of its cells that are not UTF-8
// again with their bytes.
void columns(jsonsink& sink, const std::vector<std::string>& keys,
             const std::vector<std::string>& cells) {
  const std::size_t count = std::min(keys.size(), cells.size());
  sink.beginobject("columns");
  bool anyinvalid = false;
  for (std::size_t k = 0; k < count; ++k) {
    sink.text(keys[k], cells[k].data(), cells[k].size());
    anyinvalid = anyinvalid || !escapedbytes(cells[k]).empty();
  }
  sink.endobject();
  if (!anyinvalid) return;
  sink.beginobject("not_utf8");
  for (std::size_t k = 0; k < count; ++k) {
    const std::string bytes = escapedbytes(cells[k]);
    if (!bytes.empty()) sink.text(keys[k], bytes.data(), bytes.size());
  }
  sink.endobject();
}

// A percentile's key: "p" and its shortest text ("p16", "p2.5").
std::string percentilekey(double p) {
  char buf[40];
  const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, p);
  return "p" + std::string(buf, end.ptr);
}

void uncertainty(jsonsink& sink, const uncertaintyjson& u) {
  sink.beginobject("uncertainty");
  sink.integer("draws", u.draws);
  sink.integer("draws_modelled", u.modelled);
  const std::string seed = std::to_string(u.seed);
  sink.text("seed", seed.data(), seed.size());
  sink.beginobject("draws_not_modelled");
  for (const auto& [reason, count] : u.notmodelled)
    sink.integer(reason.c_str(), count);
  sink.endobject();
  sink.beginobject("quantities");
  const std::size_t n = u.percentiles.size();
  for (std::size_t q = 0; q < u.quantities.size(); ++q) {
    sink.beginobject(u.quantities[q].c_str());
    for (std::size_t j = 0; j < n; ++j)
      sink.number(percentilekey(u.percentiles[j]).c_str(), u.values[q * n + j]);
    sink.endobject();
  }
  sink.endobject();
  sink.beginobject("shares");
  for (const auto& [name, share] : u.shares)
    sink.number(name.c_str(), share);
  sink.endobject();
  sink.endobject();
}

// The member "extinction" of a star given with one, as a table's rows and star files write it.
void extinctionmember(jsonsink& sink, const description& d) {
  sink.beginobject("extinction");
  sink.number("visual_magnitude_observed_mag", d.extinction.observedmag);
  sink.number("A_V_mag", d.extinction.av);
  sink.number("visual_magnitude_corrected_mag", d.visualmag);
  sink.endobject();
}

}  // namespace

std::string modeljson(const run& r, int index, const uncertaintyjson& u) {
  std::string out;
  jsonsink sink(out);
  sink.open();
  writemodel(sink, index, r.models[index]);
  uncertainty(sink, u);
  sink.close();
  sink.finish();
  return out;
}

std::string modeljson(const run& r, int index) {
  std::string out;
  jsonsink sink(out);
  sink.open();
  writemodel(sink, index, r.models[index]);
  sink.close();
  sink.finish();
  return out;
}

void appendcataloguejson(std::string& out, const run& r, int index, long line,
                         const std::vector<std::string>& keys,
                         const std::vector<std::string>& cells, const typereading& type,
                         const uncertaintyjson* u) {
  jsonsink sink(out);
  sink.open();
  writemodel(sink, index, r.models[index]);
  sink.beginobject("catalogue");
  sink.integer("line", line);
  columns(sink, keys, cells);
  sink.beginobject("type");
  text(sink, "given", type.given);
  sink.text("letter", &type.letter, 1);
  sink.number("subtype", type.subtype);
  text(sink, "class", type.classname);
  text(sink, "note", type.note);
  sink.endobject();
  sink.endobject();
  if (u != nullptr) uncertainty(sink, *u);
  sink.close();
  sink.finish();
}

std::vector<std::string> carriedkeys(const std::vector<std::string>& header,
                                     const std::vector<int>& carried) {
  std::vector<std::string> keys;
  keys.reserve(carried.size());
  std::unordered_set<std::string> taken;
  // The names as given are the keys first; a blank one takes its number in a second pass, so
  // that it never takes a name the table gives a later column.
  const auto blank = [](const std::string& name) {
    return name.find_first_not_of(" \t") == std::string::npos;
  };
  for (const int c : carried) {
    const std::string& name = header[static_cast<std::size_t>(c)];
    if (!blank(name)) taken.insert(name);
  }
  std::unordered_set<std::string> given;
  for (const int c : carried) {
    const std::string& name = header[static_cast<std::size_t>(c)];
    std::string key = blank(name) ? "column_" + std::to_string(c + 1) : name;
    if (blank(name) ? taken.count(key) != 0 : !given.insert(key).second) {
      int k = 2;
      while (taken.count(key + "_" + std::to_string(k)) != 0)
        ++k;
      key += "_" + std::to_string(k);
    }
    taken.insert(key);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::string batchjsonopen() {
  std::string out;
  jsonsink sink(out);
  sink.open();
  envelope(sink);
  sink.beginarray("models");
  sink.finish();
  return out;
}

std::string runjson(const run& r) {
  std::string out;
  jsonsink sink(out, 2);
  sink.open();
  envelope(sink);
  sink.beginarray("models");
  for (int i = 0; i < r.count && i < nmodels; ++i) {
    sink.beginrow(0);
    writemodel(sink, i, r.models[i]);
    if (r.models[i].in.extinction.from != extinctionsource::none)
      extinctionmember(sink, r.models[i].in);
    sink.endrow();
  }
  sink.endarray();
  sink.close();
  sink.finish();
  out += '\n';
  return out;
}

csvtables runcsv(const run& r, bool profiles) {
  csvtables t;
  csvsink sink(t, profiles);
  for (int i = 0; i < r.count && i < nmodels; ++i) {
    sink.beginmodel(true);
    writemodel(sink, i, r.models[i]);
    sink.endmodel();
  }
  if (r.count <= 0) {
    // No model to name the columns: a model of one profile row names them, writing no row.
    model none{};
    none.rows = 1;
    sink.beginmodel(false);
    writemodel(sink, 0, none);
    sink.endmodel();
  }
  sink.finish();
  return t;
}

}  // namespace quelmar

namespace quelmar {

csvtables runcsvrows(const run& r, bool profiles) {
  csvtables t;
  csvsink sink(t, profiles, false);
  for (int i = 0; i < r.count && i < nmodels; ++i) {
    sink.beginmodel(true);
    writemodel(sink, i, r.models[i]);
    sink.endmodel();
  }
  sink.finish();
  return t;
}

std::vector<fieldcall> modelfieldcalls(const run& r, int index) {
  std::vector<fieldcall> calls;
  recordsink sink{calls};
  writemodel(sink, index, r.models[index]);
  return calls;
}

void modelcellsof(const run& r, int index, modelcells& out) {
  out.cells.clear();
  out.texts.clear();
  cellsink sink(out);
  writemodel(sink, index, r.models[index]);
}

}  // namespace quelmar
