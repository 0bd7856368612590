// The guard run before the TOML parser: the parser (toml++ 3.3) reaches undefined behaviour on a
// character that is not ASCII in a bare key or value, and fails an assertion on a table header
// whose '[' is followed by no key ("[" alone on a line). Such text is found here first and told
// as an error, so the parser never sees it.
#include "starfile/reading.h"

namespace quelmar {

namespace {

bool barekeychar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-';
}

// A walk over text that knows where strings and comments are.
struct scan {
  std::string_view text;
  std::size_t i = 0;
  int line = 1;
  std::size_t linestart = 0;

  parserfault fault(std::size_t at, std::string description) const {
    return {true, line, columnof(text.substr(linestart), at - linestart), std::move(description)};
  }
  bool at(std::string_view s) const { return text.substr(i, s.size()) == s; }
  void newline() {
    ++line;
    linestart = i + 1;
  }
  // Moves past the string that opens at i, ending at its closing delimiter, at the end of its
  // line for a one-line string left open, or at the end of the text.
  void skipstring() {
    const bool multiline = at("\"\"\"") || at("'''");
    const char quote = text[i];
    const bool escapes = quote == '"';
    i += multiline ? 3 : 1;
    while (i < text.size()) {
      const char ch = text[i];
      if (ch == '\n') {
        if (!multiline) return;
        newline();
      } else if (escapes && ch == '\\') {
        if (i + 1 < text.size() && text[i + 1] == '\n') {
          if (!multiline) return;
          ++i;
          newline();
        } else {
          ++i;
        }
      } else if (ch == quote && (!multiline || (at("\"\"\"") || at("'''")))) {
        // A multi-line string may end in up to two more quotes of its own before the delimiter.
        if (multiline) {
          std::size_t run = 0;
          while (i + run < text.size() && text[i + run] == quote)
            ++run;
          i += run;
        } else {
          ++i;
        }
        return;
      }
      ++i;
    }
  }
};

}  // namespace

parserfault parserfaultin(std::string_view text) {
  scan s;
  s.text = text;
  int depth = 0;           // arrays and inline tables open in values
  bool linebegins = true;  // nothing but blanks yet on this line
  bool header = false;     // this line is a table header
  while (s.i < text.size()) {
    const char ch = text[s.i];
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      s.newline();
      ++s.i;
      linebegins = true;
      header = false;
      continue;
    }
    if (ch == '#') {
      while (s.i < text.size() && text[s.i] != '\n')
        ++s.i;
      continue;
    }
    if (ch == '"' || ch == '\'') {
      s.skipstring();
      linebegins = false;
      continue;
    }
    if (byte >= 0x80) {
      return s.fault(s.i,
                     "a character that is not ASCII outside quotes (keys and numbers are ASCII; "
                     "text goes in quotes)");
    }
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++s.i;
      continue;
    }
    if (linebegins && depth == 0 && ch == '[') {
      // A table header: after "[" or "[[" and blanks comes a key, quoted or bare, or the ']'
      // of an empty header, which the parser refuses by itself.
      header = true;
      std::size_t j = s.i + 1;
      if (j < text.size() && text[j] == '[') ++j;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
        ++j;
      const char next = j < text.size() ? text[j] : '\0';
      if (j < text.size() && static_cast<unsigned char>(next) < 0x80 && !barekeychar(next) &&
          next != '"' && next != '\'' && next != ']')
        return s.fault(s.i, "a table header has no name after its '['");
      s.i = j;
      linebegins = false;
      continue;
    }
    linebegins = false;
    if (!header) {
      if (ch == '[' || ch == '{') ++depth;
      if ((ch == ']' || ch == '}') && depth > 0) --depth;
    }
    ++s.i;
  }
  return {false, 0, 0, {}};
}

}  // namespace quelmar
