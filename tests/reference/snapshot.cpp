// Every field of the run record, listed once, for the comparisons.
#include "reference/snapshot.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace quelmar {

namespace {

// Walks two records side by side and keeps the name of the first field that differs.
class comparer {
 public:
  bool done() const { return !first_.empty(); }
  const std::string& first() const { return first_; }

  // One scalar field (a number, a flag, a code or a character).
  template <class T>
  void field(const char* name, const T& a, const T& b) {
    static_assert(std::is_scalar<T>::value, "fields are compared as scalars");
    if (!done() && std::memcmp(&a, &b, sizeof a) != 0) first_ = prefix_ + name;
  }

  // A field found to differ by a comparison of its own.
  void differs(const char* name) {
    if (!done()) first_ = prefix_ + name;
  }

  // An array of scalars, element by element.
  template <class T, std::size_t n>
  void field(const char* name, const T (&a)[n], const T (&b)[n]) {
    for (std::size_t i = 0; i < n && !done(); ++i)
      field((std::string(name) + "[" + std::to_string(i) + "]").c_str(), a[i], b[i]);
  }

  // A nested record: its fields are named under name.
  template <class T>
  void record(const std::string& name, const T& a, const T& b) {
    if (done()) return;
    const std::string outer = prefix_;
    prefix_ = outer + name + ".";
    compare(*this, a, b);
    prefix_ = outer;
  }

