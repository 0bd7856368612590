// The entry point belongs to the face of its folder.
#include "front/front.h"

int main() {
  return front();
}
