// Two folders of one layer, each including the other.
#include "beta/beta.h"

#include "alpha/alpha.h"

int beta() {
  return 1;
}
