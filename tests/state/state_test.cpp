// The model state starts, and is reset to, all zero.
#include "state/state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quelmar {
namespace {

template <typename T>
bool allzero(const T& x) {
  static const T zeros{};
  return std::memcmp(&x, &zeros, sizeof x) == 0;
}

TEST(State, ResetReturnsEveryPerModelValueToZero) {
  lightyears[2] = 8.6;
  chemmu[1] = 0.59;
  sp[0].spectcode = 'G';
  std::strcpy(sp[2].starname, "Sirius");
  chiulum[2][35] = 1.0;
  msmodels = 3;
  xtc[0] = 1.5e7;
  reportfailed = true;
  resetstate();
  EXPECT_TRUE(allzero(lightyears));
  EXPECT_TRUE(allzero(chemmu));
  EXPECT_TRUE(allzero(sp));
  EXPECT_TRUE(allzero(chiulum));
  EXPECT_TRUE(allzero(xtc));
  EXPECT_EQ(msmodels, 0);
  EXPECT_FALSE(reportfailed);
}

}  // namespace
}  // namespace quelmar
