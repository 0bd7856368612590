// The program shell: the main menu loop and the reference screens.
#pragma once

#include <cstdio>

namespace quelmar {

// Runs the main menu loop until the user exits, stops entry or input ends; returns the exit
// status (0, or 1 after end of input inside the dialogue or a report that could not be written).
int mainmenu();

// Runs the whole program once in this process: resets the state, reads the console from in,
// prints to out and returns the exit status.
int runquelmar(std::FILE* in, std::FILE* out);

// Reference screens (main-menu choices 1, 4 and 5; the others are opened from screens).
void listmainseq();
void brighteststars();
void neareststars();
void morehelp();
void tsurf();
void spectraldata();

}  // namespace quelmar
