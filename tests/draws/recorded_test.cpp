// A small recorded run of draws, its percentiles written out in full: any change of the
// generator, the seeding, the order in which a draw takes its deviates, the transforms or the
// estimator changes these digits. They were recorded from this engine under the default seed;
// a deliberate change of any of those records them anew (and says so in docs/uncertainty.md).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draws/draws.h"

namespace {

// Runs each listed star through a small set of draws and compares the summary with stored digits.
// A row carries both the star's inputs and the values expected of it: the test copies the inputs
// into a drawinput, preparestar turns that and the settings into a preparedstar, and drawstar
// fills the summary from it. Expected quantities are found by name, so their order in a row does
// not matter. The comparisons are exact equality of doubles, so a change in the last bit fails.
struct recorded {
  const char* quantity;
  double p[3];  // the 16th, 50th and 84th percentiles
};

struct recordedstar {
  const char* name;
  double distance;
  quelmar::distanceunit unit;
  double magnitude;
  const char* type;
  double distanceerror, magnitudeerror, subtypeerror;
  quelmar::distanceprior prior;
  std::vector<recorded> values;
  double failingcore;  // the share of failing cores
};

TEST(DrawsRecorded, ASmallRunKeepsItsDigits) {
  const recordedstar stars[] = {
      {"Vega",
       0.13023,
       quelmar::distanceunit::parallax,
       0.03,
       "A0V",
       0.00036,
       0.01,
       0.5,
       quelmar::distanceprior::none,
       {
           {"input.surface_temperature_K",
            {10567.772501973452, 10659.595386920813, 10759.035281072063}},
           {"luminosity_mass_radius.luminosity_Lsun",
            {65.147520405714076, 66.296346592920685, 67.071997143400409}},
           {"luminosity_mass_radius.mass_Msun",
            {3.4047943223307078, 3.4222981425913255, 3.4339952922034822}},
           {"luminosity_mass_radius.radius_Rsun",
            {2.3523678204119376, 2.3826900025433835, 2.4120845940952491}},
       },
       0},
      {"range",
       8.1,
       quelmar::distanceunit::parallaxmas,
       6.2,
       "F3/5IV/V",
       0.9,
       0.02,
       0,
       quelmar::distanceprior::none,
       {
           {"input.surface_temperature_K",
            {6578.4764582056896, 6651.9483883794328, 6747.1449119256831}},
           {"luminosity_mass_radius.luminosity_Lsun",
            {34.687124085792711, 42.433970753327699, 53.274136245040665}},
           {"luminosity_mass_radius.mass_Msun",
            {2.8300539216618965, 3.0024465227890156, 3.2096536297001612}},
           {"luminosity_mass_radius.radius_Rsun",
            {4.4018286107019113, 4.9031640558098033, 5.4872589638909224}},
       },
       1},
      {"far",
       0.9,
       quelmar::distanceunit::parallaxmas,
       7.5,
       "K0III",
       0.3,
       0.02,
       0,
       quelmar::distanceprior::edsd,
       {
           {"input.surface_temperature_K", {4720, 4720, 4720}},
           {"luminosity_mass_radius.luminosity_Lsun",
            {1446.5120369515246, 3698.1210855571262, 11857.304249594836}},
           {"luminosity_mass_radius.mass_Msun",
            {8.4537643004164007, 11.133563820159718, 15.669944120418917}},
           {"luminosity_mass_radius.radius_Rsun",
            {56.836303220926474, 90.877512062802424, 162.72725672014673}},
       },
       0.96999999999999997},
  };
  for (const recordedstar& r : stars) {
    // Input, settings, workspace and summary are all built anew for each star, so no row's digits
    // depend on the rows before it.
    quelmar::drawinput in;
    in.star.name = r.name;
    in.star.hasdistance = true;
    in.star.distance = r.distance;
    in.star.unit = r.unit;
    in.star.hasmagnitude = true;
    in.star.magnitude = r.magnitude;
    in.star.hastype = true;
    in.star.type = r.type;
    in.distanceerror = r.distanceerror;
    in.magnitudeerror = r.magnitudeerror;
    in.subtypeerror = r.subtypeerror;
    quelmar::drawsettings s;
    // The recorded digits hold for this number of draws only, and the check of modelled below
    // repeats it. The seed is left at the default of the settings.
    s.draws = 200;
    s.prior = r.prior;
    quelmar::preparedstar p;
    ASSERT_TRUE(quelmar::preparestar(in, s, p)) << r.name;
    quelmar::drawworkspace w;
    quelmar::drawsummary d;
    quelmar::drawstar(p, s, w, d);
    EXPECT_EQ(d.modelled, 200) << r.name;
    for (const recorded& v : r.values) {
      int q = 0;
      // The bound is tested first, so a name that matches nothing stops at drawquantitycount and
      // strcmp is not called past the last quantity.
      while (q < quelmar::drawquantitycount &&
             std::strcmp(quelmar::drawquantityat(q).name, v.quantity) != 0)
        ++q;
      // Fatal, because q is used as an index next.
      ASSERT_LT(q, quelmar::drawquantitycount) << v.quantity;
      // The percentiles lie flat, three for each quantity in the order of recorded::p: quantity 2
      // starts at element 6.
      const double* got = &d.percentiles[static_cast<std::size_t>(q) * 3];
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(got[j], v.p[j]) << r.name << " " << v.quantity << " " << j;
    }
    // Compared exactly too: of 200 draws, 194 failing cores give the 0.97 of the last star.
    EXPECT_EQ(d.shares[2], r.failingcore) << r.name;
  }
}

}  // namespace
