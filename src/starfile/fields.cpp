// A parsed star file's [[star]] tables read into the fields of a star: each key's TOML form is
// checked here (a number, text, a unit table, a chemistry table), its meaning by describestar,
// and each refusal is told at the line and column of the key it names.
#include <algorithm>
#include <cmath>

#include "describe/describe.h"
#include "starfile/reading.h"

namespace quelmar {

namespace {

const char* const starkeys[] = {"name", "distance", "magnitude", "type", "structure", "chemistry"};
constexpr int nkeys = 6;
const char keylist[] = "name, distance, magnitude, type, structure and chemistry";

// The forms a chemistry takes in a star file: each preset's name, a custom table or a fit.
std::string chemistryforms() {
  std::string forms;
  for (const chemistrypreset& p : chemistrypresets)
    forms += std::string("\"") + p.name + "\", ";
  return forms +
         "{ X = 0.70, Y = 0.28, CNO = 0.01 } or { fit = \"metals\", Z = 0.02 } (fit also "
         "\"iron\" or \"U-238\")";
}

// The field a refusal names, without its part: "chemistry" of "chemistry.X".
std::string_view topfield(std::string_view field) {
  return field.substr(0, field.find('.'));
}

// The checks of one part's stars, collecting errors.
struct checker {
  const std::string& file;
  std::vector<starerror>& errors;
  int lineoffset;                            // the lines of the file before the part being checked
  const std::vector<writtenvalue>& written;  // the part's values written without quotes

  // Of the star being read: where each field was given, and the fields whose TOML form was
  // already told as wrong, whose meaning is then not judged.
  std::vector<std::pair<std::string, toml::source_position>> places;
  std::vector<std::string> told;
  // The errors written beside the star's distance and magnitude (0 where none is).
  double distanceerror = 0;
  double magnitudeerror = 0;
  double extinctionerror = 0;

  void error(const toml::source_position& at, std::string message) {
    errors.push_back({file, static_cast<int>(at.line) + lineoffset, static_cast<int>(at.column),
                      std::move(message)});
  }
  void error(const toml::node& at, std::string message) {
    error(at.source().begin, std::move(message));
  }
  void place(const std::string& field, const toml::node& node) {
    places.emplace_back(field, node.source().begin);
  }
  bool fail(const std::string& field) {
    told.push_back(field);
    return false;
  }

  // The value written without quotes where node stands, or nullptr.
  const writtenvalue* writtenat(const toml::node& node) const {
    const toml::source_position at = node.source().begin;
    for (const writtenvalue& w : written) {
      if (w.line == static_cast<int>(at.line) && w.column == static_cast<int>(at.column)) return &w;
    }
    return nullptr;
  }

  // The number node holds, finite; false (with its error) for anything else. A number is read
  // by the one number rule from its text, as the dialogue and tables read it; TOML's other
  // forms of numbers (0x10, 1_000) are refused, and its inf and nan are not finite.
  bool number(const toml::node& node, const std::string& what, double& value) {
    const writtenvalue* w = node.is_number() ? writtenat(node) : nullptr;
    if (w != nullptr && w->decimal) {
      value = w->value;
      if (std::isfinite(value)) return true;
      error(node, what + " must be a finite number");
      return false;
    }
    // TOML's inf and nan are told below, as not finite.
    const auto* floating = node.as_floating_point();
    const bool infinite = floating != nullptr && !std::isfinite(floating->get());
    if (w != nullptr && !infinite) {
      error(node, what + " " + quoted(std::string_view(w->text)) +
                      " is not a decimal number: write it with digits, a decimal point and an "
                      "exponent only");
      return false;
    }
    if (const auto* i = node.as_integer()) {
      value = static_cast<double>(i->get());
      return true;
    }
    if (const auto* f = node.as_floating_point()) {
      value = f->get();
      if (std::isfinite(value)) return true;
      error(node, what + " must be a finite number");
      return false;
    }
    if (const auto* s = node.as_string()) {
      error(node, misquotednumber(what, s->get()));
      return false;
    }
    error(node, what + " must be a number");
    return false;
  }

  bool text(const toml::node& node, const std::string& what, std::string& value) {
    if (const auto* s = node.as_string()) {
      value = s->get();
      return true;
    }
    error(node, what + " is text and goes in quotes");
    return false;
  }

  // An error written beside a value: a finite number, 0 or more, in the value's unit.
  bool uncertainty(const toml::node& node, const std::string& what, double& value) {
    double e = 0;
    if (!number(node, what, e)) return false;
    if (e < 0) {
      error(node, what + " must be 0 or more (a 1-sigma error in the value's unit)");
      return false;
    }
    value = e;
    return true;
  }

  // magnitude = { value = 0.03, error = 0.01 }: the value, and its error in magnitudes.
  bool magnitudetable(const toml::table& t, starfields& f) {
    const toml::node* value = nullptr;
    bool ok = true;
    for (auto&& [key, node] : t) {
      if (key.str() == "value") {
        value = &node;
      } else if (key.str() == "error") {
        ok = uncertainty(node, "magnitude error", magnitudeerror) && ok;
      } else {
        error(key.source().begin,
              "unknown key " + quoted(key.str()) + " in the magnitude (it has value and error)");
        ok = false;
      }
    }
    if (value == nullptr) {
      error(t, "this magnitude has no value: magnitude = { value = 0.03, error = 0.01 }");
      return false;
    }
    place("magnitude", *value);
    f.hasmagnitude = number(*value, "magnitude", f.magnitude);
    return f.hasmagnitude && ok;
  }

