// The texts of Python's numbers: a float64 cell of a table in memory written as Python and
// numpy write it, so that the engine reads the cell a catalogue file written from the frame
// would hold.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine.h"

namespace quelmar::binding {

// The shortest digits that read back as the same double, positional where the decimal point
// falls within 16 digits of the first (with ".0" on a whole number), else in exponent form
// ("1e-05", "1.5e+16"). Formed here rather than by numpy, which is many times slower.
void appendpythonfloat(std::string& out, double v) {
  if (std::isnan(v)) return;  // a missing value: an empty cell
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = std::find(p, end, 'e');
  char digits[24];  // at most 17 significant digits
  int count = 0;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[count++] = *q;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  const int point = exponent + 1;  // digits before the decimal point
  if (point > 16 || point < -3) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += tail;
  } else if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(count));
  } else if (point >= count) {
    out.append(digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out.append(digits, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<std::size_t>(count - point));
  }
}

// For the test that holds appendpythonfloat's texts to Python's own.
std::vector<std::string> pythonfloats(const py::array_t<double>& values) {
  std::vector<std::string> out;
  const auto v = values.unchecked<1>();
  for (py::ssize_t i = 0; i < v.shape(0); ++i) {
    out.emplace_back();
    appendpythonfloat(out.back(), v(i));
  }
  return out;
}

}  // namespace quelmar::binding
