// The rules every face of a star shares: distance conversions, structure codes and the structure
// rule for an index written as text, luminosity class codes and the giants' table choice, the
// chemistry presets, fit modes and ranges, and how a message quotes a value.
#include <cmath>

#include "describe/describe.h"
#include "numbers/numbers.h"
#include "physics/physics.h"
#include "spectral/spectral.h"
#include "state/state.h"

namespace quelmar {

distances fromlightyears(double ly) {
  distances dist;
  dist.ly = ly;
  dist.pc = ly / lyperpc;
  dist.dmeters = ly * scale;
  double parallax = au / (ly * scale);
  parallax = degperrad * parallax;
  dist.parallax = parallax * 60 * 60;
  return dist;
}

distances fromparsecs(double pc) {
  distances dist;
  dist.pc = pc;
  dist.ly = lyperpc * pc;
  dist.dmeters = scale * dist.ly;
  double parallax = au / (dist.ly * scale);
  parallax = parallax * degperrad;
  dist.parallax = parallax * 60 * 60;
  return dist;
}

distances fromparallax(double arcseconds) {
  distances dist;
  dist.parallax = arcseconds;
  double parallax = arcseconds / 3600;  // degrees
  parallax = radperdeg * parallax;      // radians
  dist.dmeters = au / parallax;
  dist.ly = dist.dmeters / scale;
  dist.pc = dist.ly / lyperpc;
  return dist;
}

distances fromastrounits(double astrounits) {
  distances dist;
  dist.dmeters = astrounits * au;
  double parallax = au / dist.dmeters;
  parallax = parallax * degperrad;
  dist.parallax = parallax * 3600;
  dist.ly = dist.dmeters / scale;
  dist.pc = dist.ly / lyperpc;
  return dist;
}

distances distancein(distanceunit unit, double value) {
  switch (unit) {
    case distanceunit::parsecs:
      return fromparsecs(value);
    case distanceunit::parallax:
      return fromparallax(value);
    case distanceunit::parallaxmas:
      return fromparallax(value / 1000);
    case distanceunit::au:
      return fromastrounits(value);
    default:
      return fromlightyears(value);
  }
}

const char* unitname(distanceunit unit) {
  switch (unit) {
    case distanceunit::parsecs:
      return "parsecs";
    case distanceunit::parallax:
      return "parallax";
    case distanceunit::parallaxmas:
      return "parallax in mas";
    case distanceunit::au:
      return "au";
    default:
      return "light-years";
  }
}

bool usabledistance(double typed, const distances& dist) {
  return typed > 0 && std::isfinite(dist.ly) && dist.ly > 0;
}

short structurecode(double n) {
  if (n == 3) return 0;
  if (n == 1.5) return 1;
  if (n == 3.5) return 2;
  return -1;
}

bool structurecodeaccepted(int code) {
  return code >= 0 && code <= 2;
}

bool structurewritten(std::string_view text, double& n) {
  double value = 0;
  if (!decimalnumber(text, value) || structurecode(value) < 0) return false;
  n = value;
  return true;
}

const char structureindices[] = "3, 1.5 or 3.5";

short menuclasscode(int choice) {
  static constexpr short codes[8] = {
      supergiantclass, brightgiantclass, giantclass,      subgiantclass,
      zamsclass,       subdwarfclass,    whitedwarfclass, dwarfclass,
  };
  return choice >= 1 && choice <= 8 ? codes[choice - 1] : 0;
}

bool subtypeaccepted(double subtype) {
  return subtype >= 0.0 && subtype <= 10.0;
}

surfacetemperature surfacetemperatureof(char letter, double subtype, short classcode) {
  const double kelvin = templookup2(letter, subtype, classcode);
  // Only an exact 0 means that the giants' table has no value for the type.
  if (kelvin == 0) return {templookup2(letter, subtype, dwarfclass), true};
  return {kelvin, false};
}

const chemistrypreset* presetnamed(std::string_view name) {
  for (const chemistrypreset& p : chemistrypresets) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

std::string presetnames() {
  std::string names;
  for (int j = 0; j < presetcount; ++j)
    names += std::string(j == 0 ? "" : " or ") + "\"" + chemistrypresets[j].name + "\"";
  return names;
}

composition presetcomposition(const chemistrypreset& p) {
  composition c;
  c.x = p.x;
  c.y = p.y;
  c.z = p.z;
  c.mu = mixturemu(p.x, p.y, p.z, 0);
  c.xcno = xcno;
  return c;
}

double mixturemu(double x, double y, double z, short varymu) {
  return molecularweight(x, y, z, zcoefficient(varymu));
}

short fitmodenamed(std::string_view name) {
  if (name == "metals") return 1;
  if (name == "iron") return 2;
  if (name == "U-238") return 3;
  return 0;
}

short fitabuncode(short varymu) {
  return static_cast<short>(varymu + 3);
}

bool fitzaccepted(double z) {
  return z < 1.0;
}

composition fitstart(double z, short varymu) {
  composition c;
  c.z = z;
  c.y = fitstarthelium;
  c.x = 1 - c.z - fitstarthelium;
  c.mu = mixturemu(c.x, c.y, c.z, varymu);
  c.xcno = xcno;
  return c;
}

bool customxaccepted(double x) {
  return x >= 0 && x <= 1;
}

bool customzaccepted(double z) {
  return z >= 0 && z <= 1;
}

bool customcnoaccepted(double cno, double z) {
  return !(cno > z);
}

std::string excerpt(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character begins at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == quotedlimit) return std::string(text.substr(0, i)) + "...";
    ++characters;
  }
  return std::string(text);
}

}  // namespace quelmar
