// Reading and checking star files. The TOML syntax is toml++'s; what each star means is checked
// here by the rules of the dialogue's questions, and the description is built from the answers
// as the dialogue builds it (the same conversions, table lookups and molecular weights).
#include "starfile/starfile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "entry/questions.h"
#include "physics/physics.h"
#include "spectral/spectral.h"

namespace quelmar {

namespace {

const char* const starkeys[] = {"name", "distance", "magnitude", "type", "structure", "chemistry"};
constexpr int nkeys = 6;
const char keylist[] = "name, distance, magnitude, type, structure and chemistry";
const char chemistryforms[] =
    "\"population I\", \"helium-rich\", { X = 0.70, Y = 0.28, CNO = 0.01 } or "
    "{ fit = \"metals\", Z = 0.02 } (fit also \"iron\" or \"U-238\")";

// The Unicode characters that look like a minus sign but are not the ASCII one a number takes.
struct dash {
  const char* utf8;
  const char* name;
};
const dash dashes[] = {
    {"\xE2\x88\x92", "a Unicode minus sign (U+2212)"},
    {"\xE2\x80\x93", "an en dash (U+2013)"},
    {"\xE2\x80\x94", "an em dash (U+2014)"},
    {"\xE2\x80\x92", "a figure dash (U+2012)"},
    {"\xEF\xB9\xA3", "a small hyphen-minus (U+FE63)"},
    {"\xEF\xBC\x8D", "a fullwidth hyphen-minus (U+FF0D)"},
};

// The name of the first look-alike dash in text, or nullptr when it has none.
const char* dashin(std::string_view text) {
  const char* found = nullptr;
  std::size_t first = std::string_view::npos;
  for (const dash& d : dashes) {
    const std::size_t at = text.find(d.utf8);
    if (at < first) {
      first = at;
      found = d.name;
    }
  }
  return found;
}

bool hasdash(std::string_view text) {
  return dashin(text) != nullptr;
}

// text with each look-alike dash replaced by the ASCII minus.
std::string asciiminus(std::string_view text) {
  std::string s(text);
  for (const dash& d : dashes) {
    const std::size_t n = std::strlen(d.utf8);
    for (std::size_t at = s.find(d.utf8); at != std::string::npos; at = s.find(d.utf8, at + 1))
      s.replace(at, n, "-");
  }
  return s;
}

bool isdigitchar(char ch) {
  return ch >= '0' && ch <= '9';
}

// A decimal number with a comma where its point belongs: optional sign, digits, comma, digits.
bool commadecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && isdigitchar(text[i]))
    ++i;
  if (i == digits || i >= text.size() || text[i] != ',') return false;
  ++i;
  const std::size_t fraction = i;
  while (i < text.size() && isdigitchar(text[i]))
    ++i;
  return i > fraction;
}

// A whole decimal number as the dialogue's reader takes it, and nothing else.
bool plainnumber(std::string_view text) {
  if (text.empty()) return false;
  const std::string s(text);
  const double v = decimalvalue(s.c_str());
  (void)v;
  // decimalvalue reads the longest numeric prefix; the text is a number when that is all of it.
  std::size_t i = 0;
  if (s[i] == '-' || s[i] == '+') ++i;
  bool digits = false;
  while (i < s.size() && isdigitchar(s[i])) {
    ++i;
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isdigitchar(s[i])) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const std::size_t e = i;
    while (i < s.size() && isdigitchar(s[i]))
      ++i;
    if (i == e) return false;
  }
  return i == s.size();
}

