// Private to the exports: the JSON text of one value, byte for byte as nlohmann-json 3.11 dumps
// it with error_handler_t::replace and ensure_ascii off (the exports were written with that
// library before, and their bytes stay what they were). Each writer writes at p, which must have
// the room given below (a writer may scribble within it past the end it returns), and returns
// the end of what it wrote.
#pragma once

#include <cstddef>

namespace quelmar {

// A double as nlohmann-json writes one: Grisu2's digits (the shortest that read back as v but
// for a few in a thousand, a digit longer), fixed-point from 1e-5 up to below 1e15 with at least
// one digit after the point ("3.0", "0.00025"), else d.ddde+XX ("1e+15", "5e-324"); -0.0 as
// "-0.0", a number that is not finite as null.
constexpr std::size_t numberroom = 48;
char* writejsonnumber(char* p, double v);

// A whole number in decimal, with its sign.
constexpr std::size_t integerroom = 24;
char* writejsoninteger(char* p, long long v);

// n bytes of s as a JSON string in double quotes: '"' and '\' behind a '\', \b \t \n \f \r, every
// other byte below 0x20 as \u00xx (lower-case hex), UTF-8 as it stands ('/' and DEL too). Each
// byte sequence that is not UTF-8 becomes U+FFFD: a byte that begins no sequence, or the
// longest start of a sequence that a byte breaks off (that byte then read afresh) or that the
// text's end cuts short (Unicode's "maximal subparts", the checks of Hoehrmann's decoder).
constexpr std::size_t stringroom(std::size_t n) {
  return 6 * n + 2;
}
char* writejsonstring(char* p, const char* s, std::size_t n);

}  // namespace quelmar
