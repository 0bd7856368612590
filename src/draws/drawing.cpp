// One draw of a star: its values from the star's stream, and its model from the description
// the one builder makes of the star with those values.
#include <algorithm>
#include <cmath>

#include "draws/distanceprior.h"
#include "draws/draws.h"
#include "runs/runs.h"

namespace quelmar {

namespace {

bool isparallax(distanceunit u) {
  return u == distanceunit::parallax || u == distanceunit::parallaxmas;
}

// A parallax in unit u in arc-seconds, as distancein reads it.
double arcseconds(distanceunit u, double value) {
  return u == distanceunit::parallaxmas ? value / 1000 : value;
}

// The blocks of a draw (draws.h).
constexpr std::uint32_t typeblock = 1;
constexpr std::uint32_t spreadblock = 2;
constexpr std::uint32_t extinctionblock = 3;

philoxwords block(const preparedstar& p, std::uint64_t i, std::uint32_t which) {
  return philox4x32({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i >> 32), which, 0},
                    p.key);
}

// A value and its error: the value itself when the error is 0, so that an exact value stays
// the same double whatever the deviate.
double drawn(double value, double error, double deviate) {
  return error == 0 ? value : value + error * deviate;
}

}  // namespace

std::string drawsettingsproblem(const drawsettings& s) {
  if (s.draws < 1 || s.draws > mostdraws)
    return "the draws of a star must be 1 to " + std::to_string(mostdraws);
  for (const double p : s.percentiles) {
    if (!(p >= 0 && p <= 100)) return "a percentile must be a number from 0 to 100";
  }
  if (s.percentiles.empty()) return "at least one percentile is needed";
  if (!(s.edsdlength > 0 && std::isfinite(s.edsdlength)))
    return "the length scale of the EDSD prior must be a positive number of kpc";
  return "";
}

std::string drawinputproblem(const drawinput& in) {
  const auto bad = [](double e) { return !(e >= 0 && std::isfinite(e)); };
  if (bad(in.distanceerror))
    return std::string("the error of the ") + (isparallax(in.star.unit) ? "parallax" : "distance") +
           " must be a number at least 0";
  if (bad(in.magnitudeerror)) return "the error of the magnitude must be a number at least 0";
  if (bad(in.subtypeerror)) return "the subtype error must be a number at least 0";
  if (bad(in.extinctionerror)) return "the error of the extinction must be a number at least 0";
  return "";
}

bool preparestar(const drawinput& in, const drawsettings& s, preparedstar& out) {
  out.input = in;
  out.nominal = describestar(in.star);
  if (!out.nominal.refusals.empty()) return false;
  out.key = starkey(s.seed, in.star, out.nominal.in);
  out.parallax = isparallax(in.star.unit);
  out.edsd = out.parallax && s.prior == distanceprior::edsd && in.distanceerror > 0;
  const mktype& t = out.nominal.type;
  out.subtypelow = std::min(t.subtypeends[0], t.subtypeends[1]);
  out.subtypehigh = std::max(t.subtypeends[0], t.subtypeends[1]);
  out.classcodes[0] = t.classcode;
  out.classcodes[1] = t.otherclasscode;
  // A star given by its surface temperature has no type read from a type (its letter and
  // subtype are the temperature table's inverse): the temperature given holds in every draw, and
  // neither a range nor the spread W applies to it.
  out.typedrawn =
      !in.star.hastemperature && (out.subtypelow != out.subtypehigh ||
                                  out.classcodes[0] != out.classcodes[1] || in.subtypeerror > 0);
  if (out.edsd) {
    edsdgrid(arcseconds(in.star.unit, in.star.distance), arcseconds(in.star.unit, in.distanceerror),
             s.edsdlength * 1000, out.gridparsecs, out.gridcumulative);
  } else {
    out.gridparsecs.clear();
    out.gridcumulative.clear();
  }
  return true;
}

const char* drawreasonname(drawreason r) {
  switch (r) {
    case drawreason::modelled:
      return "modelled";
    case drawreason::parallax:
      return "parallax";
    case drawreason::distance:
      return "distance";
    case drawreason::subtype:
      return "subtype";
    case drawreason::refused:
      break;
  }
  return "refused";
}

