// The one builder of a star's description: a star given as data (the fields a star file, a
// catalogue row, the page's form or a Python call carry) becomes the description the dialogue
// would have entered, by the dialogue's own rules and conversions, or a list of refusals. Every
// face that is not the dialogue goes through describestar; the dialogue takes its rules (class
// codes, chemistry presets, ranges, the giants' table choice, the molecular-weight coefficients)
// from the same place.
#pragma once

#include <string>
#include <vector>

#include "spectral/spectral.h"
#include "state/state.h"

namespace quelmar {

// The unit a star's distance is given in.
enum class distanceunit {
  lightyears,  // light-years
  parsecs,     // parsecs
  parallax,    // parallax, arc-seconds
  parallaxmas, // parallax, milli-arc-seconds (catalogues)
  au,          // astronomical units
};

// How a star's chemistry is given.
enum class chemistrykind {
  preset,  // a named mixture: "population I" or "helium-rich"
  custom,  // X, Y and the CNO fraction; Z = 1 - X - Y
  fit,     // mu fitted to the observed luminosity, Z counted as "metals", "iron" or "U-238"
};

// A star as data. What a face does not give keeps its default and, where the field is
// required (distance, magnitude, type), is refused as missing.
struct starfields {
  std::string name;                  // star name, UTF-8
  bool hasdistance = false;          // a distance was given
  double distance = 0;               // in unit
  distanceunit unit = distanceunit::lightyears;
  bool hasmagnitude = false;         // a magnitude was given
  double magnitude = 0;              // apparent visual magnitude m
  bool hastype = false;              // a spectral type was given
  std::string type;                  // spectral type in MK notation, as given
  double structure = 3;              // polytrope index n: 3, 1.5 or 3.5
  chemistrykind chemistry = chemistrykind::preset;
  std::string preset = "population I";  // for preset: "population I" or "helium-rich"
  double x = 0, y = 0, cno = 0;      // for custom: mass fractions X, Y and CNO
  std::string fit = "metals";        // for fit: "metals", "iron" or "U-238"
  double z = 0;                      // for fit: heavy elements Z
};

// One thing a star was refused for: the field at fault ("name", "distance", "magnitude",
// "type", "structure", "chemistry", or a part such as "chemistry.X") and the reason in words,
// naming the accepted range.
struct refusal {
  std::string field;
  std::string message;
};

// What describestar made of a star: its description, complete when refusals is empty, and how
// its spectral type was read.
struct starreading {
  description in;
  mktype type;
  std::vector<refusal> refusals;
};

// The description of star f by the dialogue's rules, or the reasons it is refused.
starreading describestar(const starfields& f);

}  // namespace quelmar
