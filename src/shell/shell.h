// The program shell: the main menu loop and the reference screens.
#pragma once

#include <cstdio>

#include "console/console.h"
#include "entry/entry.h"

namespace quelmar {

// Runs the main menu loop of session s until the user exits, stops entry or input ends;
// returns the exit status (0, or 1 after end of input inside the dialogue or a report that
// could not be written).
int mainmenu(session& s);

// Runs the whole program once in this process in a session of its own: reads the console from
// in, prints to out and returns the exit status (1 also when out could not be written). The
// report is reportname, and afterreport (with context) writes each run's further outputs.
int runquelmar(std::FILE* in, std::FILE* out, const char* reportname = defaultreportname,
               runwriter afterreport = nullptr, void* context = nullptr);

// The same for a session the caller has started (startsession) and may have prepared, as
// tests do to plant a fault in the report's file layer.
int runsession(session& s);

// A reference screen, or back: the way to the main menu.
enum class Screen {
  back,
  listmainseq,
  brighteststars,
  neareststars,
  morehelp,
  tsurf,
  spectraldata
};

// Shows the screen first, then each screen the user opens from the one before, until one of them
// goes back; the main menu then follows. Main-menu choices 1, 4 and 5 start here.
void showscreens(console& con, Screen first);

// Prints one screen, reads its choice and returns the screen that choice opens, or back.
Screen showscreen(console& con, Screen screen);

// The reference screens: each prints its text and prompt, reads one choice and returns the
// screen that choice opens, or back (also at end of input).
Screen listmainseq(console& con);     // sample main-sequence stars and help notes
Screen brighteststars(console& con);  // the brightest stars as seen from Earth
Screen neareststars(console& con);    // the nearest stars
Screen morehelp(console& con);        // reference list
Screen tsurf(console& con);           // spectral type versus surface temperature
Screen spectraldata(console& con);    // spectral classes, colours and prominent lines

}  // namespace quelmar
