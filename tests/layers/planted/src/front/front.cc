// A face including the layers below it, as faces should.
#include "alpha/alpha.h"
#include "base/base.h"
#include "front/front.h"

int front() { return alpha() + base(); }
