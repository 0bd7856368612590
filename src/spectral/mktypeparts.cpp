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
    {"ZAMS", "ZAMS", 5}, {"VII", "VII", 7}, {"VI", "VI", 6}, {"V", "V", 2},   {"IV", "IV", 4},
    {"III", "III", 1},   {"II", "II", 8},   {"Iab", "I", 3}, {"Ia0", "I", 3}, {"Ia+", "I", 3},
    {"Ia", "I", 3},      {"Ib", "I", 3},    {"I", "I", 3},   {"0", "I", 3},
};

// Old notation: a lower-case prefix before the letter gives the class.
constexpr classform prefixforms[] = {
    {"sd", "VI", 6},
    {"d", "V", 2},
    {"g", "III", 1},
    {"c", "I", 3},
};

// Peculiarity and abundance codes after the class, longest first where one begins another;
// the abundance codes may carry an index ("CN-1", "Ba0.5").
struct peculiarity {
  std::string_view written;
  bool indexed;
};
constexpr peculiarity peculiarities[] = {
    {"shell", false}, {"comp", false}, {"weak", false}, {"pec", false}, {"var", false},
    {"nn", false},    {"wl", false},   {"wk", false},   {"e", false},   {"m", false},
    {"n", false},     {"p", false},    {"s", false},    {"k", false},   {"v", false},
    {"w", false},     {"f", false},    {"Si", true},    {"Sr", true},   {"Cr", true},
    {"Eu", true},     {"Hg", true},    {"Mn", true},    {"He", true},   {"Ba", true},
    {"CN", true},     {"Fe", true},    {"CH", true},    {"Ca", true},
};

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
      if (startswith(r.s, r.at, "ab")) {
        r.at += 2;
      } else if (r.peek() == 'a' || r.peek() == 'b') {
        ++r.at;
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
      return &p;
    }
  }
  return nullptr;
}

bool readpeculiarity(reader& r) {
  for (const peculiarity& p : peculiarities) {
    if (!startswith(r.s, r.at, p.written)) continue;
    r.at += p.written.size();
    if (p.indexed) {
      reader index = r;
      if (index.peek() == '+' || index.peek() == '-') ++index.at;
      double value = 0;
      bool comma = false;
      if (readnumber(index, value, comma)) r.at = index.at;
    }
    return true;
  }
  return false;
}

}  // namespace mkparts
}  // namespace quelmar
