// Two folders of one layer, each including the other.
#include "alpha/alpha.h"

#include "beta/beta.h"  // planted: a cycle with beta

int alpha() {
  return beta();
}
