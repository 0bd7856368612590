// A star's draws: exact inputs give the single model's values, a main-sequence dwarf's spread
// follows first-order propagation, the 16-84 interval covers the truth as often as it should,
// the summaries do not depend on threads or on a star's position, the draws of types and
// distances follow their rules, and a recorded run keeps its digits.
#include "draws/draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "runs/runs.h"

namespace {

using quelmar::distanceunit;
using quelmar::drawinput;
using quelmar::drawsettings;
using quelmar::drawsummary;

drawinput star(const char* name, double distance, distanceunit unit, double magnitude,
               const char* type) {
  drawinput in;
  in.star.name = name;
  in.star.hasdistance = true;
  in.star.distance = distance;
  in.star.unit = unit;
  in.star.hasmagnitude = true;
  in.star.magnitude = magnitude;
  in.star.hastype = true;
  in.star.type = type;
  return in;
}

// The star's single model, as a face models it without draws.
struct single {
  std::unique_ptr<quelmar::run> r = std::make_unique<quelmar::run>();
  const quelmar::model& m() const { return r->models[0]; }
};

single modelalone(const quelmar::starfields& f) {
  single s;
  const quelmar::starreading reading = quelmar::describestar(f);
  EXPECT_TRUE(reading.refusals.empty()) << f.name;
  quelmar::computestar(*s.r, reading.in);
  return s;
}

drawsummary summarise(const drawinput& in, const drawsettings& s) {
  quelmar::preparedstar p;
  EXPECT_TRUE(quelmar::preparestar(in, s, p)) << in.star.name;
  quelmar::drawworkspace w;
  drawsummary out;
  quelmar::drawstar(p, s, w, out);
  return out;
}

int quantitynamed(const char* name) {
  for (int q = 0; q < quelmar::drawquantitycount; ++q)
    if (std::strcmp(quelmar::drawquantityat(q).name, name) == 0) return q;
  return -1;
}

double percentile(const drawsummary& d, const drawsettings& s, const char* name, double p) {
  const std::size_t count = s.percentiles.size();
  const int q = quantitynamed(name);
  for (std::size_t j = 0; j < count && q >= 0; ++j)
    if (s.percentiles[j] == p) return d.percentiles[static_cast<std::size_t>(q) * count + j];
  ADD_FAILURE() << "no quantity " << name << " at percentile " << p;
  return NAN;
}

bool samebits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Stars of every kind the model takes: units, classes, a giant, a progenitor, both other
// structures and every chemistry.
std::vector<drawinput> assortedstars() {
  std::vector<drawinput> stars = {
      star("Vega", 0.13023, distanceunit::parallax, 0.03, "A0V"),
      star("Sun_at_10pc", 10, distanceunit::parsecs, 4.83, "G2V"),
      star("Arcturus", 36.7, distanceunit::lightyears, -0.05, "K1.5III"),
      star("Rigel", 3.78, distanceunit::parallaxmas, 0.13, "B8Ia"),
      star("Spica", 250, distanceunit::lightyears, 0.97, "B1V"),
      star("Proxima", 268000, distanceunit::au, 11.13, "M5.5V"),
  };
  stars[1].star.structure = 1.5;
  stars[2].star.structure = 3.5;
  stars[4].star.preset = "helium-rich";
  stars[3].star.chemistry = quelmar::chemistrykind::custom;
  stars[3].star.x = 0.7;
  stars[3].star.y = 0.28;
  stars[3].star.cno = 0.01;
  stars[5].star.chemistry = quelmar::chemistrykind::fit;
  stars[5].star.fit = "iron";
  stars[5].star.z = 0.02;
  return stars;
}

TEST(Draws, ExactInputsGiveTheSingleModelsValuesAtEveryPercentile) {
  drawsettings s;
  s.draws = 7;
  s.percentiles = {16, 50, 84, 0, 100};
  bool someprogenitor = false;
  for (const drawinput& in : assortedstars()) {
    const single alone = modelalone(in.star);
    const drawsummary d = summarise(in, s);
    EXPECT_EQ(d.draws, 7);
    EXPECT_EQ(d.modelled, 7) << in.star.name;
    for (int q = 0; q < quelmar::drawquantitycount; ++q) {
      const double value = quelmar::drawquantityvalue(q, alone.m());
      for (std::size_t j = 0; j < s.percentiles.size(); ++j)
        EXPECT_TRUE(samebits(d.percentiles[q * s.percentiles.size() + j], value))
            << in.star.name << " " << quelmar::drawquantityat(q).name << " p" << s.percentiles[j]
            << ": " << d.percentiles[q * s.percentiles.size() + j] << " against " << value;
    }
    for (int f = 0; f < quelmar::drawflagcount; ++f)
      EXPECT_EQ(d.shares[f], quelmar::drawflagvalue(f, alone.m()) ? 1.0 : 0.0)
          << in.star.name << " " << quelmar::drawflagname(f);
    someprogenitor = someprogenitor || alone.m().progenitor;
  }
  EXPECT_TRUE(someprogenitor);  // the flags are seen set as well as clear
}

TEST(Draws, QuantitiesAreNamedAsTheirModelsCsvColumns) {
  for (int q = 0; q < quelmar::drawquantitycount; ++q) {
    const quelmar::drawquantity& d = quelmar::drawquantityat(q);
    EXPECT_EQ(std::string(d.name), std::string(d.group) + "." + d.key);
  }
  // The names the models.csv columns of a single star carry, for a few of them.
  const std::vector<std::string> expected = {
      "luminosity_mass_radius.luminosity_Lsun", "luminosity_mass_radius.radius_Rsun",
      "fusion_luminosities.triple_alpha_Lsun", "uniform_core.radius_ratio",
      "main_sequence_lifetimes.brask_yr"};
  for (const std::string& name : expected)
    EXPECT_NE(quantitynamed(name.c_str()), -1);
}

// Half the 16-84 width of log10 of a quantity, which for a Gaussian is 0.99446 sigma.
double halfwidth(const drawsummary& d, const drawsettings& s, const char* name) {
  return (std::log10(percentile(d, s, name, 84)) - std::log10(percentile(d, s, name, 16))) / 2 /
         0.9944578832097535;
}

// In the smooth regime (a dwarf, 0.5% parallax error, 0.02 mag) the spread of log L and log R
// agrees with first-order propagation through the model itself (central differences of the
// single model), within 4%: the sampling error of a 16-84 width at 10,000 draws is about 1.1%,
// and the propagation's own curvature at 0.5% is far smaller.
TEST(Draws, SpreadOfADwarfFollowsFirstOrderPropagation) {
  drawinput in = star("dwarf", 0.1, distanceunit::parallax, 4.83, "G2V");
  in.distanceerror = 0.0005;
  in.magnitudeerror = 0.02;
  drawsettings s;
  s.draws = 10000;
  const drawsummary d = summarise(in, s);
  ASSERT_EQ(d.modelled, 10000);
  const auto logof = [](const quelmar::starfields& f, bool radius) {
    const single alone = modelalone(f);
    return std::log10(radius ? alone.m().lmr.bcrratio : alone.m().lmr.bclratio);
  };
  for (const bool radius : {false, true}) {
    quelmar::starfields up = in.star, down = in.star;
    up.distance += in.distanceerror;
    down.distance -= in.distanceerror;
    const double byparallax = (logof(up, radius) - logof(down, radius)) / 2;
    up = in.star;
    down = in.star;
    up.magnitude += in.magnitudeerror;
    down.magnitude -= in.magnitudeerror;
    const double bymagnitude = (logof(up, radius) - logof(down, radius)) / 2;
    const double firstorder = std::hypot(byparallax, bymagnitude);
    const char* name =
        radius ? "luminosity_mass_radius.radius_Rsun" : "luminosity_mass_radius.luminosity_Lsun";
    const double drawnspread = halfwidth(d, s, name);
    EXPECT_NEAR(drawnspread / firstorder, 1, 0.04)
        << name << ": " << drawnspread << " against " << firstorder;
  }
  // The median stays at the single model's value to within a small part of the spread.
  const single alone = modelalone(in.star);
  EXPECT_NEAR(std::log10(percentile(d, s, "luminosity_mass_radius.luminosity_Lsun", 50)),
              std::log10(alone.m().lmr.bclratio),
              0.05 * halfwidth(d, s, "luminosity_mass_radius.luminosity_Lsun"));
}

// Coverage: stars made from known true values, observed with their errors (a stream of the
// test's own), then drawn 1,000 times each. The 16-84 interval of L should hold the true L in
// 68.3% of them. The figure is 2,000 stars within +-2%; by default 400 stars are drawn,
// within 2.4 binomial standard errors (+-5.6%). QUELMAR_DRAWS_COVERAGE_STARS=2000 runs the full
// count (with +-2%).
TEST(Draws, SixteenToEightyFourCoversTheTruthAsOftenAsItShould) {
  long stars = 400;
  if (const char* knob = std::getenv("QUELMAR_DRAWS_COVERAGE_STARS")) stars = std::atol(knob);
  ASSERT_GT(stars, 0);
  const char* const types[] = {"G2V", "K0V", "F5V", "A2V", "G8V", "K5V", "F0V", "B9V"};
  std::vector<drawinput> observed;
  std::vector<double> truel;
  for (long i = 0; i < stars; ++i) {
    const double parallax = 0.02 + 0.18 * static_cast<double>(i % 97) / 96;
    const double magnitude = 2 + 7 * static_cast<double>(i % 89) / 88;
    drawinput truth = star("truth", parallax, distanceunit::parallax, magnitude, types[i % 8]);
    truel.push_back(modelalone(truth.star).m().lmr.bclratio);
    const std::array<double, 2> z =
        quelmar::normalpair({0x636f7665u, 0x72616765u}, static_cast<std::uint64_t>(i));
    drawinput seen = truth;
    seen.distanceerror = 0.05 * parallax;
    seen.magnitudeerror = 0.03;
    seen.star.distance = parallax + seen.distanceerror * z[0];
    seen.star.magnitude = magnitude + seen.magnitudeerror * z[1];
    observed.push_back(seen);
  }
  drawsettings s;
  s.draws = 1000;
  std::size_t given = 0;
  long covered = 0, counted = 0;
  quelmar::drawstars(
      [&](drawinput& in) {
        if (given == observed.size()) return false;
        in = observed[given++];
        return true;
      },
      s, quelmar::workerthreads(4, observed.size()),
      [&](const quelmar::drawnstar& d) {
        EXPECT_TRUE(d.prepared);
        const double low = percentile(d.summary, s, "luminosity_mass_radius.luminosity_Lsun", 16);
        const double high = percentile(d.summary, s, "luminosity_mass_radius.luminosity_Lsun", 84);
        covered += low <= truel[counted] && truel[counted] <= high ? 1 : 0;
        ++counted;
        return true;
      });
  ASSERT_EQ(counted, stars);
  const double share = static_cast<double>(covered) / static_cast<double>(stars);
  const double standarderror = std::sqrt(0.6827 * 0.3173 / static_cast<double>(stars));
  const double tolerance = stars >= 2000 ? 0.02 : 2.4 * standarderror;
  EXPECT_NEAR(share, 0.6827, tolerance) << covered << " of " << stars << " stars covered";
  std::printf("coverage: %ld of %ld stars (%.2f%%)\n", covered, stars, 100 * share);
}

std::vector<drawinput> uncertainstars() {
  std::vector<drawinput> stars = assortedstars();
  for (std::size_t i = 0; i < stars.size(); ++i) {
    stars[i].distanceerror = stars[i].star.distance * (0.02 + 0.05 * static_cast<double>(i));
    stars[i].magnitudeerror = 0.01 * static_cast<double>(i);
    stars[i].subtypeerror = i % 2 == 0 ? 0.5 : 0;
  }
  stars.push_back(star("range", 0.02, distanceunit::parallax, 5.1, "F3/5IV/V"));
  stars.back().distanceerror = 0.004;
  stars.push_back(star("negative", 1.5, distanceunit::parallaxmas, 9.0, "K0III"));
  stars.back().distanceerror = 1.2;
  return stars;
}

std::vector<quelmar::drawnstar> drawall(const std::vector<drawinput>& stars, const drawsettings& s,
                                        unsigned threads) {
  std::vector<quelmar::drawnstar> out;
  std::size_t given = 0;
  quelmar::drawstars(
      [&](drawinput& in) {
        if (given == stars.size()) return false;
        in = stars[given++];
        return true;
      },
      s, threads,
      [&](const quelmar::drawnstar& d) {
        out.push_back(d);
        return true;
      });
  return out;
}

bool samesummary(const drawsummary& a, const drawsummary& b) {
  if (a.draws != b.draws || a.modelled != b.modelled ||
      std::memcmp(a.notmodelled, b.notmodelled, sizeof a.notmodelled) != 0 ||
      a.percentiles.size() != b.percentiles.size())
    return false;
  for (std::size_t j = 0; j < a.percentiles.size(); ++j)
    if (!samebits(a.percentiles[j], b.percentiles[j])) return false;
  for (int f = 0; f < quelmar::drawflagcount; ++f)
    if (!samebits(a.shares[f], b.shares[f])) return false;
  return true;
}

TEST(Draws, SummariesDoNotDependOnThreadsOrOnAStarsPosition) {
  const std::vector<drawinput> stars = uncertainstars();
  drawsettings s;
  s.draws = 300;
  s.percentiles = {2.5, 16, 50, 84, 97.5};
  const std::vector<quelmar::drawnstar> one = drawall(stars, s, 1);
  ASSERT_EQ(one.size(), stars.size());
  for (const unsigned threads : {2u, 3u, quelmar::usablecores()}) {
    const std::vector<quelmar::drawnstar> many = drawall(stars, s, threads);
    ASSERT_EQ(many.size(), stars.size());
    for (std::size_t i = 0; i < stars.size(); ++i)
      EXPECT_TRUE(samesummary(one[i].summary, many[i].summary))
          << stars[i].star.name << " on " << threads << " threads";
  }
  // The same stars in the opposite order, each renamed as a table names a row without a name.
  std::vector<drawinput> reversed(stars.rbegin(), stars.rend());
  for (std::size_t i = 0; i < reversed.size(); ++i)
    reversed[i].star.name = "line_" + std::to_string(i + 2);
  const std::vector<quelmar::drawnstar> back = drawall(reversed, s, 2);
  for (std::size_t i = 0; i < stars.size(); ++i)
    EXPECT_TRUE(samesummary(one[i].summary, back[stars.size() - 1 - i].summary))
        << stars[i].star.name;
  // And the stars do differ from one another: the check above could see a change.
  EXPECT_FALSE(samesummary(one[0].summary, one[1].summary));
}

TEST(Draws, TypeRangesAndTheSubtypeSpreadStayInTheirBounds) {
  drawsettings s;
  struct typecase {
    const char* type;
    double w;
    double low, high;  // every drawn subtype lies in [low, high]
    bool uniform;      // drawn uniformly over it (a range and a spread sum to a trapezoid)
    short classes[2];  // the classes drawn
  };
  const typecase cases[] = {
      {"F3/5V", 0, 3, 5, true, {2, 2}},    {"F3/5V", 1, 2, 6, false, {2, 2}},
      {"A0V", 1.5, 0, 1.5, true, {2, 2}},   // held at the letter's 0
      {"M9.5V", 2, 7.5, 10, true, {2, 2}},  // and at its 10
      {"K0III/IV", 0, 0, 0, true, {1, 4}}, {"K2/3III", 0, 2, 3, true, {1, 1}},
  };
  for (const typecase& c : cases) {
    drawinput in = star("typed", 0.05, distanceunit::parallax, 4, c.type);
    in.subtypeerror = c.w;
    quelmar::preparedstar p;
    ASSERT_TRUE(quelmar::preparestar(in, s, p)) << c.type;
    EXPECT_TRUE(p.typedrawn) << c.type;
    double least = 100, most = -100;
    int first = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
      const quelmar::drawnvalues v = quelmar::drawvalues(p, static_cast<std::uint64_t>(i));
      least = std::min(least, v.subtype);
      most = std::max(most, v.subtype);
      EXPECT_TRUE(v.classcode == c.classes[0] || v.classcode == c.classes[1]) << c.type;
      first += v.classcode == c.classes[0] ? 1 : 0;
    }
    EXPECT_GE(least, c.low) << c.type;
    EXPECT_LE(most, c.high) << c.type;
    // Uniform draws fill the interval: its ends are reached to within 1% of its width.
    if (c.uniform && c.high > c.low) {
      EXPECT_LT(least, c.low + 0.01 * (c.high - c.low)) << c.type;
      EXPECT_GT(most, c.high - 0.01 * (c.high - c.low)) << c.type;
    }
    // Each class of a range with equal chance (3.2 standard errors at 4,000 draws).
    if (c.classes[0] != c.classes[1]) {
      EXPECT_NEAR(first, n / 2, 100) << c.type;
    }
  }
  // A type without range or spread is not drawn: every draw keeps the reading.
  quelmar::preparedstar p;
  ASSERT_TRUE(quelmar::preparestar(star("plain", 0.05, distanceunit::parallax, 4, "G2V"), s, p));
  EXPECT_FALSE(p.typedrawn);
}

