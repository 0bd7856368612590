// The spectral temperature table and the lookups with interpolation between subtypes.
#include "spectral/spectral.h"

#include <cmath>

#include "state/state.h"

namespace quelmar {

namespace {

// Giants (class III); 0 marks a type the giants' table does not define.
constexpr double gianttemps[7][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                   // O
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                   // B
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                   // A
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                   // F
    {0, 0, 0, 0, 0, 5010, 4963.33, 4916.66, 4870, 4820, 4770},           // G
    {4720, 4580, 4460, 4210, 4010, 3780, 3760, 3740, 3720, 3700, 3680},  // K
    {3660, 3600, 3500, 3300, 3100, 2950, 2800, 2650, 2500, 2350, 2200},  // M
};

// The main sequence and every class other than giants.
constexpr double dwarftemps[7][11] = {
    {38000, 38000, 38000, 38000, 38000, 38000, 38000, 38000, 35000, 35000, 31900},   // O
    {30000, 24200, 22100, 18800, 17600, 16400, 15400, 14500, 13400, 12400, 11600},   // B
    {10800, 10265, 9730, 9360, 8990, 8620, 8405, 8190, 7952.5, 7715, 7477.5},        // A
    {7240, 7105, 6930, 6800, 6670, 6540, 6426.66, 6313.33, 6200, 6060, 5990},        // F
    {5920, 5850, 5780, 5723.33, 5666.66, 5610, 5570, 5530, 5490, 5440, 5390},        // G
    {5340, 5060, 4780, 4706, 4632, 4558, 4484, 4410, 4287.5, 4165, 4042.5},          // K
    {3920, 3680, 3500, 3360, 3230, 3120, 2966.66, 2813.33, 2660, 2506.67, 2353.34},  // M
};

int letterrow(char spect) {
  switch (spect) {
    case 'O':
      return 0;
    case 'B':
      return 1;
    case 'A':
      return 2;
    case 'F':
      return 3;
    case 'G':
      return 4;
    case 'K':
      return 5;
    default:
      return 6;  // M; the dialogue accepts no other letter
  }
}

}  // namespace

double templookup(char spect, int spectnum, int spectclass) {
  if (spect == 'V') return suntemperature;  // the calibration letter V: the Sun
  const double(&table)[7][11] = spectclass == 1 ? gianttemps : dwarftemps;
  return table[letterrow(spect)][spectnum];
}

double templookup2(char spect, double dspectnum, int spectclass) {
  for (int n = 0; n <= 10; ++n) {
    if (dspectnum == n) return templookup(spect, n, spectclass);
  }
  int n = 0;
  while (n < 9 && !(dspectnum < n + 1))
    ++n;
  const double hightemp = templookup(spect, n, spectclass);
  const double lowtemp = templookup(spect, n + 1, spectclass);
  return lowtemp + (hightemp - lowtemp) * ((n + 1) - dspectnum);
}

temperaturetype typeoftemperature(double kelvin, int spectclass) {
  static constexpr char letters[] = "OBAFGKM";
  temperaturetype best = {'O', 0, templookup2('O', 0, spectclass)};
  double bestgap = -1;
  for (const char* l = letters; *l != '\0'; ++l) {
    for (int tenths = 0; tenths <= 100; ++tenths) {
      const double subtype = tenths / 10.0;
      // The giants' table serves only between two subtypes it defines; elsewhere its 0 would
      // be interpolated into a temperature no type of it has.
      const int below = tenths / 10, above = (tenths + 9) / 10;
      const bool defined =
          spectclass != 1 || (templookup(*l, below, 1) != 0 && templookup(*l, above, 1) != 0);
      const double t = templookup2(*l, subtype, defined ? spectclass : 2);
      const double gap = std::fabs(t - kelvin);
      if (bestgap < 0 || gap < bestgap) {
        best = {*l, subtype, t};
        bestgap = gap;
      }
    }
  }
  return best;
}

}  // namespace quelmar
