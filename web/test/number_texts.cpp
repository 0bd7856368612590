// Prints numbers as text and texts as numbers, one a line, as the engine forms and reads them:
// built natively and for the node engine, the two outputs must be the same bytes.
//  - std::to_chars(double) of many doubles: the C++ library's own shortest form natively,
//    web/engine/shortestdouble.cpp's where the library lacks it. Every kind of bit pattern
//    (subnormals, both ends of each binade, the largest, zeros, infinities and NaNs), whole
//    numbers around 2^53, 2^63 and 2^64 (where the exact digits change hands), powers of two and
//    ten, short decimals as tables hold them, and many drawn at random, over all exponents and
//    over the magnitudes the engine writes.
//  - the bits of decimalvalue(text) (src/numbers) of many texts: strtod natively, fast_float in
//    the engine. Ties between two doubles, the ends of the subnormals and of the largest
//    double, overflow and underflow, signs, a point at either end, and random texts of up to 40
//    digits with exponents of every size.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "numbers/numbers.h"

using quelmar::decimalvalue;

namespace {

// The text of v, and again into a buffer of 20 bytes: the same text where it fits, or "too
// large" where to_chars must say it does not.
void print(double v) {
  char text[400];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  std::fwrite(text, 1, static_cast<std::size_t>(r.ptr - text), stdout);
  char small[20];
  const std::to_chars_result t = std::to_chars(small, small + sizeof small, v);
  if (t.ec == std::errc::value_too_large) {
    std::fputs(" too large", stdout);
  } else if (t.ptr - small != r.ptr - text ||
             std::memcmp(small, text, static_cast<std::size_t>(t.ptr - small)) != 0) {
    std::fputs(" not the same", stdout);
  }
  std::fputc('\n', stdout);
}

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double frombits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// splitmix64: the same sequence on every machine.
std::uint64_t draw(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

}  // namespace

int main() {
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::epsilon(),
                             0.1,
                             0.2,
                             0.3,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             5e-324,
                             9007199254740991.0,
                             9007199254740992.0,
                             9007199254740993.0,
                             1e15,
                             1e16,
                             1e21,
                             1e22,
                             1e23,
                             123456789012345680.0,
                             9223372036854775807.0,
                             18446744073709551615.0,
                             18446744073709551616.0,
                             36893488147419103232.0};
  for (double v : specials) {
    print(v);
    print(-v);
  }
  // Powers of two, and the doubles either side of each: the binades' ends, where the gap
  // below a value is half the gap above it.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    print(p);
    print(std::nextafter(p, 0.0));
    print(std::nextafter(p, std::numeric_limits<double>::infinity()));
  }
  // Powers of ten as read from their text, and either side.
  for (int e = -323; e <= 308; ++e) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", e);
    const double p = std::strtod(text, nullptr);
    print(p);
    print(std::nextafter(p, 0.0));
    print(std::nextafter(p, std::numeric_limits<double>::infinity()));
  }
  // Whole numbers around 2^53, 2^63 and 2^64, and powers of ten times small factors.
  for (int e : {53, 54, 62, 63, 64, 65}) {
    const double p = std::ldexp(1.0, e);
    double v = p;
    for (int i = 0; i < 40; ++i) {
      print(v);
      print(-v);
      v = std::nextafter(v, 0.0);
    }
    v = p;
    for (int i = 0; i < 40; ++i) {
      v = std::nextafter(v, std::numeric_limits<double>::infinity());
      print(v);
    }
  }
  std::uint64_t state = 20260101;
  // Short decimals, as a table's columns and the engine's results hold them: n / 10^k, each a
  // correctly rounded division.
  for (int i = 0; i < 100000; ++i) {
    const double n = static_cast<double>(draw(state) % 100000000u);
    const int k = static_cast<int>(draw(state) % 12u);
    print(n / std::pow(10.0, k));
  }
  // Every kind of bit pattern: all exponents, subnormals included (NaNs print as "nan").
  for (int i = 0; i < 100000; ++i)
    print(frombits(draw(state)));
  // The magnitudes the engine writes (about 1e-12 to 1e40): random significands.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t significand = draw(state) & 0x000fffffffffffffu;
    const std::uint64_t exponent = 1023 - 40 + draw(state) % 174u;
    print(frombits(exponent << 52 | significand));
  }
  // Subnormals with few bits set, whose shortest digits are few.
  for (int i = 0; i < 20000; ++i)
    print(frombits(draw(state) % 1048576u));

  const char* texts[] = {"0", "-0", "+0", "5.", ".5", "-.5", "+.5", "+5e+3", "1E5", "1e-5",
                         // 2^53 + 1 and + 3: ties, to even
                         "9007199254740993", "9007199254740995",
                         "9007199254740993.0000000000000000000001", "9007199254740992.9999999999",
                         // the ends of the subnormals and of the largest double
                         "4.9406564584124654e-324", "2.4703282292062327e-324",
                         "2.4703282292062328e-324", "2.2250738585072011e-308",
                         "2.2250738585072014e-308", "1.7976931348623157e308",
                         "1.7976931348623158e308", "1.7976931348623159e308", "1e308", "1e309",
                         "-1e400", "1e-400", "-1e-400", "0.1", "0.30000000000000004"};
  for (const char* text : texts)
    std::printf("%s %016llx\n", text, static_cast<unsigned long long>(bits(decimalvalue(text))));
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    const std::uint64_t form = draw(state);
    if (form % 3 == 1) text += '-';
    if (form % 3 == 2 && form % 5 == 0) text += '+';
    const int digits = 1 + static_cast<int>(draw(state) % (form % 7 == 0 ? 40u : 20u));
    const int point = static_cast<int>(draw(state) % static_cast<std::uint64_t>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + draw(state) % 10u);
    }
    if (point == digits) text += '.';
    if (form % 4 != 0) {
      text += form % 8 < 4 ? 'e' : 'E';
      const int exponent = static_cast<int>(draw(state) % 701u) - 350;
      if (exponent < 0 || form % 16 < 8) text += exponent < 0 ? '-' : '+';
      text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    std::printf("%s %016llx\n", text.c_str(),
                static_cast<unsigned long long>(bits(decimalvalue(text))));
  }
  // Longer than the dialogue's answers: every digit takes part in the rounding.
  for (int i = 0; i < 1000; ++i) {
    std::string text = "0.";
    const int digits = 50 + static_cast<int>(draw(state) % 100u);
    for (int d = 0; d < digits; ++d)
      text += static_cast<char>('0' + draw(state) % 10u);
    text += "e" + std::to_string(static_cast<int>(draw(state) % 41u) - 20);
    std::printf("%s %016llx\n", text.c_str(),
                static_cast<unsigned long long>(bits(decimalvalue(text))));
  }
  return 0;
}
