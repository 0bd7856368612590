// The whole processing pass against its straightforward form: every global it writes and
// every byte it prints must be the same, for runs of every structure, chemistry and fit mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "physics/physics.h"
#include "reference/reference.h"
#include "reference/snapshot.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {
namespace {

struct star {
  double lightyears, magnitude, temperature;
};

// Observed stars from cool dwarfs to hot giants, near and far.
const star stars[] = {
    {32.6, 4.83, 5770}, {8.6, -1.46, 9940},  {25.0, 0.03, 9600}, {11.4, 5.7, 4400},
    {860, 0.12, 12100}, {4.24, 11.13, 3042}, {640, 0.42, 3600},  {1.0, -30.0, 30000},
};

struct chemistry {
  short mode;  // varymu: 0 fixed, 1 metals, 2 iron, 3 uranium
  double x, y, z, cno;
};

// The dialogue's presets, a custom mixture, and the three fit modes with two heavy-element
// fractions each (the fit modes start from Y = 0.001, X = 1 - Z - 0.001, as the dialogue sets).
const chemistry chemistries[] = {
    {0, 0.75, 0.23, 0.02, xcno},   {0, 0.63, 0.35, 0.02, xcno},   {0, 0.5, 0.3, 0.2, 0.1},
    {0, 0.0, 0.98, 0.02, xcno},    {1, 0.979, 0.001, 0.02, xcno}, {2, 0.979, 0.001, 0.02, xcno},
    {3, 0.979, 0.001, 0.02, xcno}, {1, 0.899, 0.001, 0.1, xcno},  {2, 0.996, 0.001, 0.003, xcno},
    {3, 0.949, 0.001, 0.05, xcno},
};

const double zcoefficients[4] = {0.5, 0.5, 0.48214, 0.391};

// Sets up model j as the entry dialogue leaves it.
void entermodel(int j, const star& s, short form, const chemistry& c) {
  lightyears[j] = s.lightyears, visualmag[j] = s.magnitude, surfacetemp[j] = s.temperature;
  sp[j].surftemp = s.temperature;
  sp[j].spectcode = 'G', sp[j].spectnumber = 2, sp[j].classification = 2;
  std::snprintf(sp[j].starname, sizeof sp[j].starname, "Star%d", j);
  starform[j] = form;
  varymu[j] = c.mode;
  abuncode[j] = static_cast<short>(c.mode == 0 ? 3 : 3 + c.mode);
  chemx[j] = c.x, chemy[j] = c.y, chemz[j] = c.z, real_xcno[j] = c.cno;
  chemmu[j] = molecularweight(c.x, c.y, c.z, zcoefficients[c.mode]);
}

struct passresult {
  statesnapshot state;
  std::string printed;
};

// Runs one form of the pass from the start of a run with the three given models.
void runpass(void (*pass)(), const star* models[3], short form, const chemistry* chem[3],
             passresult& result) {
  resetstate();
  initpolytrope();
  for (int j = 0; j < 3; ++j)
    entermodel(j, *models[j], form, *chem[j]);
  msmodels = 3;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  setconsole(stdin, out);
  pass();
  setconsole(stdin, stdout);
  std::fclose(out);
  result.printed.assign(text, size);
  std::free(text);
  capturestate(result.state);
}

TEST(PassEquality, EveryStructureChemistryAndFitMode) {
  static passresult straightforward, fast;
  const int nstars = sizeof stars / sizeof stars[0];
  const int nchem = sizeof chemistries / sizeof chemistries[0];
  int run = 0;
  for (short form = 0; form < 4; ++form) {
    for (int c = 0; c < nchem; ++c, ++run) {
      // Three different stars a run, and the three models' chemistries differ too.
      const star* models[3] = {&stars[run % nstars], &stars[(run + 3) % nstars],
                               &stars[(run + 5) % nstars]};
      const chemistry* chem[3] = {&chemistries[c], &chemistries[(c + 4) % nchem],
                                  &chemistries[(c + 7) % nchem]};
      SCOPED_TRACE(testing::Message() << "structure " << form << ", chemistry " << c);
      runpass(reference::processmsmodels, models, form, chem, straightforward);
      runpass(processmsmodels, models, form, chem, fast);
      const char* differs = firstdifference(straightforward.state, fast.state);
      EXPECT_EQ(differs, nullptr) << "first differing global: " << differs;
      EXPECT_EQ(straightforward.printed, fast.printed);
    }
  }
}

// The heaviest run the dialogue allows: chemistry choices 4, 5 and 6 on three n = 3 models.
TEST(PassEquality, HeaviestRunOfTheDialogue) {
  static passresult straightforward, fast;
  const star* models[3] = {&stars[0], &stars[1], &stars[2]};
  const chemistry* chem[3] = {&chemistries[4], &chemistries[5], &chemistries[6]};
  runpass(reference::processmsmodels, models, 0, chem, straightforward);
  runpass(processmsmodels, models, 0, chem, fast);
  EXPECT_EQ(straightforward.state.size, fast.state.size);
  EXPECT_EQ(std::memcmp(straightforward.state.bytes, fast.state.bytes, fast.state.size), 0);
  EXPECT_EQ(straightforward.printed, fast.printed);
  EXPECT_EQ(vmui, 20);  // the fit ran
}

}  // namespace
}  // namespace quelmar
