// The strict reading of a spectral type: "G2 V", "A3.5", "K0 III", nothing more.
#include "describe/stricttype.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "describe/describe.h"

namespace quelmar {

namespace {

bool isdigitchar(char ch) {
  return ch >= '0' && ch <= '9';
}

mktype refused(std::string reason) {
  mktype t = {};
  t.ok = false;
  t.reason = std::move(reason);
  return t;
}

struct classname {
  const char* name;
  short code;
};
const classname classnames[] = {
    {"", dwarfclass},         {"V", dwarfclass},        {"I", supergiantclass},
    {"Ia", supergiantclass},  {"Iab", supergiantclass}, {"Ib", supergiantclass},
    {"Ia0", supergiantclass}, {"0", supergiantclass},   {"II", brightgiantclass},
    {"III", giantclass},      {"IV", subgiantclass},    {"ZAMS", zamsclass},
    {"VI", subdwarfclass},    {"VII", whitedwarfclass},
};

}  // namespace

mktype readstricttype(std::string_view text) {
  const std::string value(text);
  if (value.empty() || std::strchr("OBAFGKM", value[0]) == nullptr) {
    if (!value.empty() && value[0] != '\0' && std::strchr("obafgkm", value[0]) != nullptr) {
      std::string capital = excerpt(value);
      capital[0] = static_cast<char>(value[0] - 'a' + 'A');
      return refused("the letter is written as a capital, \"" + capital + "\"");
    }
    return refused("it must begin with its letter O, B, A, F, G, K or M");
  }
  const char letter = value[0];
  std::size_t i = 1;
  while (i < value.size() && (isdigitchar(value[i]) || value[i] == '.' || value[i] == ','))
    ++i;
  const std::string subtype = value.substr(1, i - 1);
  if (subtype.empty()) return refused("it has no subtype: write it as in \"G2 V\"");
  if (subtype.find(',') != std::string::npos)
    return refused("it has a comma where the subtype's decimal point belongs");
  if (subtype.find('.') != subtype.rfind('.') || subtype == ".")
    return refused("the subtype '" + excerpt(subtype) + "' is not a number");
  const double g = decimalvalue(subtype.c_str());
  if (!subtypeaccepted(g)) return refused("the subtype must be in the range 0 through 10");
  while (i < value.size() && value[i] == ' ')
    ++i;
  const std::string cls = value.substr(i);
  for (const classname& c : classnames) {
    if (cls == c.name) {
      mktype t = {};
      t.ok = true;
      t.letter = letter;
      t.subtype = g;
      t.classcode = c.code;
      t.classname = cls.empty() ? "V" : cls;
      t.note = cls.empty() ? "class assumed V" : "exact";
      return t;
    }
  }
  return refused("unknown luminosity class '" + excerpt(cls) +
                 "' (I, Ia, Iab, Ib, II, III, IV, V, VI, VII or ZAMS)");
}

}  // namespace quelmar
