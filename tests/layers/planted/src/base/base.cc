// The lowest layer reaching up to the model.
#include "base/base.h"

#include "alpha/alpha.h"  // planted: up a layer

int base() {
  return 0;
}
