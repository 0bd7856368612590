// The judgements the computation leaves in the record for every writer: the burning stages of
// each table row, how many rows the luminosity partition has, whether the uniform core fails,
// and the diagnosis paragraph line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "crmath/crmath.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {
namespace {

// A Sun-like model at 32.6 light-years, m = 4.83, T = 5770 K, population I, structure form.
description sunlike(short form) {
  description in = {};
  in.lightyears = 32.6;
  in.visualmag = 4.83;
  in.surfacetemp = in.sp.surftemp = 5770;
  in.sp.spectcode = 'G';
  in.sp.spectnumber = 2;
  in.sp.classification = 2;
  std::strcpy(in.sp.starname, "Sunlike");
  in.starform = form;
  in.abuncode = 1;
  in.chem = {0.75, 0.23, 0.02, molecularweight(0.75, 0.23, 0.02, 0.5), xcno};
  return in;
}

std::vector<std::string> linesof(const diagnosis& g) {
  std::vector<std::string> lines;
  for (int i = 0; i < g.linecount; ++i)
    lines.emplace_back(g.lines[i]);
  return lines;
}

class JudgementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = {};
    m_.in = sunlike(0);
    computemodel(m_);
  }
  static model m_;  // model records are large: kept off the stack
};
model JudgementsTest::m_;

TEST_F(JudgementsTest, BurningStagesOfARowByItsTemperature) {
  // The centre row has the central temperature. A temperature equal to a threshold does not
  // ignite that stage; one that is not a number ignites none.
  const struct {
    double t;
    int stages;
  } cases[] = {
      {9.9e6, 0}, {1e7, 0}, {1.0000001e7, 1}, {1e8, 1}, {1.5e8, 2}, {5e8, 2},  {5.5e8, 3}, {1e9, 3},
      {1.5e9, 4}, {2e9, 4}, {2.5e9, 5},       {3e9, 5}, {3.5e9, 6}, {1e12, 6}, {NAN, 0},
  };
  for (const auto& c : cases) {
    m_.tcfinal = c.t;
    assessmodel(m_);
    EXPECT_EQ(m_.table[0].burning, c.stages) << c.t;
  }
}

TEST_F(JudgementsTest, PartitionHasAllTableRowsButTheLastTwo) {
  const struct {
    short form;
    int rows, partition;
  } cases[] = {{0, 28, 26}, {1, 23, 21}, {2, 35, 33}, {3, 36, 34}};
  for (const auto& c : cases) {
    m_ = {};
    m_.in = sunlike(c.form);
    computemodel(m_);
    EXPECT_EQ(m_.rows, c.rows) << c.form;
    EXPECT_EQ(m_.partitionrows, c.partition) << c.form;
  }
}

// Luminosity of the uniform-core trial kk of model m, as the search forms it.
double trialluminosity(const model& m, int kk) {
  const double t = m.tcfinal, ro = m.central.densitycentral, x = m.chem.x;
  const double u = cuberoot(1e6 / t), s = std::sqrt(1e6 / t);
  double eps = 0.413 * x * x * ro * u * u * crexp(-33.81 * u);
  eps = (0.25 * std::sqrt(ro) * s * s * s + 1) * eps;
  const double ar = m.lmr.xrstar * kk / 1000.0;
  return 4.188786666666666 * ar * ar * ar * ro * eps / lsun;
}

TEST_F(JudgementsTest, UniformCoreFailsAboveTrialNineHundredNinety) {
  // A radius for which (990 / 1000) R / R rounds above 0.99: the trial decides, not the ratio.
  m_.lmr.xrstar = 696000004.0;
  ASSERT_GT((990 / 1000.0) * m_.lmr.xrstar / m_.lmr.xrstar, 0.99);
  const struct {
    double lobs;
    int winner;
    bool fails;
  } cases[] = {
      {trialluminosity(m_, 990), 990, false},
      {trialluminosity(m_, 991), 991, true},
      {trialluminosity(m_, 1), 1, false},
      {1e30, 1000, true},
      {NAN, 1000, true},
  };
  for (const auto& c : cases) {
    m_.lmr.bclratio = c.lobs;
    const uniformcore core = uniformcoreof(m_);
    EXPECT_EQ(core.winner, c.winner) << c.lobs;
    EXPECT_EQ(core.fails, c.fails) << c.lobs;
  }
}

TEST_F(JudgementsTest, DiagnosisParagraphLineByLine) {
  const std::vector<std::string> overluminous = {
      "The star is overluminous according to the",
      "n=3, gamma=4/3 polytropic structural hypothesis,",
      "because the model is not centrally dense enough.",
      "The star is actually denser at the center than the model.",
      "A model with a higher polytropic index n may be",
      "required to improve the stellar structure description.",
  };
  std::vector<std::string> exact = overluminous;
  exact.push_back("The model hypothesis fits the star exactly.");
  const std::vector<std::string> underluminous = {
      "The star is underluminous for the current",
      "model star structural hypothesis because the",
      "model central density is too high. This means",
      "that the polytropic index n is too high, so that",
      "the model is denser in the center than in the star.",
      "",
      "",
      "",
  };
  const std::vector<std::string> whitedwarf = {
      "The star shows central relativistic degeneracy,",
      "and is a white dwarf, class VII or Vc.",
  };
  std::vector<std::string> whitedwarfdim = whitedwarf;
  whitedwarfdim.push_back("This is the reason the star seems to be underluminous");
  whitedwarfdim.push_back("according to the Clayton pp-fusion formulae.");

  const double chiu = m_.fusion.chiu;
  const double rhoc = m_.central.densitycentral;
  const struct {
    const char* name;
    double lobs, rhoc;
    diagnosiscode code;
    const std::vector<std::string>& lines;
  } cases[] = {
      {"brighter than the model", 2 * chiu, rhoc, diagnosiscode::overluminous, overluminous},
      {"as bright as the model", chiu, rhoc, diagnosiscode::overluminous, exact},
      {"dimmer than the model", chiu / 2, rhoc, diagnosiscode::underluminous, underluminous},
      {"relativistic, bright", 1e6, 3e6, diagnosiscode::whitedwarf, whitedwarf},
      {"relativistic, dim", 1e-6, 3e6, diagnosiscode::whitedwarfunderluminous, whitedwarfdim},
  };
  for (const auto& c : cases) {
    m_.lmr.bclratio = c.lobs;
    m_.central.densitycentral = c.rhoc;
    assessmodel(m_);
    EXPECT_EQ(m_.diag.code, c.code) << c.name;
    EXPECT_EQ(linesof(m_.diag), c.lines) << c.name;
  }
}

TEST_F(JudgementsTest, OverluminousParagraphNamesTheModelsStructure) {
  const char* const hypotheses[] = {
      "n=3, gamma=4/3 polytropic structural hypothesis,",
      "n=1.5, gamma=5/3 polytropic structural hypothesis,",
      "n=3.5, gamma=9/7 polytropic structural hypothesis,",
      "n=4.0, gamma=5/4 polytropic structural hypothesis,",
  };
  for (short form = 0; form < 4; ++form) {
    m_ = {};
    m_.in = sunlike(form);
    computemodel(m_);
    m_.lmr.bclratio = 2 * m_.fusion.chiu;
    m_.central.densitycentral = 1e4;  // no relativistic row, whatever the structure
    assessmodel(m_);
    ASSERT_EQ(m_.diag.code, diagnosiscode::overluminous) << form;
    ASSERT_GE(m_.diag.linecount, 2) << form;
    EXPECT_STREQ(m_.diag.lines[1], hypotheses[form]);
  }
}

}  // namespace
}  // namespace quelmar