 private:
  std::string prefix_;
  std::string first_;
};

#define FIELD(f) c.field(#f, a.f, b.f)

void compare(comparer& c, const spectral& a, const spectral& b) {
  FIELD(spectcode);
  FIELD(spectnumber);
  FIELD(classification);
  FIELD(surftemp);
  // The name as a string: bytes after its terminating zero are not part of it.
  if (std::strncmp(a.starname, b.starname, namesize) != 0) c.differs("starname");
}

void compare(comparer& c, const composition& a, const composition& b) {
  FIELD(x);
  FIELD(y);
  FIELD(z);
  FIELD(mu);
  FIELD(xcno);
}

void compare(comparer& c, const description& a, const description& b) {
  c.record("sp", a.sp, b.sp);
  FIELD(lightyears);
  FIELD(visualmag);
  FIELD(surfacetemp);
  FIELD(starform);
  FIELD(abuncode);
  FIELD(varymu);
  c.record("chem", a.chem, b.chem);
}

void compare(comparer& c, const luminositymassradius& a, const luminositymassradius& b) {
  FIELD(bolo);
  FIELD(rpc);
  FIELD(rawabsmag);
  FIELD(bcabsmag);
  FIELD(bclratio);
  FIELD(rawlratio);
  FIELD(m3bc);
  FIELD(m3raw);
  FIELD(m4bc);
  FIELD(m4raw);
  FIELD(bcmratiobest);
  FIELD(rawmratiobest);
  FIELD(bcrratio);
  FIELD(rawrratio);
  FIELD(lifetime);
  FIELD(xrstar);
  FIELD(xmstar);
}

void compare(comparer& c, const centralconditions& a, const centralconditions& b) {
  FIELD(eddington);
  FIELD(avgdensity);
  FIELD(densitycentral);
  FIELD(pressurecentral);
  FIELD(fbeta);
  FIELD(beta);
  FIELD(radiationfraction);
  FIELD(pgas);
  FIELD(pradiation);
  FIELD(pratio);
  FIELD(tcasentered);
  FIELD(centradpress);
  FIELD(omega);
}

void compare(comparer& c, const fusionluminosities& a, const fusionluminosities& b) {
  FIELD(phillips);
  FIELD(cno);
  FIELD(helium);
  FIELD(schwarz);
  FIELD(unchiu);
  FIELD(chiu);
  FIELD(clayton);
}

void compare(comparer& c, const luminosityprofile& a, const luminosityprofile& b) {
  FIELD(chiulum);
  FIELD(radequilum);
  FIELD(conduclum);
  FIELD(conveclum);
}

void compare(comparer& c, const molecularweightfit& a, const molecularweightfit& b) {
  FIELD(fitted);
  FIELD(besttrial);
  FIELD(deltax);
  FIELD(leasterror);
}

void compare(comparer& c, const distanceunits& a, const distanceunits& b) {
  FIELD(pc);
  FIELD(dmeters);
  FIELD(parallax);
}

void compare(comparer& c, const lifetimes& a, const lifetimes& b) {
  FIELD(schwarz);
  FIELD(zombeck);
  FIELD(brask);
}

void compare(comparer& c, const tablerow& a, const tablerow& b) {
  FIELD(r);
  FIELD(fraction);
  FIELD(ro);
  FIELD(t);
  FIELD(p);
  FIELD(degencode);
  FIELD(burning);
}

void compare(comparer& c, const uniformcore& a, const uniformcore& b) {
  FIELD(winner);
  FIELD(fails);
  FIELD(ratio);
  FIELD(radius);
  FIELD(temperature);
  FIELD(pressure);
  FIELD(density);
}

void compare(comparer& c, const exponentialcore& a, const exponentialcore& b) {
  FIELD(ratio);
  FIELD(scale);
  FIELD(scalersun);
  FIELD(density);
  FIELD(temperature);
  FIELD(pressure);
}

void compare(comparer& c, const diagnosis& a, const diagnosis& b) {
  FIELD(code);
  FIELD(degenrelativistic);
  FIELD(underluminous);
  FIELD(exactfit);
  FIELD(deltastar);
  FIELD(observedtochiu);
  FIELD(maxlum);
  FIELD(minlum);
  FIELD(linecount);
  for (int i = 0; i < a.linecount && i < diagnosislines; ++i)
    if (std::strcmp(a.lines[i], b.lines[i]) != 0) c.differs("lines");
}

void compare(comparer& c, const luminosityratios& a, const luminosityratios& b) {
  FIELD(maxlum);
  FIELD(minlum);
  FIELD(clayton);
  FIELD(chiu);
  FIELD(unchiu);
  FIELD(schwarz);
  FIELD(phillips);
  FIELD(cno);
  FIELD(helium);
}

void compare(comparer& c, const lightcurvepoint& a, const lightcurvepoint& b) {
  FIELD(day);
  FIELD(luminosity);
  FIELD(magnitude);
  FIELD(brighterthanmoon);
}

void compare(comparer& c, const supernovaassessment& a, const supernovaassessment& b) {
  FIELD(classlikelihood);
  FIELD(likelihoodsoon);
  FIELD(maxage);
  FIELD(peryear);
  FIELD(percentury);
  FIELD(observedtochiu);
  FIELD(observedtocno);
  c.record("core", a.core, b.core);
  FIELD(blastpressure);
  FIELD(slowarrival);
  FIELD(fastarrival);
  FIELD(initialmagnitude);
  FIELD(temperaturechange);
  FIELD(temperaturechangef);
  FIELD(events);
  FIELD(energyergs);
  FIELD(energyjoules);
  for (int i = 0; i < lightcurverows; ++i)
    c.record("lightcurve[" + std::to_string(i) + "]", a.lightcurve[i], b.lightcurve[i]);
}

void compare(comparer& c, const novamagnitudes& a, const novamagnitudes& b) {
  FIELD(classicalnova);
  FIELD(supernova);
  FIELD(brightestnova);
}

void compare(comparer& c, const model& a, const model& b) {
  c.record("in", a.in, b.in);
  c.record("lmr", a.lmr, b.lmr);
  c.record("central", a.central, b.central);
  c.record("chem", a.chem, b.chem);
  FIELD(tcfinal);
  FIELD(fbeta);
  FIELD(beta);
  c.record("fusion", a.fusion, b.fusion);
  FIELD(densityunderestimated);
  c.record("profile", a.profile, b.profile);
  c.record("fit", a.fit, b.fit);
  c.record("distance", a.distance, b.distance);
  FIELD(lamda);
  FIELD(centradpress);
  FIELD(centradratio);
  c.record("life", a.life, b.life);
  FIELD(rows);
  FIELD(partitionrows);
  for (int i = 0; i < profilerows; ++i)
    c.record("table[" + std::to_string(i) + "]", a.table[i], b.table[i]);
  c.record("core", a.core, b.core);
  c.record("diag", a.diag, b.diag);
  c.record("ratios", a.ratios, b.ratios);
  FIELD(progenitor);
  c.record("supernova", a.supernova, b.supernova);
  c.record("nova", a.nova, b.nova);
}

void compare(comparer& c, const run& a, const run& b) {
  FIELD(count);
  for (int j = 0; j < nmodels; ++j)
    c.record("models[" + std::to_string(j) + "]", a.models[j], b.models[j]);
}

#undef FIELD

// The comparison of two whole records of any of the kinds above.
template <class T>
std::string differenceof(const T& a, const T& b) {
  comparer c;
  compare(c, a, b);
  return c.first();
}

}  // namespace

std::string firstdifference(const run& a, const run& b) {
  return differenceof(a, b);
}
std::string firstdifference(const model& a, const model& b) {
  return differenceof(a, b);
}
std::string firstdifference(const centralconditions& a, const centralconditions& b) {
  return differenceof(a, b);
}
std::string firstdifference(const fusionluminosities& a, const fusionluminosities& b) {
  return differenceof(a, b);
}
std::string firstdifference(const luminosityprofile& a, const luminosityprofile& b) {
  return differenceof(a, b);
}

}  // namespace quelmar
