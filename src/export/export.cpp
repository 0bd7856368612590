// The JSON document and the CSV tables of a run, both written from the same fields.
#include "export/export.h"

#include <algorithm>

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

// A catalogue row's carried columns, each name once: at the place of its first column, with
// the cell of its last.
void columns(jsonsink& sink, const std::vector<std::string>& header,
             const std::vector<int>& carried, const std::vector<std::string>& cells) {
  const std::size_t count = std::min(carried.size(), cells.size());
  const auto name = [&](std::size_t k) -> const std::string& {
    return header[static_cast<std::size_t>(carried[k])];
  };
  sink.beginobject("columns");
  for (std::size_t k = 0; k < count; ++k) {
    bool seen = false;
    for (std::size_t j = 0; j < k && !seen; ++j)
      seen = name(j) == name(k);
    if (seen) continue;
    std::size_t last = k;
    for (std::size_t j = k + 1; j < count; ++j)
      if (name(j) == name(k)) last = j;
    sink.text(name(k), cells[last].data(), cells[last].size());
  }
  sink.endobject();
}

}  // namespace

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
                         const std::vector<std::string>& header, const std::vector<int>& carried,
                         const std::vector<std::string>& cells, const typereading& type) {
  jsonsink sink(out);
  sink.open();
  writemodel(sink, index, r.models[index]);
  sink.beginobject("catalogue");
  sink.integer("line", line);
  columns(sink, header, carried, cells);
  sink.beginobject("type");
  text(sink, "given", type.given);
  sink.text("letter", &type.letter, 1);
  sink.number("subtype", type.subtype);
  text(sink, "class", type.classname);
  text(sink, "note", type.note);
  sink.endobject();
  sink.endobject();
  sink.close();
  sink.finish();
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
