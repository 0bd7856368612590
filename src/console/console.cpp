// The console reader and writer: tokens, numbers and choices from one input stream.
#include "console/console.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "format/format.h"
#include "numbers/numbers.h"

namespace quelmar {

namespace {

// The blanks that end a token, as the "%s" conversion of scanf knows them in the C locale.
bool isblankbyte(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// What a byte of a token is kept as: control bytes are shown as '?', as ls shows them.
char keptbyte(int ch) {
  if ((ch >= 0x01 && ch <= 0x1f) || ch == 0x7f) return '?';
  return static_cast<char>(ch);
}

// The next byte of input, or EOF. The very first byte read decides whether the input starts
// with a UTF-8 byte-order mark (EF BB BF), which editors put there and which is no answer; a
// start that only resembles one is handed out unchanged.
int nextbyte(console& con) {
  if (con.held > 0) return con.heldbytes[--con.held];
  const int first = std::getc(con.in);
  if (con.started) return first;
  con.started = true;
  if (first != 0xEF) return first;
  const int second = std::getc(con.in);
  if (second == 0xBB) {
    const int third = std::getc(con.in);
    if (third == 0xBF) return std::getc(con.in);
    if (third != EOF) con.heldbytes[con.held++] = static_cast<unsigned char>(third);
  }
  if (second != EOF) con.heldbytes[con.held++] = static_cast<unsigned char>(second);
  return first;
}

bool continuationbyte(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// The length of the well-formed UTF-8 character that the n bytes at s begin with, or 0 when they
// begin none (a stray or forbidden byte, an overlong form, a surrogate, a value beyond U+10FFFF,
// or a character cut short). Only characters of two bytes or more are asked about.
std::size_t utf8length(const unsigned char* s, std::size_t n) {
  if (n == 0) return 0;
  const unsigned char lead = s[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (n < length || s[1] < low || s[1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (!continuationbyte(s[k])) return 0;
  return length;
}

// Where the kept text of a cut token ends: at kept bytes, or before the last well-formed
// character when the cut falls inside it. after holds the first bytes that followed the cut.
std::size_t cutlength(const char* buf, std::size_t kept, const unsigned char* after,
                      std::size_t nafter) {
  // A character has at most four bytes, so its first byte is among the last three kept.
  for (std::size_t back = 1; back <= 3 && back <= kept; ++back) {
    const std::size_t start = kept - back;
    unsigned char bytes[6];
    std::size_t n = 0;
    for (std::size_t k = start; k < kept; ++k)
      bytes[n++] = static_cast<unsigned char>(buf[k]);
    for (std::size_t k = 0; k < nafter; ++k)
      bytes[n++] = after[k];
    if (utf8length(bytes, n) > back) return start;
  }
  return kept;
}

}  // namespace

console makeconsole(std::FILE* in, std::FILE* out) {
  console con = {};
  con.in = in;
  con.out = out;
  return con;
}

void say(console& con, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeformatted(con.out, format, args);
  va_end(args);
}

bool readtoken(console& con, char* buf, std::size_t size) {
  // The question must be on the screen before its answer is awaited, also when the console is
  // a pipe or file that the C library buffers fully (a script waiting for the prompt).
  std::fflush(con.out);
  int ch = nextbyte(con);
  while (ch != EOF && isblankbyte(ch))
    ch = nextbyte(con);
  if (ch == EOF) return false;
  std::size_t kept = 0;
  unsigned char after[3];  // the bytes that follow the cut, enough to finish a character
  std::size_t nafter = 0;
  while (ch != EOF && !isblankbyte(ch)) {
    const char byte = keptbyte(ch);
    if (kept + 1 < size) {
      buf[kept++] = byte;
    } else if (nafter < sizeof after) {
      after[nafter++] = static_cast<unsigned char>(byte);
    }
    ch = nextbyte(con);
  }
  if (nafter > 0) kept = cutlength(buf, kept, after, nafter);
  buf[kept] = '\0';
  // The blank that ended the token is consumed, as scanf leaves it in the stream only to skip
  // it before the next token anyway.
  return true;
}

bool readvalue(console& con) {
  if (!readtoken(con, con.value, sizeof con.value)) return false;
  con.d = decimalvalue(con.value);
  return true;
}

bool readchoice(console& con, short& choice) {
  if (!readvalue(con)) return false;
  choice = choicevalue(con.d);
  return true;
}

short choicevalue(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<short>(std::trunc(v));
}

}  // namespace quelmar