  bool distance(const toml::node& node, starfields& f) {
    const toml::table* t = node.as_table();
    if (t == nullptr) {
      error(node,
            "distance needs its unit: distance = { light-years = 8.6 }, or parsecs, parallax "
            "(arc-seconds) or au");
      return false;
    }
    if (t->empty()) {
      error(node, "distance has no value: give one of light-years, parsecs, parallax or au");
      return false;
    }
    bool ok = true;
    int units = 0;
    // toml++ keeps a table's keys sorted; they are taken here in the order they were written.
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (auto&& [key, value] : *t)
      entries.emplace_back(&key, &value);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      const toml::source_position& p = a.first->source().begin;
      const toml::source_position& q = b.first->source().begin;
      return p.line != q.line ? p.line < q.line : p.column < q.column;
    });
    for (const auto& [keyp, valuep] : entries) {
      const toml::key& key = *keyp;
      const toml::node& value = *valuep;
      const std::string_view unit = key.str();
      distanceunit u = distanceunit::lightyears;
      if (unit == "error") {
        ok = uncertainty(value, "distance error", distanceerror) && ok;
        continue;
      }
      if (unit == "light-years") {
        u = distanceunit::lightyears;
      } else if (unit == "parsecs") {
        u = distanceunit::parsecs;
      } else if (unit == "parallax") {
        u = distanceunit::parallax;
      } else if (unit == "au") {
        u = distanceunit::au;
      } else {
        error(key.source().begin, "unknown distance unit " + quoted(unit) +
                                      " (light-years, parsecs, parallax in arc-seconds or au)");
        ok = false;
        continue;
      }
      if (++units > 1) {
        error(key.source().begin, "distance gives one unit, not two");
        ok = false;
        continue;
      }
      double typed = 0;
      if (!number(value, "distance in " + std::string(unit), typed)) {
        ok = false;
        continue;
      }
      f.hasdistance = true;
      f.distance = typed;
      f.unit = u;
      place("distance", value);
    }
    if (ok && units == 0)
      error(node,
            "distance has an error but no value: give one of light-years, parsecs, parallax "
            "or au beside it");
    return ok && units == 1;
  }

  // The keys of a chemistry table: each known once, none missing.
  bool chemistrykeys(const toml::table& t, const char* const* names, int count,
                     const toml::node* (&found)[3]) {
    bool ok = true;
    for (auto&& [key, value] : t) {
      bool known = false;
      for (int j = 0; j < count; ++j) {
        if (key.str() == names[j]) {
          found[j] = &value;
          known = true;
        }
      }
      if (!known) {
        std::string list;
        for (int j = 0; j < count; ++j)
          list += (j == 0 ? "" : j + 1 == count ? " and " : ", ") + std::string(names[j]);
        error(key.source().begin,
              "unknown key " + quoted(key.str()) + " in this chemistry (it has " + list + ")");
        ok = false;
      }
    }
    for (int j = 0; j < count; ++j) {
      if (found[j] == nullptr) {
        error(t, "this chemistry has no " + std::string(names[j]));
        ok = false;
      }
    }
    return ok;
  }

  bool chemistry(const toml::node& node, starfields& f) {
    if (const auto* s = node.as_string()) {
      f.chemistry = chemistrykind::preset;
      f.preset = s->get();
      return true;
    }
    const toml::table* t = node.as_table();
    if (t == nullptr) {
      error(node, "chemistry is " + chemistryforms());
      return false;
    }
    if (t->contains("fit")) {
      const char* const names[] = {"fit", "Z"};
      const toml::node* found[3] = {};
      if (!chemistrykeys(*t, names, 2, found)) return false;
      f.chemistry = chemistrykind::fit;
      place("chemistry.fit", *found[0]);
      place("chemistry.Z", *found[1]);
      bool ok = true;
      if (!text(*found[0], "fit", f.fit)) ok = fail("chemistry.fit");
      if (!number(*found[1], "Z", f.z)) ok = fail("chemistry.Z");
      return ok;
    }
    const char* const names[] = {"X", "Y", "CNO"};
    const toml::node* found[3] = {};
    if (!chemistrykeys(*t, names, 3, found)) return false;
    f.chemistry = chemistrykind::custom;
    place("chemistry.X", *found[0]);
    place("chemistry.Y", *found[1]);
    place("chemistry.CNO", *found[2]);
    // Each of the three is checked, so that every one that is not a number is told.
    const bool xnumber = number(*found[0], "X", f.x);
    const bool ynumber = number(*found[1], "Y", f.y);
    const bool cnonumber = number(*found[2], "CNO", f.cno);
    return xnumber && ynumber && cnonumber;
  }

