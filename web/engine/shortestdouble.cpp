// std::to_chars for double where the C++ library lacks it (see shortestdouble.h). The shortest
// form: the fewest significant digits that read back as the same value and, of those, the
// closest, from Dragonbox as {fmt} implements it; then written in fixed or scientific notation,
// whichever is shorter; a whole number in fixed notation with its exact digits.
//
// The digits come from {fmt} (Debian's libfmt-dev, header-only), not from the C library: this
// C library's printf and strtod work in a 128-bit long double that WebAssembly emulates in
// software, so finding the shortest digits by printing and reading back each length cost some
// fifty times the computation of a catalogue row's model.
#include "shortestdouble.h"

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

// Header-only, and without 128-bit integers: WebAssembly multiplies those through a call, where
// {fmt}'s own 64-bit halves are plain arithmetic.
#define FMT_HEADER_ONLY
#define FMT_USE_INT128 0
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

// The shortest digits of a finite, nonzero magnitude: Dragonbox's significand and exponent
// (magnitude = significand * 10^exponent, the significand the fewest digits that read back as
// the magnitude and of those the closest), the function behind {fmt}'s shortest "{}", called
// directly so that no format string is read and no text laid out only to be read back (it is
// in {fmt}'s detail namespace, not its documented interface: web/test/number_texts.cpp
// holds its digits to the C++ library's).
shortestdigits shortestof(double magnitude) {
  const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
  shortestdigits s;
  s.count = static_cast<int>(
      to_chars(s.digits, s.digits + sizeof s.digits, decimal.significand).ptr - s.digits);
  s.exponent = decimal.exponent + s.count - 1;
  while (s.count > 1 && s.digits[s.count - 1] == '0')
    --s.count;
  return s;
}

// The exact digits of a whole magnitude (as %.0f prints it). Those of 2^64 and above, which are
// rarely shorter than the scientific form (1e20 to 1e22 at most), take the C library's way.
int wholedigits(char* out, std::size_t size, double magnitude) {
  if (magnitude < 18446744073709551616.0) {
    const to_chars_result r = to_chars(out, out + size, static_cast<unsigned long long>(magnitude));
    return static_cast<int>(r.ptr - out);
  }
  return std::snprintf(out, size, "%.0f", magnitude);
}

}  // namespace

to_chars_result to_chars(char* first, char* last, double value) {
  char text[40];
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
    // shortest digits padded with zeros; otherwise the digits around the point. Formed only
    // where it may be the shorter: a whole number's exact digits are at least exponent many
    // (1e23's shortest digits are "1", its exact ones 23), others have their length known.
    char fixed[40];
    int fl = 0;
    const bool whole = s.exponent >= 0 && s.count <= s.exponent + 1;
    if (whole && s.exponent <= sl) {
      fl = wholedigits(fixed, sizeof fixed, magnitude);
    } else if (whole) {
      fl = sl + 1;
    } else if (s.exponent >= 0) {
      const int before = s.exponent + 1;
      std::memcpy(fixed, s.digits, static_cast<std::size_t>(before));
      fixed[before] = '.';
      std::memcpy(fixed + before + 1, s.digits + before,
                  static_cast<std::size_t>(s.count - before));
      fl = s.count + 1;
    } else if (1 - s.exponent + s.count <= sl) {
      fixed[fl++] = '0';
      fixed[fl++] = '.';
      for (int i = 0; i < -s.exponent - 1; ++i)
        fixed[fl++] = '0';
      std::memcpy(fixed + fl, s.digits, static_cast<std::size_t>(s.count));
      fl += s.count;
    } else {
      fl = sl + 1;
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
