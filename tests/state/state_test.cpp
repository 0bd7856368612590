// A session starts, and restarts, with an all-zero run and no report outcome or fault.
#include "state/state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "entry/entry.h"

namespace quelmar {
namespace {

template <typename T>
bool allzero(const T& x) {
  static const T zeros{};
  return std::memcmp(&x, &zeros, sizeof x) == 0;
}

TEST(State, StartingASessionReturnsEveryRunValueToZero) {
  session s = {};
  run& r = s.current;
  r.models[2].in.lightyears = 8.6;
  r.models[1].chem.mu = 0.59;
  r.models[0].in.sp.spectcode = 'G';
  std::strcpy(r.models[2].in.sp.starname, "Sirius");
  r.models[2].profile.chiulum[35] = 1.0;
  r.count = 3;
  r.models[0].tcfinal = 1.5e7;
  s.reportfailed = true;
  s.fault = {10, 5};
  s.con.d = 4.0;
  std::strcpy(s.con.value, "4");
  startsession(s, stdin, stdout);
  EXPECT_EQ(r.count, 0);
  for (const model& m : r.models) {
    EXPECT_TRUE(allzero(m.in));
    EXPECT_TRUE(allzero(m.chem));
    EXPECT_TRUE(allzero(m.profile));
    EXPECT_EQ(m.tcfinal, 0);
  }
  EXPECT_FALSE(s.reportfailed);
  EXPECT_EQ(s.fault.limit, nofault.limit);
  EXPECT_EQ(s.fault.errnum, nofault.errnum);
  EXPECT_EQ(s.con.in, stdin);
  EXPECT_EQ(s.con.out, stdout);
  EXPECT_EQ(s.con.d, 0);
  EXPECT_STREQ(s.con.value, "");
}

}  // namespace
}  // namespace quelmar