TEST(Draws, AGivenTemperatureHoldsInEveryDrawWhateverTheTypeOrSpread) {
  // A table's temperature column (chosen over the type, or where no type is given) stands for
  // the type: neither the written type's range nor the spread W moves it in any draw.
  struct temperaturecase {
    const char* type;  // the type beside the temperature ("" for none)
    double kelvin;
    short temperatureclass;
  };
  const temperaturecase cases[] = {
      {"F3/5V", 7012, 2},
      {"K0III/IV", 4711, 1},
      {"", 11240, 2},
  };
  drawsettings s;
  s.draws = 300;
  s.percentiles = {0, 16, 50, 84, 100};
  const int temperature = quantitynamed("input.surface_temperature_K");
  for (const temperaturecase& c : cases) {
    drawinput in = star("tempered", 4.3, distanceunit::parallaxmas, 9.12, c.type);
    in.star.hastype = c.type[0] != '\0';
    in.star.hastemperature = true;
    in.star.temperature = c.kelvin;
    in.star.temperatureclass = c.temperatureclass;
    in.distanceerror = 0.4;
    in.magnitudeerror = 0.02;
    in.subtypeerror = 1.5;
    quelmar::preparedstar p;
    ASSERT_TRUE(quelmar::preparestar(in, s, p)) << c.kelvin;
    EXPECT_FALSE(p.typedrawn) << c.kelvin;
    quelmar::starfields fields;
    const auto r = std::make_unique<quelmar::run>();
    for (std::uint64_t i = 0; i < 50; ++i) {
      ASSERT_EQ(quelmar::modeldraw(p, i, fields, *r), quelmar::drawreason::modelled);
      EXPECT_EQ(quelmar::drawquantityvalue(temperature, r->models[0]), c.kelvin) << "draw " << i;
    }
    const drawsummary d = summarise(in, s);
    for (const double pc : s.percentiles)
      EXPECT_EQ(percentile(d, s, "input.surface_temperature_K", pc), c.kelvin) << "p" << pc;
    // The distance and magnitude are still drawn.
    EXPECT_LT(percentile(d, s, "luminosity_mass_radius.luminosity_Lsun", 16),
              percentile(d, s, "luminosity_mass_radius.luminosity_Lsun", 84));
  }
}

