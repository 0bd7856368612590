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

// text with its comma decimal's comma made a point.
std::string withpoint(std::string_view text) {
  std::string point(text);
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

}  // namespace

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

int columnof(std::string_view line, std::size_t at) {
  int column = 1;
  for (std::size_t i = 0; i < at && i < line.size(); ++i) {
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
    const int valuecolumn = columnof(text, a.valueat);
    if (const char* name = dashin(a.value)) {
      e.column = valuecolumn;
      e.message = quoted(a.value) + " has " + name + " where a number's minus belongs: write " +
                  quoted(std::string_view(asciiminus(a.value))) + " with the ASCII '-'";
      return e;
    }
    if (commadecimal(a.value)) {
      e.column = valuecolumn;
      e.message = quoted(a.value) + " has a comma where the decimal point belongs: write " +
                  quoted(std::string_view(withpoint(a.value)));
      return e;
    }
    const char first = a.value[0];
    if (std::isalpha(static_cast<unsigned char>(first)) != 0) {
      e.column = valuecolumn;
      if (textkey(a.key)) {
        e.message = std::string(a.key) + " is text and goes in quotes: " + std::string(a.key) +
                    " = \"" + excerpt(a.value) + "\"";
      } else {
        e.message = quoted(a.value) + " is a word where a number belongs";
      }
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
