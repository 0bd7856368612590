// The console: the one reader of console input (token, number, choice, end of input) and the
// stream the dialogue prints to. Nothing else in the program touches standard input.
#pragma once

#include <cstddef>
#include <cstdio>

#include "state/state.h"

namespace quelmar {

// One console: where its input comes from and its output goes, and the token last read.
struct console {
  std::FILE* in;
  std::FILE* out;
  char value[namesize];        // the token last read (49 bytes and a terminating zero at most)
  double d;                    // the token's decimal value
  bool started;                // the first byte of input has been read (a byte-order mark skipped)
  int held;                    // bytes read ahead at the start of input, handed out before new ones
  unsigned char heldbytes[2];  // those bytes, the next one last
};

// A console reading from in and printing to out, with no token read yet.
console makeconsole(std::FILE* in, std::FILE* out);

// Prints to the console with a printf format; the dialogue's fixed texts are the formats, and
// text typed by a user is passed only as an argument of "%s".
void say(console& con, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Reads one whitespace-delimited token of any length into buf (size bytes): the first size - 1
// bytes are kept and zero-terminated, the rest of the token is discarded; where that cut falls
// inside a well-formed UTF-8 character, the kept text ends before the character instead. A
// control byte (0x01-0x1f, 0x7f) that does not end the token is kept as '?', so that no answer
// can steer the terminal or the report's reader. A NUL byte inside the token ends the kept text
// as it ends a C string. A UTF-8 byte-order mark at the very start of the input is skipped.
// Returns false at end of input (no token).
bool readtoken(console& con, char* buf, std::size_t size);

// Reads a token into con.value and its decimal value into con.d: the value of the number the
// token begins with, by the one number rule (decimalvalue, numbers/numbers.h), 0 when it begins
// with none. False at end of input.
bool readvalue(console& con);

// readvalue(), then choice = choicevalue(con.d). False at end of input (choice unchanged).
bool readchoice(console& con, short& choice);

// A choice: v truncated toward zero and saturated into the 16-bit range (NaN gives 0).
short choicevalue(double v);

}  // namespace quelmar
