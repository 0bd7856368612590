// Spectral types in MK notation as catalogues write them, read into the dialogue's letter,
// subtype and class code, with a note of what the reading did or the reason it was refused.
#include <cstdio>
#include <cstring>

#include "spectral/mktypeparts.h"
#include "spectral/spectral.h"

namespace quelmar {
namespace {

using namespace mkparts;

// The note's parts in the order they are joined, by "; ".
struct notepart {
  unsigned bit;
  const char* text;
};
constexpr notepart noteparts[] = {
    {rangemean, "range mean"},
    {firstclass, "first class of a range"},
    {primary, "primary of a composite"},
    {hydrogentype, "hydrogen type of an Am star"},
    {classassumed, "class assumed V"},
    {subtypeassumed, "subtype assumed 5"},
    {marksdropped, "marks dropped"},
    {firstletter, "first letter of a range"},
    {zeroaso, "0 read as O"},
    {capitalclass, "class written in capitals"},
    {vzclass, "Vz read as V"},
    {extremesubdwarf, "extreme subdwarf read as VI"},
    {metallictype, "metallic-line type set aside"},
    {abundanceindex, "abundance index set aside"},
    {lambdaboo, "lambda Boo mark set aside"},
    {deltadel, "delta Del mark set aside"},
};

constexpr const char* modelled = "only the letters O, B, A, F, G, K and M are modelled";

// The reason for a type whose letter is not one of the modelled ones.
std::string letterreason(std::string_view s, std::size_t at) {
  const char c = s[at];
  const std::string part = quoted(rest(s, at));
  switch (c) {
    case 'D':
      return "white dwarf type " + part +
             ": white dwarfs shine by the heat they stored, not by fusion, and lie outside the "
             "model; " +
             modelled;
    case 'W':
      return "Wolf-Rayet type " + part +
             ": Wolf-Rayet stars have lost their hydrogen envelopes and have no place in the "
             "model's temperature tables; " +
             modelled;
    case 'C':
    case 'R':
    case 'N':
      return "carbon star type " + part +
             " (C, R, N): carbon stars' spectra have no place in the model's temperature "
             "tables; " +
             modelled;
    case 'S':
      return "S type " + part +
             ": S stars, cool giants rich in zirconium oxide, have no place in the model's "
             "temperature tables; " +
             modelled;
    case 'L':
    case 'T':
    case 'Y':
      return "brown dwarf type " + part +
             " (L, T, Y): brown dwarfs never burn hydrogen steadily and lie outside the model; " +
             modelled;
    default:
      return "the type " + part + " must begin with its letter O, B, A, F, G, K or M";
  }
}

// The other end of a range at r's position, a "/" or "-" and a subtype of the same letter
// ("F3/5") or a type of the next letter ("G8/K0"); with withletter the end must carry its letter
// ("M6e-M8e", "G8III/K0III"). The subtype becomes the mean of the two ends on the first
// letter's scale, where the next letter's 0 is 10. Returns 1 for a range read, 0 for none (r
// unchanged) and -1 for a range refused, with reason quoting it from position from. A range
// read puts its two ends on that scale in ends (when not null).
int rangeend(reader& r, std::size_t from, bool withletter, char letter, double& subtype,
             std::string& reason, double* ends) {
  if ((r.peek() != '/' && r.peek() != '-') || (r.notes & rangemean) != 0) return 0;
  reader end = r;
  ++end.at;
  const char second = isletter(end.peek()) ? end.peek() : withletter ? '\0' : letter;
  if (second == '\0') return 0;
  if (isletter(end.peek())) ++end.at;
  double last = 0;
  bool comma = false;
  if (!isdecimal(end.peek()) || !readnumber(end, last, comma) || comma) return 0;
  const std::string_view range = r.s.substr(from, end.at - from);
  const char* const order = "OBAFGKM";
  const auto step = std::strchr(order, second) - std::strchr(order, letter);
  if (step != 0 && step != 1) {
    reason = "the range " + quoted(range) + " does not end in the same letter or the next";
    return -1;
  }
  if (last > 10) {
    reason = "the range " + quoted(range) + " ends beyond subtype 10";
    return -1;
  }
  const double lastend = step == 1 ? 10 + last : last;
  const double mean = (subtype + lastend) / 2;
  if (mean > 10) {
    reason = "the range " + quoted(range) + " has its mean beyond subtype 10";
    return -1;
  }
  if (ends != nullptr) {
    ends[0] = subtype;
    ends[1] = lastend;
  }
  subtype = mean;
  r.at = end.at;
  r.notes |= rangemean;
  return 1;
}

// A range of letters without subtypes at r's position, after the first letter: "/" or "-"
// and the next letter ("B/A", "K-M"), or the next letter straight after the first ("OB"),
// where it does not begin a peculiarity code ("GBa1" is G with a barium index). Returns 1 for
// a range read, noted, 0 for none (r unchanged) and -1 for a range refused, with reason.
int letterrange(reader& r, char letter, std::string& reason) {
  const std::size_t separator = r.peek() == '/' || r.peek() == '-' ? 1 : 0;
  const char second = r.peek(separator);
  const char after = r.peek(separator + 1);
  if (!isletter(second) || isdecimal(after) || after == '.') return 0;
  if (separator == 0) {
    reader code = r;
    if (readpeculiarity(code)) return 0;
  }
  const char* const order = "OBAFGKM";
  if (std::strchr(order, second) - std::strchr(order, letter) != 1) {
    if (separator == 0) return 0;
    reason = "the range of letters " + quoted(r.s.substr(r.at - 1, separator + 2)) +
             " does not end in the next letter";
    return -1;
  }
  r.at += separator + 1;
  r.notes |= firstletter;
  return 1;
}

// A letter and its subtype at r's position, with a range of subtypes ("F3/5", "G8/K0",
// "M7-8") read as the mean of its ends on the first letter's scale, where the next letter's
// 0 is 10, or a range of letters alone ("B/A", "OB") read as the first with subtype 5. A
// digit 0 before a subtype is the letter O ("09.5V"). On failure reason says why. The ends of
// a range of subtypes go to ends (when not null).
bool readletterandsubtype(reader& r, char& letter, double& subtype, std::string& reason,
                          double* ends = nullptr) {
  letter = r.peek();
  if (letter == '0' && isdecimal(r.peek(1))) {
    letter = 'O';
    r.notes |= zeroaso;
  }
  if (r.atend()) {
    reason = "the type " + quoted(rest(r.s, 0)) + " ends where its letter belongs";
    return false;
  }
  if (!isletter(letter)) {
    reason = letterreason(r.s, r.at);
    return false;
  }
  ++r.at;
  r.skip();
  bool comma = false;
  const std::size_t numberat = r.at;
  if (!readnumber(r, subtype, comma)) {
    subtype = 5;
    r.notes |= subtypeassumed;
    return letterrange(r, letter, reason) >= 0;
  }
  if (comma) {
    std::size_t end = r.at + 1;
    while (end < r.s.size() && isdecimal(r.s[end]))
      ++end;
    reason = "the subtype " + quoted(r.s.substr(numberat, end - numberat)) +
             " has a comma where its decimal point belongs";
    return false;
  }
  if (subtype > 10) {
    reason = "the subtype " + quoted(r.s.substr(numberat, r.at - numberat)) +
             " must be in the range 0 through 10";
    return false;
  }
  return rangeend(r, numberat, false, letter, subtype, reason, ends) >= 0;
}

// Am-star notation at r's position, after its "k": the types of the calcium K line, the
// hydrogen lines and the metallic lines ("kA2hA5mA7V"); the hydrogen type stands for the star.
bool readamstar(reader& r, std::size_t typeat, mktype& t) {
  ++r.at;
  char letter = 0;
  double subtype = 0;
  const unsigned notes = r.notes;
  if (!readletterandsubtype(r, letter, subtype, t.reason)) return false;
  r.notes = notes;
  r.skip();
  if (r.peek() != 'h') {
    t.reason = "the Am-star type " + quoted(rest(r.s, typeat)) +
               " has no hydrogen type (h...) after its K-line type";
    return false;
  }
  ++r.at;
  if (!readletterandsubtype(r, t.letter, t.subtype, t.reason, t.subtypeends)) return false;
  r.skip();
  if (r.peek() == 'm' && iscapital(r.peek(1))) {
    ++r.at;
    const unsigned hydrogen = r.notes;
    if (!readletterandsubtype(r, letter, subtype, t.reason)) return false;
    r.notes = hydrogen;
  }
  r.notes |= hydrogentype;
  return true;
}

// The luminosity class after the type, with a range of classes ("IV/V", "III-IV", "Ia-Iab",
// "Ia/ab") read as the first written; without one the prefix's class, or V.
void readclasspart(reader& r, const classform* prefix, mktype& t) {
  const classform* c = readclass(r);
  if (c == nullptr && prefix != nullptr) {
    t.classname = prefix->name;
    t.classcode = prefix->code;
    return;
  }
  if (c == nullptr) {
    t.classname = "V";
    t.classcode = 2;
    r.notes |= classassumed;
    return;
  }
  t.classname = c->name;
  t.classcode = c->code;
  reader after = r;
  after.skip();
  if (after.peek() != '/' && after.peek() != '-') return;
  ++after.at;
  after.skip();
  if (const classform* other = readclass(after)) {
    t.otherclasscode = other->code;
    r = after;
    r.notes |= firstclass;
  } else if (after.peek() == 'a' || after.peek() == 'b') {
    after.at += startswith(after.s, after.at, "ab") ? 2 : 1;
    r = after;
    r.notes |= firstclass;
  }
}

// The metallic-line type of an Am star written after its "m" ("A3mA5-F0", "A2/3mA8-F0"): a
// letter and subtype, or a range of them, read and set aside; the type before the "m" stands
// for the star. A type written without a class takes the class after the metallic-line type
// ("A5mF0 IV"), as the long notation does. False with the reason for a metallic-line type
// that cannot be read.
bool readmetallictype(reader& r, mktype& t) {
  reader metallic = r;
  metallic.notes = 0;
  char letter = 0;
  double subtype = 0;
  if (!readletterandsubtype(metallic, letter, subtype, t.reason)) return false;
  r.at = metallic.at;
  r.notes |= metallictype | (metallic.notes & marksdropped);
  if ((r.notes & classassumed) == 0) return true;
  reader after = r;
  after.skip();
  reader probe = after;
  if (readclass(probe) == nullptr) return true;
  after.notes &= ~classassumed;
  readclasspart(after, nullptr, t);
  r = after;
  return true;
}

// The reason for a part after the class that no code reads; an "S" after an M type marks an
// MS star ("MS", "M3S"), between the M and the S stars, refused as the S stars are.
std::string unreadcode(const reader& r, char letter) {
  if (letter == 'M' && r.peek() == 'S')
    return "MS type " + quoted(rest(r.s, 0)) +
           ": MS stars, between the M and the S stars and rich in zirconium oxide, have no place "
           "in the model's temperature tables; " +
           modelled;
  return cannotread(rest(r.s, r.at), rest(r.s, 0));
}

// After the class: peculiarity and abundance codes, with their separators, read and set
// aside, and the other end of a range, which may follow them or the first end's class
// ("M6e-M8e", "G8III/K0III"); the class of the first end is kept, unless it had none.
bool readcodes(reader& r, mktype& t) {
  for (;;) {
    const int range = rangeend(r, r.at, true, t.letter, t.subtype, t.reason, t.subtypeends);
    if (range < 0) return false;
    if (range > 0) {
      const classform* last = readclass(r);
      if (last != nullptr && (r.notes & classassumed) != 0) {
        t.classname = last->name;
        t.classcode = last->code;
        r.notes &= ~classassumed;
      } else if (last != nullptr && last->code != t.classcode) {
        t.otherclasscode = last->code;
        r.notes |= firstclass;
      }
      continue;
    }
    while (!r.atend() && (r.peek() == ' ' || ismark(r.peek()) || r.peek() == ',' ||
                          r.peek() == '/' || (r.peek() == '-' && !isdecimal(r.peek(1))))) {
      if (ismark(r.peek())) r.notes |= marksdropped;
      ++r.at;
    }
    if (r.atend()) break;
    const bool metallic = r.peek() == 'm' && isletter(r.peek(1)) && isdecimal(r.peek(2));
    if (!readpeculiarity(r)) {
      t.reason = unreadcode(r, t.letter);
      return false;
    }
    if (metallic && !readmetallictype(r, t)) return false;
  }
  return true;
}

// A component of a type: prefix, letter, subtype, class, then peculiarity codes.
bool readcomponent(reader& r, mktype& t) {
  r.skip();
  const classform* const prefix = readprefix(r);
  const std::size_t typeat = r.at;
  if (prefix == nullptr && r.peek() == 'k' && iscapital(r.peek(1))) {
    if (!readamstar(r, typeat, t)) return false;
  } else if (!readletterandsubtype(r, t.letter, t.subtype, t.reason, t.subtypeends)) {
    return false;
  }
  r.skip();
  readclasspart(r, prefix, t);
  return readcodes(r, t);
}

// Does a second type begin at position at of s: a capital letter, or a prefix before one?
bool typebegins(std::string_view s, std::size_t at) {
  while (at < s.size() && s[at] == ' ')
    ++at;
  if (at >= s.size()) return false;
  if (iscapital(s[at])) return true;
  for (std::string_view p : {"esd", "usd", "sd", "d", "g", "c", "k"}) {
    const std::size_t n = p.size();
    if (startswith(s, at, p) && at + n < s.size() && iscapital(s[at + n])) return true;
  }
  return false;
}

// The end of a composite's first component: the first "+" that is neither an index's sign
// ("CN+1") nor the class Ia+ at the end of a component.
std::size_t primaryend(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '+') continue;
    if (i + 1 < s.size() && (isdecimal(s[i + 1]) || s[i + 1] == '.')) continue;
    if (i >= 2 && s.compare(i - 2, 2, "Ia") == 0 && !typebegins(s, i + 1)) continue;
    return i;
  }
  return s.size();
}

