// The columns the model takes checked against what a format declares of them: a number where
// the model reads one, text where it reads a type, and a unit that agrees with the column's
// name. A distance or parallax in another unit of its kind is converted, by the unit the
// description reads it in or by a power of ten on its text, so that no digit is lost.
// Compiled only where the build links the format libraries (QUELMAR_FORMATS); elsewhere
// (a build that compiles the sources without those libraries, as the Python module does) it is
// empty.
#ifdef QUELMAR_FORMATS
#include <string>

#include "catalogue/formats/formats.h"

namespace quelmar {

namespace {

enum class quantity { angle, length, magnitude };

struct knownunit {
  const char* name;
  quantity kind;
  distanceunit unit;  // what the description reads the value in (angles and lengths)
  int exponent;       // the power of ten that takes the value there
};

// The units catalogues write for parallaxes, distances and magnitudes (FITS, VOTable and
// astropy spellings).
constexpr knownunit knownunits[] = {
    {"mas", quantity::angle, distanceunit::parallaxmas, 0},
    {"marcsec", quantity::angle, distanceunit::parallaxmas, 0},
    {"milliarcsecond", quantity::angle, distanceunit::parallaxmas, 0},
    {"arcsec", quantity::angle, distanceunit::parallax, 0},
    {"arcsecond", quantity::angle, distanceunit::parallax, 0},
    {"uas", quantity::angle, distanceunit::parallaxmas, -3},
    {"\xc2\xb5"
     "as",
     quantity::angle, distanceunit::parallaxmas, -3},
    {"microarcsecond", quantity::angle, distanceunit::parallaxmas, -3},
    {"pc", quantity::length, distanceunit::parsecs, 0},
    {"parsec", quantity::length, distanceunit::parsecs, 0},
    {"kpc", quantity::length, distanceunit::parsecs, 3},
    {"Mpc", quantity::length, distanceunit::parsecs, 6},
    {"ly", quantity::length, distanceunit::lightyears, 0},
    {"lyr", quantity::length, distanceunit::lightyears, 0},
    {"lightyear", quantity::length, distanceunit::lightyears, 0},
    {"AU", quantity::length, distanceunit::au, 0},
    {"au", quantity::length, distanceunit::au, 0},
    {"mag", quantity::magnitude, distanceunit::lightyears, 0},
};

const char* kindwords(quantity q) {
  return q == quantity::angle    ? "an angle (a parallax: mas or arcsec)"
         : q == quantity::length ? "a distance (pc, ly or AU)"
                                 : "a magnitude (mag)";
}

const char* heldwords(columnkind k) {
  switch (k) {
    case columnkind::text:
      return "text";
    case columnkind::boolean:
      return "true or false";
    case columnkind::integer:
    case columnkind::real:
      return "numbers";
    case columnkind::other:
    case columnkind::undeclared:
      break;
  }
  return "values that are no plain numbers";
}

}  // namespace

bool formatcolumns(tablestream& s, tablelayout& layout, std::string& message) {
  formatreader& f = *s.reader;
  const auto column = [&](int c) -> const formatcolumn* {
    return c >= 0 && static_cast<std::size_t>(c) < f.columns.size()
               ? &f.columns[static_cast<std::size_t>(c)]
               : nullptr;
  };
  const auto refuse = [&](int c, const std::string& why) {
    message =
        column(c)->place + " '" + shown(layout.header[static_cast<std::size_t>(c)]) + "': " + why;
    return false;
  };
  // The columns read as numbers, and the one read as text.
  for (const int c : {layout.distance, layout.magnitude, layout.structure}) {
    const formatcolumn* fc = column(c);
    if (fc == nullptr) continue;
    const bool number = fc->kind == columnkind::integer || fc->kind == columnkind::real ||
                        fc->kind == columnkind::undeclared;
    if (!number)
      return refuse(c, std::string("it holds ") + heldwords(fc->kind) +
                           (fc->type.empty() ? "" : " (" + shown(fc->type) + ")") +
                           ", and the model reads a number from it");
    if (fc->array)
      return refuse(c, "it holds several values a row (" + shown(fc->type) +
                           "), and the model reads one number from it");
  }
  if (const formatcolumn* fc = column(layout.type)) {
    if (fc->kind == columnkind::integer || fc->kind == columnkind::real)
      return refuse(layout.type, "it holds numbers (" + shown(fc->type) +
                                     "), and a spectral type is text such as G2V");
  }
  // Units.
  if (const formatcolumn* fc = column(layout.structure)) {
    if (!fc->unit.empty())
      return refuse(layout.structure,
                    "its unit is '" + shown(fc->unit) + "', and a polytrope index has none");
  }
  if (const formatcolumn* fc = column(layout.magnitude)) {
    if (!fc->unit.empty() && fc->unit != "mag") {
      for (const knownunit& u : knownunits) {
        if (fc->unit == u.name)
          return refuse(layout.magnitude, "its unit '" + shown(fc->unit) + "' is " +
                                              kindwords(u.kind) +
                                              ", and its name says a magnitude (mag)");
      }
      return refuse(layout.magnitude, "its unit '" + shown(fc->unit) +
                                          "' is not one the program knows: a magnitude is "
                                          "given in mag");
    }
  }
  if (const formatcolumn* fc = column(layout.distance)) {
    if (fc->unit.empty()) return true;
    const quantity named =
        layout.unit == distanceunit::parallaxmas || layout.unit == distanceunit::parallax
            ? quantity::angle
            : quantity::length;
    for (const knownunit& u : knownunits) {
      if (fc->unit != u.name) continue;
      if (u.kind != named)
        return refuse(layout.distance, "its unit '" + shown(fc->unit) + "' is " +
                                           kindwords(u.kind) + ", and its name says " +
                                           kindwords(named));
      layout.unit = u.unit;
      f.scaledcolumn = u.exponent != 0 ? layout.distance : -1;
      f.scaleexponent = u.exponent;
      return true;
    }
    return refuse(layout.distance, "its unit '" + shown(fc->unit) +
                                       "' is not one the program knows: give " + kindwords(named));
  }
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
