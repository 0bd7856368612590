// Two folders of one layer, each including the other.
#include "alpha/alpha.h"
#include "beta/beta.h"

int beta() { return 1; }
