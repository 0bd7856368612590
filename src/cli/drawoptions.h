// The Monte Carlo mode's options on the command line (--draws, --seed, --percentiles,
// --distance-prior, --subtype-error): their arguments read into the options, and whether they
// fit the rest of the call. options.cpp lists them in getopt_long's table with these values.
#pragma once

#include <string>

#include "cli/options.h"

namespace quelmar {

// The values getopt_long returns for the Monte Carlo options, past the other long-only ones.
enum drawoptionvalue { drawsopt = 512, seedopt, percentilesopt, prioropt, subtypeerroropt };

// Reads the Monte Carlo option c (a drawoptionvalue) with its argument into opts (drawing,
// subtypeerror and the first of the settings given, drawoption); false, with the one line
// naming the mistake, for an argument it refuses.
bool takedrawoption(int c, const char* argument, options& opts, std::string& message);

// Whether the Monte Carlo options fit the rest of the call: its settings only with --draws, and
// --draws only with star files or a table and an output that shows the draws (models.csv, a
// report or JSON). request::run, or request::usage with the message.
request checkdraws(const options& opts, std::string& message);

}  // namespace quelmar
