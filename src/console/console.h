// The console: the one reader of console input (token, number, choice, end of input) and the
// stream the dialogue prints to. Nothing else in the program touches standard input.
#pragma once

#include <cstddef>
#include <cstdio>

namespace quelmar {

// Console output stream: standard output unless a test, benchmark or fuzzer redirects it.
extern std::FILE* conout;

// Selects where console input comes from and where console output goes.
void setconsole(std::FILE* in, std::FILE* out);

// Prints to the console with a printf format; the dialogue's fixed texts are the formats, and
// text typed by a user is passed only as an argument of "%s".
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads one whitespace-delimited token of any length into buf (size bytes): the first size - 1
// bytes are kept and zero-terminated, the rest of the token is discarded. A NUL byte inside the
// token ends the kept text as it ends a C string. Returns false at end of input (no token).
bool readtoken(char* buf, std::size_t size);

// Reads a token into `value` and its decimal value into `d`. False at end of input.
bool readvalue();

// readvalue(), then choice = choicevalue(d). False at end of input (choice is then unchanged).
bool readchoice(short& choice);

// The decimal value of the longest prefix of text that is a decimal number: optional sign,
// digits with an optional decimal point (at least one digit), optional exponent (e or E,
// optional sign, at least one digit). Correctly rounded; 0 when there is no such prefix;
// plus or minus infinity on overflow. inf, nan and hexadecimal forms are not numbers here.
double decimalvalue(const char* text);

// A choice: v truncated toward zero and saturated into the 16-bit range (NaN gives 0).
short choicevalue(double v);

}  // namespace quelmar
