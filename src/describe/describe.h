// The one builder of a star's description: a star given as data (the fields a star file, a
// catalogue row, the page's form or a Python call carry) becomes the description the dialogue
// would have entered, by the dialogue's own rules and conversions, or a list of refusals. Every
// face that is not the dialogue goes through describestar; the dialogue takes its rules (class
// codes, chemistry presets, ranges, the giants' table choice, the molecular-weight coefficients)
// from the same place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spectral/spectral.h"
#include "state/state.h"

namespace quelmar {

// The unit a star's distance is given in.
enum class distanceunit {
  lightyears,   // light-years
  parsecs,      // parsecs
  parallax,     // parallax, arc-seconds
  parallaxmas,  // parallax, milli-arc-seconds (catalogues)
  au,           // astronomical units
};

// How a star's chemistry is given.
enum class chemistrykind {
  preset,  // a named mixture: "population I" or "helium-rich"
  custom,  // X, Y and the CNO fraction; Z = 1 - X - Y
  fit,     // mu fitted to the observed luminosity, Z counted as "metals", "iron" or "U-238"
};

// ---- Extinction --------------------------------------------------------------------------------

// R_V = A_V / E(B-V) of the diffuse interstellar medium (Cardelli, Clayton & Mathis 1989, ApJ 345,
// 245), by which a colour excess is taken as A_V unless a face gives another.
constexpr double defaultrv = 3.1;

// A_G / A_V, the ratio of Gaia's G-band extinction to the visual one (Wang & Chen 2019, ApJ
// 877, 116: A_G / A_V = 0.789), by which an A_G is taken as A_V.
constexpr double gaiaagperav = 0.789;

// A_V, mag, of an extinction `given` (mag) of kind `from`: A_V itself, R_V E(B-V) with rv, or
// A_G / gaiaagperav.
double extinctionof(extinctionsource from, double given, double rv);

// A star as data. What a face does not give keeps its default and, where the field is
// required (distance, magnitude, type), is refused as missing.
struct starfields {
  std::string name;  // star name, UTF-8
  // Name rules. Always: not empty, valid UTF-8, no control characters, at most 49 bytes (what a
  // description holds). Without nameblanks (star files, as the dialogue's one-word token) a
  // blank is refused too; with it (catalogue tables, whose names are "alpha Cen A" or
  // "HD 48915") blanks are part of the name.
  bool nameblanks = false;
  bool hasdistance = false;  // a distance was given
  double distance = 0;       // in unit
  distanceunit unit = distanceunit::lightyears;
  bool hasmagnitude = false;  // a magnitude was given
  double magnitude = 0;       // apparent visual magnitude m
  bool hastype = false;       // a spectral type was given
  std::string type;           // spectral type in MK notation, as given
  double structure = 3;       // polytrope index n: 3, 1.5 or 3.5
  chemistrykind chemistry = chemistrykind::preset;
  std::string preset = "population I";  // for preset: "population I" or "helium-rich"
  double x = 0, y = 0, cno = 0;         // for custom: mass fractions X, Y and CNO
  std::string fit = "metals";           // for fit: "metals", "iron" or "U-238"
  double z = 0;                         // for fit: heavy elements Z
  // Interstellar extinction: the apparent magnitude is corrected to magnitude - A_V before the
  // absolute magnitude is formed, A_V taken from the extinction as given by extinctionof.
  // Without it the magnitude is taken as given.
  bool hasextinction = false;  // an extinction was given
  double extinction = 0;       // as given, mag: A_V, E(B-V) or A_G by extinctionfrom (0 or more)
  extinctionsource extinctionfrom = extinctionsource::av;  // what extinction is
  double rv = defaultrv;  // R_V = A_V / E(B-V), for an extinction given as E(B-V)
  // A surface temperature in place of the type: the computation takes it as given, and the
  // letter and subtype are the inverse of the class's temperature table (typeoftemperature).
  // The type, if one is given too, is then not read.
  bool hastemperature = false;  // a temperature stands for the type
  double temperature = 0;       // surface temperature, K
  short temperatureclass = 2;   // the class code whose table is inverted (2, dwarfclass: V)
};

// One thing a star was refused for: the field at fault ("name", "distance", "magnitude",
// "extinction", "type", "temperature", "structure", "chemistry", or a part: "chemistry.X",
// "chemistry.Y", "chemistry.CNO", "chemistry.fit", "chemistry.Z") and the reason in words, naming
// the accepted range.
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

// The description of star f by the dialogue's rules, or the reasons it is refused. Every field
// is checked, so that every fault of a star is told at once.
starreading describestar(const starfields& f);

// ---- Distances ---------------------------------------------------------------------------------

// One distance in every unit the dialogue shows: light-years, parsecs, metres and the parallax
// in arc-seconds.
struct distances {
  double ly;
  double pc;
  double dmeters;
  double parallax;
};

// The distance of ly light-years, pc parsecs, a parallax of arcseconds, or astrounits AU, in
// all four units. The products and quotients are formed in the dialogue's own order, since the
// printed digits depend on it; 3.26, scale and au are approximate, so the conversions are not
// exactly inverse.
distances fromlightyears(double ly);
distances fromparsecs(double pc);
distances fromparallax(double arcseconds);
distances fromastrounits(double astrounits);

// The distance of value in unit, in all four units; a parallax in milli-arc-seconds is taken as
// value / 1000 arc-seconds.
distances distancein(distanceunit unit, double value);

// The name of unit in messages: "light-years", "parsecs", "parallax", "parallax in mas", "au".
const char* unitname(distanceunit unit);

// True when a distance typed in some unit (typed > 0) converts to dist, a finite, positive
// distance in light-years: what the dialogue accepts and the computation can use.
bool usabledistance(double typed, const distances& dist);

// ---- Structure ---------------------------------------------------------------------------------

// The structure code (0 n = 3, 1 n = 1.5, 2 n = 3.5) of polytrope index n; -1 for any other n.
short structurecode(double n);

// True when code is one of the structure codes 0..2 that a star may be given.
bool structurecodeaccepted(int code);

// The structure rule for a polytrope index written as text (an option's value): true, with the
// index in n, when text is a number by the one number rule (numbers/numbers.h) whose
// structurecode is a structure, as a table cell's or a star file's index is judged.
bool structurewritten(std::string_view text, double& n);

// The polytrope indices a star may have, for messages: "3, 1.5 or 3.5".
extern const char structureindices[];

// ---- Spectral type -----------------------------------------------------------------------------

// Luminosity class codes, as the temperature lookup and the report know them.
constexpr short giantclass = 1;        // III
constexpr short dwarfclass = 2;        // V, and the class of a type given without one
constexpr short supergiantclass = 3;   // I
constexpr short subgiantclass = 4;     // IV
constexpr short zamsclass = 5;         // ZAMS V
constexpr short subdwarfclass = 6;     // VI
constexpr short whitedwarfclass = 7;   // VII
constexpr short brightgiantclass = 8;  // II

// The class code of choice 1..8 of the dialogue's class menu (menu order is not code order).
short menuclasscode(int choice);

// True when subtype is in the dialogue's range 0.0 through 10.0.
bool subtypeaccepted(double subtype);

// The surface temperature of a type, K, and whether the main-sequence table stood in for the
// giants' one.
struct surfacetemperature {
  double kelvin;
  bool mainsequencefallback;
};

// The surface temperature, K, of letter, subtype 0..10 and class code: templookup2, and where
// the giants' table has no value (0) the main-sequence table's, the class kept.
surfacetemperature surfacetemperatureof(char letter, double subtype, short classcode);

// ---- Chemistry ---------------------------------------------------------------------------------

// A named mixture with the default CNO fraction, and the dialogue's chemistry choice for it.
struct chemistrypreset {
  const char* name;  // as a star file or table names it
  short abuncode;    // the dialogue's chemistry choice
  double x, y, z;    // mass fractions
};

// The presets, in the dialogue's menu order.
constexpr int presetcount = 2;
inline constexpr chemistrypreset chemistrypresets[presetcount] = {
    {"population I", 1, 0.75, 0.23, 0.02},
    {"helium-rich", 2, 0.63, 0.35, 0.02},
};

// The preset named name, or nullptr when none is: the chemistry rule of a mixture named as text.
const chemistrypreset* presetnamed(std::string_view name);

// The presets' names for messages, each in double quotes: "\"population I\" or \"helium-rich\"".
std::string presetnames();

// The composition of preset p: its fractions, mu with ordinary metals, the default CNO fraction.
composition presetcomposition(const chemistrypreset& p);

// Mean molecular weight of X, Y, Z with Z counted as chemistry mode varymu counts it (0 or 1
// ordinary metals, 2 iron, 3 uranium-238).
double mixturemu(double x, double y, double z, short varymu);

// The fit mode (varymu 1 metals, 2 iron, 3 uranium-238) named "metals", "iron" or "U-238";
// 0 for any other name.
short fitmodenamed(std::string_view name);

// The dialogue's chemistry choice (4..6) of fit mode varymu 1..3.
short fitabuncode(short varymu);

// True when Z may start a fit: Z < 1, the dialogue's only condition.
bool fitzaccepted(double z);

// The fit's starting point for heavy elements z and mode varymu: Y = fitstarthelium (0.001),
// X = 1 - Z - Y, mu of that mixture, the default CNO fraction.
composition fitstart(double z, short varymu);

// The dialogue's chemistry choice of a custom mixture.
constexpr short customabuncode = 3;

// True when X is a hydrogen fraction a custom mixture may have: 0 through 1.
bool customxaccepted(double x);

// True when Z = 1 - X - Y of a custom mixture is in 0 through 1.
bool customzaccepted(double z);

// True when a CNO fraction cno is allowed beside heavy elements z: not above Z.
bool customcnoaccepted(double cno, double z);

// ---- Messages ----------------------------------------------------------------------------------

// The most characters of an offending value a message quotes.
constexpr std::size_t quotedlimit = 80;

// text as a message quotes it: whole when it has at most quotedlimit characters, else its
// first quotedlimit characters followed by "...".
std::string excerpt(std::string_view text);

}  // namespace quelmar
