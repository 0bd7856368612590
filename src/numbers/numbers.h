// The one rule for a decimal number written as text: which text is a number and what its value
// is. The dialogue's reader, star files, table cells, spectral subtypes and the command line's
// options all read numbers by it, so that a text one of them takes as a number is the same
// number to every other.
#pragma once

#include <cstddef>
#include <string_view>

namespace quelmar {

// The length, in bytes, of the longest prefix of text that is a decimal number: optional sign,
// digits with an optional decimal point (at least one digit), optional exponent (e or E,
// optional sign, at least one digit). 0 when text begins with no such number. inf, nan,
// hexadecimal forms, digit separators and blanks are not part of a number here.
std::size_t decimallength(std::string_view text);

// The value of the longest decimal-number prefix of text (what the dialogue reads from an
// answer): correctly rounded, however many digits; 0 when there is no such prefix; plus or
// minus infinity on overflow; a subnormal value or a zero of the number's sign on underflow.
double decimalvalue(std::string_view text);

// True, with v = decimalvalue(text), when the whole of text is a decimal number whose value is
// finite: what a star given as text (a star file, a table cell, an option) takes as a number.
// False for an empty text, anything before or after the number, and a value too large for a
// double (v is then unspecified).
bool decimalnumber(std::string_view text, double& v);

}  // namespace quelmar
