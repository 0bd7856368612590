// The JSON document and the CSV tables of a run, both written from the same fields.
#include "export/export.h"

#include "export/fields.h"
#include "export/sinks.h"

namespace quelmar {

namespace {

constexpr const char* schemaname = "quelmar-run";
constexpr int schemaversion = 2;  // 2: the keys renamed to say what they hold

// The members of a run's document before its "models", in their order.
exportjson envelope() {
  exportjson doc;
  doc["schema"] = schemaname;
  doc["schema_version"] = schemaversion;
  doc["program"] = "quelmar";
  doc["program_version"] = QUELMAR_VERSION;
  return doc;
}

}  // namespace

exportjson modelobject(const run& r, int index) {
  exportjson object = exportjson::object();
  jsonsink sink(object);
  writemodel(sink, index, r.models[index]);
  return object;
}

std::string compactjson(const exportjson& v) {
  return v.dump(-1, ' ', false, exportjson::error_handler_t::replace);
}

std::string batchjsonopen() {
  const exportjson doc = envelope();
  std::string out = "{";
  for (const auto& [key, value] : doc.get_ref<const exportjson::object_t&>()) {
    out += compactjson(exportjson(key));
    out += ':';
    out += compactjson(value);
    out += ',';
  }
  out += compactjson(exportjson("models"));
  out += ":[";
  return out;
}

std::string runjson(const run& r) {
  exportjson doc = envelope();
  exportjson& models = doc["models"] = exportjson::array();
  for (int i = 0; i < r.count && i < nmodels; ++i) {
    models.push_back(exportjson::object());
    jsonsink sink(models.back());
    writemodel(sink, i, r.models[i]);
  }
  std::string out = doc.dump(2, ' ', false, exportjson::error_handler_t::replace);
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

void modelcellsof(const run& r, int index, modelcells& out) {
  out.cells.clear();
  out.texts.clear();
  cellsink sink(out);
  writemodel(sink, index, r.models[index]);
}

}  // namespace quelmar