  // extinction = { A_V = 0.3 }: the visual extinction, mag, taken off the magnitude; with
  // error = 0.1, its 1-sigma error in magnitudes.
  bool extinction(const toml::node& node, starfields& f) {
    const toml::table* t = node.as_table();
    const toml::node* av = t != nullptr ? t->get("A_V") : nullptr;
    const toml::node* sigma = t != nullptr ? t->get("error") : nullptr;
    if (t == nullptr || av == nullptr || t->size() != (sigma != nullptr ? 2u : 1u)) {
      error(node,
            "extinction is a table of A_V in magnitudes and, optionally, its error: "
            "extinction = { A_V = 0.3 } or { A_V = 0.3, error = 0.1 }");
      return false;
    }
    place("extinction", *av);
    const bool errorok =
        sigma == nullptr || uncertainty(*sigma, "extinction error", extinctionerror);
    f.hasextinction = number(*av, "extinction A_V", f.extinction);
    f.extinctionfrom = extinctionsource::av;
    return f.hasextinction && errorok;
  }

  // The form of key index's value, into f; false when it was told as wrong.
  bool field(int index, const toml::node& value, starfields& f) {
    switch (index) {
      case 0:
        return text(value, "name", f.name);
      case 1:
        return distance(value, f);
      case 2:
        if (const toml::table* t = value.as_table()) return magnitudetable(*t, f);
        f.hasmagnitude = number(value, "magnitude", f.magnitude);
        return f.hasmagnitude;
      case 3:
        f.hastype = text(value, "type", f.type);
        return f.hastype;
      case 4:
        return number(value, "structure", f.structure);
      default:
        return chemistry(value, f);
    }
  }

  // One [[star]] table; lost holds the keys of its lines that did not parse, which are not told
  // as missing. Appends the star when it is free of errors.
  void onestar(const toml::table& t, const std::vector<std::string>& lost,
               std::vector<star>& stars) {
    const std::size_t errorsbefore = errors.size();
    starfields f;
    places.clear();
    told.clear();
    distanceerror = 0;
    magnitudeerror = 0;
    extinctionerror = 0;
    bool present[nkeys] = {};
    bool complete = true;
    for (auto&& [key, value] : t) {
      const std::string_view k = key.str();
      // The one key a star may go without: no extinction is no correction.
      if (k == "extinction") {
        place("extinction", value);
        if (!extinction(value, f)) fail("extinction");
        continue;
      }
      int index = -1;
      for (int j = 0; j < nkeys; ++j) {
        if (k == starkeys[j]) index = j;
      }
      if (index < 0) {
        error(key.source().begin, "unknown key " + quoted(k) + " (a star has " + keylist + ")");
        continue;
      }
      present[index] = true;
      if (places.end() == std::find_if(places.begin(), places.end(),
                                       [&](const auto& p) { return p.first == starkeys[index]; }))
        place(starkeys[index], value);
      if (!field(index, value, f)) fail(starkeys[index]);
    }
    for (int j = 0; j < nkeys; ++j) {
      if (present[j]) continue;
      complete = false;
      fail(starkeys[j]);
      if (std::find(lost.begin(), lost.end(), starkeys[j]) == lost.end())
        error(t, std::string("this star has no ") + starkeys[j]);
    }
    const starreading reading = describestar(f);
    for (const refusal& r : reading.refusals) {
      const std::string_view top = topfield(r.field);
      const bool judged = std::none_of(
          told.begin(), told.end(), [&](const std::string& s) { return s == r.field || s == top; });
      if (!judged) continue;
      // The refusal is told where its field was last given, or else where its key was.
      toml::source_position at = t.source().begin;
      bool exact = false;
      for (const auto& [field, position] : places) {
        if (field == r.field) {
          at = position;
          exact = true;
        } else if (field == top && !exact) {
          at = position;
        }
      }
      if (r.field == "chemistry" && f.chemistry == chemistrykind::preset) {
        error(at, "unknown chemistry \"" + excerpt(f.preset) + "\": it is " + chemistryforms());
      } else {
        error(at, r.message);
      }
    }
    if (complete && errors.size() == errorsbefore)
      stars.push_back({reading.in, file, static_cast<int>(t.source().begin.line) + lineoffset, f,
                       distanceerror, magnitudeerror, extinctionerror});
  }
};

}  // namespace

void readtables(const toml::table& root, const std::string& file, int lineoffset,
                const std::vector<std::string>& lost, const std::vector<writtenvalue>& written,
                std::vector<starerror>& errors, std::vector<star>& stars, int& tables) {
  checker check = {file, errors, lineoffset, written, {}, {}};
  for (auto&& [key, value] : root) {
    if (key.str() != "star") {
      check.error(key.source().begin,
                  "unknown key " + quoted(key.str()) + ": a star file holds [[star]] tables");
      continue;
    }
    const toml::array* list = value.as_array();
    if (list == nullptr || !list->is_array_of_tables()) {
      check.error(value, "each star is a [[star]] table");
      continue;
    }
    for (const toml::node& n : *list) {
      ++tables;
      check.onestar(*n.as_table(), lost, stars);
    }
  }
}

}  // namespace quelmar
