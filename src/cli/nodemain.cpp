// The node engine's entry point, as the terminal program's: without arguments the classic
// dialogue on standard input and standard output, the report quelmar.txt in the working
// directory; with arguments the command line (star files, tables, the dialogue's outputs and
// their options), on the files of the machine it runs on. The exit status is the terminal
// program's. It is the command line's own entry point for the WebAssembly build alone (which
// leaves out terminal.cpp and main.cpp); the terminal program compiles nothing of it.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

#include "cli/cli.h"
#include "cli/terminal.h"
#include "shell/shell.h"

// The file-mode creation mask of the node process, which a native process inherits from its
// parent; emscripten's own starts as 0777, which would create every file without permissions.
EM_JS(int, quelmar_process_umask, (), { return process.umask(); });

// Whether a standard stream of the node process is a terminal, as the terminal program asks of
// its own (the command line shows a table's progress only at a terminal); emscripten's own
// answers yes for every standard stream.
EM_JS(int, quelmar_process_isatty, (int fd), {
  const tty = require('tty');
  return tty.isatty(fd) ? 1 : 0;
});

extern "C" int isatty(int fd) {
  return quelmar_process_isatty(fd);
}

namespace quelmar {

// The dialogue of the command line (-o, --json, --csv) on standard input and output as they
// are: node gives the engine no terminal, so there is no line editing to offer, as the terminal
// program has none when its input is not a terminal.
int rundialogue(const char* reportname, runwriter afterreport, void* context) {
  return runquelmar(stdin, stdout, reportname, afterreport, context);
}

}  // namespace quelmar

int main(int argc, char** argv) {
  umask(static_cast<mode_t>(quelmar_process_umask()));
  // The engine has no threads: the worker pool runs every item on the calling thread, as the
  // terminal program does with -j 1, whatever -j asks for (the pool's limit is the cores this
  // engine may use, which is one).
  if (argc <= 1) return quelmar::runquelmar(stdin, stdout);
  return quelmar::runcommandline(argc, argv);
}

#endif  // __EMSCRIPTEN__
