// The pieces of a spectral type in MK notation: the reading position and its notes, numbers,
// classes, old prefixes and peculiarity codes, and the quoting of a refused part. Private to
// the MK reader (mktype.cpp).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quelmar {
namespace mkparts {

// What a reading did beyond reading the type as written, one bit each.
enum : unsigned {
  rangemean = 1u << 0,
  firstclass = 1u << 1,
  primary = 1u << 2,
  hydrogentype = 1u << 3,
  classassumed = 1u << 4,
  subtypeassumed = 1u << 5,
  marksdropped = 1u << 6,
  firstletter = 1u << 7,
  zeroaso = 1u << 8,
  capitalclass = 1u << 9,
  vzclass = 1u << 10,
  extremesubdwarf = 1u << 11,
  metallictype = 1u << 12,
  abundanceindex = 1u << 13,
  lambdaboo = 1u << 14,
  deltadel = 1u << 15,
};

// A luminosity class as written, the class used for it and the dialogue's code for that class,
// with the note its reading takes ("Vz", the prefix "esd"), if any.
struct classform {
  std::string_view written;
  const char* name;
  short code;
  unsigned note = 0;
};

// The characters of the notation: decimal digits, capitals, the uncertainty marks, and the
// letters of the types modelled.
inline bool isdecimal(char c) {
  return c >= '0' && c <= '9';
}
inline bool iscapital(char c) {
  return c >= 'A' && c <= 'Z';
}
inline bool ismark(char c) {
  return c == ':' || c == '?' || c == '(' || c == ')';
}
inline bool isletter(char c) {
  return c != '\0' && std::strchr("OBAFGKM", c) != nullptr;
}

// Does word stand in s at position at?
inline bool startswith(std::string_view s, std::size_t at, std::string_view word) {
  if (at > s.size() || s.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (s[at + i] != word[i]) return false;
  return true;
}

// A reading in progress: the text of one component, the position reached and the notes.
struct reader {
  std::string_view s;
  std::size_t at = 0;
  unsigned notes = 0;

  char peek() const { return at < s.size() ? s[at] : '\0'; }
  char peek(std::size_t ahead) const { return at + ahead < s.size() ? s[at + ahead] : '\0'; }
  bool atend() const { return at >= s.size(); }

  // Blanks and uncertainty marks between the parts of a type; the marks are noted.
  void skip() {
    while (at < s.size() && (s[at] == ' ' || ismark(s[at]))) {
      if (s[at] != ' ') notes |= marksdropped;
      ++at;
    }
  }
};

// A part of the type between double quotes; a long part is cut after 40 bytes, at the start of
// a UTF-8 character, and the cut is shown by "..." after the quotes.
std::string quoted(std::string_view part);

// The text of s from at to the end, without the blanks at its end.
std::string_view rest(std::string_view s, std::size_t at);

// The reason for a part that no rule reads, with the type or component it stands in.
std::string cannotread(std::string_view part, std::string_view within);

// A class written at r's position, or nullptr; the position moves past it and past a
// subdivision "a", "b" or "ab" ("IIIb", "Va"), or one written in capitals ("IA", "IAB") where
// no letter or digit follows it, which is noted.
const classform* readclass(reader& r);

// An old-notation prefix (sd, d, g, c) before a capital at r's position, or nullptr; the
// position moves past it. Its class is the one the prefix stands for.
const classform* readprefix(reader& r);

// A peculiarity or abundance code at r's position, with its strength ("CN-1", "Ba0.5",
// "Fe +1", and after a written class "CNII"); false when none is there. The position moves
// past it. A strength read is noted as an abundance index, a lambda Boo or delta Del mark
// ("lambdaBoo", "lB", "dD") as its mark.
bool readpeculiarity(reader& r);

// The number at r's position: digits with an optional decimal point and decimal part, or a
// decimal point and digits ("5", "9.5", "2.", ".5", as star files have always taken them).
// Returns false when there is none; a comma in the decimal point's place sets comma.
bool readnumber(reader& r, double& value, bool& comma);

}  // namespace mkparts
}  // namespace quelmar
