// The questions of the entry dialogue for one model, in the order they are asked. Private to
// the dialogue. Each returns false when standard input ended before the question was answered.
#pragma once

#include "console/console.h"
#include "describe/describe.h"
#include "state/state.h"

namespace quelmar {

// What the distance menu of model i did.
enum class DistanceEnd {
  stored,      // the model holds its distance
  stopped,     // the user chose to stop entry (choice 5)
  inputended,  // standard input ended
};

// The questions of model i, each storing its answer in m and printing to con.
// Distance menu and the conversion of the chosen unit into light-years.
DistanceEnd askdistance(console& con, int i, description& m);

// Star name of model i, one word of at most 49 bytes.
bool askname(console& con, description& m);

// Structural assumption of model i: polytrope n = 3, 1.5 or 3.5 (codes 0..2).
bool askstructure(console& con, description& m);

// Apparent visual magnitude of model i, mag.
bool askmagnitude(console& con, int i, description& m);

// Spectral letter, subtype and luminosity class of model i, and its surface temperature, K.
bool askspectraltype(console& con, int i, description& m);

// Chemistry choice of model i: X, Y, Z, mu and the CNO fraction, or the mode of the mu fit.
bool askchemistry(console& con, int i, description& m);

// Prints the input summary of model i.
void printsummary(console& con, int i, const description& m);

// What reading a real number gave.
enum class Reading {
  number,      // a finite number, in con.d
  outofrange,  // not finite: refused with its message, the prompt is to be printed again
  ended,       // standard input ended
};

// Reads a real number for the prompt just printed; a value that is not finite is refused.
Reading readreal(console& con);

// True when the subtype g is one of the whole numbers 0..10, which print with "%d".
bool wholesubtype(double g);

}  // namespace quelmar
