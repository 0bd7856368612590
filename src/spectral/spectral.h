// Spectral classification: surface temperatures by spectral type and luminosity class.
#pragma once

#include <string>
#include <string_view>

namespace quelmar {

// Temperature in K of the integral type spect (O B A F G K M, or V for the Sun), subtype
// spectnum 0..10, luminosity class code spectclass (1 selects the giants' table).
double templookup(char spect, int spectnum, int spectclass);

// Temperature in K of a possibly fractional subtype dspectnum in [0, 10], by linear
// interpolation between the neighbouring integral subtypes. 0 means undefined for giants.
double templookup2(char spect, double dspectnum, int spectclass);

// A type told by its temperature: of the letters O to M and the subtypes 0.0 to 10.0 in tenths,
// the one whose table temperature (templookup2 of spectclass, the main-sequence table's where
// the giants' lacks a neighbouring integral subtype) is nearest kelvin, the hotter type at a tie.
// tablekelvin is that type's table temperature, K. The tables are not strictly monotone (O0 to O7
// share 38,000 K), so a nearest match, not an interpolation, keeps the reading defined for every
// temperature.
struct temperaturetype {
  char letter;         // O B A F G K M
  double subtype;      // 0.0 .. 10.0
  double tablekelvin;  // the table's temperature of that type, K
};
temperaturetype typeoftemperature(double kelvin, int spectclass);

// A spectral type in MK notation as catalogues write it ("G2V", "F3/5V", "K0III-IV", "A0(III)",
// "kA2hA5mA7V", "A1V+DA"), read into the dialogue's letter, subtype and class code. The rules,
// each with examples, are in docs/spectral-types.md.
struct mktype {
  bool ok;                // read; when false, reason says why
  char letter;            // O B A F G K M
  double subtype;         // subtype on the dialogue's scale 0..10 (0 to 9.5 as catalogues write)
  short classcode;        // the dialogue's luminosity class code 1..8
  std::string classname;  // the class used: "I", "II", "III", "IV", "V", "VI", ...
  std::string note;       // what the reading did: "exact", or "range mean", "class assumed V",
                          // ... joined by "; " in the documented order
  std::string reason;     // for a refused type: why, naming the refused part in double quotes
  // The ends of a subtype range as written ("F3/5": 3 and 5), on the letter's scale where the
  // next letter's 0 is 10 ("G8/K2": 8 and 12); both the subtype when no range is written.
  double subtypeends[2];
  short otherclasscode;  // the other class of a class range ("K0III/IV": IV's), else classcode
};

// Reads the spectral type text in MK notation; a refused type has ok false, letter 0, class
// code 0 and empty class and note.
mktype readmktype(std::string_view text);

}  // namespace quelmar
