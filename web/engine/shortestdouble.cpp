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

// The longest text: a sign, 17 digits, a point and "e-308"; or a sign and up to 24 exact digits.
constexpr int longest = 26;

to_chars_result to_chars(char* first, char* last, double value) {
  // Written straight into the caller's buffer where any text fits in it, else through this one.
  char text[longest];
  char* const start = last - first >= longest ? first : text;
  char* out = start;
  const double magnitude = std::fabs(value);
  if (std::signbit(value)) *out++ = '-';
  if (std::isnan(value) || std::isinf(value) || magnitude == 0) {
    const char* word = std::isnan(value) ? "nan" : std::isinf(value) ? "inf" : "0";
    for (; *word != '\0'; ++word)
      *out++ = *word;
  } else {
    const shortestdigits s = shortestof(magnitude);
    const int power = s.exponent < 0 ? -s.exponent : s.exponent;
    // Scientific: d[.ddd]e(+|-)xx, at least two digits of exponent, as printf writes it.
    const int sl = s.count + (s.count > 1 ? 1 : 0) + 2 + (power >= 100 ? 3 : 2);
    // Fixed: a whole number with its exact digits, as the C++ library writes them (of the
    // texts of the same length that read back as the value, the one closest to it), not the
    // shortest digits padded with zeros; otherwise the digits around the point. Written only
    // where it is not longer: a whole number's exact digits are at least exponent many (1e23's
    // shortest digits are "1", its exact ones 23), others have their length known.
    const bool whole = s.exponent >= 0 && s.count <= s.exponent + 1;
    int fl = sl + 1;
    if (whole && s.exponent <= sl) {
      fl = wholedigits(out, static_cast<std::size_t>(start + longest - out), magnitude);
    } else if (!whole && s.exponent >= 0) {
      fl = s.count + 1;
    } else if (!whole) {
      fl = 1 - s.exponent + s.count;
    }
    if (fl > sl) {
      *out++ = s.digits[0];
      if (s.count > 1) {
        *out++ = '.';
        std::memcpy(out, s.digits + 1, static_cast<std::size_t>(s.count - 1));
        out += s.count - 1;
      }
      *out++ = 'e';
      *out++ = s.exponent < 0 ? '-' : '+';
      if (power >= 100) *out++ = static_cast<char>('0' + power / 100);
      *out++ = static_cast<char>('0' + power / 10 % 10);
      *out++ = static_cast<char>('0' + power % 10);
    } else if (whole) {
      out += fl;  // the exact digits are written already
    } else if (s.exponent >= 0) {
      const int before = s.exponent + 1;
      std::memcpy(out, s.digits, static_cast<std::size_t>(before));
      out[before] = '.';
      std::memcpy(out + before + 1, s.digits + before, static_cast<std::size_t>(s.count - before));
      out += fl;
    } else {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < power - 1; ++i)
        *out++ = '0';
      std::memcpy(out, s.digits, static_cast<std::size_t>(s.count));
      out += s.count;
    }
  }
  const int length = static_cast<int>(out - start);
  if (length > last - first) return {last, errc::value_too_large};
  if (start == text) std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, errc()};
}

}  // namespace std

#endif