std::string notetext(unsigned notes) {
  if (notes == 0) return "exact";
  std::string text;
  for (const notepart& p : noteparts) {
    if ((notes & p.bit) == 0) continue;
    if (!text.empty()) text += "; ";
    text += p.text;
  }
  return text;
}

// The reading's type as it is accepted, letter, subtype and class: "A1 V", "F4.5 III".
std::string acceptedform(const mktype& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%g %s", t.letter, t.subtype, t.classname.c_str());
  return buffer;
}

mktype readtext(std::string_view text) {
  mktype t{false, 0, 0, 0, {}, {}, {}, {0, 0}, 0};
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  if (s.empty()) {
    t.reason = "no spectral type is given";
    return t;
  }
  reader r;
  const std::size_t end = primaryend(s);
  r.s = s.substr(0, end);
  if (end < s.size()) {
    if (end == 0 || end + 1 >= s.size()) {
      t.reason = cannotread(s.substr(end, 1), s) + ": a composite's \"+\" stands between two types";
      return t;
    }
    r.notes |= primary;
  }
  // A type trailed by "..." is read without it, as an uncertainty mark dropped.
  while (!r.s.empty() && r.s.back() == ' ')
    r.s.remove_suffix(1);
  if (r.s.size() > 3 && r.s.substr(r.s.size() - 3) == "...") {
    r.s.remove_suffix(3);
    r.notes |= marksdropped;
  }
  if (!readcomponent(r, t)) {
    t.letter = 0;
    t.subtype = 0;
    t.classcode = 0;
    t.classname.clear();
    t.subtypeends[0] = t.subtypeends[1] = 0;
    t.otherclasscode = 0;
    return t;
  }
  if ((r.notes & rangemean) == 0) t.subtypeends[0] = t.subtypeends[1] = t.subtype;
  if (t.otherclasscode == 0) t.otherclasscode = t.classcode;
  t.ok = true;
  t.note = notetext(r.notes);
  return t;
}

}  // namespace

mktype readmktype(std::string_view text) {
  mktype t = readtext(text);
  if (t.ok || text.empty()) return t;
  // A lower-case letter: suggest the type as it would be accepted with its letter a capital.
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ')
    ++at;
  const char c = at < text.size() ? text[at] : '\0';
  if (c == '\0' || std::strchr("obafgkm", c) == nullptr) return t;
  if (t.reason.find("must begin with its letter") == std::string::npos) return t;
  std::string upper(text.substr(at));
  for (char& u : upper)
    if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
  std::string first(text.substr(at));
  first[0] = upper[0];
  std::string suggestion;
  for (const std::string* candidate : {&upper, &first}) {
    const mktype accepted = readtext(*candidate);
    if (accepted.ok) {
      suggestion = acceptedform(accepted);
      break;
    }
  }
  if (suggestion.empty()) suggestion = std::string(1, upper[0]) + "5 V";
  t.reason = "the letter " + quoted(text.substr(at, 1)) + " is written as a capital, as in " +
             quoted(suggestion);
  return t;
}

}  // namespace quelmar
