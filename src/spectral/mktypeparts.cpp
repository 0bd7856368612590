// The pieces of a spectral type in MK notation: classes, prefixes and peculiarity codes as
// written, numbers, and the quoting of a refused part.
#include "spectral/mktypeparts.h"

#include "numbers/numbers.h"

namespace quelmar {
namespace mkparts {
namespace {

// Luminosity classes as written, longest first where one begins another, with the class used
// and the dialogue's code for it.
constexpr classform classforms[] = {
    {"ZAMS", "ZAMS", 5}, {"VII", "VII", 7}, {"VI", "VI", 6},   {"Vz", "V", 2, vzclass},
    {"V", "V", 2},       {"IV", "IV", 4},   {"III", "III", 1}, {"II", "II", 8},
    {"Iab", "I", 3},     {"Ia0", "I", 3},   {"Ia+", "I", 3},   {"Ia", "I", 3},
    {"Ib", "I", 3},      {"I", "I", 3},     {"0", "I", 3},
};

// Old notation: a lower-case prefix before the letter gives the class. The extreme and ultra
// subdwarfs have no class of their own and take the subdwarfs' class VI.
constexpr classform prefixforms[] = {
    {"esd", "VI", 6, extremesubdwarf},
    {"usd", "VI", 6, extremesubdwarf},
    {"sd", "VI", 6},
    {"d", "V", 2},
    {"g", "III", 1},
    {"c", "I", 3},
};

// Peculiarity and abundance codes after the class, longest first where one begins another;
// the abundance codes may carry a strength ("CN-1", "Ba0.5"). The marks of the lambda Bootis
// and delta Delphini stars, spelt out or cut short, are noted as those marks.
struct peculiarity {
  std::string_view written;
  bool indexed;
  unsigned note;
};
constexpr peculiarity peculiarities[] = {
    {"lambda Boo", false, lambdaboo},
    {"lambdaBoo", false, lambdaboo},
    {"\xce\xbb Boo", false, lambdaboo},
    {"\xce\xbb"
     "Boo",
     false, lambdaboo},
    {"lamBoo", false, lambdaboo},
    {"lBoo", false, lambdaboo},
    {"lB", false, lambdaboo},
    {"delta Del", false, deltadel},
    {"deltaDel", false, deltadel},
    {"\xce\xb4 Del", false, deltadel},
    {"\xce\xb4"
     "Del",
     false, deltadel},
    {"dDel", false, deltadel},
    {"dD", false, deltadel},
    {"shell", false, 0},
    {"comp", false, 0},
    {"weak", false, 0},
    {"pec", false, 0},
    {"var", false, 0},
    {"nn", false, 0},
    {"wl", false, 0},
    {"wk", false, 0},
    {"e", false, 0},
    {"m", false, 0},
    {"n", false, 0},
    {"p", false, 0},
    {"s", false, 0},
    {"k", false, 0},
    {"v", false, 0},
    {"w", false, 0},
    {"f", false, 0},
    {"Hdel", true, 0},
    {"Si", true, 0},
    {"Sr", true, 0},
    {"Cr", true, 0},
    {"Eu", true, 0},
    {"Hg", true, 0},
    {"Mn", true, 0},
    {"He", true, 0},
    {"Ba", true, 0},
    {"CN", true, 0},
    {"Fe", true, 0},
    {"CH", true, 0},
    {"Ca", true, 0},
};

// Strengths written as Roman numerals after an abundance code ("CNII"), longest first.
constexpr std::string_view romanstrengths[] = {"III", "II", "IV", "I", "V"};

// Can a capital subdivision of a class end at position at: nothing that continues a word
// follows it ("IA", "IAB", but not the "B" of "IIIBa0.5" or of "IIIB5").
bool wordends(std::string_view s, std::size_t at) {
  if (at >= s.size()) return true;
  const char c = s[at];
  return !isdecimal(c) && !iscapital(c) && !(c >= 'a' && c <= 'z') && c != '.';
}

// The strength of an abundance code at r's position: an optional sign and a number, after
// blanks or none ("-1", "0.5", " +1"), or, where the class was written, a Roman numeral
// ("II"). False when none is there; the position moves past it.
bool readstrength(reader& r) {
  reader index = r;
  while (index.peek() == ' ')
    ++index.at;
  if (index.peek() == '+' || index.peek() == '-') ++index.at;
  double value = 0;
  bool comma = false;
  if (readnumber(index, value, comma)) {
    r.at = index.at;
    return true;
  }
  if ((r.notes & classassumed) != 0) return false;
  for (std::string_view roman : romanstrengths) {
    if (startswith(r.s, r.at, roman) && wordends(r.s, r.at + roman.size())) {
      r.at += roman.size();
      return true;
    }
  }
  return false;
}

}  // namespace

std::string quoted(std::string_view part) {
  constexpr std::size_t longest = 40;
  std::size_t n = part.size();
  if (n > longest) {
    n = longest;
    while (n > 0 && (static_cast<unsigned char>(part[n]) & 0xC0) == 0x80)
      --n;
  }
  std::string q = "\"";
  q.append(part.data(), n);
  q += '"';
  if (n < part.size()) q += "...";
  return q;
}

std::string_view rest(std::string_view s, std::size_t at) {
  std::string_view r = s.substr(at);
  while (!r.empty() && r.back() == ' ')
    r.remove_suffix(1);
  return r;
}

std::string cannotread(std::string_view part, std::string_view within) {
  return "cannot read " + quoted(part) + " in " + quoted(within);
}

const classform* readclass(reader& r) {
  for (const classform& c : classforms) {
    if (startswith(r.s, r.at, c.written)) {
      r.at += c.written.size();
      r.notes |= c.note;
      if (startswith(r.s, r.at, "ab")) {
        r.at += 2;
      } else if (r.peek() == 'a' || r.peek() == 'b') {
        ++r.at;
      } else {
        for (std::string_view capital : {"AB", "A", "B"}) {
          if (startswith(r.s, r.at, capital) && wordends(r.s, r.at + capital.size())) {
            r.at += capital.size();
            r.notes |= capitalclass;
            break;
          }
        }
      }
      return &c;
    }
  }
  return nullptr;
}

bool readnumber(reader& r, double& value, bool& comma) {
  const std::size_t start = r.at;
  while (isdecimal(r.peek()))
    ++r.at;
  const bool whole = r.at > start;
  if (r.peek() == '.' && (whole || isdecimal(r.peek(1)))) {
    r.at += 1;
    while (isdecimal(r.peek()))
      ++r.at;
  } else if (whole && r.peek() == ',' && isdecimal(r.peek(1))) {
    comma = true;
  }
  if (r.at == start) return false;
  // The value is the decimal written, correctly rounded, by the one number rule. With at most
  // 15 digits and 22 decimals that is one division of two exactly held numbers, which IEEE
  // arithmetic rounds correctly, and spares a catalogue's every row the library's conversion;
  // longer numbers go to the rule's own conversion.
  constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (std::size_t i = start; i < r.at; ++i) {
    if (r.s[i] == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + (r.s[i] - '0');
    ++count;
    decimals += point;
  }
  if (count <= 15 && decimals <= 22) {
    value = digits / powers[decimals];
    return true;
  }
  value = decimalvalue(r.s.substr(start, r.at - start));
  return true;
}

const classform* readprefix(reader& r) {
  for (const classform& p : prefixforms) {
    if (startswith(r.s, r.at, p.written) && iscapital(r.peek(p.written.size()))) {
      r.at += p.written.size();
      r.notes |= p.note;
      return &p;
    }
  }
  return nullptr;
}

bool readpeculiarity(reader& r) {
  for (const peculiarity& p : peculiarities) {
    if (!startswith(r.s, r.at, p.written)) continue;
    r.at += p.written.size();
    r.notes |= p.note;
    if (p.indexed && readstrength(r)) r.notes |= abundanceindex;
    return true;
  }
  return false;
}

}  // namespace mkparts
}  // namespace quelmar
