// Star files: TOML files of [[star]] tables, each a model described as the dialogue would
// enter it. Every star is checked strictly by the dialogue's own rules; what it would refuse,
// and what it would silently misread (a word or a comma decimal where a number belongs, a
// Unicode minus), is an error naming the file, line and column.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "describe/describe.h"
#include "state/state.h"

namespace quelmar {

// One star of a star file, its description as the dialogue leaves it after the star's
// questions (the surface temperature looked up, the chemistry's mu computed).
struct star {
  description in;
  std::string file;  // the star file it comes from
  int line;          // the line of its [[star]] header
  // The star as data, as the description builder was given it, and the errors written beside
  // its distance (in its unit), magnitude and extinction A_V (0: none, the value exact). Only
  // the Monte Carlo mode reads them; a star is modelled from `in` alone.
  starfields fields;
  double distanceerror = 0;
  double magnitudeerror = 0;
  double extinctionerror = 0;
};

// One error of a star file; line and column count from 1 (0 when the file could not be read).
struct starerror {
  std::string file;
  int line;
  int column;
  std::string message;
};

// "FILE:LINE:COLUMN: message", or "FILE: message" for a file that could not be read; a control
// character of the message (from a quoted value) is written as an escape such as \n.
std::string errortext(const starerror& e);

// What the star files of one call hold: their stars in file order, and every error found. Every
// error is told, but for syntax errors, of which one star's first 100 are told and then a line
// that says more were found.
struct starlist {
  std::vector<star> stars;
  std::vector<starerror> errors;
  bool outofmemory = false;  // a file could not be read for want of memory (one of the errors)
  // The stars read without error from files that have errors, in file order: not in stars,
  // and modelled only when the call skips what is in error (--on-error=skip).
  std::vector<star> sound;
};

// Told as a star file is read, after each of its stars: done of its total bytes are read.
using readprogress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the star file text named file: appends its stars to into.stars and every error it finds
// to into.errors, in order of line and column; progress, when given, hears how far it has read.
void readstars(std::string_view text, const std::string& file, starlist& into,
               const readprogress& progress = {});

// The same for the file at path; a file that cannot be read is one error.
void readstarfile(const std::string& path, starlist& into);

}  // namespace quelmar
