// The program shell: the main menu loop and the reference screens.
#pragma once

#include <cstdio>

namespace quelmar {

// Runs the main menu loop until the user exits, stops entry or input ends; returns the exit
// status (0, or 1 after end of input inside the dialogue or a report that could not be written).
int mainmenu();

// Runs the whole program once in this process: resets the state, reads the console from in,
// prints to out and returns the exit status (1 also when out could not be written).
int runquelmar(std::FILE* in, std::FILE* out);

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
void showscreens(Screen first);

// Prints one screen, reads its choice and returns the screen that choice opens, or back.
Screen showscreen(Screen screen);

// The reference screens: each prints its text and prompt, reads one choice and returns the
// screen that choice opens, or back (also at end of input).
Screen listmainseq();     // sample main-sequence stars and help notes
Screen brighteststars();  // the brightest stars as seen from Earth
Screen neareststars();    // the nearest stars
Screen morehelp();        // reference list
Screen tsurf();           // spectral type versus surface temperature
Screen spectraldata();    // spectral classes, colours and prominent lines

}  // namespace quelmar
