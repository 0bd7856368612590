// The frame of the entry dialogue: the loop over models 0..2, the pause after the third, then
// processing, the report and the new-run prompt.
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "entry/entry.h"
#include "entry/questions.h"
#include "physics/physics.h"
#include "report/report.h"
#include "spectral/spectral.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {

namespace {

// End of input at a question that needs an answer: nothing is processed and the report file is
// left as it was.
EntryEnd inputended() {
  say("\nEnd of input during model entry. Exit QUELMAR.\n");
  return EntryEnd::inputended;
}

void printmodelheader(int i) {
  say("\nMAIN SEQUENCE BATCH MODELING VARIABLE INPUT for up to 3 stars.\n");
  say("The output report file quelmar.txt is in same directory as QUELMAR.\n");
  say("Model=%d. [First model number = 0.]\n", i);
  say("This section enters The distance [or parallax].\n");
  say("                    The name of the star as one word.\n");
  say("                    The structural assumptions under test.\n");
  say("                     [n=3.0 standard, n=1.5, or n=3.5 polytrope.]\n");
  say("                    The visual magnitude m,\n");
  say("                    The spectral type [or surface temperature],\n");
  say("                    The stellar chemistry or Schwarzschild default.\n");
}

// The questions of model i after its distance, then its summary. False at end of input.
bool askmodel(int i) {
  if (!(askname(i) && askstructure(i) && askmagnitude(i) && askspectraltype(i) && askchemistry(i)))
    return false;
  printsummary(i);
  return true;
}

}  // namespace

Reading readreal() {
  if (!readvalue()) return Reading::ended;
  if (!std::isfinite(d)) {
    say("Number out of range. Try again.\n");
    return Reading::outofrange;
  }
  return Reading::number;
}

bool wholesubtype(double g) {
  for (int n = 0; n <= 10; ++n) {
    if (g == n) return true;
  }
  return false;
}

EntryEnd mainseq() {
  initspectable();
  initpolytrope();
  msmodels = 0;
  int i = 0;
  int entry = 1;
  while (i < 3 && entry == 1) {
    printmodelheader(i);
    const DistanceEnd distance = askdistance(i);
    if (distance == DistanceEnd::inputended) return inputended();
    if (distance == DistanceEnd::stopped) {
      if (i == 0) {
        say("No model information entered. Exit QUELMAR.\n");
        return EntryEnd::stop;
      }
      entry = 0;
    } else {
      if (!askmodel(i)) return inputended();
      ilast = static_cast<short>(i);
      msmodels = static_cast<short>(ilast + 1);
    }
    i = i + 1;
    if (i == 3 && entry == 1) {
      say("\n3 models entered.\n");
      say("Enter 1 to start processing models 0-24: ");
      // Any answer continues, and so does the end of input.
      readvalue();
    }
  }

  if (msmodels != 0) {
    processmsmodels();
    const int err = reportms();
    if (err == 0) {
      say("Report file=quelmar.txt in QUELMAR's directory. ");
    } else {
      say("Report file quelmar.txt could not be written: %s.\n", std::strerror(err));
      reportfailed = true;
    }
  }
  say("Enter 1 for new run:");
  // The answer is not examined; the main menu follows whatever it is, also at end of input.
  readvalue();
  return EntryEnd::menu;
}

}  // namespace quelmar
