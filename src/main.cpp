// QUELMAR's entry point: the classic dialogue without arguments, the command line otherwise.
#include "cli/cli.h"
#include "output/output.h"

int main(int argc, char** argv) {
  // A signal that ends the program removes the temporary report first, whichever face runs.
  quelmar::handlesignals();
  if (argc <= 1) return quelmar::runclassic();
  return quelmar::runcommandline(argc, argv);
}
