// TOML syntax errors and misquoted numbers explained in a star file's terms: a look-alike
// Unicode minus, a comma decimal, a bare word where text or a number belongs.
#include <cctype>
#include <cstring>

#include "describe/describe.h"
#include "numbers/numbers.h"
#include "starfile/reading.h"

namespace quelmar {

namespace {

// The Unicode characters that look like a minus sign but are not the ASCII one a number takes.
struct dash {
  // The character's whole UTF-8 sequence. No sequence here can match in the middle of another
  // character, so a plain byte search finds it.
  const char* utf8;
  // Carries its article because the messages put it straight after "has".
  const char* name;
};
// Both dashin and asciiminus walk this table, so a row added here is recognised in the messages
// and replaced in the spelling they suggest.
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
    // A dash that is absent gives npos, which is never below first, so the earliest dash in the
    // text wins whatever the order of the table.
    if (at < first) {
      first = at;
      found = d.name;
    }
  }
  return found;
}

// text with each look-alike dash replaced by the ASCII minus.
std::string asciiminus(std::string_view text) {
  std::string s(text);
  for (const dash& d : dashes) {
    const std::size_t n = std::strlen(d.utf8);
    // Searching resumes one byte on, just past the '-' put in, since the replacement is a single
    // byte where the dash took n.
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
  // At least one digit must follow the comma, so "1," is refused. What comes after those digits is
  // not looked at: "4,5e3" passes as "4,5" does.
  return i > fraction;
}

// text with its comma decimal's comma made a point.
std::string withpoint(std::string_view text) {
  std::string point(text);
  // Needs a comma in text, so callers ask commadecimal first. That test lets only a sign and
  // digits stand before the comma, so the first one found is the decimal one.
  point[point.find(',')] = '.';
  return point;
}

// The keys whose values are text.
bool textkey(std::string_view key) {
  return key == "name" || key == "type" || key == "chemistry" || key == "fit";
}

// The value that a key of a line is given: "key = value" with the key bare; empty key otherwise.
struct assignment {
  std::string_view key;
  std::string_view value;
  std::size_t valueat;  // byte offset of the value in the line
};

// Both views point into line, which must outlive them. For "  mass = 1,5  # x" the key is "mass",
// the value "1,5" and valueat 9, which columnof turns into column 10.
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
  // A blank line, a table header, a quoted key and a dotted key such as "a.b = 1" all leave here
  // with key and value empty.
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

// A value inside an inline table: its key and text, and its byte offset in the line.
struct valueat {
  std::string_view key;
  std::string_view value;
  std::size_t at = 0;
};

bool keychar(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_' || ch == '-';
}

// The value of the inline table that starts at byte from of line whose '=' is the last before
// the 1-based column where TOML stopped: from after that '=' to the '}' or to a ',' that begins
// the next "key =" (a comma between digits is the number's own mistake, not a separator).
valueat innervalue(std::string_view line, std::size_t from, int column) {
  std::size_t stop = from;
  while (stop < line.size() && columnof(line, stop) < column)
    ++stop;
  const std::size_t equals = line.rfind('=', stop == 0 ? 0 : stop - 1);
  if (equals == std::string_view::npos || equals <= from) return {};
  std::size_t keyend = equals;
  while (keyend > from && (line[keyend - 1] == ' ' || line[keyend - 1] == '\t'))
    --keyend;
  std::size_t keystart = keyend;
  while (keystart > from && keychar(line[keystart - 1]))
    --keystart;
  std::size_t start = equals + 1;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
    ++start;
  std::size_t end = start;
  while (end < line.size() && line[end] != '}' && line[end] != '#') {
    if (line[end] == ',') {
      std::size_t k = end + 1;
      while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
        ++k;
      const std::size_t name = k;
      while (k < line.size() && keychar(line[k]))
        ++k;
      while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
        ++k;
      if (k > name && k < line.size() && line[k] == '=') break;
    }
    ++end;
  }
  while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
    --end;
  if (end == start) return {};
  return {line.substr(keystart, keyend - keystart), line.substr(start, end - start), start};
}

// A number followed by a blank and a word: a unit typed after it ("2.64 pc", "10 ly").
bool unitafternumber(std::string_view text) {
  const std::size_t n = decimallength(text);
  if (n == 0 || n >= text.size() || (text[n] != ' ' && text[n] != '\t')) return false;
  std::size_t i = n;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
}

// What is wrong with value given to key, in the star file's words; empty when it is none of
// the mistakes told here (a look-alike minus, a comma decimal, a unit after the number, a
// word where a number or quoted text belongs).
std::string valuemistake(std::string_view key, std::string_view value) {
  if (const char* name = dashin(value)) {
    return quoted(value) + " has " + name + " where a number's minus belongs: write " +
           quoted(std::string_view(asciiminus(value))) + " with the ASCII '-'";
  }
  if (commadecimal(value)) {
    return quoted(value) + " has a comma where the decimal point belongs: write " +
           quoted(std::string_view(withpoint(value)));
  }
  if (unitafternumber(value)) {
    const std::string number(value.substr(0, decimallength(value)));
    const bool unitkey =
        key == "light-years" || key == "parsecs" || key == "parallax" || key == "au";
    return quoted(value) + " has a unit after the number: " +
           (unitkey ? "the key " + quoted(key) + " names the unit, so write "
                    : std::string(key) + " takes a number alone: write ") +
           quoted(std::string_view(number));
  }
  if (std::isalpha(static_cast<unsigned char>(value[0])) == 0) return std::string();
  if (textkey(key)) {
    return std::string(key) + " is text and goes in quotes: " + std::string(key) + " = \"" +
           excerpt(value) + "\"";
  }
  return quoted(value) + " is a word where a number belongs";
}

}  // namespace

