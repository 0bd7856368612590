// The draws' generator: Philox4x32-10 blocks, their uniforms as exact doubles, the polar
// method's normal pairs, and the key of a star's stream from the bytes of its values.
#include <cmath>
#include <cstring>

#include "crmath/crmath.h"
#include "draws/draws.h"

namespace quelmar {

namespace {

// Random123's multipliers and Weyl increments of Philox4x32.
constexpr std::uint32_t philoxm0 = 0xD2511F53u;
constexpr std::uint32_t philoxm1 = 0xCD9E8D57u;
constexpr std::uint32_t philoxw0 = 0x9E3779B9u;
constexpr std::uint32_t philoxw1 = 0xBB67AE85u;
constexpr int philoxrounds = 10;

philoxwords philoxround(const philoxwords& x, const philoxkey& k) {
  const std::uint64_t p0 = static_cast<std::uint64_t>(philoxm0) * x[0];
  const std::uint64_t p1 = static_cast<std::uint64_t>(philoxm1) * x[2];
  const auto hi = [](std::uint64_t p) { return static_cast<std::uint32_t>(p >> 32); };
  const auto lo = [](std::uint64_t p) { return static_cast<std::uint32_t>(p); };
  return {hi(p1) ^ x[1] ^ k[0], lo(p1), hi(p0) ^ x[3] ^ k[1], lo(p0)};
}

// 2^-53, the spacing of the doubles in [0.5, 1).
constexpr double twominus53 = 1.0 / 9007199254740992.0;

void putbyte(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFFu));
}

void putinteger(std::string& out, std::uint64_t v, int bytes) {
  for (int b = 0; b < bytes; ++b)
    putbyte(out, static_cast<unsigned>(v >> (8 * b)));
}

void putdouble(std::string& out, double v) {
  if (v == 0) v = 0;  // -0 and +0 are the same value
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  putinteger(out, bits, 8);
}

unsigned unitcode(distanceunit u) {
  switch (u) {
    case distanceunit::lightyears:
      return 0;
    case distanceunit::parsecs:
      return 1;
    case distanceunit::parallax:
      return 2;
    case distanceunit::parallaxmas:
      return 3;
    case distanceunit::au:
      return 4;
  }
  return 255;
}

}  // namespace

philoxwords philox4x32(philoxwords counter, philoxkey key) {
  counter = philoxround(counter, key);
  for (int round = 1; round < philoxrounds; ++round) {
    key[0] += philoxw0;
    key[1] += philoxw1;
    counter = philoxround(counter, key);
  }
  return counter;
}

double unitdouble(std::uint64_t bits) {
  return static_cast<double>(bits >> 11) * twominus53;
}

double unitdouble(std::uint32_t lo, std::uint32_t hi) {
  return unitdouble(static_cast<std::uint64_t>(lo) | static_cast<std::uint64_t>(hi) << 32);
}

std::array<double, 2> normalpair(philoxkey key, std::uint64_t draw) {
  const std::uint32_t low = static_cast<std::uint32_t>(draw);
  const std::uint32_t high = static_cast<std::uint32_t>(draw >> 32);
  // Each attempt is accepted with chance pi/4; the loop ends after a few attempts, and the
  // attempt number only ever grows, so no two attempts share a block.
  for (std::uint32_t attempt = 0;; ++attempt) {
    const philoxwords b = philox4x32({low, high, 0, attempt}, key);
    const double u = 2 * unitdouble(b[0], b[1]) - 1;
    const double v = 2 * unitdouble(b[2], b[3]) - 1;
    const double s = u * u + v * v;
    if (s > 0 && s < 1) {
      const double f = std::sqrt(-2 * crlog(s) / s);
      return {u * f, v * f};
    }
  }
}

std::array<double, 2> normalpairin(philoxkey key, std::uint64_t draw, std::uint32_t block) {
  const std::uint32_t low = static_cast<std::uint32_t>(draw);
  const std::uint32_t high = static_cast<std::uint32_t>(draw >> 32);
  for (std::uint32_t attempt = 0;; ++attempt) {
    const philoxwords b = philox4x32({low, high, block, attempt}, key);
    const double u = 2 * unitdouble(b[0], b[1]) - 1;
    const double v = 2 * unitdouble(b[2], b[3]) - 1;
    const double s = u * u + v * v;
    if (s > 0 && s < 1) {
      const double f = std::sqrt(-2 * crlog(s) / s);
      return {u * f, v * f};
    }
  }
}

std::string starkeybytes(std::uint64_t seed, const starfields& star, const description& nominal) {
  std::string out;
  putinteger(out, seed, 8);
  putbyte(out, unitcode(star.unit));
  putdouble(out, star.distance);
  putdouble(out, star.magnitude);
  std::size_t first = 0, last = star.type.size();
  while (first < last && star.type[first] == ' ')
    ++first;
  while (last > first && star.type[last - 1] == ' ')
    --last;
  putinteger(out, last - first, 4);
  out.append(star.type, first, last - first);
  putbyte(out, static_cast<unsigned>(nominal.starform));
  putbyte(out, static_cast<unsigned>(nominal.abuncode));
  putbyte(out, static_cast<unsigned>(nominal.varymu));
  putdouble(out, nominal.chem.x);
  putdouble(out, nominal.chem.y);
  putdouble(out, nominal.chem.z);
  putdouble(out, nominal.chem.xcno);
  return out;
}

std::uint64_t starkey64(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h;
}

philoxkey starkey(std::uint64_t seed, const starfields& star, const description& nominal) {
  const std::uint64_t k = starkey64(starkeybytes(seed, star, nominal));
  return {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k >> 32)};
}

}  // namespace quelmar
