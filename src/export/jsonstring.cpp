// The JSON text of strings as nlohmann-json 3.11 writes them: its escapes and its replacement
// of bytes that are not UTF-8.
#include <cstdint>
#include <cstring>

#include "export/jsontext.h"

namespace quelmar {

namespace {

// The bytes that a JSON string carries as they stand: printable ASCII but '"' and '\'.
bool plain(unsigned char ch) {
  return ch >= 0x20 && ch < 0x80 && ch != '"' && ch != '\\';
}

// True when none of the eight bytes of x needs a look: each is printable ASCII, not '"' or '\'.
bool plain8(std::uint64_t x) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const std::uint64_t control = (x - 0x20 * ones) & ~x;  // a byte below 0x20 (or above 0x7F)
  const std::uint64_t q = x ^ (0x22 * ones), b = x ^ (0x5C * ones);
  const std::uint64_t quote = (q - ones) & ~q, backslash = (b - ones) & ~b;
  return ((control | quote | backslash | x) & highs) == 0;
}

// The length of the UTF-8 sequence at s[0..n) (n >= 1, s[0] >= 0x80) when it is whole and well
// formed, else 0 with `broken` set to the bytes of its longest well-formed start (at least 1).
std::size_t utf8sequence(const unsigned char* s, std::size_t n, std::size_t& broken) {
  const unsigned char lead = s[0];
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    broken = 1;  // a continuation byte, C0, C1 or F5..FF: no sequence begins with it
    return 0;
  }
  std::size_t i = 1;
  for (; i < length && i < n; ++i) {
    const unsigned char ch = s[i];
    if (ch < low || ch > high) break;
    low = 0x80;
    high = 0xBF;
  }
  if (i == length) return length;
  broken = i;
  return 0;
}

// An ASCII byte that is not plain, escaped.
char* writeescaped(char* p, unsigned char ch) {
  char letter = 0;
  switch (ch) {
    case '\b':
      letter = 'b';
      break;
    case '\t':
      letter = 't';
      break;
    case '\n':
      letter = 'n';
      break;
    case '\f':
      letter = 'f';
      break;
    case '\r':
      letter = 'r';
      break;
    case '"':
    case '\\':
      letter = static_cast<char>(ch);
      break;
    default: {
      static constexpr char hex[] = "0123456789abcdef";
      const char u[6] = {'\\', 'u', '0', '0', hex[ch >> 4], hex[ch & 15]};
      std::memcpy(p, u, 6);
      return p + 6;
    }
  }
  p[0] = '\\';
  p[1] = letter;
  return p + 2;
}

}  // namespace

char* writejsonstring(char* p, const char* s, std::size_t n) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  *p++ = '"';
  std::size_t i = 0;
  while (i < n) {
    std::uint64_t eight;
    while (i + 8 <= n && (std::memcpy(&eight, s + i, 8), plain8(eight))) {
      std::memcpy(p, &eight, 8);
      p += 8;
      i += 8;
    }
    while (i < n && plain(u[i]))
      *p++ = s[i++];
    if (i == n) break;
    if (u[i] < 0x80) {
      p = writeescaped(p, u[i]);
      ++i;
      continue;
    }
    std::size_t broken = 0;
    const std::size_t length = utf8sequence(u + i, n - i, broken);
    if (length > 0) {
      std::memcpy(p, s + i, length);
      p += length;
      i += length;
    } else {
      std::memcpy(p, "\xEF\xBF\xBD", 3);
      p += 3;
      i += broken;
    }
  }
  *p++ = '"';
  return p;
}

}  // namespace quelmar