TEST(Draws, DrawsTheModelCannotTakeAreCountedWithTheirReason) {
  drawsettings s;
  s.draws = 2000;
  // A parallax of 1.5 +- 1.2 mas is at or below 0 in Phi(-1.25) = 10.6% of its draws.
  drawinput faint = star("faint", 1.5, distanceunit::parallaxmas, 9.0, "K0III");
  faint.distanceerror = 1.2;
  drawsummary d = summarise(faint, s);
  EXPECT_EQ(d.draws, 2000);
  EXPECT_EQ(d.modelled + d.notmodelled[static_cast<int>(quelmar::drawreason::parallax)], 2000);
  EXPECT_NEAR(d.notmodelled[static_cast<int>(quelmar::drawreason::parallax)], 211, 45);
  // A distance in light-years of 10 +- 10 is at or below 0 in Phi(-1) = 15.9% of its draws.
  drawinput near = star("near", 10, distanceunit::lightyears, 5, "G2V");
  near.distanceerror = 10;
  d = summarise(near, s);
  EXPECT_NEAR(d.notmodelled[static_cast<int>(quelmar::drawreason::distance)], 317, 55);
  EXPECT_EQ(d.notmodelled[static_cast<int>(quelmar::drawreason::parallax)], 0);
  // G8/K2 runs on G's scale from 8 to 12: draws above 10 leave the letter's table (half).
  d = summarise(star("across", 0.05, distanceunit::parallax, 5, "G8/K2V"), s);
  EXPECT_NEAR(d.notmodelled[static_cast<int>(quelmar::drawreason::subtype)], 1000, 75);
  EXPECT_EQ(d.modelled + d.notmodelled[static_cast<int>(quelmar::drawreason::subtype)], 2000);
  // With every draw refused the summary has no values, and says so: a star of one draw whose
  // parallax of 1e-12 +- 1 arc-seconds is drawn below 0.
  s.draws = 1;
  bool found = false;
  for (int m = 0; m < 40 && !found; ++m) {
    drawinput none = star("none", 1e-12, distanceunit::parallax, m, "G2V");
    none.distanceerror = 1;
    d = summarise(none, s);
    if (d.modelled != 0) continue;
    found = true;
    EXPECT_EQ(d.notmodelled[static_cast<int>(quelmar::drawreason::parallax)], 1);
    ASSERT_EQ(d.percentiles.size(), 3u * quelmar::drawquantitycount);
    for (const double v : d.percentiles)
      EXPECT_TRUE(std::isnan(v));
    for (const double share : d.shares)
      EXPECT_TRUE(std::isnan(share));
  }
  EXPECT_TRUE(found);
  // A star refused as given is not drawn at all.
  quelmar::preparedstar p;
  EXPECT_FALSE(quelmar::preparestar(star("bad", -1, distanceunit::parsecs, 5, "G2V"), s, p));
  EXPECT_EQ(p.nominal.refusals.front().field, "distance");
  for (const quelmar::drawreason r : {quelmar::drawreason::parallax, quelmar::drawreason::distance,
                                      quelmar::drawreason::subtype, quelmar::drawreason::refused})
    EXPECT_NE(std::string(quelmar::drawreasontext(r)), "");
}

