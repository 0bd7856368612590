// QUELMAR's entry point: command-line options, then the console dialogue.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {

const char usage[] =
    "Usage: quelmar [--help | --version]\n"
    "Models up to three main-sequence stars from distance, visual magnitude and spectral type,\n"
    "in a dialogue on standard input and output, and writes the report quelmar.txt in the\n"
    "working directory.\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("quelmar %s\n", QUELMAR_VERSION);
      return 0;
    }
    std::fprintf(stderr, "quelmar: unknown argument '%s'\n", argv[1]);
    std::fputs(usage, stderr);
    return 2;
  }
  return quelmar::runquelmar(stdin, stdout);
}
