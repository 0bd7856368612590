// A model's headline results computed alone (what a draw's summary reads) against the whole
// model: every headline field the same bits, over random stars of every structure and
// chemistry choice and over stars where the model breaks down, whatever the record held before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {
namespace {

std::uint64_t bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

description star(double lightyears, double magnitude, double kelvin, short form, short varymu,
                 double x, double z) {
  description in = {};
  in.lightyears = lightyears;
  in.visualmag = magnitude;
  in.surfacetemp = kelvin;
  in.sp.surftemp = kelvin;
  in.sp.spectcode = 'G';
  in.sp.classification = 2;
  std::strcpy(in.sp.starname, "headline");
  in.starform = form;
  in.abuncode = 1;
  in.varymu = varymu;
  in.chem.x = x;
  in.chem.z = z;
  in.chem.y = 1 - x - z;
  in.chem.mu = molecularweight(x, in.chem.y, z, zcoefficient(varymu));
  in.chem.xcno = xcno;
  return in;
}

// The headline of in computed alone, into a record first filled with a byte pattern (so that
// a field it reads before writing shows), against computemodel's whole model.
void expectheadline(const description& in, unsigned char fill) {
  const auto whole = std::make_unique<model>();
  const auto alone = std::make_unique<model>();
  std::memset(static_cast<void*>(whole.get()), 0, sizeof(model));
  std::memset(static_cast<void*>(alone.get()), fill, sizeof(model));
  whole->in = in;
  alone->in = in;
  computemodel(*whole);
  computeheadline(*alone);
  const model& w = *whole;
  const model& a = *alone;
  const std::string where =
      "ly=" + std::to_string(in.lightyears) + " m=" + std::to_string(in.visualmag) +
      " T=" + std::to_string(in.surfacetemp) + " form=" + std::to_string(in.starform) +
      " varymu=" + std::to_string(in.varymu) + " X=" + std::to_string(in.chem.x);
  const auto same = [&where](const char* name, double got, double want) {
    EXPECT_EQ(bits(got), bits(want)) << name << " at " << where << ": " << got << " vs " << want;
  };
  const double luminositymassradius::*lmr[] = {
      &luminositymassradius::bolo,         &luminositymassradius::rpc,
      &luminositymassradius::rawabsmag,    &luminositymassradius::bcabsmag,
      &luminositymassradius::bclratio,     &luminositymassradius::rawlratio,
      &luminositymassradius::m3bc,         &luminositymassradius::m3raw,
      &luminositymassradius::m4bc,         &luminositymassradius::m4raw,
      &luminositymassradius::bcmratiobest, &luminositymassradius::rawmratiobest,
      &luminositymassradius::bcrratio,     &luminositymassradius::rawrratio,
      &luminositymassradius::lifetime,     &luminositymassradius::xrstar,
      &luminositymassradius::xmstar};
  for (auto f : lmr)
    same("lmr", a.lmr.*f, w.lmr.*f);
  const double centralconditions::*central[] = {&centralconditions::avgdensity,
                                                &centralconditions::densitycentral,
                                                &centralconditions::pressurecentral,
                                                &centralconditions::fbeta,
                                                &centralconditions::beta,
                                                &centralconditions::radiationfraction,
                                                &centralconditions::pgas,
                                                &centralconditions::pradiation,
                                                &centralconditions::pratio,
                                                &centralconditions::tcasentered,
                                                &centralconditions::centradpress,
                                                &centralconditions::omega};
  for (auto f : central)
    same("central", a.central.*f, w.central.*f);
  EXPECT_EQ(a.central.eddington, w.central.eddington) << where;
  const double composition::*chem[] = {&composition::x, &composition::y, &composition::z,
                                       &composition::mu, &composition::xcno};
  for (auto f : chem)
    same("chem", a.chem.*f, w.chem.*f);
  same("tcfinal", a.tcfinal, w.tcfinal);
  same("fbeta", a.fbeta, w.fbeta);
  same("beta", a.beta, w.beta);
  const double fusionluminosities::*fusion[] = {
      &fusionluminosities::phillips, &fusionluminosities::cno,    &fusionluminosities::helium,
      &fusionluminosities::schwarz,  &fusionluminosities::unchiu, &fusionluminosities::chiu,
      &fusionluminosities::clayton};
  for (auto f : fusion)
    same("fusion", a.fusion.*f, w.fusion.*f);
  EXPECT_EQ(a.fit.fitted, w.fit.fitted) << where;
  EXPECT_EQ(a.fit.besttrial, w.fit.besttrial) << where;
  same("fit.deltax", a.fit.deltax, w.fit.deltax);
  same("fit.leasterror", a.fit.leasterror, w.fit.leasterror);
  EXPECT_EQ(a.densityunderestimated, w.densityunderestimated) << where;
  same("life.schwarz", a.life.schwarz, w.life.schwarz);
  same("life.zombeck", a.life.zombeck, w.life.zombeck);
  same("life.brask", a.life.brask, w.life.brask);
  EXPECT_EQ(a.progenitor, w.progenitor) << where;
  EXPECT_EQ(a.core.winner, w.core.winner) << where;
  EXPECT_EQ(a.core.fails, w.core.fails) << where;
  const double uniformcore::*core[] = {&uniformcore::ratio, &uniformcore::radius,
                                       &uniformcore::temperature, &uniformcore::pressure,
                                       &uniformcore::density};
  for (auto f : core)
    same("core", a.core.*f, w.core.*f);
  EXPECT_EQ(a.diag.degenrelativistic, w.diag.degenrelativistic) << where;
  EXPECT_EQ(a.diag.underluminous, w.diag.underluminous) << where;
  EXPECT_EQ(a.diag.exactfit, w.diag.exactfit) << where;
  EXPECT_EQ(static_cast<int>(a.diag.code), static_cast<int>(w.diag.code)) << where;
}

TEST(Headline, SameBitsAsTheWholeModelOverRandomStars) {
  std::mt19937_64 gen(20270101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int degenerate = 0, progenitors = 0;
  for (int i = 0; i < 600; ++i) {
    // Distances 1 .. 1e5 light-years, magnitudes -3 .. 16, 2,500 .. 60,000 K, every structure and
    // chemistry choice, hydrogen 0 .. 1 and metals 0 .. 0.05.
    const double z = 0.05 * unit(gen);
    const description in =
        star(std::pow(10.0, 5 * unit(gen)), -3 + 19 * unit(gen), 2500 * std::pow(24.0, unit(gen)),
             static_cast<short>(i % 4), static_cast<short>((i / 4) % 4), (1 - z) * unit(gen), z);
    expectheadline(in, i % 2 == 0 ? 0xa5 : 0xff);
    const auto m = std::make_unique<model>();
    m->in = in;
    computemodel(*m);
    degenerate += m->diag.degenrelativistic ? 1 : 0;
    progenitors += m->progenitor ? 1 : 0;
  }
  // The random stars reach both sides of the white-dwarf line and of the progenitor mass.
  EXPECT_GT(degenerate, 10);
  EXPECT_LT(degenerate, 590);
  EXPECT_GT(progenitors, 10);
}

// A structure code other than 0, 1 and 2 is refused by every face before a model is computed
// (structurecodeaccepted), so none is tried here.
TEST(Headline, SameBitsWhereTheModelBreaksDown) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const description cases[] = {
      star(0.0, 5.0, 5800, 0, 0, 0.7, 0.02),      // no distance: an infinite luminosity
      star(-10.0, 5.0, 5800, 0, 0, 0.7, 0.02),    // a negative distance
      star(inf, 5.0, 5800, 1, 0, 0.7, 0.02),      // infinitely far
      star(10.0, nan, 5800, 2, 1, 0.7, 0.02),     // no magnitude
      star(10.0, -60.0, 5800, 0, 2, 0.7, 0.02),   // an overflowing luminosity
      star(1e5, 40.0, 5800, 0, 0, 0.7, 0.02),     // a vanishing one
      star(10.0, 5.0, 0.0, 0, 0, 0.7, 0.02),      // no temperature
      star(10.0, 5.0, 5800, 0, 3, 0.0, 0.02),     // no hydrogen, mu fitted
      star(10.0, 5.0, 5800, 1, 0, 1.0, 0.0),      // all hydrogen
      star(10.0, 5.0, 5800, 2, 0, -1.0, 0.0),     // X = -1
      star(100.0, 14.0, 9000, 0, 0, 0.7, 0.02),   // white-dwarf-like: dense and faint
      star(2000.0, 1.0, 30000, 2, 0, 0.7, 0.02),  // a bright hot progenitor
  };
  for (const description& in : cases)
    expectheadline(in, 0xa5);
}

}  // namespace
}  // namespace quelmar
