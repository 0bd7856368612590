// Private to the exports: the destinations of a model's fields. writemodel (fields.h) hands
// each field to a sink in order; the JSON sink writes the document's text, the CSV sink the
// rows of the three tables (the cell sink the models row's cells as values, the record sink
// the calls themselves, for the tests). All take the same calls, so the exports always carry
// the same values under the same names.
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
#include <string>
#include <vector>

#include "export/export.h"

namespace quelmar {

// Writes one model's fields as JSON text, compact or indented, straight into a string (the
// bytes nlohmann-json's dump gives for the same values, see jsontext.h). The members written
// go into the object or array opened last; open() and close() write one without a key (the
// document itself, a model object in an array). The string holds spare room while the sink
// writes: finish() gives it its length.
struct jsonsink {
  // Appends to text; indent is the spaces a level indents, or -1 for compact text.
  explicit jsonsink(std::string& text, int indent = -1);
  void finish();

  void open();   // '{' where a value belongs
  void close();  // the '}' of the object open() opened

  void number(const char* key, double v);
  void integer(const char* key, long long v);
  void boolean(const char* key, bool v);
  void text(const char* key, const char* s, std::size_t n);
  void text(const std::string& key, const char* s, std::size_t n);  // a key of any bytes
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
  static constexpr int maxdepth = 16;
  void room(std::size_t n) {  // at least n bytes free at `at`
    if (static_cast<std::size_t>(end - at) < n) grow(n);
  }
  void grow(std::size_t n);
  void separate();  // before a member or an element: a comma after the first, the indentation
  // The separator and key of a member whose value needs `value` bytes; false inside absent. The
  // program's own keys are ASCII letters, digits and '_' (JsonBytes tests so): written as they
  // stand; a table's column names are escaped.
  bool member(const char* key, std::size_t value);
  bool member(const std::string& key, std::size_t value);
  void push(char bracket);
  void pop(char bracket);
  std::string& out;
  char* at;                   // where the next byte goes
  char* end;                  // the end of the room
  int step;                   // indent, or -1
  int depth = 0;              // the containers open
  bool empty[maxdepth] = {};  // per open container: nothing in it yet
  int absent = 0;             // depth inside a group that is null
};

// Keeps every call of the fields as data (for a test that hands them to a sink of its own).
struct fieldcall {
  enum kind : unsigned char {
    number,
    integer,
    boolean,
    text,
    null,
    beginobject,
    endobject,
    beginabsent,
    endabsent,
    beginarray,
    endarray,
    beginrow,
    endrow,
  } what;
  const char* key;        // null for the ends and rows
  double value;           // number
  long long whole;        // integer, boolean (1 or 0), beginrow's members
  bool hastext;           // text: not null
  std::string textbytes;  // text
};
struct recordsink {
  std::vector<fieldcall>& calls;

  void number(const char* key, double v) { add(fieldcall::number, key).value = v; }
  void integer(const char* key, long long v) { add(fieldcall::integer, key).whole = v; }
  void boolean(const char* key, bool v) { add(fieldcall::boolean, key).whole = v; }
  void text(const char* key, const char* s, std::size_t n) {
    fieldcall& c = add(fieldcall::text, key);
    c.hastext = s != nullptr;
    if (s != nullptr) c.textbytes.assign(s, n);
  }
  void null(const char* key) { add(fieldcall::null, key); }
  void beginobject(const char* key) { add(fieldcall::beginobject, key); }
  void endobject() { add(fieldcall::endobject); }
  void beginabsent(const char* key) { add(fieldcall::beginabsent, key); }
  void endabsent() { add(fieldcall::endabsent); }
  void beginarray(const char* key) { add(fieldcall::beginarray, key); }
  void endarray() { add(fieldcall::endarray); }
  void beginrow(std::size_t members) {
    add(fieldcall::beginrow).whole = static_cast<long long>(members);
  }
  void endrow() { add(fieldcall::endrow); }

 private:
  fieldcall& add(fieldcall::kind what, const char* key = nullptr) {
    calls.push_back({what, key, 0.0, 0, false, {}});
    return calls.back();
  }
};

// Every call writemodel makes for model `index` of run r, in order.
std::vector<fieldcall> modelfieldcalls(const run& r, int index);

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
