// The distance menu of a model: light-years, parsecs, parallax or AU, each shown in the other
// units; only the distance in light-years is kept.
#include <cmath>

#include "console/console.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

namespace {

const double lyperpc = 3.26;                    // light-years per parsec
const double degperrad = 57.295827908797776;    // 180 / 3.14159
const double radperdeg = 0.017453277777777776;  // 3.14159 / 180

// A distance the later computation can use: finite and positive, light-years.
bool usable(double ly) {
  return std::isfinite(ly) && ly > 0;
}

// Menu choice 1..5 of model i. False at end of input.
bool askunit(int i, short& select) {
  for (;;) {
    say("\nDISTANCE ENTRY - model=%d.\n", i);
    say("Enter 1 to enter distance in light-years,\n");
    say("      2 to enter distance in parsecs,\n");
    say("      3 to enter distance as parallax in arc-seconds,\n");
    say("      4 to enter distance in AU.\n");
    if (i == 0) {
      say("      5 to stop model parameter entry & PROCESS MODELS: ");
    } else if (i == 1) {
      say("      5 to stop model parameter entry & PROCESS MODEL 0: ");
    } else {
      say("      5 to stop model parameter entry & PROCESS MODELS 0-%d: ", i - 1);
    }
    if (!readchoice(select)) return false;
    say("\nEntered %s.\n", value);
    if (select >= 1 && select <= 5) return true;
    say("Entry out of range. Try again.\n");
  }
}

bool asklightyears(int i) {
  double ly;
  for (;;) {
    say("Enter floating-point distance in light-years: ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    ly = d;
    if (ly > 0) break;
    say("ly = %s is an illegal value. Try again.\n", value);
  }
  lightyears[i] = ly;
  say("\nEntered %e light-years,\n", ly);
  const double pc = ly / lyperpc;
  say("          %e parsecs,\n", pc);
  const double dmeters = ly * scale;
  say("          %e meters,\n", dmeters);
  double parallax = au / (ly * scale);
  parallax = degperrad * parallax;
  parallax = parallax * 60 * 60;
  say("          %e arc-seconds of parallax for model=%d.\n", parallax, i);
  return true;
}

bool askparsecs(int i) {
  double pc;
  double ly;
  for (;;) {
    say("Enter floating-point distance in parsecs: ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    pc = d;
    ly = lyperpc * pc;
    if (pc > 0 && usable(ly)) break;
    say("pc = %s is an illegal value. Try again.\n", value);
  }
  say("\nEntered %e parsecs.\n", pc);
  lightyears[i] = ly;
  say("        %e light-years,\n", ly);
  const double dmeters = scale * ly;
  say("        %e meters,\n", dmeters);
  double parallax = au / (ly * scale);
  parallax = parallax * degperrad;
  parallax = parallax * 60 * 60;
  say("        %e arc-seconds of parallax for model=%d.\n", parallax, i);
  return true;
}

bool askparallax(int i) {
  double arcseconds;
  double dmeters;
  double ly;
  for (;;) {
    say("Enter floating-point parallax in arc-seconds: ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    arcseconds = d;
    double parallax = arcseconds;
    parallax = parallax / 3600;       // degrees
    parallax = radperdeg * parallax;  // radians
    dmeters = au / parallax;
    ly = dmeters / scale;
    if (arcseconds > 0 && usable(ly)) break;
    say("parallax = %s is an illegal value. Try again.\n", value);
  }
  say("\nEntered %e arc-seconds.\n", arcseconds);
  say("        %e meters,\n", dmeters);
  lightyears[i] = ly;
  say("        %e light-years,\n", ly);
  const double pc = ly / lyperpc;
  say("        %e parsecs for model=%d.\n", pc, i);
  return true;
}

bool askastrounits(int i) {
  double astrounits;
  double dmeters;
  double ly;
  for (;;) {
    say("Enter floating-point distance in AU: ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    astrounits = d;
    dmeters = astrounits * au;
    ly = dmeters / scale;
    if (astrounits > 0 && usable(ly)) break;
    say("AU = %s is an illegal value. Try again.\n", value);
  }
  say("\nEntered %e AU.\n", astrounits);
  double parallax = au / dmeters;
  parallax = parallax * degperrad;
  parallax = parallax * 3600;
  say("        %e meters,\n", dmeters);
  lightyears[i] = ly;
  say("        %e light-years,\n", ly);
  const double pc = ly / lyperpc;
  say("        %e parsecs for model=%d.\n", pc, i);
  say("        %e arc-seconds of parallax.\n", parallax);
  return true;
}

}  // namespace

DistanceEnd askdistance(int i) {
  short select = 0;
  if (!askunit(i, select)) return DistanceEnd::inputended;
  bool answered = true;
  switch (select) {
    case 1:
      answered = asklightyears(i);
      break;
    case 2:
      answered = askparsecs(i);
      break;
    case 3:
      answered = askparallax(i);
      break;
    case 4:
      answered = askastrounits(i);
      break;
    default:
      return DistanceEnd::stopped;
  }
  return answered ? DistanceEnd::stored : DistanceEnd::inputended;
}

}  // namespace quelmar
