// The processing pass allocates nothing from the free store: every operator new of the process
// is counted while a pass of the heaviest run is processed. (The bench directory's alloccheck
// program counts malloc itself, the C library's own allocations included.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/console.h"
#include "physics/physics.h"
#include "state/state.h"
#include "structure/structure.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace quelmar {
namespace {

// Three n = 3 models with the fitting chemistries 4, 5 and 6, as the dialogue enters them.
void enterfittingrun() {
  resetstate();
  initpolytrope();
  const double coefficients[3] = {0.5, 0.48214, 0.391};
  for (int j = 0; j < 3; ++j) {
    lightyears[j] = 32.6, visualmag[j] = 4.83 - 2 * j, surfacetemp[j] = 5770 + 2000 * j;
    sp[j].spectcode = 'G', sp[j].surftemp = surfacetemp[j];
    std::strcpy(sp[j].starname, "Fit");
    varymu[j] = static_cast<short>(j + 1), abuncode[j] = static_cast<short>(j + 4);
    chemz[j] = 0.02, chemy[j] = 0.001, chemx[j] = 1 - 0.02 - 0.001;
    chemmu[j] = molecularweight(chemx[j], chemy[j], chemz[j], coefficients[j]);
    real_xcno[j] = xcno;
  }
  msmodels = 3;
}

TEST(Allocation, ProcessingPassUsesNoFreeStore) {
  std::FILE* devnull = std::fopen("/dev/null", "w");
  ASSERT_NE(devnull, nullptr);
  setconsole(stdin, devnull);
  enterfittingrun();
  processmsmodels();  // first use: the console stream's buffer, the beta candidates

  // The counter itself must see an allocation made while it counts.
  allocations = 0;
  counting = true;
  double* volatile probe = new double(1.0);  // volatile: the allocation cannot be elided
  delete probe;
  counting = false;
  EXPECT_EQ(allocations, 1);

  enterfittingrun();
  allocations = 0;
  counting = true;
  processmsmodels();
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(vmui, 20);
  setconsole(stdin, stdout);
  std::fclose(devnull);
}

}  // namespace
}  // namespace quelmar
