// The JSON text of numbers as nlohmann-json 3.11 writes them: its Grisu2 digits and its layout
// of them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "export/jsontext.h"

// The sixteen digits of a number are found with SSE2 on x86-64, with 64-bit words elsewhere.
#if defined(__SSE2__) && defined(__x86_64__)
#define QUELMAR_JSON_SSE2 1
#include <emmintrin.h>
#endif

namespace quelmar {

namespace {

// Loitsch's Grisu2 ("Printing Floating-Point Numbers Quickly and Accurately with Integers",
// PLDI 2010) as nlohmann-json implements it (detail/conversions/to_chars.hpp, MIT licence,
// after Loitsch's MIT-licensed reference code): the same boundaries, cached powers, products,
// digit generation and rounding, so the same digits (Grisu2 is not always the shortest: its
// boundaries are narrowed for the products' error). Only the way they are found differs: for
// a normal double the digit count and the rounding are computed at once (digitsatonce) where
// the library emits a digit and takes a rounding step at a time, each with a test; a
// subnormal takes the library's loops as they stand (digitsonebyone). JsonBytes tests the two
// against the library over every kind of double.

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the digits are laid out as the bytes of little-endian words"
#endif

// f * 2^e
struct diyfp {
  std::uint64_t f;
  int e;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 uint128;
#endif

struct wide {
  std::uint64_t hi, lo;
};

// The 128 bits of a * b.
wide widemultiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const uint128 p = static_cast<uint128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t alo = a & 0xFFFFFFFFu, ahi = a >> 32;
  const std::uint64_t blo = b & 0xFFFFFFFFu, bhi = b >> 32;
  const std::uint64_t p0 = alo * blo, p1 = alo * bhi, p2 = ahi * blo, p3 = ahi * bhi;
  const std::uint64_t mid = (p0 >> 32) + (p1 & 0xFFFFFFFFu) + (p2 & 0xFFFFFFFFu);
  return {p3 + (p1 >> 32) + (p2 >> 32) + (mid >> 32), (mid << 32) | (p0 & 0xFFFFFFFFu)};
#endif
}

// x * y rounded to its upper 64 bits, ties up (the library's diyfp::mul, which adds 2^63 to the
// 128-bit product).
diyfp multiply(diyfp x, diyfp y) {
  const wide p = widemultiply(x.f, y.f);
  return {p.hi + (p.lo >> 63), x.e + y.e + 64};
}

diyfp normalized(diyfp x) {
  const int shift = __builtin_clzll(x.f);
  return {x.f << shift, x.e - shift};
}

// The scaled products of v's boundaries lie in 2^alpha .. 2^gamma.
constexpr int alpha = -60;

struct cachedpower {
  std::uint64_t f;
  int e;
  int k;  // c = f * 2^e ~= 10^k
};

// 10^k for k = -300, -292, ..., 324.
constexpr cachedpower cachedpowers[79] = {
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284}, {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},  {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},  {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},  {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},   {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},   {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},      {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},     {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
};

// The cached power c for a binary exponent e, with alpha <= e_c + e + 64 <= gamma.
const cachedpower& cachedpowerfor(int e) {
  const int f = alpha - e - 1;
  const int k = (f * 78913) / (1 << 18) + static_cast<int>(f > 0);
  return cachedpowers[(300 + k + 7) / 8];
}

constexpr std::uint32_t powersoften[10] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
// 10^0 .. 10^19, the powers of ten below 2^64.
// clang-format off
constexpr std::uint64_t powersoften64[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};
// clang-format on

// The number of decimal digits of n > 0.
int decimaldigits(std::uint32_t n) {
  const int guess = ((32 - __builtin_clz(n)) * 1233) >> 12;  // 1233 / 4096 just below log10(2)
  return guess + (n >= powersoften[guess]);
}

constexpr char digitpairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A decimal: its digits as a whole number (below 10^17, of `length` digits) times 10^exponent.
struct decimal {
  std::uint64_t digits;
  int length;
  int exponent;
};

// The rounding of grisu2_round where the last digit's place is one = 2^shift: while that brings
// the digits closer to w, their last digit moves down a step, so long as they stay above the
// lower boundary. Its loop tests, for rest + j * one: at least one below delta, and over half a
// step below dist (its (rest + one < dist || dist - rest > rest + one - dist), one being even);
// each holds for the first steps only, so the steps are counted at once.
std::uint64_t stepsdown(std::uint64_t dist, std::uint64_t delta, std::uint64_t rest, int shift) {
  const std::uint64_t one = std::uint64_t{1} << shift, half = one >> 1;
  const std::uint64_t room = (delta - rest) >> shift;  // rest <= delta
  const std::uint64_t closer = dist > rest + half ? (dist - rest - half + one - 1) >> shift : 0;
  return std::min(room, closer);
}

// grisu2_digit_gen as the library writes it, a digit at a time (and its rounding, a step at a
// time): the digits of the shortest number between mminus and mplus that the scaled arithmetic
// finds, nearest w. Taken where delta is 0 or at least one (the subnormal doubles).
decimal digitsonebyone(std::uint64_t delta, std::uint64_t dist, int shift, std::uint32_t p1,
                       std::uint64_t p2, int exponent) {
  const std::uint64_t one = std::uint64_t{1} << shift;
  char buf[32];
  int len = 0;
  std::uint64_t rest = 0, tenk = 0;
  const int k = decimaldigits(p1);
  std::uint32_t pow10 = powersoften[k - 1];
  bool stopped = false;
  for (int n = k; n > 0 && !stopped;) {
    const std::uint32_t d = p1 / pow10;
    p1 %= pow10;
    buf[len++] = static_cast<char>('0' + d);
    --n;
    rest = (std::uint64_t{p1} << shift) + p2;
    if (rest <= delta) {
      exponent += n;
      tenk = std::uint64_t{pow10} << shift;
      stopped = true;
    }
    pow10 /= 10;
  }
  if (!stopped) {
    int m = 0;
    do {
      p2 *= 10;
      buf[len++] = static_cast<char>('0' + (p2 >> shift));
      p2 &= one - 1;
      ++m;
      delta *= 10;
      dist *= 10;
    } while (p2 > delta);
    exponent -= m;
    rest = p2;
    tenk = one;
  }
  while (rest < dist && delta - rest >= tenk &&
         (rest + tenk < dist || dist - rest > rest + tenk - dist)) {
    buf[len - 1]--;
    rest += tenk;
  }
  decimal d = {0, len, exponent};
  for (int i = 0; i < len; ++i)
    d.digits = 10 * d.digits + static_cast<std::uint64_t>(buf[i] - '0');
  return d;
}

// The same digits as digitsonebyone, found without its loops where 1 <= delta < one (so for
// every normal double: delta is about 2^11, one at least 2^32). mplus is p1 + p2 / one, and the
// library emits its digits until what remains of it is at most delta:
// - within the whole part that remainder, (rest of p1) * one + p2, is at most delta only where
//   the rest of p1 is 0 and p2 <= delta; the digits are then p1's without its trailing zeros,
//   and no rounding follows (its step, 10^n * one, exceeds delta);
// - after m digits of the fraction the remainder is (p2 * 10^m) mod one against delta * 10^m.
//   Once that holds it holds for every larger m (a decimal within the boundaries stays one
//   with more digits), and it holds at the first m where delta * 10^m reaches one: the
//   library's first m is found counting down from there, the digits are then p1's and the
//   m of floor(p2 * 10^m / one), and its rounding moves the last of them down (never from a
//   0: with a last digit 0, one digit fewer would have done, so a step never borrows).
decimal digitsatonce(std::uint64_t delta, std::uint64_t dist, int shift, std::uint32_t p1,
                     std::uint64_t p2, int exponent) {
  const std::uint64_t one = std::uint64_t{1} << shift;
  const int k = decimaldigits(p1);
  if (p2 <= delta) {
    decimal d = {p1, k, exponent};
    while (d.digits % 10 == 0) {
      d.digits /= 10;
      --d.length;
      ++d.exponent;
    }
    return d;
  }
  // With 2^(b - 1) <= delta < 2^b, one / delta lies in (2^t, 2^(t + 1)] for t = shift - b, so
  // the first m where delta * 10^m reaches one is floor(t log10 2) + 1 or + 2 (1233 / 4096
  // gives the floor for every t up to 64); delta * 10^(m - 1) < one, so no product overflows.
  const int t = shift - (64 - __builtin_clzll(delta));
  int m = ((t * 1233) >> 12) + 1;
  m += delta * powersoften64[m] < one;
  const auto holds = [&](int j) {  // what remains after j digits of the fraction is <= delta
    return ((p2 * powersoften64[j]) & (one - 1)) <= delta * powersoften64[j];
  };
  // One digit fewer does about as often as not, so both are tried without a branch; three fewer
  // seldom.
  if (m > 2) {
    const bool fewer = holds(m - 1), twofewer = holds(m - 2);
    m -= fewer + (fewer && twofewer);
    if (fewer && twofewer)
      while (m > 1 && holds(m - 1))
        --m;
  } else {
    while (m > 1 && holds(m - 1))
      --m;
  }
  // Grisu2 gives at most 17 digits (max_digits10); the loops decide should that ever fail.
  if (k + m > 17) return digitsonebyone(delta, dist, shift, p1, p2, exponent);
  const wide scaled = widemultiply(p2, powersoften64[m]);
  const std::uint64_t fraction = (scaled.hi << (64 - shift)) | (scaled.lo >> shift);
  const std::uint64_t rest = scaled.lo & (one - 1);
  const std::uint64_t steps =
      stepsdown(dist * powersoften64[m], delta * powersoften64[m], rest, shift);
  return {p1 * powersoften64[m] + fraction - steps, k + m, exponent - m};
}

// Eight decimal digits of v < 10^8, with leading zeros, as the bytes of a word in memory order
// (little-endian): v split into halves of four digits, each into two of two and each of those
// into two digits, every split done on all the parts at once within the word.
#if !defined(QUELMAR_JSON_SSE2)
inline std::uint64_t eightdigits(std::uint32_t v) {
  std::uint64_t x = (v / 10000) | (std::uint64_t{v % 10000} << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;  // n / 100, n < 10^4
  x = hundreds | ((x - 100 * hundreds) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;  // n / 10, n < 100
  x = tens | ((x - 10 * tens) << 8);
  return x | 0x3030303030303030u;
}
#endif

// Grisu2's digits of v > 0, finite.
decimal grisu2(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint64_t hidden = std::uint64_t{1} << 52;
  const std::uint64_t e = bits >> 52;
  const std::uint64_t f = bits & (hidden - 1);
  // The boundaries halfway to the neighbouring doubles (the lower one closer at a power of two
  // but the smallest normal), normalised to 64 bits as v is, to the upper one's exponent. A
  // normal double's 53 bits shift by 11, the boundaries' 54 by 10.
  const bool lowercloser = f == 0 && e > 1;
  diyfp w, minus, plus;
  if (e != 0) {
    const std::uint64_t vf = f + hidden;
    const int ve = static_cast<int>(e) - 1075 - 11;
    w = {vf << 11, ve};
    plus = {(2 * vf + 1) << 10, ve};
    minus = {lowercloser ? (4 * vf - 1) << 9 : (2 * vf - 1) << 10, ve};
  } else {
    plus = normalized({2 * f + 1, -1075});
    minus = {(2 * f - 1) << (-1075 - plus.e), plus.e};
    w = normalized({f, -1074});
  }

  const cachedpower& c = cachedpowerfor(plus.e);
  const diyfp ck = {c.f, c.e};
  const diyfp sw = multiply(w, ck);
  const diyfp sminus = multiply(minus, ck);
  const diyfp splus = multiply(plus, ck);
  // The library narrows the boundaries by a unit each for the products' error.
  const std::uint64_t mplus = splus.f - 1, mminus = sminus.f + 1;
  const std::uint64_t delta = mplus - mminus, dist = mplus - sw.f;
  const int shift = -splus.e;
  const std::uint32_t p1 = static_cast<std::uint32_t>(mplus >> shift);
  const std::uint64_t p2 = mplus & ((std::uint64_t{1} << shift) - 1);
  if (delta >= 1 && delta < (std::uint64_t{1} << shift))
    return digitsatonce(delta, dist, shift, p1, p2, -c.k);
  return digitsonebyone(delta, dist, shift, p1, p2, -c.k);
}

// Writes the exponent: 'e', its sign and at least two digits.
char* withexponent(char* p, int e) {
  *p++ = 'e';
  if (e < 0) {
    e = -e;
    *p++ = '-';
  } else {
    *p++ = '+';
  }
  if (e < 100) {
    std::memcpy(p, digitpairs + 2 * e, 2);
    return p + 2;
  }
  *p = static_cast<char>('0' + e / 100);
  std::memcpy(p + 1, digitpairs + 2 * (e % 100), 2);
  return p + 3;
}

// The 17 places of the digits, '0' after them, as three words of 8 bytes in memory order (the
// layout is written from them without reading back bytes just written).
struct places {
  std::uint64_t w0, w1, w2;  // places 0..7, 8..15, and 16 with seven '0' after it
};

places placesof(std::uint64_t front) {
  const std::uint64_t first = front / 10000000000000000u;
  const std::uint64_t below = front - first * 10000000000000000u;
  const std::uint64_t top = '0' + first;
  const std::uint64_t eighthigh = below / 100000000, eightlow = below - eighthigh * 100000000;
#if defined(QUELMAR_JSON_SSE2)
  // The sixteen digits below the first at once, in 16-bit lanes: two numbers of eight digits
  // into four of four (by 10^4, a product and shift of 45 bits), those into eight of two (by
  // 100, 5243 / 2^19), those into sixteen digits (by 10, 6554 / 2^16); each quotient exact for
  // its range.
  const __m128i eights =
      _mm_set_epi64x(static_cast<long long>(eightlow), static_cast<long long>(eighthigh));
  const __m128i fours = _mm_srli_epi64(_mm_mul_epu32(eights, _mm_set1_epi64x(3518437209)), 45);
  const __m128i fourlanes = _mm_or_si128(
      fours,
      _mm_slli_epi64(_mm_sub_epi32(eights, _mm_mul_epu32(fours, _mm_set1_epi64x(10000))), 32));
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(fourlanes, _mm_set1_epi32(5243)), 3);
  const __m128i twolanes = _mm_or_si128(
      hundreds,
      _mm_slli_epi32(_mm_sub_epi16(fourlanes, _mm_mullo_epi16(hundreds, _mm_set1_epi32(100))), 16));
  const __m128i tens = _mm_mulhi_epu16(twolanes, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(twolanes, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i digits =
      _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
  const std::uint64_t high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
  const std::uint64_t low =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
#else
  const std::uint64_t high = eightdigits(static_cast<std::uint32_t>(eighthigh));
  const std::uint64_t low = eightdigits(static_cast<std::uint32_t>(eightlow));
#endif
  return {top | (high << 8), (high >> 56) | (low << 8), (low >> 56) | (0x3030303030303030u << 8)};
}

void store(char* p, std::uint64_t w) {
  std::memcpy(p, &w, 8);
}

// Lays out the k digits of d (their places, see above) times 10^exponent at p as format_buffer
// does (min_exp -4, max_exp 15): fixed-point when the point falls within 15 digits of the front
// and no more than four zeros behind it ("12.5", "5780.0", "0.0025"), else d.ddde+XX. The
// stores are of whole words, within the room of p and past the end returned.
char* layout(char* p, const places& d, int k, int exponent) {
  constexpr int minexp = -4, maxexp = 15;
  const int n = k + exponent;  // the point's place after the first n digits
  if (k <= n && n <= maxexp) {
    store(p, d.w0);  // the digits, then zeros up to the point
    store(p + 8, d.w1);
    p[n] = '.';
    p[n + 1] = '0';
    return p + n + 2;
  }
  if (0 < n && n <= maxexp) {
    store(p, d.w0);
    store(p + 8, d.w1);
    p[n] = '.';
#if defined(__SIZEOF_INT128__)
    // Places n .. n + 15: the 24 bytes shifted down by n.
    const uint128 low = d.w0 | static_cast<uint128>(d.w1) << 64;
    const uint128 rest = (low >> (8 * n)) | static_cast<uint128>(d.w2) << (128 - 8 * n);
    std::memcpy(p + n + 1, &rest, 16);
#else
    char all[24];
    store(all, d.w0);
    store(all + 8, d.w1);
    store(all + 16, d.w2);
    std::memcpy(p + n + 1, all + n, 24 - n);
#endif
    return p + k + 1;
  }
  if (minexp < n && n <= 0) {
    std::memcpy(p, "0.000", 5);
    store(p + 2 - n, d.w0);
    store(p + 10 - n, d.w1);
    store(p + 18 - n, d.w2);
    return p + 2 - n + k;
  }
  p[0] = static_cast<char>(d.w0);
  if (k == 1) {
    ++p;
  } else {
    p[1] = '.';
    store(p + 2, (d.w0 >> 8) | (d.w1 << 56));   // places 1..8
    store(p + 10, (d.w1 >> 8) | (d.w2 << 56));  // places 9..16
    p += 1 + k;
  }
  return withexponent(p, n - 1);
}

}  // namespace

char* writejsonnumber(char* p, double v) {
  if (!std::isfinite(v)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (std::signbit(v)) {
    v = -v;
    *p++ = '-';
  }
  if (v == 0) {
    std::memcpy(p, "0.0", 3);
    return p + 3;
  }
  const decimal d = grisu2(v);
  // The digits at the front of 17 places, zeros after them: the digits times a power of ten.
  return layout(p, placesof(d.digits * powersoften64[17 - d.length]), d.length, d.exponent);
}

char* writejsoninteger(char* p, long long v) {
  return std::to_chars(p, p + integerroom, v).ptr;
}

}  // namespace quelmar
