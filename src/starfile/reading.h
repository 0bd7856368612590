// What the parts of the star-file reader share: the lines of a file, the explanations of TOML
// syntax errors in a star file's terms, the guard run before the parser, and the reading of a
// parsed part's [[star]] tables into stars. Private to src/starfile.
#pragma once

#include <toml++/toml.h>

#include <string>
#include <string_view>
#include <vector>

#include "starfile/starfile.h"

namespace quelmar {

// text cut at each '\n'; the last line is what follows the last '\n' (empty when it ends one).
std::vector<std::string_view> splitlines(std::string_view text);

// The column, counted in characters from 1, of byte offset `at` of line.
int columnof(std::string_view line, std::size_t at);

// text between single quotes, at most quotedlimit characters of it.
std::string quoted(std::string_view text);

// The key of a line "key = value" with the key bare; empty when the line is not one.
std::string_view assignedkey(std::string_view line);

// A number written in text by the one number rule (numbers/numbers.h), and nothing else.
bool plainnumber(std::string_view text);

// What a text value that should have been a number shows: a look-alike minus, a comma decimal,
// a number in quotes, or a word; the message, for the value's key what.
std::string misquotednumber(const std::string& what, const std::string& text);

// A syntax error of the parser at line (from 1) and column of lines, said in the terms of a star
// file where the line shows what went wrong: a Unicode minus, a comma decimal, a bare word.
starerror syntaxerror(const std::string& file, const std::vector<std::string_view>& lines, int line,
                      int column, std::string_view description);

// A place in text that the parser cannot be given: line and column from 1, and what is wrong.
struct parserfault {
  bool found = false;
  int line = 0;
  int column = 0;
  std::string description;
};

// The first text the parser would mishandle: a character that is not ASCII outside strings and
// comments (bare keys and values are ASCII), or a table header without a key after its '['.
parserfault parserfaultin(std::string_view text);

// A value written without quotes (a number, a date, a word): where it stands in the text, as a
// byte offset and length and as the line and column (from 1) the parser gives its node.
struct barevalue {
  std::size_t offset;
  std::size_t length;
  int line;
  int column;
};

// Every value of text written without quotes, in order.
std::vector<barevalue> barevaluesin(std::string_view text);

// A value written without quotes as the star file has it, at the line and column of its node:
// its text and, when that is a decimal number by the one number rule (decimal), its value by
// that rule. TOML's own forms of numbers (hexadecimal, octal and binary integers, '_' between
// digits, inf, nan) are not decimal; the parser is given a decimal number as a 0 in its place.
struct writtenvalue {
  int line;
  int column;
  std::string text;
  bool decimal;
  double value;
};

// Reads the [[star]] tables of root, a parsed part of file whose first lineoffset lines came
// before it; lost holds the keys of lines that did not parse, which are not told as missing,
// and written the part's values written without quotes. Appends the stars free of errors and
// every error; counts the [[star]] tables in tables.
void readtables(const toml::table& root, const std::string& file, int lineoffset,
                const std::vector<std::string>& lost, const std::vector<writtenvalue>& written,
                std::vector<starerror>& errors, std::vector<star>& stars, int& tables);

}  // namespace quelmar