const char* drawreasontext(drawreason r) {
  switch (r) {
    case drawreason::modelled:
      return "modelled";
    case drawreason::parallax:
      return "parallax at or below 0";
    case drawreason::distance:
      return "distance at or below 0, or not finite in light-years";
    case drawreason::subtype:
      return "subtype outside 0 to 10 of its letter";
    case drawreason::refused:
      break;
  }
  return "refused by the description builder for another reason";
}

drawnvalues drawvalues(const preparedstar& p, std::uint64_t i) {
  const drawinput& in = p.input;
  const std::array<double, 2> z = normalpair(p.key, i);
  drawnvalues v;
  v.unit = in.star.unit;
  v.distance = drawn(in.star.distance, in.distanceerror, z[0]);
  v.magnitude = drawn(in.star.magnitude, in.magnitudeerror, z[1]);
  v.extinction = in.star.extinction;
  if (in.star.hasextinction && in.extinctionerror != 0) {
    // Dust cannot brighten a star: a draw below 0 is the star without dust, as a measured 0 is.
    const double e =
        drawn(in.star.extinction, in.extinctionerror, normalpairin(p.key, i, extinctionblock)[0]);
    v.extinction = e < 0 ? 0.0 : e;
  }
  v.subtype = p.nominal.type.subtype;
  v.classcode = p.nominal.type.classcode;
  const double w = in.subtypeerror;
  const philoxwords spread =
      p.edsd || (p.typedrawn && w > 0) ? block(p, i, spreadblock) : philoxwords{};
  if (p.edsd) {
    v.unit = distanceunit::parsecs;
    v.distance = edsddistance(p.gridparsecs, p.gridcumulative, unitdouble(spread[2], spread[3]));
  }
  if (!p.typedrawn) return v;
  const philoxwords type = block(p, i, typeblock);
  double subtype = p.subtypelow;
  if (p.subtypehigh != p.subtypelow)
    subtype = p.subtypelow + unitdouble(type[0], type[1]) * (p.subtypehigh - p.subtypelow);
  if (p.classcodes[1] != p.classcodes[0])
    v.classcode = unitdouble(type[2], type[3]) < 0.5 ? p.classcodes[0] : p.classcodes[1];
  // The spread is uniform over the part of ±W that keeps the subtype in 0 .. 10 of its
  // letter; a subtype already outside (a range into the next letter) is left as drawn.
  if (w > 0 && subtype >= 0 && subtype <= 10) {
    const double from = std::max(-w, -subtype);
    const double to = std::min(w, 10 - subtype);
    subtype += from + unitdouble(spread[0], spread[1]) * (to - from);
    subtype = std::min(std::max(subtype, 0.0), 10.0);
  }
  v.subtype = subtype;
  return v;
}

drawreason modeldraw(const preparedstar& p, std::uint64_t i, starfields& fields, run& r) {
  const drawnvalues v = drawvalues(p, i);
  if (!(v.distance > 0)) return p.parallax && !p.edsd ? drawreason::parallax : drawreason::distance;
  if (p.typedrawn && !subtypeaccepted(v.subtype)) return drawreason::subtype;
  fields = p.input.star;
  fields.distance = v.distance;
  fields.unit = v.unit;
  fields.magnitude = v.magnitude;
  fields.extinction = v.extinction;
  starreading reading = describestar(fields);
  if (!reading.refusals.empty())
    return reading.refusals.front().field == "distance" ? drawreason::distance
                                                        : drawreason::refused;
  if (p.typedrawn) {
    description& d = reading.in;
    d.sp.spectnumber = v.subtype;
    d.sp.classification = v.classcode;
    const surfacetemperature t = surfacetemperatureof(d.sp.spectcode, v.subtype, v.classcode);
    d.sp.surftemp = t.kelvin;
    d.surfacetemp = t.kelvin;
  }
  computestarheadline(r, reading.in);
  return drawreason::modelled;
}

}  // namespace quelmar