std::vector<std::string_view> splitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The test is <=, so that text ending in '\n' still yields its empty last line: "a\nb\n" gives
  // "a", "b" and "", and empty text gives one empty line. The views borrow from text, and a '\r'
  // stays in its line.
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

int columnof(std::string_view line, std::size_t at) {
  int column = 1;
  for (std::size_t i = 0; i < at && i < line.size(); ++i) {
    // UTF-8 continuation bytes are passed over, so a two-byte letter before offset 2 puts that
    // offset at column 2. An offset beyond the line stops at the line's end.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

std::string quoted(std::string_view text) {
  return "'" + excerpt(text) + "'";
}

std::string_view assignedkey(std::string_view line) {
  return assignmentof(line).key;
}

bool plainnumber(std::string_view text) {
  return !text.empty() && decimallength(text) == text.size();
}

std::string misquotednumber(const std::string& what, const std::string& text) {
  const std::string shown = excerpt(text);
  // Tested before the others because they know only the ASCII signs: a number behind a look-alike
  // dash would otherwise be called a word.
  if (const char* name = dashin(text)) {
    return what + " \"" + shown + "\" has " + name + " where a number's minus belongs: write " +
           excerpt(asciiminus(text)) + " without quotes";
  }
  if (commadecimal(text)) {
    return what + " \"" + shown + "\" has a comma where the decimal point belongs: write " +
           excerpt(withpoint(text)) + " without quotes";
  }
  if (plainnumber(text)) return what + " is a number and is written without quotes: " + shown;
  return what + " \"" + shown + "\" is a word where a number belongs";
}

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
    // A value inside { } is the one whose '=' comes last before the place TOML stopped at.
    const valueat inner = a.value[0] == '{' ? innervalue(text, a.valueat, column) : valueat{};
    const bool nested = !inner.value.empty();
    const std::string_view key = nested ? inner.key : a.key;
    const std::string_view value = nested ? inner.value : a.value;
    const int valuecolumn = columnof(text, nested ? inner.at : a.valueat);
    std::string message = valuemistake(key, value);
    if (!message.empty()) {
      e.column = valuecolumn;
      e.message = std::move(message);
      return e;
    }
  }
  std::string_view what = description;
  const std::string_view prefix = "Error while parsing ";
  if (what.substr(0, prefix.size()) == prefix) what.remove_prefix(prefix.size());
  e.message = "not valid TOML: " + excerpt(what);
  return e;
}

}  // namespace quelmar
