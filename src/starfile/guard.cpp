// The guard run before the TOML parser: the parser (toml++ 3.3) reaches undefined behaviour on a
// character that is not ASCII in a bare key or value, and fails an assertion on a table header
// whose '[' is followed by no key ("[" alone on a line). Such text is found here first and told
// as an error, so the parser never sees it.
#include <cstring>

#include "starfile/reading.h"

namespace quelmar {

namespace {

bool barekeychar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-';
}

// Whether the bytes at i could begin a UTF-8 character: a lead byte and as many continuation
// bytes as it announces. Only text that fails this is surely refused by the parser's decoder.
bool utf8begins(std::string_view text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    n = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 2;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    n = 3;
  } else {
    return false;
  }
  for (std::size_t j = 1; j <= n; ++j) {
    if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80)
      return false;
  }
  return true;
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
  // Moves to the end of the comment that opens at i.
  void skipcomment() {
    while (i < text.size() && text[i] != '\n')
      ++i;
  }
  // A value without quotes beginning at byte at of the current line, its length not yet known.
  barevalue valuebegins(std::size_t at) const {
    return {at, 0, line, columnof(text.substr(linestart), at - linestart)};
  }
  // At the '[' of a table header: where its key begins, after "[" or "[[" and blanks.
  std::size_t headerkey() const {
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '[') ++j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
      ++j;
    return j;
  }
  // Whether a header's key place j holds no key, quoted or bare, nor the ']' of an empty header,
  // which the parser refuses by itself.
  bool nameless(std::size_t j) const {
    if (j >= text.size()) return false;
    const char next = text[j];
    return static_cast<unsigned char>(next) < 0x80 && !barekeychar(next) && next != '"' &&
           next != '\'' && next != ']';
  }
  void newline() {
    ++line;
    linestart = i + 1;
  }
  // Moves past the string that opens at i, ending at its closing delimiter, at the end of its
  // line for a one-line string left open, or at the end of the text. In a multi-line string
  // with escapes the parser asks of the character after a backslash, and of the first one after
  // a line-ending backslash and the blanks and line breaks it swallows, whether it is a blank:
  // a question it cannot answer for a character that is not ASCII. Such a backslash is the
  // fault returned; none found is found = false.
  parserfault skipstring() {
    const bool multiline = at("\"\"\"") || at("'''");
    const char quote = text[i];
    const bool escapes = quote == '"';
    i += multiline ? 3 : 1;
    while (i < text.size()) {
      const char ch = text[i];
      if (ch == '\n') {
        if (!multiline) return {};
        newline();
      } else if (escapes && ch == '\\') {
        if (multiline) {
          std::size_t j = i + 1;
          while (j < text.size() &&
                 (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n'))
            ++j;
          if (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x80)
            return fault(i, "a character that is not ASCII follows a backslash in a string");
        }
        if (i + 1 < text.size() && text[i + 1] == '\n') {
          if (!multiline) return {};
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
        return {};
      }
      ++i;
    }
    return {};
  }
};

// Whether ch ends a value written without quotes: the parser reads one up to a blank, ',', ']',
// '}' or '#', and a quote or bracket inside it opens nothing.
bool endsbarevalue(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ',' || ch == ']' ||
         ch == '}' || ch == '#';
}

// A character outside strings that shapes a value: '=' lets one begin, an array or inline table
// opens or closes (open holds those open, innermost last), a comma parts their members. False
// for any other character, which may begin a value written without quotes.
bool structure(char ch, std::string& open, bool& value) {
  if (ch == '=') {
    value = true;
  } else if (ch == '[' && value) {
    open += '[';
  } else if (ch == '{' && value) {
    open += '{';
    value = false;
  } else if (ch == ',' && !open.empty()) {
    value = open.back() == '[';
  } else if ((ch == ']' || ch == '}') && !open.empty()) {
    open.pop_back();
    value = false;
  } else {
    return false;
  }
  return true;
}

// The walk of parserfaultin and barevaluesin: with values null it stops at the first fault and
// returns it; otherwise it notes every bare value into values and passes over faults (the
// parser never sees them: parserfaultin tells them first), stopping only where a string's
// extent is no longer known.
parserfault walk(std::string_view text, std::vector<barevalue>* values) {
  scan s;
  s.text = text;
  // The arrays ('[') and inline tables ('{') open in values, innermost last.
  std::string open;
  bool linebegins = true;  // nothing but blanks yet on this line
  bool header = false;     // this line is a table header
  bool value = false;      // a value may begin here (after '=', or in an array)
  bool barevalue = false;  // inside a value written without quotes: a number, a date, a word
  char last = '\n';        // the last character outside strings and blanks: '\n' at a line's start
  while (s.i < text.size()) {
    const char ch = text[s.i];
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80 && values == nullptr) {
      // Bytes that are no UTF-8 at all the parser refuses itself, before it decodes them, and
      // says so; it stops there, so nothing after them needs looking at.
      if (!utf8begins(text, s.i)) return {};
      return s.fault(s.i, "a character that is not ASCII stands outside quotes");
    }
    // The parser reads a value without quotes up to a blank, ',', ']', '}' or '#': a quote or
    // bracket inside it opens nothing.
    if (barevalue) {
      if (!endsbarevalue(ch)) {
        ++s.i;
        continue;
      }
      barevalue = false;
      value = false;
      if (values != nullptr) values->back().length = s.i - values->back().offset;
    }
    if (ch == '\n') {
      s.newline();
      ++s.i;
      linebegins = true;
      header = false;
      last = '\n';
      value = !open.empty() && open.back() == '[';
      continue;
    }
    if (ch == '#') {
      s.skipcomment();
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++s.i;
      continue;
    }
    // A quote opens a string only where a key or a value begins.
    if ((ch == '"' || ch == '\'') && (value || std::strchr("\n=[{,.", last) != nullptr)) {
      const parserfault escape = s.skipstring();
      // The string's end is not known past such a fault, so neither are the values after it.
      if (escape.found) return values == nullptr ? escape : parserfault{};
      linebegins = false;
      value = false;
      last = '"';
      continue;
    }
    if (linebegins && open.empty() && ch == '[') {
      header = true;
      const std::size_t j = s.headerkey();
      if (values == nullptr && s.nameless(j))
        return s.fault(s.i, "a table header has no name after its '['");
      s.i = j;
      linebegins = false;
      last = '[';
      continue;
    }
    linebegins = false;
    last = ch;
    ++s.i;
    if (header) continue;
    if (!structure(ch, open, value) && value) {
      barevalue = true;
      if (values != nullptr) values->push_back(s.valuebegins(s.i - 1));
    }
  }
  if (barevalue && values != nullptr) values->back().length = text.size() - values->back().offset;
  return {false, 0, 0, {}};
}

}  // namespace

parserfault parserfaultin(std::string_view text) {
  return walk(text, nullptr);
}

std::vector<barevalue> barevaluesin(std::string_view text) {
  std::vector<barevalue> values;
  walk(text, &values);
  return values;
}

}  // namespace quelmar