// The column, counted in characters from 1, of byte offset `at` of line.
int columnof(std::string_view line, std::size_t at) {
  int column = 1;
  for (std::size_t i = 0; i < at && i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The keys whose values are text.
bool textkey(std::string_view key) {
  return key == "name" || key == "type" || key == "chemistry" || key == "fit";
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// For a std::string this overload, not std::quoted (which argument-dependent lookup also
// finds, and libc++ then prefers), is the one called.
std::string quoted(const std::string& text) {
  return quoted(std::string_view(text));
}

// The value that a key of a line is given: "key = value" with the key bare; empty key otherwise.
struct assignment {
  std::string_view key;
  std::string_view value;
  std::size_t valueat;  // byte offset of the value in the line
};

assignment assignmentof(std::string_view line) {
  assignment a = {{}, {}, 0};
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  const std::size_t keystart = i;
  while (i < line.size() &&
         (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_' || line[i] == '-'))
    ++i;
  const std::size_t keyend = i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  if (keyend == keystart || i >= line.size() || line[i] != '=') return a;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  std::size_t end = line.find('#', i);
  if (end == std::string_view::npos) end = line.size();
  while (end > i && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
    --end;
  a.key = line.substr(keystart, keyend - keystart);
  a.value = line.substr(i, end - i);
  a.valueat = i;
  return a;
}

// A syntax error of toml++ at line (from 1) and column, said in the terms of a star file where
// the line shows what went wrong: a Unicode minus, a comma decimal, a bare word.
starerror syntaxerror(const std::string& file, const std::vector<std::string_view>& lines, int line,
                      int column, std::string_view description) {
  starerror e = {file, line, column, {}};
  const std::string_view text =
      line >= 1 && static_cast<std::size_t>(line) <= lines.size() ? lines[line - 1] : "";
  const assignment a = assignmentof(text);
  if (description.find("cannot redefine") != std::string_view::npos) {
    const std::size_t open = description.find('\'');
    const std::size_t close = description.rfind('\'');
    std::string_view key = a.key;
    if (open != std::string_view::npos && close > open)
      key = description.substr(open + 1, close - open - 1);
    e.message = "key " + quoted(key) + " is repeated: a star gives each key once";
    return e;
  }
  if (!a.key.empty() && !a.value.empty()) {
    const int valuecolumn = columnof(text, a.valueat);
    if (hasdash(a.value)) {
      e.column = valuecolumn;
      e.message = quoted(a.value) + " has " + dashin(a.value) +
                  " where a number's minus belongs: write " + quoted(asciiminus(a.value)) +
                  " with the ASCII '-'";
      return e;
    }
    if (commadecimal(a.value)) {
      std::string point(a.value);
      point[point.find(',')] = '.';
      e.column = valuecolumn;
      e.message = quoted(a.value) + " has a comma where the decimal point belongs: write " +
                  quoted(std::string_view(point));
      return e;
    }
    const char first = a.value[0];
    if (std::isalpha(static_cast<unsigned char>(first)) != 0) {
      e.column = valuecolumn;
      if (textkey(a.key)) {
        e.message = std::string(a.key) + " is text and goes in quotes: " + std::string(a.key) +
                    " = \"" + std::string(a.value) + "\"";
      } else {
        e.message = quoted(a.value) + " is a word where a number belongs";
      }
      return e;
    }
  }
  std::string_view what = description;
  const std::string_view prefix = "Error while parsing ";
  if (what.substr(0, prefix.size()) == prefix) what.remove_prefix(prefix.size());
  e.message = "not valid TOML: " + std::string(what);
  return e;
}

// The checks of one file's stars, collecting errors.
struct checker {
  const std::string& file;
  std::vector<starerror>& errors;
  int lineoffset;  // the lines of the file before the part being checked

  void error(const toml::source_position& at, std::string message) {
    errors.push_back({file, static_cast<int>(at.line) + lineoffset, static_cast<int>(at.column),
                      std::move(message)});
  }
  void error(const toml::node& at, std::string message) {
    error(at.source().begin, std::move(message));
  }

  // The number node holds, finite; false (with its error) for anything else.
  bool number(const toml::node& node, const std::string& what, double& value) {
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
      const std::string& text = s->get();
      if (hasdash(text)) {
        error(node, what + " \"" + text + "\" has " + dashin(text) +
                        " where a number's minus belongs: write " + asciiminus(text) +
                        " without quotes");
      } else if (commadecimal(text)) {
        std::string point(text);
        point[point.find(',')] = '.';
        error(node, what + " \"" + text + "\" has a comma where the decimal point belongs: " +
                        "write " + point + " without quotes");
      } else if (plainnumber(text)) {
        error(node, what + " is a number and is written without quotes: " + text);
      } else {
        error(node, what + " \"" + text + "\" is a word where a number belongs");
      }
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

  bool name(const toml::node& node, description& d) {
    std::string value;
    if (!text(node, "name", value)) return false;
    if (value.empty()) {
      error(node, "name is empty");
      return false;
    }
    for (const char ch : value) {
      if (ch == ' ' || ch == '\t') {
        std::string word = value;
        std::replace(word.begin(), word.end(), ' ', '_');
        std::replace(word.begin(), word.end(), '\t', '_');
        error(node, "name \"" + value + "\" is more than one word: use underscores, as in \"" +
                        word + "\"");
        return false;
      }
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
        error(node, "name has a control character");
        return false;
      }
    }
    if (value.size() >= sizeof d.sp.starname) {
      error(node, "name \"" + value + "\" is longer than 49 bytes");
      return false;
    }
    std::memcpy(d.sp.starname, value.c_str(), value.size() + 1);
    return true;
  }

  bool distance(const toml::node& node, description& d) {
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
      distances (*convert)(double) = nullptr;
      if (unit == "light-years") {
        convert = fromlightyears;
      } else if (unit == "parsecs") {
        convert = fromparsecs;
      } else if (unit == "parallax") {
        convert = fromparallax;
      } else if (unit == "au") {
        convert = fromastrounits;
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
      // The dialogue refuses a distance that is not positive or that gives no usable distance
      // in light-years.
      const distances dist = convert(typed);
      if (!(typed > 0 && std::isfinite(dist.ly) && dist.ly > 0)) {
        error(value, "distance in " + std::string(unit) +
                         " must be greater than 0 and give a finite distance in light-years");
        ok = false;
        continue;
      }
      d.lightyears = dist.ly;
    }
    return ok && units == 1;
  }

  bool magnitude(const toml::node& node, description& d) {
    double v = 0;
    if (!number(node, "magnitude", v)) return false;
    d.visualmag = v;
    return true;
  }

  bool structure(const toml::node& node, description& d) {
    double n = 0;
    if (!number(node, "structure", n)) return false;
    if (n == 3) {
      d.starform = 0;
    } else if (n == 1.5) {
      d.starform = 1;
    } else if (n == 3.5) {
      d.starform = 2;
    } else {
      error(node, "structure is the polytrope index 3, 1.5 or 3.5");
      return false;
    }
    return true;
  }

  bool type(const toml::node& node, description& d) {
    std::string value;
    if (!text(node, "type", value)) return false;
    const std::string shown = "spectral type \"" + value + "\"";
    const char* letters = "OBAFGKM";
    if (value.empty() || std::strchr(letters, value[0]) == nullptr) {
      if (!value.empty() && value[0] != '\0' && std::strchr("obafgkm", value[0]) != nullptr) {
        std::string capital = value;
        capital[0] = static_cast<char>(value[0] - 'a' + 'A');
        error(node, shown + ": the letter is written as a capital, \"" + capital + "\"");
      } else {
        error(node, shown + " must begin with its letter O, B, A, F, G, K or M");
      }
      return false;
    }
    const char letter = value[0];
    std::size_t i = 1;
    while (i < value.size() && (isdigitchar(value[i]) || value[i] == '.' || value[i] == ','))
      ++i;
    const std::string subtype = value.substr(1, i - 1);
    if (subtype.empty()) {
      error(node, shown + " has no subtype: write it as in \"G2 V\"");
      return false;
    }
    if (subtype.find(',') != std::string::npos) {
      error(node, shown + " has a comma where the subtype's decimal point belongs");
      return false;
    }
    if (!plainnumber(subtype)) {
      error(node, shown + ": the subtype " + quoted(subtype) + " is not a number");
      return false;
    }
    const double g = decimalvalue(subtype.c_str());
    if (!(g >= 0.0 && g <= 10.0)) {
      error(node, shown + ": the subtype must be in the range 0 through 10");
      return false;
    }
    while (i < value.size() && value[i] == ' ')
      ++i;
    const std::string cls = value.substr(i);
    // The class menu's choices and the codes the dialogue stores for them; without a class the
    // dialogue's choice for a regular dwarf or an unknown class.
    short code = 0;
    if (cls.empty() || cls == "V") {
      code = 2;
    } else if (cls == "I" || cls == "Ia" || cls == "Iab" || cls == "Ib" || cls == "Ia0" ||
               cls == "0") {
      code = 3;
    } else if (cls == "II") {
      code = 8;
    } else if (cls == "III") {
      code = 1;
    } else if (cls == "IV") {
      code = 4;
    } else if (cls == "ZAMS") {
      code = 5;
    } else if (cls == "VI") {
      code = 6;
    } else if (cls == "VII") {
      code = 7;
    } else {
      error(node, shown + ": unknown luminosity class " + quoted(cls) +
                      " (I, Ia, Iab, Ib, II, III, IV, V, VI, VII or ZAMS)");
      return false;
    }
    d.sp.spectcode = letter;
    d.sp.spectnumber = g;
    d.sp.classification = code;
    d.sp.surftemp = templookup2(letter, g, code);
    if (d.sp.surftemp == 0) {
      // As the dialogue does: the giants' table has no value, the main sequence's stands in.
      d.sp.surftemp = templookup2(letter, g, 2);
    }
    d.surfacetemp = d.sp.surftemp;
    return true;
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

  bool chemistry(const toml::node& node, description& d) {
    if (const auto* s = node.as_string()) {
      const std::string& name = s->get();
      double x = 0, y = 0, z = 0;
      if (name == "population I") {
        d.abuncode = 1;
        x = 0.75, y = 0.23, z = 0.02;
      } else if (name == "helium-rich") {
        d.abuncode = 2;
        x = 0.63, y = 0.35, z = 0.02;
      } else {
        error(node, "unknown chemistry \"" + name + "\": it is " + chemistryforms);
        return false;
      }
      d.varymu = 0;
      d.chem.x = x;
      d.chem.y = y;
      d.chem.z = z;
      d.chem.mu = molecularweight(x, y, z, zcoefficient(0));
      d.chem.xcno = xcno;
      return true;
    }
    const toml::table* t = node.as_table();
    if (t == nullptr) {
      error(node, std::string("chemistry is ") + chemistryforms);
      return false;
    }
    if (t->contains("fit")) {
      const char* const names[] = {"fit", "Z"};
      const toml::node* found[3] = {};
      if (!chemistrykeys(*t, names, 2, found)) return false;
      std::string mode;
      if (!text(*found[0], "fit", mode)) return false;
      short varymu = 0;
      if (mode == "metals") {
        varymu = 1;
      } else if (mode == "iron") {
        varymu = 2;
      } else if (mode == "U-238") {
        varymu = 3;
      } else {
        error(*found[0],
              "unknown fit \"" + mode + "\": Z counts as \"metals\", \"iron\" or " + "\"U-238\"");
        return false;
      }
      double z = 0;
      if (!number(*found[1], "Z", z)) return false;
      if (!(z >= 0 && z < 1.0)) {
        error(*found[1], "Z must be at least 0 and less than 1");
        return false;
      }
      // The fit's starting point, as the dialogue sets it.
      d.abuncode = static_cast<short>(varymu + 3);
      d.varymu = varymu;
      d.chem.z = z;
      d.chem.y = 0.001;
      d.chem.x = 1 - d.chem.z - 0.001;
      d.chem.mu = molecularweight(d.chem.x, d.chem.y, d.chem.z, zcoefficient(varymu));
      d.chem.xcno = xcno;
      return true;
    }
    const char* const names[] = {"X", "Y", "CNO"};
    const toml::node* found[3] = {};
    if (!chemistrykeys(*t, names, 3, found)) return false;
    double x = 0, y = 0, cno = 0;
    // Each of the three is checked, so that every one that is not a number is told.
    const bool xnumber = number(*found[0], "X", x);
    const bool ynumber = number(*found[1], "Y", y);
    const bool cnonumber = number(*found[2], "CNO", cno);
    if (!(xnumber && ynumber && cnonumber)) return false;
    if (!(x >= 0 && x <= 1)) {
      error(*found[0], "X must be in the range 0 through 1");
      return false;
    }
    const double z = 1 - x - y;
    if (!(y >= 0 && z >= 0 && z <= 1)) {
      error(*found[1], "Y must be at least 0 and at most 1 - X, so that Z = 1 - X - Y is " +
                           std::string("in the range 0 through 1"));
      return false;
    }
    if (!(cno >= 0) || cno > z) {
      error(*found[2], "CNO must be at least 0 and at most Z = 1 - X - Y");
      return false;
    }
    d.abuncode = 3;
    d.varymu = 0;
    d.chem.x = x;
    d.chem.y = y;
    d.chem.z = z;
    d.chem.mu = molecularweight(x, y, z, zcoefficient(0));
    d.chem.xcno = cno;
    return true;
  }

  // One [[star]] table; lost holds the keys of its lines that did not parse, which are not told
  // as missing. Appends the star when it is free of errors.
  void onestar(const toml::table& t, const std::vector<std::string>& lost,
               std::vector<star>& stars) {
    description d = {};
    bool ok = true;
    bool present[nkeys] = {};
    for (auto&& [key, value] : t) {
      const std::string_view k = key.str();
      int index = -1;
      for (int j = 0; j < nkeys; ++j) {
        if (k == starkeys[j]) index = j;
      }
      if (index < 0) {
        error(key.source().begin, "unknown key " + quoted(k) + " (a star has " + keylist + ")");
        ok = false;
        continue;
      }
      present[index] = true;
      bool good = false;
      switch (index) {
        case 0:
          good = name(value, d);
          break;
        case 1:
          good = distance(value, d);
          break;
        case 2:
          good = magnitude(value, d);
          break;
        case 3:
          good = type(value, d);
          break;
        case 4:
          good = structure(value, d);
          break;
        default:
          good = chemistry(value, d);
          break;
      }
      ok = ok && good;
    }
    for (int j = 0; j < nkeys; ++j) {
      if (present[j]) continue;
      ok = false;
      if (std::find(lost.begin(), lost.end(), starkeys[j]) == lost.end())
        error(t, std::string("this star has no ") + starkeys[j]);
    }
    if (ok) stars.push_back({d, file, static_cast<int>(t.source().begin.line) + lineoffset});
  }
};

}  // namespace

std::string errortext(const starerror& e) {
  // One line per error: control characters of quoted values are written as escapes.
  std::string message;
  for (const char ch : e.message) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      message += "\\n";
    } else if (ch == '\t') {
      message += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      message += escape;
    } else {
      message += ch;
    }
  }
  if (e.line <= 0) return e.file + ": " + message;
  return e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + message;
}

namespace {

// One part of a star file: the lines before its first [[star]] header, or one star's lines
// from its header to the next one's; firstline is the file's line number of its first line.
// Appends its errors and its stars; counts its [[star]] tables in tables.
void readpart(const std::vector<std::string_view>& lines, int firstline, const std::string& file,
              std::vector<starerror>& errors, std::vector<star>& stars, int& tables) {
  std::string work;
  for (const std::string_view line : lines) {
    work.append(line);
    work += '\n';
  }
  // toml++ stops at the first syntax error. So that every error is told, the line at fault is
  // blanked and the text parsed again, until it parses; a key whose line was blanked is then
  // not told as missing from its star.
  std::vector<int> blanked;
  toml::table root;
  bool parsed = false;
  for (int attempt = 0; attempt < 100 && !parsed; ++attempt) {
    try {
      root = toml::parse(std::string_view(work), std::string_view(file));
      parsed = true;
    } catch (const toml::parse_error& e) {
      const int line = static_cast<int>(e.source().begin.line);
      // An error on a line already blanked was told already: the text cannot be mended further.
      if (std::find(blanked.begin(), blanked.end(), line) != blanked.end()) break;
      starerror err = syntaxerror(file, lines, line, static_cast<int>(e.source().begin.column),
                                  e.description());
      err.line += firstline - 1;
      errors.push_back(std::move(err));
      if (line < 1 || static_cast<std::size_t>(line) > lines.size()) break;
      blanked.push_back(line);
      // Blank the line in place (its bytes become spaces), so every position stays the same.
      std::size_t offset = 0;
      for (int l = 1; l < line; ++l)
        offset += lines[l - 1].size() + 1;
      for (std::size_t i = 0; i < lines[line - 1].size(); ++i)
        work[offset + i] = ' ';
    }
  }
  if (!parsed) return;

  checker check = {file, errors, firstline - 1};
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
    std::vector<std::string> lost;
    for (const int line : blanked)
      lost.emplace_back(assignmentof(lines[line - 1]).key);
    for (const toml::node& n : *list) {
      ++tables;
      check.onestar(*n.as_table(), lost, stars);
    }
  }
}

// For each line, whether it begins inside a multi-line string (""" or '''), where a line that
// reads [[star]] is text, not a header.
std::vector<bool> insidestrings(const std::vector<std::string_view>& lines) {
  std::vector<bool> inside;
  inside.reserve(lines.size());
  std::string_view open;  // the delimiter of the string the line is in, if any
  for (const std::string_view line : lines) {
    inside.push_back(!open.empty());
    std::size_t at = 0;
    for (;;) {
      if (open.empty()) {
        const std::size_t basic = line.find("\"\"\"", at);
        const std::size_t literal = line.find("'''", at);
        const std::size_t comment = line.find('#', at);
        const std::size_t first = std::min(basic, literal);
        if (first == std::string_view::npos || comment < first) break;
        open = first == basic ? "\"\"\"" : "'''";
        at = first + 3;
      } else {
        const std::size_t close = line.find(open, at);
        if (close == std::string_view::npos) break;
        open = {};
        at = close + 3;
      }
    }
  }
  return inside;
}

// A line that begins a star: "[[star]]", blanks allowed around the name and before a comment.
bool starheader(std::string_view line) {
  std::string compact;
  for (const char ch : line) {
    if (ch == '#') break;
    if (ch != ' ' && ch != '\t' && ch != '\r') compact += ch;
  }
  return compact == "[[star]]";
}

}  // namespace

void readstars(std::string_view text, const std::string& file, starlist& into) {
  const std::vector<std::string_view> lines = splitlines(text);
  std::vector<starerror> errors;
  std::vector<star> stars;
  int tables = 0;
  // Each star is parsed on its own, so that memory holds one star's document at a time however
  // many stars the file has.
  const std::vector<bool> instring = insidestrings(lines);
  std::size_t begin = 0;
  while (begin < lines.size()) {
    std::size_t end = begin + 1;
    while (end < lines.size() && (instring[end] || !starheader(lines[end])))
      ++end;
    const std::vector<std::string_view> part(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                                             lines.begin() + static_cast<std::ptrdiff_t>(end));
    readpart(part, static_cast<int>(begin) + 1, file, errors, stars, tables);
    begin = end;
  }
  if (tables == 0 && errors.empty())
    errors.push_back({file, 1, 1, "the file holds no [[star]] table"});
  // In order of place; two errors at one place (never the same text) by their text.
  std::sort(errors.begin(), errors.end(), [](const starerror& a, const starerror& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    return a.message < b.message;
  });
  into.errors.insert(into.errors.end(), errors.begin(), errors.end());
  if (errors.empty()) into.stars.insert(into.stars.end(), stars.begin(), stars.end());
}

void readstarfile(const std::string& path, starlist& into) {
  errno = 0;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) {
    into.errors.push_back({path, 0, 0, std::string("cannot be read: ") + std::strerror(errno)});
    return;
  }
  std::string text;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
    text.append(buf, n);
  const int err = std::ferror(fp) != 0 ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(fp);
  if (err != 0) {
    into.errors.push_back({path, 0, 0, std::string("cannot be read: ") + std::strerror(err)});
    return;
  }
  readstars(text, path, into);
}

}  // namespace quelmar