TEST(Draws, SettingsAndErrorsAreCheckedOneFaultAtATime) {
  const auto settings = [](long long draws, std::vector<double> ps, double length) {
    drawsettings s;
    s.draws = draws;
    s.percentiles = ps;
    s.edsdlength = length;
    return quelmar::drawsettingsproblem(s);
  };
  EXPECT_EQ(settings(1, {16, 50, 84}, 1.35), "");
  EXPECT_EQ(settings(10000000, {0, 100}, 0.5), "");
  EXPECT_NE(settings(0, {50}, 1.35), "");
  EXPECT_NE(settings(10000001, {50}, 1.35), "");
  EXPECT_NE(settings(10, {}, 1.35), "");
  EXPECT_NE(settings(10, {-0.5}, 1.35), "");
  EXPECT_NE(settings(10, {100.5}, 1.35), "");
  EXPECT_NE(settings(10, {NAN}, 1.35), "");
  EXPECT_NE(settings(10, {50}, 0), "");
  EXPECT_NE(settings(10, {50}, INFINITY), "");
  drawinput in = star("s", 0.1, distanceunit::parallax, 1, "G2V");
  EXPECT_EQ(quelmar::drawinputproblem(in), "");
  for (const double bad : {-0.1, double{NAN}, double{INFINITY}}) {
    drawinput e = in;
    e.distanceerror = bad;
    EXPECT_NE(quelmar::drawinputproblem(e).find("parallax"), std::string::npos);
    e = in;
    e.magnitudeerror = bad;
    EXPECT_NE(quelmar::drawinputproblem(e).find("magnitude"), std::string::npos);
    e = in;
    e.subtypeerror = bad;
    EXPECT_NE(quelmar::drawinputproblem(e).find("subtype"), std::string::npos);
    e = in;
    e.extinctionerror = bad;
    EXPECT_NE(quelmar::drawinputproblem(e).find("extinction"), std::string::npos);
  }
}

