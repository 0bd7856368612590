// Private to the exports: the two destinations of a model's fields. writemodel (fields.h) hands
// each field to a sink in order; the JSON sink builds the document's objects, the CSV sink
// writes the rows of the three tables. Both take the same calls, so the two exports always
// carry the same values under the same names.
//
// The calls, keys ending with the value's unit:
//   number(key, v)               a double; not finite: null, an empty CSV field
//   integer(key, v), boolean(key, v), text(key, s, n), null(key)
//   beginobject(key) .. endobject()   a group of members (CSV: columns named group.key)
//   beginabsent(key) .. endabsent()   a group that is null for this model; its members follow
//                                     all the same (zero values), so that the CSV columns stay
//                                     the same for every model
//   beginarray(key) .. endarray()     a table of rows ("profile", "light_curve")
//   beginrow(members) .. endrow()     one row of that table
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/export.h"

namespace quelmar {

// Builds one model's JSON object under root.
struct jsonsink {
  explicit jsonsink(exportjson& root) : open{&root} {}

  void number(const char* key, double v);
  void integer(const char* key, long long v);
  void boolean(const char* key, bool v);
  void text(const char* key, const char* s, std::size_t n);
  void null(const char* key);
  void beginobject(const char* key);
  void endobject();
  void beginabsent(const char* key);
  void endabsent();
  void beginarray(const char* key);
  void endarray();
  void beginrow(std::size_t members);
  void endrow();

 private:
  void put(const char* key, exportjson v);
  void openmember(const char* key, exportjson empty);  // an object or array, filled next
  std::vector<exportjson*> open;  // the objects and arrays being filled, innermost last
  int absent = 0;                 // depth inside a group that is null
};

// Writes the models of a run to the three CSV tables, and their header lines from the first
// model's fields (the header then does not depend on which members a run's models have).
struct csvsink {
  // With profiles false the rows (and header lines) of the profile and light-curve tables are
  // left out; with headers false the tables are their rows alone (no names gathered).
  explicit csvsink(csvtables& t, bool profiles = true, bool headers = true)
      : tables(t),
        withprofiles(profiles),
        gathered{!headers, !headers, !headers},
        withheaders(headers) {}

  // Each model's fields go between these two; with values false only the headers are
  // gathered (for a run without models).
  void beginmodel(bool values);
  void endmodel();
  // Puts the gathered header lines in front of the tables' rows.
  void finish();

  void number(const char* key, double v);
  void integer(const char* key, long long v);
  void boolean(const char* key, bool v);
  void text(const char* key, const char* s, std::size_t n);
  void null(const char* key);
  void beginobject(const char* key);
  void endobject();
  void beginabsent(const char* key);
  void endabsent();
  void beginarray(const char* key);
  void endarray();
  void beginrow(std::size_t members);
  void endrow();

 private:
  enum table { models, profiles, lightcurve, tablecount };
  void cell(const char* key, const char* data, std::size_t n, bool quote);
  void name(const char* key);

  csvtables& tables;
  bool withprofiles;
  std::string rows[tablecount];
  std::string header[tablecount];
  bool gathered[tablecount];  // the header of the table is complete (or not wanted)
  bool withheaders;
  bool firstfield[tablecount] = {true, true, true};  // on the current record
  bool firstname[tablecount] = {true, true, true};   // on the header line
  bool values = true;
  table current = models;
  int absent = 0;                 // depth inside a group that is null for this model
  std::vector<const char*> path;  // the groups around the current field
  std::string rowkeys;            // the model's "model" and "name" fields, opening each row
};

// Hands one model's models.csv cells on as values rather than text: the cells the CSV sink
// writes for the models table, each as the number, whole number or flag it formats, or as the
// text the CSV cell reads back as. The profile and light-curve tables are left out.
struct cellsink {
  explicit cellsink(modelcells& c) : cells(c) {}

  void number(const char* key, double v);
  void integer(const char* key, long long v);
  void boolean(const char* key, bool v);
  void text(const char* key, const char* s, std::size_t n);
  void null(const char* key);
  void beginobject(const char*) {}
  void endobject() {}
  void beginabsent(const char*) { ++absent; }
  void endabsent() { --absent; }
  void beginarray(const char*) { inarray = true; }
  void endarray() { inarray = false; }
  void beginrow(std::size_t) {}
  void endrow() {}

 private:
  void put(modelcell::kind what, double value);

  modelcells& cells;
  bool inarray = false;  // within the profile or the light curve
  int absent = 0;        // depth inside a group that is null for this model
};

}  // namespace quelmar
