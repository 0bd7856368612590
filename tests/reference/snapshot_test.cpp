// The field-by-field comparison of run records names the first field that differs, at any
// depth of the record, and compares bits rather than values.
#include "reference/snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {
namespace {

// A computed run of three models: one fitted, one n = 1.5 and one progenitor.
void computedrun(run& r) {
  r = {};
  const struct {
    double ly, mag, temp;
    short form, varymu;
  } models[3] = {{32.6, 4.83, 5770, 0, 1}, {8.6, -1.46, 9940, 1, 0}, {860, 0.12, 12100, 0, 0}};
  for (int j = 0; j < 3; ++j) {
    description& in = r.models[j].in;
    in.lightyears = models[j].ly, in.visualmag = models[j].mag;
    in.surfacetemp = in.sp.surftemp = models[j].temp;
    in.sp.spectcode = 'B';
    std::strcpy(in.sp.starname, "Star");
    in.starform = models[j].form, in.varymu = models[j].varymu;
    in.chem = {0.75, 0.23, 0.02, molecularweight(0.75, 0.23, 0.02, 0.5), xcno};
  }
  r.count = 3;
  computerun(r);
}

TEST(RecordComparison, NamesTheFirstDifferingFieldAtAnyDepth) {
  static run a, b;
  computedrun(a);
  ASSERT_TRUE(a.models[2].progenitor);
  b = a;
  EXPECT_EQ(firstdifference(a, b), "");

  const struct {
    const char* name;
    void (*change)(run&);
  } cases[] = {
      {"count", [](run& r) { r.count = 2; }},
      {"models[0].in.sp.starname", [](run& r) { r.models[0].in.sp.starname[3] = 'x'; }},
      {"models[0].in.chem.xcno", [](run& r) { r.models[0].in.chem.xcno += 1e-9; }},
      {"models[1].lmr.xmstar", [](run& r) { r.models[1].lmr.xmstar *= 1.0000001; }},
      {"models[0].fit.besttrial", [](run& r) { r.models[0].fit.besttrial += 1; }},
      {"models[1].profile.conveclum[20]", [](run& r) { r.models[1].profile.conveclum[20] = 0; }},
      {"models[1].table[22].degencode", [](run& r) { r.models[1].table[22].degencode = 2; }},
      {"models[2].diag.code", [](run& r) { r.models[2].diag.code = diagnosiscode::whitedwarf; }},
      {"models[1].diag.lines", [](run& r) { r.models[1].diag.lines[0] = "another line"; }},
      {"models[1].partitionrows", [](run& r) { r.models[1].partitionrows -= 1; }},
      {"models[0].core.fails", [](run& r) { r.models[0].core.fails = !r.models[0].core.fails; }},
      {"models[2].supernova.core.scalersun",
       [](run& r) { r.models[2].supernova.core.scalersun += 1; }},
      {"models[2].supernova.lightcurve[18].magnitude",
       [](run& r) { r.models[2].supernova.lightcurve[18].magnitude += 1; }},
      {"models[2].nova.brightestnova", [](run& r) { r.models[2].nova.brightestnova += 1; }},
  };
  for (const auto& c : cases) {
    b = a;
    c.change(b);
    EXPECT_EQ(firstdifference(a, b), c.name);
  }

  // Two changes: the one earlier in the record is named.
  b = a;
  b.models[2].nova.supernova += 1;
  b.models[1].central.omega *= 1.0000001;
  EXPECT_EQ(firstdifference(a, b), "models[1].central.omega");
  EXPECT_EQ(firstdifference(a.models[1], b.models[1]), "central.omega");
  EXPECT_EQ(firstdifference(a.models[1].central, b.models[1].central), "omega");
}

TEST(RecordComparison, ComparesBitsAndIgnoresWhatFollowsTheName) {
  fusionluminosities a = {1, 2, 3, 4, 5, 6, 7}, b = a;
  a.chiu = b.chiu = std::nan("");
  EXPECT_EQ(firstdifference(a, b), "");  // the same NaN
  b.cno = -0.0;
  a.cno = 0.0;
  EXPECT_EQ(firstdifference(a, b), "cno");  // equal values, different bits

  static run r, s;
  r = {};
  std::strcpy(r.models[0].in.sp.starname, "Vega");
  s = r;
  s.models[0].in.sp.starname[10] = 'q';  // after the terminating zero
  EXPECT_EQ(firstdifference(r, s), "");
}

}  // namespace
}  // namespace quelmar
