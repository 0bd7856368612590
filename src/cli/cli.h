// The program's ways to run, chosen by main: the classic dialogue when started without
// arguments, and otherwise what the command line asks for.
#pragma once

namespace quelmar {

// The dialogue on standard input and output, exactly as always; at a terminal (standard input
// and output both), its answers are read with line editing and history.
int runclassic();

// Runs what the command line (argc > 1) asks for and returns the exit status: 0, 1 (an output
// or standard output that could not be written, or end of input in the dialogue), 2 (a mistake
// in the command line), 3 (errors in a star file), 4 (a table of which some rows were refused,
// or star files some of whose stars were skipped under --on-error=skip).
int runcommandline(int argc, char** argv);

}  // namespace quelmar