// A star behind dust, given by each kind of extinction.
drawinput dusty(quelmar::extinctionsource from, double extinction, double error) {
  drawinput in = star("dusty", 500, distanceunit::parsecs, 8, "B2V");
  in.star.hasextinction = true;
  in.star.extinctionfrom = from;
  in.star.extinction = extinction;
  in.extinctionerror = error;
  return in;
}

// The extinction's error draws the corrected magnitude: with an error of 0 every percentile is
// the single model's, with one the results spread (an error given in E(B-V) is R_V times one in
// A_V), and a draw below 0 is the star without dust and still modelled.
TEST(Draws, AnExtinctionErrorDrawsTheCorrectedMagnitude) {
  using quelmar::extinctionsource;
  drawsettings s;
  s.draws = 400;
  s.percentiles = {2.5, 16, 50, 84};
  const char* const luminosity = "luminosity_mass_radius.luminosity_Lsun";
  for (const extinctionsource from :
       {extinctionsource::av, extinctionsource::ebv, extinctionsource::ag}) {
    const drawinput exact = dusty(from, 0.3, 0);
    const single alone = modelalone(exact.star);
    ASSERT_NE(alone.m().in.extinction.av, 0);
    const drawsummary d = summarise(exact, s);
    EXPECT_EQ(d.modelled, 400);
    for (int q = 0; q < quelmar::drawquantitycount; ++q)
      for (std::size_t j = 0; j < s.percentiles.size(); ++j)
        EXPECT_TRUE(samebits(d.percentiles[q * s.percentiles.size() + j],
                             quelmar::drawquantityvalue(q, alone.m())))
            << static_cast<int>(from) << " " << quelmar::drawquantityat(q).name;
  }
  // 0.31 +- 0.062 in A_V and 0.1 +- 0.02 in E(B-V) with R_V = 3.1 draw the same deviates.
  const drawsummary av = summarise(dusty(extinctionsource::av, 0.31, 0.062), s);
  const drawsummary ebv = summarise(dusty(extinctionsource::ebv, 0.1, 0.02), s);
  const double p16 = percentile(av, s, luminosity, 16), p84 = percentile(av, s, luminosity, 84);
  EXPECT_GT(p84 / p16, 1.1);  // 10^(0.4 * 2 * 0.062) = 1.12
  EXPECT_LT(p84 / p16, 1.14);
  for (const double p : s.percentiles)
    EXPECT_NEAR(percentile(ebv, s, luminosity, p) / percentile(av, s, luminosity, p), 1, 1e-12)
        << p;
  // 0.05 +- 0.5: 46% of the draws fall below 0 and are held there, so the lower percentiles of
  // the luminosity are the star's without dust, bit for bit, and every draw is modelled.
  const drawsummary held = summarise(dusty(extinctionsource::av, 0.05, 0.5), s);
  EXPECT_EQ(held.modelled, 400);
  drawinput clear = dusty(extinctionsource::av, 0, 0);
  const double dustless = modelalone(clear.star).m().lmr.bclratio;
  EXPECT_TRUE(samebits(percentile(held, s, luminosity, 2.5), dustless));
  EXPECT_TRUE(samebits(percentile(held, s, luminosity, 16), dustless));
  EXPECT_GT(percentile(held, s, luminosity, 50), dustless);
  // The other values keep their draws: the magnitude's deviates are the same with an
  // extinction error as without.
  drawinput both = dusty(extinctionsource::av, 0.3, 0);
  both.magnitudeerror = 0.1;
  drawinput bothdrawn = both;
  bothdrawn.extinctionerror = 1e-300;
  const drawsummary a = summarise(both, s), b = summarise(bothdrawn, s);
  EXPECT_EQ(a.percentiles, b.percentiles);
}

}  // namespace
