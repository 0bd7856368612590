// Decimal numbers read from text: the extent of a number by the one rule, and its value
// correctly rounded by the C library's conversion (in the WebAssembly edition, by fast_float's).
#include "numbers/numbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__EMSCRIPTEN__)
#include <fast_float/fast_float.h>
#endif

namespace quelmar {

namespace {

bool isdigitbyte(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

std::size_t decimallength(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t n = 0;
  if (n < size && (text[n] == '+' || text[n] == '-')) ++n;
  std::size_t digits = 0;
  while (n < size && isdigitbyte(text[n]))
    ++n, ++digits;
  if (n < size && text[n] == '.') {
    ++n;
    while (n < size && isdigitbyte(text[n]))
      ++n, ++digits;
  }
  if (digits == 0) return 0;
  if (n < size && (text[n] == 'e' || text[n] == 'E')) {
    std::size_t e = n + 1;
    if (e < size && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < size && isdigitbyte(text[e])) {
      while (e < size && isdigitbyte(text[e]))
        ++e;
      n = e;
    }
  }
  return n;
}

double decimalvalue(std::string_view text) {
  const std::size_t n = decimallength(text);
  if (n == 0) return 0.0;
#if defined(__EMSCRIPTEN__)
  // That C library's strtod works in a 128-bit long double that WebAssembly emulates in
  // software. fast_float (Debian's libfast-float-dev) rounds correctly too, with the same
  // infinities and subnormals, from 64-bit integers: the same double, without a leading '+'.
  const char* first = text.data();
  if (*first == '+') ++first;
  double v = 0.0;
  fast_float::from_chars(first, text.data() + n, v);
  return v;
#else
  // strtod accepts more forms than this rule (inf, nan, hexadecimal); it is given only the
  // prefix that fits the rule, zero-terminated. A dialogue's answer always fits the buffer;
  // a longer number is copied whole, so that every digit takes part in the rounding.
  char buffer[64];
  if (n < sizeof buffer) {
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
  }
  const std::string number(text.substr(0, n));
  return std::strtod(number.c_str(), nullptr);
#endif
}

bool decimalnumber(std::string_view text, double& v) {
  if (text.empty() || decimallength(text) != text.size()) return false;
  v = decimalvalue(text);
  return std::isfinite(v);
}

}  // namespace quelmar
