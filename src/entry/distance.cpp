// The distance menu of a model: light-years, parsecs, parallax or AU, each shown in the other
// units; only the distance in light-years is kept.
#include "console/console.h"
#include "describe/describe.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

namespace {

// Menu choice 1..5 of model i. False at end of input.
bool askunit(console& con, int i, short& select) {
  for (;;) {
    say(con, "\nDISTANCE ENTRY - model=%d.\n", i);
    say(con, "Enter 1 to enter distance in light-years,\n");
    say(con, "      2 to enter distance in parsecs,\n");
    say(con, "      3 to enter distance as parallax in arc-seconds,\n");
    say(con, "      4 to enter distance in AU.\n");
    if (i == 0) {
      say(con, "      5 to stop model parameter entry & PROCESS MODELS: ");
    } else if (i == 1) {
      say(con, "      5 to stop model parameter entry & PROCESS MODEL 0: ");
    } else {
      say(con, "      5 to stop model parameter entry & PROCESS MODELS 0-%d: ", i - 1);
    }
    if (!readchoice(con, select)) return false;
    say(con, "\nEntered %s.\n", con.value);
    if (select >= 1 && select <= 5) return true;
    say(con, "Entry out of range. Try again.\n");
  }
}

// Asks the question of one unit until its answer is finite and, through convert, gives a usable
// distance (a light-year value only needs to be positive). False at end of input.
bool askunitvalue(console& con, const char* prompt, const char* refusal,
                  distances (*convert)(double), double& typed, distances& dist) {
  for (;;) {
    say(con, "%s", prompt);
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    typed = con.d;
    dist = convert(typed);
    if (usabledistance(typed, dist)) return true;
    say(con, refusal, con.value);
  }
}

bool asklightyears(console& con, int i, description& m) {
  double ly;
  distances dist;
  if (!askunitvalue(con, "Enter floating-point distance in light-years: ",
                    "ly = %s is an illegal value. Try again.\n", fromlightyears, ly, dist))
    return false;
  m.lightyears = dist.ly;
  say(con, "\nEntered %e light-years,\n", dist.ly);
  say(con, "          %e parsecs,\n", dist.pc);
  say(con, "          %e meters,\n", dist.dmeters);
  say(con, "          %e arc-seconds of parallax for model=%d.\n", dist.parallax, i);
  return true;
}

bool askparsecs(console& con, int i, description& m) {
  double pc;
  distances dist;
  if (!askunitvalue(con, "Enter floating-point distance in parsecs: ",
                    "pc = %s is an illegal value. Try again.\n", fromparsecs, pc, dist))
    return false;
  say(con, "\nEntered %e parsecs.\n", pc);
  m.lightyears = dist.ly;
  say(con, "        %e light-years,\n", dist.ly);
  say(con, "        %e meters,\n", dist.dmeters);
  say(con, "        %e arc-seconds of parallax for model=%d.\n", dist.parallax, i);
  return true;
}

bool askparallax(console& con, int i, description& m) {
  double arcseconds;
  distances dist;
  if (!askunitvalue(con, "Enter floating-point parallax in arc-seconds: ",
                    "parallax = %s is an illegal value. Try again.\n", fromparallax, arcseconds,
                    dist))
    return false;
  say(con, "\nEntered %e arc-seconds.\n", arcseconds);
  say(con, "        %e meters,\n", dist.dmeters);
  m.lightyears = dist.ly;
  say(con, "        %e light-years,\n", dist.ly);
  say(con, "        %e parsecs for model=%d.\n", dist.pc, i);
  return true;
}

bool askastrounits(console& con, int i, description& m) {
  double astrounits;
  distances dist;
  if (!askunitvalue(con, "Enter floating-point distance in AU: ",
                    "AU = %s is an illegal value. Try again.\n", fromastrounits, astrounits, dist))
    return false;
  say(con, "\nEntered %e AU.\n", astrounits);
  say(con, "        %e meters,\n", dist.dmeters);
  m.lightyears = dist.ly;
  say(con, "        %e light-years,\n", dist.ly);
  say(con, "        %e parsecs for model=%d.\n", dist.pc, i);
  say(con, "        %e arc-seconds of parallax.\n", dist.parallax);
  return true;
}

}  // namespace

DistanceEnd askdistance(console& con, int i, description& m) {
  short select = 0;
  if (!askunit(con, i, select)) return DistanceEnd::inputended;
  bool answered = true;
  switch (select) {
    case 1:
      answered = asklightyears(con, i, m);
      break;
    case 2:
      answered = askparsecs(con, i, m);
      break;
    case 3:
      answered = askparallax(con, i, m);
      break;
    case 4:
      answered = askastrounits(con, i, m);
      break;
    default:
      return DistanceEnd::stopped;
  }
  return answered ? DistanceEnd::stored : DistanceEnd::inputended;
}

}  // namespace quelmar
