// A face including the layers below it, as faces should.
#include "front/front.h"

#include "alpha/alpha.h"
#include "base/base.h"

int front() {
  return alpha() + base();
}
