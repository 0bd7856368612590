// Prints std::to_chars(double) of many doubles, one a line: built natively (the C++ library's
// own shortest form) and for the node engine (web/engine/shortestdouble.cpp where the library
// lacks it), the two outputs must be the same bytes. The doubles: every kind of bit pattern
// (subnormals, both ends of each binade, the largest, zeros, infinities and NaNs), whole numbers
// around 2^53, 2^63 and 2^64 (where the exact digits change hands), powers of two and ten, short
// decimals as tables hold them, and many drawn at random, over all exponents and over the
// magnitudes the engine writes.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

void print(double v) {
  char text[400];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  std::fwrite(text, 1, static_cast<std::size_t>(r.ptr - text), stdout);
  std::fputc('\n', stdout);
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
  return 0;
}
