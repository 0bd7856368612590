// std::to_chars for double where the C++ library lacks it (see shortestdouble.h). The shortest
// form: the fewest significant digits that read back as the same value (printf rounds
// correctly, so each try is the closest text of its length), then written in fixed or scientific
// notation, whichever is shorter; a whole number in fixed notation with its exact digits.
#include "shortestdouble.h"

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

to_chars_result to_chars(char* first, char* last, double value) {
  char scientific[40];
  // Whether `digits` significant digits, correctly rounded, read back as the value. Once some
  // number of digits does, every larger number does too (the longer text is at least as close),
  // so the fewest is found by trying 15, 16 and 17 (what most computed values need) and, when
  // 15 suffice, by halving the range below: a few tries in place of up to seventeen.
  const auto readsback = [&](int digits) {
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    return std::strtod(scientific, nullptr) == value;
  };
  int digits = 17;
  if (readsback(15)) {
    int low = 1, high = 15;  // high reads back; the fewest lies in [low, high]
    while (low < high) {
      const int middle = (low + high) / 2;
      if (readsback(middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    digits = high;
  } else if (readsback(16)) {
    digits = 16;
  }
  std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
  // scientific is [-]d[.ddd]e(+|-)xx: its significant digits and decimal exponent.
  const char* at = scientific;
  std::string sign;
  if (*at == '-') {
    sign = "-";
    ++at;
  }
  std::string significant;
  for (; *at != 'e'; ++at) {
    if (*at != '.') significant += *at;
  }
  const int exponent = std::atoi(at + 1);
  std::string fixed = sign;
  if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (significant.size() <= whole) {
      // A whole number: its exact digits, as the C++ library writes them (of the texts of the
      // same length that read back as the value, the one closest to it), not the shortest
      // digits padded with zeros. printf prints a double's exact decimal value.
      char exact[400];
      std::snprintf(exact, sizeof exact, "%.0f", value);
      fixed = exact;
    } else {
      fixed += significant.substr(0, whole) + "." + significant.substr(whole);
    }
  } else {
    fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
  }
  const std::string shortest =
      fixed.size() <= std::strlen(scientific) ? fixed : std::string(scientific);
  if (shortest.size() > static_cast<std::size_t>(last - first))
    return {last, errc::value_too_large};
  std::memcpy(first, shortest.data(), shortest.size());
  return {first + shortest.size(), errc()};
}

}  // namespace std

#endif
