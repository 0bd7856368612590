// std::to_chars for double where the C++ library lacks it (see shortestdouble.h). The shortest
// form: the fewest significant digits that read back as the same value and, of those, the
// closest, from {fmt}'s Dragonbox; then written in fixed or scientific notation, whichever is
// shorter; a whole number in fixed notation with its exact digits.
//
// The digits come from {fmt} (Debian's libfmt-dev, header-only), not from the C library: this
// C library's printf and strtod work in a 128-bit long double that WebAssembly emulates in
// software, so finding the shortest digits by printing and reading back each length cost some
// fifty times the computation of a catalogue row's model.
#include "shortestdouble.h"

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace std {

namespace {

// A double's shortest significant digits (no leading or trailing zero) and the decimal exponent
// of the first: the value is d.ddd... * 10^exponent.
struct shortestdigits {
  char digits[20];
  int count = 0;
  int exponent = 0;
};

// The digits of {fmt}'s shortest text for a finite, nonzero magnitude: fmt lays them out as
// [d...][.d...][e(+|-)x...], fixed or scientific by its own rule, which only moves the point.
shortestdigits shortestof(double magnitude) {
  char text[40];
  const auto written = fmt::format_to_n(text, sizeof text - 1, "{}", magnitude);
  *written.out = '\0';
  shortestdigits s;
  int beforepoint = 0;  // digits of the text before its point
  bool point = false;
  const char* at = text;
  for (; *at != '\0' && *at != 'e'; ++at) {
    if (*at == '.') {
      point = true;
      continue;
    }
    if (!point) ++beforepoint;
    if (s.count == 0 && *at == '0') {
      --beforepoint;  // a leading zero (0.00ddd) only places the point
      continue;
    }
    s.digits[s.count++] = *at;
  }
  while (s.count > 1 && s.digits[s.count - 1] == '0')
    --s.count;
  s.exponent = beforepoint - 1 + (*at == 'e' ? std::atoi(at + 1) : 0);
  return s;
}

// The exact digits of a whole magnitude (as %.0f prints it): every double of 2^64 and above is
// whole, and rare in what the engine writes, so those take the C library's slower way.
int wholedigits(char* out, std::size_t size, double magnitude) {
  if (magnitude < 18446744073709551616.0) {
    const to_chars_result r = to_chars(out, out + size, static_cast<unsigned long long>(magnitude));
    return static_cast<int>(r.ptr - out);
  }
  return std::snprintf(out, size, "%.0f", magnitude);
}

}  // namespace

to_chars_result to_chars(char* first, char* last, double value) {
  char text[400];
  int length = 0;
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (negative) text[length++] = '-';
  if (std::isnan(value) || std::isinf(value) || magnitude == 0) {
    const char* word = std::isnan(value) ? "nan" : std::isinf(value) ? "inf" : "0";
    std::memcpy(text + length, word, std::strlen(word));
    length += static_cast<int>(std::strlen(word));
  } else {
    const shortestdigits s = shortestof(magnitude);
    // Scientific: d[.ddd]e(+|-)xx, at least two digits of exponent, as printf writes it.
    char scientific[40];
    int sl = 0;
    scientific[sl++] = s.digits[0];
    if (s.count > 1) {
      scientific[sl++] = '.';
      std::memcpy(scientific + sl, s.digits + 1, static_cast<std::size_t>(s.count - 1));
      sl += s.count - 1;
    }
    scientific[sl++] = 'e';
    scientific[sl++] = s.exponent < 0 ? '-' : '+';
    const int power = s.exponent < 0 ? -s.exponent : s.exponent;
    if (power >= 100) scientific[sl++] = static_cast<char>('0' + power / 100);
    scientific[sl++] = static_cast<char>('0' + power / 10 % 10);
    scientific[sl++] = static_cast<char>('0' + power % 10);
    // Fixed: a whole number with its exact digits, as the C++ library writes them (of the
    // texts of the same length that read back as the value, the one closest to it), not the
    // shortest digits padded with zeros; otherwise the digits around the point.
    char fixed[400];
    int fl = 0;
    if (s.exponent >= 0 && s.count <= s.exponent + 1) {
      fl = wholedigits(fixed, sizeof fixed, magnitude);
    } else if (s.exponent >= 0) {
      const int whole = s.exponent + 1;
      std::memcpy(fixed, s.digits, static_cast<std::size_t>(whole));
      fixed[whole] = '.';
      std::memcpy(fixed + whole + 1, s.digits + whole, static_cast<std::size_t>(s.count - whole));
      fl = s.count + 1;
    } else {
      fixed[fl++] = '0';
      fixed[fl++] = '.';
      for (int i = 0; i < -s.exponent - 1; ++i)
        fixed[fl++] = '0';
      std::memcpy(fixed + fl, s.digits, static_cast<std::size_t>(s.count));
      fl += s.count;
    }
    const bool usefixed = fl <= sl;
    std::memcpy(text + length, usefixed ? fixed : scientific,
                static_cast<std::size_t>(usefixed ? fl : sl));
    length += usefixed ? fl : sl;
  }
  if (length > last - first) return {last, errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, errc()};
}

}  // namespace std

#endif
