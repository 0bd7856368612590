// describestar: a star given as data checked field by field by the dialogue's rules, and its
// description built by the dialogue's conversions, table lookups and molecular weights.
#include "describe/describe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "spectral/spectral.h"
#include "state/state.h"

namespace quelmar {

namespace {

std::string inquotes(std::string_view text) {
  return "\"" + excerpt(text) + "\"";
}

// The length of the UTF-8 sequence that starts at byte i of text, or 0 when none does.
std::size_t utf8length(std::string_view text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  unsigned int least = 0;  // the smallest code point of a sequence this long
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, least = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  unsigned int cp = lead & (0xFFu >> (n + 1));
  for (std::size_t j = 1; j < n; ++j) {
    const unsigned char b = static_cast<unsigned char>(text[i + j]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// The characters of text: its bytes that are not UTF-8 continuation bytes.
std::size_t utf8characters(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text)
    n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

bool validutf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void checkname(const starfields& f, description& d, std::vector<refusal>& refusals) {
  const std::string& value = f.name;
  if (value.empty()) {
    refusals.push_back({"name", "name is empty"});
    return;
  }
  if (!validutf8(value)) {
    refusals.push_back({"name", "name is not valid UTF-8 text"});
    return;
  }
  for (const char ch : value) {
    if ((ch == ' ' || ch == '\t') && !f.nameblanks) {
      std::string word = excerpt(value);
      std::replace(word.begin(), word.end(), ' ', '_');
      std::replace(word.begin(), word.end(), '\t', '_');
      refusals.push_back({"name", "name " + inquotes(value) +
                                      " is more than one word: use underscores, as in \"" + word +
                                      "\""});
      return;
    }
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      refusals.push_back({"name", "name has a control character"});
      return;
    }
  }
  if (value.size() >= sizeof d.sp.starname) {
    refusals.push_back({"name", "name " + inquotes(value) + " is longer than 49 bytes"});
    return;
  }
  std::memcpy(d.sp.starname, value.c_str(), value.size() + 1);
}

void checkdistance(const starfields& f, description& d, std::vector<refusal>& refusals) {
  if (!f.hasdistance) {
    refusals.push_back({"distance", "distance is missing"});
    return;
  }
  const distances dist = distancein(f.unit, f.distance);
  if (!usabledistance(f.distance, dist)) {
    refusals.push_back({"distance", std::string("distance in ") + unitname(f.unit) +
                                        " must be greater than 0 and give a finite distance in "
                                        "light-years"});
    return;
  }
  d.lightyears = dist.ly;
}

void checkmagnitude(const starfields& f, description& d, std::vector<refusal>& refusals) {
  if (!f.hasmagnitude) {
    refusals.push_back({"magnitude", "magnitude is missing"});
    return;
  }
  // The dialogue asks again for a magnitude that is not finite.
  if (!std::isfinite(f.magnitude)) {
    refusals.push_back({"magnitude", "magnitude must be a finite number"});
    return;
  }
  d.extinction = {};
  if (!f.hasextinction) {
    d.visualmag = f.magnitude;
    return;
  }
  if (f.extinctionfrom == extinctionsource::ebv && !(std::isfinite(f.rv) && f.rv > 0)) {
    refusals.push_back({"extinction", "R_V = A_V / E(B-V) must be a positive number"});
    return;
  }
  const double av = extinctionof(f.extinctionfrom, f.extinction, f.rv);
  if (!(std::isfinite(av) && av >= 0)) {
    refusals.push_back({"extinction", "extinction A_V must be a finite number, 0 or more"});
    return;
  }
  // The light the dust took away is given back before the absolute magnitude is formed.
  d.visualmag = f.magnitude - av;
  d.extinction.from = f.extinctionfrom;
  d.extinction.observedmag = f.magnitude;
  d.extinction.av = av;
  d.extinction.given = f.extinction;
  d.extinction.ratio = f.extinctionfrom == extinctionsource::ebv  ? f.rv
                       : f.extinctionfrom == extinctionsource::ag ? gaiaagperav
                                                                  : 1.0;
}

void checkstructure(const starfields& f, description& d, std::vector<refusal>& refusals) {
  const short code = structurecode(f.structure);
  if (code < 0) {
    refusals.push_back(
        {"structure", std::string("structure is the polytrope index ") + structureindices});
    return;
  }
  d.starform = code;
}

// A star given by its surface temperature: the computation takes the temperature as given, and
// the letter and subtype the report prints are the nearest type of the class's table.
void checktemperature(const starfields& f, starreading& r) {
  r.type = {};
  if (!(std::isfinite(f.temperature) && f.temperature > 0)) {
    r.refusals.push_back({"temperature",
                          "surface temperature must be a finite number of kelvin "
                          "greater than 0"});
    return;
  }
  const temperaturetype t = typeoftemperature(f.temperature, f.temperatureclass);
  const bool giant = f.temperatureclass == giantclass;
  r.type.ok = true;
  r.type.letter = t.letter;
  r.type.subtype = t.subtype;
  r.type.classcode = giant ? giantclass : dwarfclass;
  r.type.classname = giant ? "III" : "V";
  r.type.note = "from temperature";
  r.type.subtypeends[0] = r.type.subtypeends[1] = t.subtype;
  r.type.otherclasscode = r.type.classcode;
  description& d = r.in;
  d.sp.spectcode = t.letter;
  d.sp.spectnumber = t.subtype;
  d.sp.classification = r.type.classcode;
  d.sp.surftemp = t.tablekelvin;
  d.surfacetemp = f.temperature;
}

void checktype(const starfields& f, starreading& r) {
  if (f.hastemperature) {
    checktemperature(f, r);
    return;
  }
  if (!f.hastype) {
    r.type = {};
    r.refusals.push_back({"type", "type is missing"});
    return;
  }
  // A type is a few characters; a longer text is refused before it is read, so that no message
  // quotes more of it than excerpt does.
  if (utf8characters(f.type) > quotedlimit) {
    r.type = {};
    r.refusals.push_back({"type", "spectral type " + inquotes(f.type) + " is longer than " +
                                      std::to_string(quotedlimit) +
                                      " characters, which no spectral type is"});
    return;
  }
  r.type = readmktype(f.type);
  if (!r.type.ok) {
    r.refusals.push_back({"type", "spectral type " + inquotes(f.type) + ": " + r.type.reason});
    return;
  }
  description& d = r.in;
  d.sp.spectcode = r.type.letter;
  d.sp.spectnumber = r.type.subtype;
  d.sp.classification = r.type.classcode;
  const surfacetemperature t =
      surfacetemperatureof(r.type.letter, r.type.subtype, r.type.classcode);
  d.sp.surftemp = t.kelvin;
  d.surfacetemp = t.kelvin;
}

// The list of fit modes for messages.
const char fitnames[] = "\"metals\", \"iron\" or \"U-238\"";

void checkchemistry(const starfields& f, description& d, std::vector<refusal>& refusals) {
  if (f.chemistry == chemistrykind::preset) {
    const chemistrypreset* p = presetnamed(f.preset);
    if (p == nullptr) {
      refusals.push_back({"chemistry", "unknown chemistry " + inquotes(f.preset) +
                                           ": a preset is " + presetnames()});
      return;
    }
    d.abuncode = p->abuncode;
    d.varymu = 0;
    d.chem = presetcomposition(*p);
    return;
  }
  if (f.chemistry == chemistrykind::fit) {
    const short varymu = fitmodenamed(f.fit);
    bool ok = true;
    if (varymu == 0) {
      refusals.push_back(
          {"chemistry.fit", "unknown fit " + inquotes(f.fit) + ": Z counts as " + fitnames});
      ok = false;
    }
    // The dialogue takes any Z below 1; a negative fraction of heavy elements is no matter at
    // all, so a star given as data is refused it.
    if (!(f.z >= 0 && fitzaccepted(f.z))) {
      refusals.push_back({"chemistry.Z", "Z must be at least 0 and less than 1"});
      ok = false;
    }
    if (!ok) return;
    d.abuncode = fitabuncode(varymu);
    d.varymu = varymu;
    d.chem = fitstart(f.z, varymu);
    return;
  }
  // A custom mixture, asked in the dialogue's order: X, then Y (giving Z), then the CNO
  // fraction; a fault stops the questions after it, whose ranges depend on it. Negative Y and
  // CNO fractions, which the dialogue does not test, are refused.
  if (!customxaccepted(f.x)) {
    refusals.push_back({"chemistry.X", "X must be in the range 0 through 1"});
    return;
  }
  const double z = 1 - f.x - f.y;
  if (!(f.y >= 0 && customzaccepted(z))) {
    refusals.push_back({"chemistry.Y",
                        "Y must be at least 0 and at most 1 - X, so that Z = 1 - X - Y is in "
                        "the range 0 through 1"});
    return;
  }
  if (!(f.cno >= 0) || !customcnoaccepted(f.cno, z)) {
    refusals.push_back({"chemistry.CNO", "CNO must be at least 0 and at most Z = 1 - X - Y"});
    return;
  }
  d.abuncode = customabuncode;
  d.varymu = 0;
  d.chem.x = f.x;
  d.chem.y = f.y;
  d.chem.z = z;
  d.chem.mu = mixturemu(f.x, f.y, z, 0);
  d.chem.xcno = f.cno;
}

}  // namespace

double extinctionof(extinctionsource from, double given, double rv) {
  switch (from) {
    case extinctionsource::ebv:
      return rv * given;
    case extinctionsource::ag:
      return given / gaiaagperav;
    case extinctionsource::none:
    case extinctionsource::av:
      break;
  }
  return given;
}

starreading describestar(const starfields& f) {
  starreading r;
  r.in = {};
  checkname(f, r.in, r.refusals);
  checkdistance(f, r.in, r.refusals);
  checkmagnitude(f, r.in, r.refusals);
  checktype(f, r);
  checkstructure(f, r.in, r.refusals);
  checkchemistry(f, r.in, r.refusals);
  return r;
}

}  // namespace quelmar
