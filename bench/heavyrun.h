// The heaviest run the entry dialogue allows, set up in the globals as the dialogue leaves it:
// three n = 3 models with chemistry choices 4, 5 and 6 (the molecular weight fitted with Z as
// metals, iron and uranium-238, Z = 0.02), which costs 60 fusion integrations and 63 beta scans.
#pragma once

#include <cstdio>
#include <cstring>

#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {

inline void enterheavyrun() {
  resetstate();
  initpolytrope();  // the dialogue refills the tables at the start of every run
  const struct {
    const char* name;
    double lightyears, magnitude, temperature;
    char letter;
    double subtype;
    short choice;
    double coefficient;
  } models[3] = {
      {"Sun", 32.6, 4.83, 5770, 'G', 2, 4, 0.5},
      {"Sirius", 8.6, -1.46, 9940, 'A', 1, 5, 0.48214},
      {"Vega", 25.0, 0.03, 9600, 'A', 0, 6, 0.391},
  };
  for (int j = 0; j < 3; ++j) {
    const auto& m = models[j];
    lightyears[j] = m.lightyears, visualmag[j] = m.magnitude, surfacetemp[j] = m.temperature;
    sp[j].spectcode = m.letter, sp[j].spectnumber = m.subtype, sp[j].classification = 2;
    sp[j].surftemp = m.temperature;
    std::snprintf(sp[j].starname, sizeof sp[j].starname, "%s", m.name);
    starform[j] = 0;
    abuncode[j] = m.choice;
    varymu[j] = static_cast<short>(m.choice - 3);
    chemz[j] = 0.02, chemy[j] = 0.001, chemx[j] = 1 - chemz[j] - 0.001;
    chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], m.coefficient);
    real_xcno[j] = xcno;
  }
  msmodels = 3;
}

}  // namespace quelmar
