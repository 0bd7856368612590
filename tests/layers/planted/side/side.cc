// One face including another.
#include "beta/beta.h"
#include "front/front.h"  // planted: a face including a face
#include "local.h"

int local() {
  return beta() + front();
}
