// The JSON document and CSV tables of computed runs: every value reads back as the run's own
// double, every printed value agrees with the report at the report's precision, the CSV tables
// are well-formed RFC 4180 holding the JSON's values, and the edge values (not finite, awkward
// doubles, names to quote, bytes that are not UTF-8) come out as documented.
#include "export/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "recordedruns.h"
#include "support/support.h"

namespace quelmar {
namespace {

using json = nlohmann::json;
using exporttest::recordedrun;
using exporttest::recordedruns;
using exporttest::sourcecount;
using exporttest::sources;

// ---- Every value of the JSON is the run's double ---------------------------------------------

using getter = double (*)(const model&);

// One row ties a place in the JSON to the number the run must have there.
// EveryValueReadsBackAsTheRunsOwnDouble walks the rows twice over: to compare the values, and to
// learn which pointers are accounted for, so a value added to the export needs a row here or that
// test fails.
struct field {
  const char* pointer;  // within a model object
  // Null for "/model" alone, whose expected value is the model's index in the run and so cannot
  // come from the model itself. The other rows use lambdas without captures, which convert to this
  // plain function pointer.
  getter get;           // the run's value (integers and booleans as doubles)
};

// Every number and boolean of a model object outside its arrays, with the field of the run it
// must hold.
const field fields[] = {
    {"/model", nullptr},
    {"/input/distance_ly", [](const model& m) { return m.in.lightyears; }},
    {"/input/visual_magnitude_mag", [](const model& m) { return m.in.visualmag; }},
    {"/input/spectral_subtype", [](const model& m) { return m.in.sp.spectnumber; }},
    {"/input/table_temperature_K", [](const model& m) { return m.in.sp.surftemp; }},
    {"/input/surface_temperature_K", [](const model& m) { return m.in.surfacetemp; }},
    {"/input/structure_n",
     [](const model& m) { return m.in.starform == 0   ? 3.0
                                 : m.in.starform == 1 ? 1.5
                                                      : 3.5; }},
    {"/input/chemistry_choice", [](const model& m) { return double(m.in.abuncode); }},
    {"/input/X", [](const model& m) { return m.in.chem.x; }},
    {"/input/Y", [](const model& m) { return m.in.chem.y; }},
    {"/input/Z", [](const model& m) { return m.in.chem.z; }},
    {"/input/mu", [](const model& m) { return m.in.chem.mu; }},
    {"/input/X_CNO", [](const model& m) { return m.in.chem.xcno; }},
    {"/distance/parsecs_pc", [](const model& m) { return m.distance.pc; }},
    {"/distance/meters_m", [](const model& m) { return m.distance.dmeters; }},
    {"/distance/parallax_arcsec", [](const model& m) { return m.distance.parallax; }},
    {"/wavelength_of_maximum_nm", [](const model& m) { return m.lamda; }},
    {"/luminosity_mass_radius/bolometric_correction_mag",
     [](const model& m) { return m.lmr.bolo; }},
    {"/luminosity_mass_radius/distance_pc", [](const model& m) { return m.lmr.rpc; }},
    {"/luminosity_mass_radius/absolute_visual_magnitude_mag",
     [](const model& m) { return m.lmr.rawabsmag; }},
    {"/luminosity_mass_radius/absolute_bolometric_magnitude_mag",
     [](const model& m) { return m.lmr.bcabsmag; }},
    {"/luminosity_mass_radius/luminosity_Lsun", [](const model& m) { return m.lmr.bclratio; }},
    {"/luminosity_mass_radius/mass_Msun", [](const model& m) { return m.lmr.bcmratiobest; }},
    {"/luminosity_mass_radius/radius_Rsun", [](const model& m) { return m.lmr.bcrratio; }},
    {"/luminosity_mass_radius/mass_cube_law_Msun", [](const model& m) { return m.lmr.m3bc; }},
    {"/luminosity_mass_radius/mass_fourth_power_law_Msun",
     [](const model& m) { return m.lmr.m4bc; }},
    {"/luminosity_mass_radius/uncorrected_luminosity_Lsun",
     [](const model& m) { return m.lmr.rawlratio; }},
    {"/luminosity_mass_radius/uncorrected_mass_Msun",
     [](const model& m) { return m.lmr.rawmratiobest; }},
    {"/luminosity_mass_radius/uncorrected_radius_Rsun",
     [](const model& m) { return m.lmr.rawrratio; }},
    {"/luminosity_mass_radius/uncorrected_mass_cube_law_Msun",
     [](const model& m) { return m.lmr.m3raw; }},
    {"/luminosity_mass_radius/uncorrected_mass_fourth_power_law_Msun",
     [](const model& m) { return m.lmr.m4raw; }},
    {"/luminosity_mass_radius/radius_m", [](const model& m) { return m.lmr.xrstar; }},
    {"/luminosity_mass_radius/mass_kg", [](const model& m) { return m.lmr.xmstar; }},
    {"/luminosity_mass_radius/main_sequence_lifetime_yr",
     [](const model& m) { return m.lmr.lifetime; }},
    {"/central_conditions/mean_density_kg_m3", [](const model& m) { return m.central.avgdensity; }},
    {"/central_conditions/density_kg_m3", [](const model& m) { return m.central.densitycentral; }},
    {"/central_conditions/pressure_Pa", [](const model& m) { return m.central.pressurecentral; }},
    {"/central_conditions/fbeta", [](const model& m) { return m.central.fbeta; }},
    {"/central_conditions/beta", [](const model& m) { return m.central.beta; }},
    {"/central_conditions/radiation_fraction",
     [](const model& m) { return m.central.radiationfraction; }},
    {"/central_conditions/gas_pressure_Pa", [](const model& m) { return m.central.pgas; }},
    {"/central_conditions/radiation_pressure_Pa",
     [](const model& m) { return m.central.pradiation; }},
    {"/central_conditions/radiation_to_gas_pressure",
     [](const model& m) { return m.central.pratio; }},
    {"/central_conditions/central_temperature_entered_K",
     [](const model& m) { return m.central.tcasentered; }},
    {"/central_conditions/radiation_pressure_aT4_Pa",
     [](const model& m) { return m.central.centradpress; }},
    {"/central_conditions/binding_energy_J", [](const model& m) { return m.central.omega; }},
    {"/fusion_state/X", [](const model& m) { return m.chem.x; }},
    {"/fusion_state/Y", [](const model& m) { return m.chem.y; }},
    {"/fusion_state/Z", [](const model& m) { return m.chem.z; }},
    {"/fusion_state/mu", [](const model& m) { return m.chem.mu; }},
    {"/fusion_state/X_CNO", [](const model& m) { return m.chem.xcno; }},
    {"/fusion_state/central_temperature_final_K", [](const model& m) { return m.tcfinal; }},
    {"/fusion_state/fbeta", [](const model& m) { return m.fbeta; }},
    {"/fusion_state/beta", [](const model& m) { return m.beta; }},
    {"/fusion_state/central_radiation_pressure_Pa", [](const model& m) { return m.centradpress; }},
    {"/fusion_state/radiation_to_central_pressure", [](const model& m) { return m.centradratio; }},
    {"/main_sequence_lifetimes/schwarzschild_yr", [](const model& m) { return m.life.schwarz; }},
    {"/main_sequence_lifetimes/zombeck_yr", [](const model& m) { return m.life.zombeck; }},
    {"/main_sequence_lifetimes/brask_yr", [](const model& m) { return m.life.brask; }},
    {"/progenitor", [](const model& m) { return double(m.progenitor); }},
    {"/fusion_luminosities/pp_phillips_Lsun", [](const model& m) { return m.fusion.phillips; }},
    {"/fusion_luminosities/pp_schwarzschild_Lsun", [](const model& m) { return m.fusion.schwarz; }},
    {"/fusion_luminosities/pp_clayton_Lsun", [](const model& m) { return m.fusion.clayton; }},
    {"/fusion_luminosities/pp_chiu_screened_Lsun", [](const model& m) { return m.fusion.chiu; }},
    {"/fusion_luminosities/pp_chiu_unscreened_Lsun",
     [](const model& m) { return m.fusion.unchiu; }},
    {"/fusion_luminosities/cno_Lsun", [](const model& m) { return m.fusion.cno; }},
    {"/fusion_luminosities/triple_alpha_Lsun", [](const model& m) { return m.fusion.helium; }},
    {"/fusion_luminosities/density_underestimated",
     [](const model& m) { return double(m.densityunderestimated); }},
    {"/fit/fitted", [](const model& m) { return double(m.fit.fitted); }},
    {"/fit/best_trial", [](const model& m) { return double(m.fit.besttrial); }},
    {"/fit/hydrogen_step", [](const model& m) { return m.fit.deltax; }},
    {"/fit/least_error_Lsun", [](const model& m) { return m.fit.leasterror; }},
    {"/uniform_core/winning_trial", [](const model& m) { return double(m.core.winner); }},
    {"/uniform_core/radius_ratio", [](const model& m) { return m.core.ratio; }},
    {"/uniform_core/fails", [](const model& m) { return double(m.core.winner > 990); }},
    {"/uniform_core/radius_km", [](const model& m) { return m.core.radius; }},
    {"/uniform_core/temperature_K", [](const model& m) { return m.core.temperature; }},
    {"/uniform_core/pressure_Pa", [](const model& m) { return m.core.pressure; }},
    {"/uniform_core/density_kg_m3", [](const model& m) { return m.core.density; }},
    {"/diagnosis/relativistic_degeneracy",
     [](const model& m) { return double(m.diag.degenrelativistic); }},
    {"/diagnosis/underluminous", [](const model& m) { return double(m.diag.underluminous); }},
    {"/diagnosis/exact_fit", [](const model& m) { return double(m.diag.exactfit); }},
    {"/diagnosis/relative_excess", [](const model& m) { return m.diag.deltastar; }},
    {"/diagnosis/observed_to_chiu", [](const model& m) { return m.diag.observedtochiu; }},
    {"/diagnosis/upper_bound_Lsun", [](const model& m) { return m.diag.maxlum; }},
    {"/diagnosis/lower_bound_Lsun", [](const model& m) { return m.diag.minlum; }},
    {"/luminosity_ratios/upper_bound", [](const model& m) { return m.ratios.maxlum; }},
    {"/luminosity_ratios/lower_bound", [](const model& m) { return m.ratios.minlum; }},
    {"/luminosity_ratios/pp_clayton", [](const model& m) { return m.ratios.clayton; }},
    {"/luminosity_ratios/pp_chiu_screened", [](const model& m) { return m.ratios.chiu; }},
    {"/luminosity_ratios/pp_chiu_unscreened", [](const model& m) { return m.ratios.unchiu; }},
    {"/luminosity_ratios/pp_schwarzschild", [](const model& m) { return m.ratios.schwarz; }},
    {"/luminosity_ratios/pp_phillips", [](const model& m) { return m.ratios.phillips; }},
    {"/luminosity_ratios/cno", [](const model& m) { return m.ratios.cno; }},
    {"/luminosity_ratios/triple_alpha", [](const model& m) { return m.ratios.helium; }},
    {"/supernova/relative_likelihood_soon_in_class",
     [](const model& m) { return m.supernova.classlikelihood; }},
    {"/supernova/relative_likelihood_soon",
     [](const model& m) { return m.supernova.likelihoodsoon; }},
    {"/supernova/maximum_age_yr", [](const model& m) { return m.supernova.maxage; }},
    {"/supernova/rate_per_yr", [](const model& m) { return m.supernova.peryear; }},
    {"/supernova/rate_per_century", [](const model& m) { return m.supernova.percentury; }},
    {"/supernova/observed_to_chiu", [](const model& m) { return m.supernova.observedtochiu; }},
    {"/supernova/observed_to_cno", [](const model& m) { return m.supernova.observedtocno; }},
    {"/supernova/exponential_core/compaction_ratio",
     [](const model& m) { return m.supernova.core.ratio; }},
    {"/supernova/exponential_core/scale_km", [](const model& m) { return m.supernova.core.scale; }},
    {"/supernova/exponential_core/scale_Rsun",
     [](const model& m) { return m.supernova.core.scalersun; }},
    {"/supernova/exponential_core/density_kg_m3",
     [](const model& m) { return m.supernova.core.density; }},
    {"/supernova/exponential_core/temperature_K",
     [](const model& m) { return m.supernova.core.temperature; }},
    {"/supernova/exponential_core/pressure_Pa",
     [](const model& m) { return m.supernova.core.pressure; }},
    {"/supernova/blast_pressure_Pa", [](const model& m) { return m.supernova.blastpressure; }},
    {"/supernova/slow_blast_arrival_yr", [](const model& m) { return m.supernova.slowarrival; }},
    {"/supernova/fast_blast_arrival_yr", [](const model& m) { return m.supernova.fastarrival; }},
    {"/supernova/initial_magnitude_mag",
     [](const model& m) { return m.supernova.initialmagnitude; }},
    {"/supernova/temperature_change_K",
     [](const model& m) { return m.supernova.temperaturechange; }},
    {"/supernova/temperature_change_F",
     [](const model& m) { return m.supernova.temperaturechangef; }},
    {"/supernova/particle_events_per_cm3", [](const model& m) { return m.supernova.events; }},
    {"/supernova/energy_erg", [](const model& m) { return m.supernova.energyergs; }},
    {"/supernova/energy_J", [](const model& m) { return m.supernova.energyjoules; }},
    {"/nova/classical_nova_mag", [](const model& m) { return m.nova.classicalnova; }},
    {"/nova/supernova_mag", [](const model& m) { return m.nova.supernova; }},
    {"/nova/brightest_classical_nova_mag", [](const model& m) { return m.nova.brightestnova; }},
};

// The texts of a model object outside its arrays.
const char* const textpointers[] = {
    "/name",
    "/input/spectral_letter",
    "/input/luminosity_class",
    "/input/luminosity_class_description",
    "/input/gamma",
    "/input/chemistry",
    "/input/mu_fit_heavy_elements",
    "/diagnosis/code",
    "/diagnosis/text",
};

// The value a JSON leaf holds as a double: a number, a boolean as 0 or 1; null as NaN.
double asdouble(const json& v) {
  // Flags become 1.0 or 0.0 because the getters cast the run's flags to double, so both sides can
  // go through the same bit comparison in holds.
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_number()) return v.get<double>();
  // Texts, arrays and objects end here as well as null. holds calls this only for a finite
  // expected value, which NaN never matches, so a leaf of the wrong type is reported as a mismatch
  // instead of throwing.
  return std::nan("");
}

// True when the JSON leaf is exactly the double d: the same bits, or null for d not finite.
::testing::AssertionResult holds(const json& v, double d) {
  // Handled first because JSON has no way to write NaN or an infinity. A number standing where
  // null is due fails here, and a null standing where a number is due fails below through
  // asdouble's NaN.
  if (!std::isfinite(d)) {
    if (v.is_null()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << v.dump() << " where null belongs for " << d;
  }
  const double got = asdouble(v);
  // The bytes are compared rather than the values because == would accept 0.0 for -0.0. A JSON
  // integer still passes: 3 reads as 3.0, which has the same bits as the run's 3.0.
  if (std::memcmp(&got, &d, sizeof d) == 0) return ::testing::AssertionSuccess();
  char want[40];
  // Seventeen significant digits tell any two different doubles apart, so the message shows a
  // difference even when it lies in the last bit.
  std::snprintf(want, sizeof want, "%.17g", d);
  return ::testing::AssertionFailure() << v.dump() << " where " << want << " belongs";
}

// Every leaf pointer of j outside arrays, with the pointer prefix before them.
void leaves(const json& j, const std::string& prefix, std::vector<std::string>& out) {
  // Objects are entered recursively and arrays are passed over, since the tests check profile and
  // light_curve row by row. A null is a leaf like a number: {"input":{"X":0.7},"supernova":null}
  // gives "/input/X" and "/supernova".
  for (auto it = j.begin(); it != j.end(); ++it) {
    // The key is joined as it stands, without JSON pointer escaping, so the result is a usable
    // pointer only for keys that hold neither '/' nor '~'.
    const std::string p = prefix + "/" + it.key();
    if (it->is_object())
      leaves(*it, p, out);
    else if (!it->is_array())
      out.push_back(p);
  }
}

// For each recorded run the document is parsed again and compared in both directions: each row of
// the tables above must be found in the JSON with the run's value, and each leaf of the JSON must
// be listed in one of the tables.
TEST(JsonExport, EveryValueReadsBackAsTheRunsOwnDouble) {
  // Counts of models that take the optional branches. They are checked after the loop, because
  // without such models the branches would be skipped and the test would still pass.
  int progenitors = 0, fits = 0, whitedwarfs = 0;
  for (std::size_t e = 0; e < sourcecount; ++e) {
    SCOPED_TRACE(sources[e].name);
    // Runs and sources are parallel: entry e of recordedruns() belongs to sources[e]. An entry may
    // be null, which is why it is asserted before use.
    const recordedrun* rec = recordedruns()[e].get();
    ASSERT_NE(rec, nullptr);
    const run& r = rec->r;
    const std::string text = runjson(r);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const json doc = json::parse(text);
    EXPECT_EQ(doc.at("schema"), "quelmar-run");
    EXPECT_EQ(doc.at("schema_version"), 2);
    EXPECT_EQ(doc.at("program"), "quelmar");
    EXPECT_EQ(doc.at("program_version"), QUELMAR_VERSION);
    // An assertion that stops the test, since the loop below indexes the parsed array by the run's
    // own count.
    ASSERT_EQ(doc.at("models").size(), std::size_t(r.count));
    for (int i = 0; i < r.count; ++i) {
      SCOPED_TRACE(i);
      const model& m = r.models[i];
      const json& mj = doc["models"][i];
      // The flags add as 0 or 1, so each total is a number of models.
      progenitors += m.progenitor;
      fits += m.fit.fitted;
      whitedwarfs += m.diag.degenrelativistic;

      // Collects the pointers that the two tables cover, to be held against the leaves actually
      // present further down.
      std::set<std::string> known;
      for (const field& f : fields) {
        // Recorded before the skip below, so that a pointer counts as covered whether or not this
        // model has the value.
        known.insert(f.pointer);
        const std::string p = f.pointer;
        // rfind with position 0 is a "starts with" test. Without a progenitor "supernova" is null,
        // and at() would throw on a pointer leading below it. The null itself is checked after the
        // loop.
        if (p.rfind("/supernova/", 0) == 0 && !m.progenitor) continue;
        // "/fit/fitted" is left out because it is a real flag in either case. The rest of the fit
        // object has meaning only after a fit and must be null without one, whatever the run's
        // fields contain.
        const bool fitonly = p.rfind("/fit/", 0) == 0 && p != "/fit/fitted";
        SCOPED_TRACE(p);
        // at() throws for a missing key, so a value dropped or renamed in the export fails the
        // test here instead of reading as null.
        const json& v = mj.at(json::json_pointer(p));
        if (f.get == nullptr)
          EXPECT_EQ(v, i);
        else if (fitonly && !m.fit.fitted)
          EXPECT_TRUE(v.is_null());
        else
          EXPECT_TRUE(holds(v, f.get(m)));
      }
      for (const char* p : textpointers)
        known.insert(p);
      // at() also demands that the key is present: a star that is no progenitor says so with an
      // explicit null, not by leaving "supernova" out.
      if (!m.progenitor) {
        EXPECT_TRUE(mj.at("supernova").is_null());
      }
      EXPECT_EQ(mj.at("name"), m.in.sp.starname);
      // The run stores a single character, while JSON has only texts, so a one-character string is
      // expected.
      EXPECT_EQ(mj.at("/input/spectral_letter"_json_pointer), std::string(1, m.in.sp.spectcode));
      // The class and the fit as astronomers say them, not the stored codes 1..8 and 0..3.
      static const char* const classes[] = {"III", "V", "I", "IV", "ZAMS V", "VI", "VII", "II"};
      // The range is asserted before the code is used as an index into classes. Codes start at 1,
      // hence the minus one: 1 gives "III", 2 gives "V" and 8 gives "II".
      ASSERT_GE(m.in.sp.classification, 1);
      ASSERT_LE(m.in.sp.classification, 8);
      EXPECT_EQ(mj.at("/input/luminosity_class"_json_pointer), classes[m.in.sp.classification - 1]);
      static const char* const heavyelements[] = {"metals", "iron", "U-238"};
      // varymu is 0 when no heavy element fit applies, which the JSON writes as null. Otherwise it
      // counts from 1, so a value of 2 expects heavyelements[1], "iron".
      const json& heavy = mj.at("/input/mu_fit_heavy_elements"_json_pointer);
      if (m.in.varymu == 0)
        EXPECT_TRUE(heavy.is_null());
      else
        EXPECT_EQ(heavy, heavyelements[m.in.varymu - 1]);

      // No value of the object goes unchecked.
      std::vector<std::string> all;
      // Starts with an empty prefix, so the pointers come out relative to the model object, in the
      // same form as the ones in the tables.
      leaves(mj, "", all);
      for (const std::string& p : all)
        if (!(p.rfind("/supernova", 0) == 0 && !m.progenitor)) {
          // This is the direction that catches additions: a new leaf in the export that no table
          // names gives a count of 0. For a star without a supernova the lone "/supernova" leaf is
          // exempt, which is why the prefix above has no closing slash.
          EXPECT_EQ(known.count(p), 1u) << p;
        }

      // The profile: every table row; the luminosity partition on all but the last two.
      const json& rows = mj.at("profile");
      // Asserted because the loop below indexes the JSON rows up to the run's row count.
      ASSERT_EQ(rows.size(), std::size_t(m.rows));
      for (int k = 0; k < m.rows; ++k) {
        SCOPED_TRACE(k);
        const json& row = rows[k];
        // Seven keys for the row number, two radii, density, temperature, pressure and degeneracy
        // code, and four for the luminosities. A further key in the export fails here until it
        // gets a check of its own below.
        EXPECT_EQ(row.size(), 11u);
        EXPECT_EQ(row.at("row"), k);
        EXPECT_TRUE(holds(row.at("r_R"), m.table[k].fraction));
        EXPECT_TRUE(holds(row.at("r_Rsun"), m.table[k].r));
        EXPECT_TRUE(holds(row.at("density_kg_m3"), m.table[k].ro));
        EXPECT_TRUE(holds(row.at("temperature_K"), m.table[k].t));
        EXPECT_TRUE(holds(row.at("pressure_Pa"), m.table[k].p));
        EXPECT_EQ(row.at("degeneracy_code"), m.table[k].degencode);
        // With 28 rows, rows 0 to 25 carry the partition and rows 26 and 27 do not. The run's
        // profile arrays are read only inside this range.
        if (k < m.rows - 2) {
          EXPECT_TRUE(holds(row.at("luminosity_Lsun"), m.profile.chiulum[k]));
          EXPECT_TRUE(holds(row.at("radiative_Lsun"), m.profile.radequilum[k]));
          EXPECT_TRUE(holds(row.at("conductive_Lsun"), m.profile.conduclum[k]));
          EXPECT_TRUE(holds(row.at("convective_Lsun"), m.profile.conveclum[k]));
        } else {
          // On the last two rows the keys must still be there and hold null, so all rows have the
          // same shape.
          for (const char* key :
               {"luminosity_Lsun", "radiative_Lsun", "conductive_Lsun", "convective_Lsun"})
            EXPECT_TRUE(row.at(key).is_null()) << key;
        }
      }
      // Everything below needs the supernova object, which is null for the other stars.
      if (!m.progenitor) continue;
      const json& curve = mj.at("/supernova/light_curve"_json_pointer);
      // The light curve has a fixed length for every progenitor, unlike the profile, whose length
      // comes from the model.
      ASSERT_EQ(curve.size(), std::size_t(lightcurverows));
      for (int k = 0; k < lightcurverows; ++k) {
        const lightcurvepoint& p = m.supernova.lightcurve[k];
        // Like the count of profile keys: an added key has to be checked below before this number
        // may change.
        EXPECT_EQ(curve[k].size(), 4u);
        EXPECT_EQ(curve[k].at("day"), p.day);
        EXPECT_TRUE(holds(curve[k].at("luminosity_Lsun"), p.luminosity));
        EXPECT_TRUE(holds(curve[k].at("magnitude_mag"), p.magnitude));
        EXPECT_EQ(curve[k].at("brighter_than_moon"), p.brighterthanmoon);
      }
    }
  }
  // The examples reach every optional part of the document.
  EXPECT_GT(progenitors, 0);
  // Without a fitted model, the values under "/fit/" would only ever have been compared with null.
  EXPECT_GT(fits, 0);
  EXPECT_GT(whitedwarfs, 0);
}

// ---- The JSON agrees with the report ----------------------------------------------------------

// Formats the values with a report format string: each conversion takes the next value, %s and
// %c a text (its first character for %c), %d an integer, %e and %f a number.
std::string format(const std::string& fmt, const std::vector<json>& values) {
  // A small printf over a list of JSON values, so that the expected text is made with the report's
  // own format and rounding. format("X_CNO = %f.\n", {0.0123456789}) gives "X_CNO = 0.012346.\n".
  std::string out;
  std::size_t next = 0;
  for (std::size_t pos = 0; pos < fmt.size();) {
    // Any '%' is taken as the start of a conversion. There is no "%%", so a report line with a
    // literal percent sign cannot be expressed here.
    if (fmt[pos] != '%') {
      out += fmt[pos++];
      continue;
    }
    // Flags, width and precision lie between '%' and the conversion letter. In "%c%2.1f %s" the
    // second conversion starts at '%', ends at 'f' and is cut out as "%2.1f". Other conversion
    // letters are not recognised.
    std::size_t end = fmt.find_first_of("sdcef", pos);
    const std::string conversion = fmt.substr(pos, end - pos + 1);
    // at() throws when the format has more conversions than there are values, so a row of
    // reportlines with a pointer missing cannot pass. Surplus values are not noticed.
    const json& v = values.at(next++);
    // snprintf cuts anything longer than 127 characters. The limit applies to one converted value,
    // not to the whole line, because the literal text goes straight to out.
    char buf[128];
    switch (fmt[end]) {
      case 's':
        std::snprintf(buf, sizeof buf, conversion.c_str(), v.get<std::string>().c_str());
        break;
      case 'c':
        // The JSON has the character as a text, and at(0) throws on an empty one instead of
        // printing a terminator into the middle of the line.
        std::snprintf(buf, sizeof buf, conversion.c_str(), v.get<std::string>().at(0));
        break;
      case 'd':
        std::snprintf(buf, sizeof buf, conversion.c_str(), v.get<int>());
        break;
      default:
        // get<double> throws on null. A line whose value can be null therefore needs a condition
        // in reportlines that leaves it out for such models.
        std::snprintf(buf, sizeof buf, conversion.c_str(), v.get<double>());
    }
    out += buf;
    // Goes on after the conversion letter, so the letter is not copied as literal text.
    pos = end + 1;
  }
  return out;
}

using condition = std::function<bool(const json&)>;

// One piece of report text and where its values come from. A format may span several printed
// lines, which also checks that they follow one another directly.
struct reportline {
  const char* format;                 // as the report writes it
  // In the order of the conversions in format: the first pointer feeds the first conversion, and
  // so on.
  std::vector<const char*> pointers;  // the values it prints, within a model object
  // It judges the JSON model, not the run, so the choice of lines also depends on what the JSON
  // says. An empty function tests as false, which the caller uses to mean "always".
  condition when;                     // the report writes the line only then; always if empty
};

// True when the model has the structure with this code, which must be 0 to 3 as it indexes the
// list directly. Code 0 stands for n = 3 and code 2 for n = 3.5. Exact comparison works because
// these values have exact binary forms.
bool structure(const json& m, int code) {
  static const double indices[] = {3.0, 1.5, 3.5, 4.0};
  return m["input"]["structure_n"] == indices[code];
}
// Used both as a condition in reportlines and by the tests themselves, as a guard before they
// reach into the supernova object.
bool progenitor(const json& m) {
  return m["progenitor"].get<bool>();
}

// The table is built on the first call and shared afterwards. Where the report words a line
// differently by case, there is one entry per case with conditions that exclude each other, for
// instance the two "Central ... pressure" forms for n = 3 and for the other structures.
const std::vector<reportline>& reportlines() {
  static const std::vector<reportline> lines = {
      {"Starname = %s.\n", {"/name"}, {}},
      {"Distance = %e LY,\n", {"/input/distance_ly"}, {}},
      {"         = %e parsecs,\n", {"/distance/parsecs_pc"}, {}},
      {"         = %e meters,\n", {"/distance/meters_m"}, {}},
      {"         = %e arc-seconds of parallax.\n", {"/distance/parallax_arcsec"}, {}},
      {"Visual magnitude = %f. \n", {"/input/visual_magnitude_mag"}, {}},
      {"Surface temperature[spect.type] = %e degrees Kelvin.\n",
       {"/input/surface_temperature_K"},
       {}},
      {"Henry Draper OBAFGKM Spectral type = %c%2.1f %s [",
       {"/input/spectral_letter", "/input/spectral_subtype", "/input/luminosity_class"},
       {}},
      {"Wavelength at emission maximum = %f nanometers.\n", {"/wavelength_of_maximum_nm"}, {}},
      {"X[H] = %f, Y[He] = %f, Z[hvy] = %f.\n",
       {"/fusion_state/X", "/fusion_state/Y", "/fusion_state/Z"},
       {}},
      {"X_CNO = %f.\n", {"/fusion_state/X_CNO"}, {}},
      {"Molecular weight mu = %f.\n\n", {"/fusion_state/mu"}, {}},
      {"Absolute magnitude before bolometric correction: M = %f.\n",
       {"/luminosity_mass_radius/absolute_visual_magnitude_mag"},
       {}},
      {"Absolute magnitude after correction: M + B.C = %f.\n",
       {"/luminosity_mass_radius/absolute_bolometric_magnitude_mag"},
       {}},
      {"Bolometric Correction = %f.\n\n",
       {"/luminosity_mass_radius/bolometric_correction_mag"},
       {}},
      {"prior to bolometric correction:\nL/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n",
       {"/luminosity_mass_radius/uncorrected_luminosity_Lsun",
        "/luminosity_mass_radius/uncorrected_mass_Msun",
        "/luminosity_mass_radius/uncorrected_radius_Rsun"},
       {}},
      {"these quantities are:\nL/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n",
       {"/luminosity_mass_radius/luminosity_Lsun", "/luminosity_mass_radius/mass_Msun",
        "/luminosity_mass_radius/radius_Rsun"},
       {}},
      {"Radius = %e meters.\n", {"/luminosity_mass_radius/radius_m"}, {}},
      {"Mass   = %e kilograms.\n", {"/luminosity_mass_radius/mass_kg"}, {}},
      {"Average density = %e kg/m**3.\n", {"/central_conditions/mean_density_kg_m3"}, {}},
      {"Central density = %e kg/m**3.\n", {"/central_conditions/density_kg_m3"}, {}},
      {"Central pressure = %e Newtons/m**3.\n", {"/central_conditions/pressure_Pa"}, {}},
      {"fbeta = [1-b]/b**4 = %e.  beta = %e.\n",
       {"/fusion_state/fbeta", "/fusion_state/beta"},
       [](const json& m) { return structure(m, 0); }},
      {"Central gas pressure = %e Newtons/m**2.\n", {"/central_conditions/gas_pressure_Pa"}, {}},
      {"Central radiation pressure = %e Newtons/m**2.\n",
       {"/central_conditions/radiation_pressure_Pa"},
       [](const json& m) { return structure(m, 0); }},
      {"Ratio radiation_pressure/gas_pressure = %e.\n",
       {"/central_conditions/radiation_to_gas_pressure"},
       [](const json& m) { return structure(m, 0); }},
      {"Central Radiation pressure = %e Newtons/m**2.\n",
       {"/fusion_state/central_radiation_pressure_Pa"},
       [](const json& m) { return !structure(m, 0); }},
      {"Central Rad_Pressure/Central_gas_pressure = %e.\n",
       {"/fusion_state/radiation_to_central_pressure"},
       [](const json& m) { return !structure(m, 0); }},
      {"Central temperature = %e degrees Kelvin.\n",
       {"/fusion_state/central_temperature_final_K"},
       {}},
      {"Stellar gravitational Binding Energy = %e Joules.\n",
       {"/central_conditions/binding_energy_J"},
       {}},
      {"Star Type II pre-supernova, M/Msun = %e > 6.23 Msun.\n"
       "Relative likelihood of SN soon in progenitor class = %f,\n\n",
       {"/luminosity_mass_radius/mass_Msun", "/supernova/relative_likelihood_soon_in_class"},
       progenitor},
      {"   M/Msun = %e < 6.23 Msun,\n   is not a Type II supernova progenitor.\n",
       {"/luminosity_mass_radius/mass_Msun"},
       [](const json& m) { return !progenitor(m); }},
      {"Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n",
       {"/main_sequence_lifetimes/schwarzschild_yr"},
       {}},
      {"Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = %e yrs.\n",
       {"/main_sequence_lifetimes/zombeck_yr"},
       {}},
      {"Brask's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = %e yrs.\n",
       {"/main_sequence_lifetimes/brask_yr"},
       {}},
      {"Model %d idealized uniform core r/R = %f, FAILS.\n",
       {"/model", "/uniform_core/radius_ratio"},
       [](const json& m) {
         // A relativistically degenerate star gets neither uniform core line. For the others the
         // fails flag, true when the winning trial is above 990, picks this wording or the one in
         // the next entry.
         return !m["diagnosis"]["relativistic_degeneracy"].get<bool>() &&
                m["uniform_core"]["fails"].get<bool>();
       }},
      {"Model %d idealized uniform core r/R = %f, \n",
       {"/model", "/uniform_core/radius_ratio"},
       [](const json& m) {
         // The same pointers as the entry before but the opposite flag, so exactly one of the two
         // is looked for in a star that is not relativistically degenerate.
         return !m["diagnosis"]["relativistic_degeneracy"].get<bool>() &&
                !m["uniform_core"]["fails"].get<bool>();
       }},
      {"   [M/Msun]**4 = Max[L/Lsun] = %e,[Upper bound].\n", {"/diagnosis/upper_bound_Lsun"}, {}},
      {"Computed observed     L/Lsun = %e,[from distance & m]*.\n",
       {"/luminosity_mass_radius/luminosity_Lsun"},
       {}},
      {"   [M/Msun]**3 = Min[L/Lsun] = %e,[Lower bound.]\n", {"/diagnosis/lower_bound_Lsun"}, {}},
      {"P-P chain luminosity  L/Lsun = %e,[Donald D. Clayton.]\n",
       {"/fusion_luminosities/pp_clayton_Lsun"},
       {}},
      {"P-P chain luminosity  L/Lsun = %e,[Chiu,screened.]\n",
       {"/fusion_luminosities/pp_chiu_screened_Lsun"},
       {}},
      {"P-P chain luminosity  L/Lsun = %e,[Chiu,unscreened.]\n",
       {"/fusion_luminosities/pp_chiu_unscreened_Lsun"},
       {}},
      {"P-P chain luminosity  L/Lsun = %e,[Martin Schwarzschild.]\n",
       {"/fusion_luminosities/pp_schwarzschild_Lsun"},
       {}},
      {"P-P fusion luminosity L/Lsun = %e,[A. C. Phillips.]\n",
       {"/fusion_luminosities/pp_phillips_Lsun"},
       {}},
      {"Carbon cycle only L_CNO/Lsun = %e,[CNO cycle, M. Schwarzschild.]\n",
       {"/fusion_luminosities/cno_Lsun"},
       {}},
      {"Triple-Alpha cyc.  L_He/Lsun = %e,[Helium burning]\n",
       {"/fusion_luminosities/triple_alpha_Lsun"},
       {}},
      {"[L_Star - L_Chiu]/L_star = %e,\n[L_Star/L_Chiu] = %e.\n",
       {"/diagnosis/relative_excess", "/diagnosis/observed_to_chiu"},
       [](const json& m) { return m["diagnosis"]["code"] == "overluminous"; }},
      {"4th power L/Lsun-Max/[L/Lsun-obs]     = %e,\n", {"/luminosity_ratios/upper_bound"}, {}},
      {"3rd power L/Lsun-Min/[L/Lsun-obs]     = %e,\n", {"/luminosity_ratios/lower_bound"}, {}},
      {"L/Lsun_Clayton/[L/Lsun]               = %e,\n", {"/luminosity_ratios/pp_clayton"}, {}},
      {"L/Lsun_Chiu_screened/[L/Lsun]         = %e,\n",
       {"/luminosity_ratios/pp_chiu_screened"},
       {}},
      {"L/Lsun_Chiu_unscreened/[L/Lsun]       = %e,\n",
       {"/luminosity_ratios/pp_chiu_unscreened"},
       {}},
      {"L/Lsun_Schwarzschild/[L/Lsun]         = %e,\n",
       {"/luminosity_ratios/pp_schwarzschild"},
       {}},
      {"L/Lsun_Phillips/[L/Lsun-observed]     = %e.\n", {"/luminosity_ratios/pp_phillips"}, {}},
      {"L_CNO/Lsun/[L/Lsun-observed]          = %e.\n", {"/luminosity_ratios/cno"}, {}},
      {"L_He/Lsun/[L/Lsun-observed]           = %e.\n", {"/luminosity_ratios/triple_alpha"}, {}},
      {"Relative likelihood of a supernova soon = %f,\n"
       "Star max age = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n"
       "Likelihood of a supernova this year = %e.\n"
       "Likelihood of a supernova this century = %e.\n",
       {"/supernova/relative_likelihood_soon", "/supernova/maximum_age_yr",
        "/supernova/rate_per_yr", "/supernova/rate_per_century"},
       progenitor},
      {"L/Lsun-observed/Chiu_pp_fusion_luminosity[n=3] = %e\n"
       "L/Lsun-observed/Schwarzschld_CNO_luminosity [n=3] = %e\n",
       {"/supernova/observed_to_chiu", "/supernova/observed_to_cno"},
       [](const json& m) { return progenitor(m) && structure(m, 0); }},
      {"L/Lsun-observed/Chiu_pp_fusion_L/Lsun [n=3.5] = %e\n"
       "L/Lsun-observed/Schwarzschld_CNO_L/Lsun  [n=3.5] = %e\n",
       {"/supernova/observed_to_chiu", "/supernova/observed_to_cno"},
       [](const json& m) { return progenitor(m) && structure(m, 2); }},
      {"   Model expon. core compaction factor a/R = %f at which\n"
       "   Phillips pp-fusion luminosity = observed luminosity.\n"
       "   a = %f kilometers.     a/Rsun = %f.\n"
       "   Model core expon. central density = %e kg/m**3\n"
       "   Model core expon. central temperature = %e deg.K.\n"
       "   Model core central pressure = %e Newtons/m**2.\n",
       {"/supernova/exponential_core/compaction_ratio", "/supernova/exponential_core/scale_km",
        "/supernova/exponential_core/scale_Rsun", "/supernova/exponential_core/density_kg_m3",
        "/supernova/exponential_core/temperature_K", "/supernova/exponential_core/pressure_Pa"},
       progenitor},
      {"Typical SN blastwave pressure here = %e Newtons/m**2.\n",
       {"/supernova/blast_pressure_Pa"},
       progenitor},
      {"Estimated max blastwave arrival time > %e years.\n",
       {"/supernova/slow_blast_arrival_yr"},
       progenitor},
      {"Estimated min blastwave arrival time > %e years.\n",
       {"/supernova/fast_blast_arrival_yr"},
       progenitor},
      {"Then the initial visual magnitude of the SN = %f.\n"
       "Typical max Temperature Change here = %f degrees K.\n"
       "                            = %f degrees F.\n"
       "Typical events per cm**3 in human body = %e.\n"
       "Predicted total SN burst energy in ergs   = %e.\n"
       "                                in Joules = %e.\n",
       {"/supernova/initial_magnitude_mag", "/supernova/temperature_change_K",
        "/supernova/temperature_change_F", "/supernova/particle_events_per_cm3",
        "/supernova/energy_erg", "/supernova/energy_J"},
       progenitor},
      {"At max luminosity,    m_classical_nova = %f.\n"
       "If L/Lsun = 10**10,   m_supernova      = %f.\n",
       {"/nova/classical_nova_mag", "/nova/supernova_mag"},
       {}},
      {"brightest m_classical_nova = %f\n", {"/nova/brightest_classical_nova_mag"}, {}},
  };
  return lines;
}

// The block of model i in a report: from its input echo to its form-feed line.
std::string modelblock(const std::string& report, int i) {
  // The text on both sides of the number makes the match exact: "MODEL = 1 INPUT" is not found in
  // "MODEL = 10 INPUT", as it would be if the search stopped after the digit.
  const std::string start = "\nMODEL = " + std::to_string(i) + " INPUT VARIABLES:\n";
  const std::size_t from = report.find(start);
  // A missing block gives an empty string, which the caller asserts against. No real block is
  // empty, since it begins with its own heading.
  if (from == std::string::npos) return std::string();
  // A block with no form feed after it runs to the end of the report. Cutting at the form feed
  // matters because a value found in the next model's block would otherwise count for this one.
  const std::size_t to = report.find("\f\n", from);
  return report.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The diagnosis paragraph of a report block as one line of words, its numbers left out.
std::string diagnosiswords(const std::string& block) {
  const std::string head = "FUSION PROCESS DIAGNOSIS:\n";
  // Not checked at once: a search that starts from npos finds nothing, so a missing heading leaves
  // both positions at npos and the test below catches it.
  std::size_t from = block.find(head);
  // The paragraph ends where the luminosity ratios begin, and this is the start of the first of
  // those lines.
  const std::size_t to = block.find("4th power L/Lsun-Max", from);
  if (from == std::string::npos || to == std::string::npos) return std::string();
  std::string words;
  std::size_t pos = from + head.size();
  while (pos < to) {
    std::size_t eol = block.find('\n', pos);
    const std::string line = block.substr(pos, eol - pos);
    pos = eol + 1;
    // Lines beginning with '[' are the ones with numbers, such as "[L_Star/L_Chiu] = ...". They
    // are checked through reportlines, and the JSON text does not contain them.
    if (line.empty() || line[0] == '[') continue;
    // One space goes between lines and none before the first, so the lines "a", "" and "b" become
    // "a b".
    if (!words.empty()) words += ' ';
    words += line;
  }
  return words;
}

// Prints the JSON's values with the report's formats and looks for the result in the report of the
// same run. A value passes when it rounds to the printed digits; exactness is the business of the
// test before.
TEST(JsonExport, EveryPrintedValueAgreesWithTheReport) {
  int checked = 0;
  for (std::size_t e = 0; e < sourcecount; ++e) {
    SCOPED_TRACE(sources[e].name);
    const recordedrun* rec = recordedruns()[e].get();
    ASSERT_NE(rec, nullptr);
    const json doc = json::parse(runjson(rec->r));
    for (const json& m : doc["models"]) {
      const int i = m["model"];
      SCOPED_TRACE(i);
      // The search is confined to this model's block, so that a value swapped between two models
      // cannot be found in the other one's text.
      const std::string block = modelblock(rec->report, i);
      ASSERT_FALSE(block.empty());
      for (const reportline& line : reportlines()) {
        // Lines that do not apply are skipped and not required to be absent.
        if (line.when && !line.when(m)) continue;
        std::vector<json> values;
        for (const char* p : line.pointers)
          values.push_back(m.at(json::json_pointer(p)));
        // The whole line is rebuilt, wording included, so a number has to appear beside its own
        // label and not just somewhere in the block.
        const std::string want = format(line.format, values);
        EXPECT_NE(block.find(want), std::string::npos) << want;
        // Counts the lines compared. The final check on it keeps the test from passing with no
        // models or with all lines skipped.
        ++checked;
      }
      // The profile rows, the partition of all but the last two, the light curve.
      for (const json& row : m["profile"]) {
        // The newline belongs to the search text: it closes the degeneracy code, so that a code of
        // 1 is not found at the start of a longer number.
        const std::string want = format(" %e   %e   %e   %e  %d\n",
                                        {row["r_Rsun"], row["density_kg_m3"], row["temperature_K"],
                                         row["pressure_Pa"], row["degeneracy_code"]});
        EXPECT_NE(block.find(want), std::string::npos) << want;
        // Null luminosity marks the last two rows, which have no partition to print. Going on
        // would make format throw on the null.
        if (row["luminosity_Lsun"].is_null()) continue;
        // Newlines on both ends tie the match to one complete line, since its first number has no
        // label in front of it.
        const std::string partition =
            format("\n%f   %f  %e   %e   %f\n",
                   {row["r_Rsun"], row["luminosity_Lsun"], row["radiative_Lsun"],
                    row["conductive_Lsun"], row["convective_Lsun"]});
        EXPECT_NE(block.find(partition), std::string::npos) << partition;
      }
      if (progenitor(m)) {
        for (const json& p : m["supernova"]["light_curve"]) {
          std::string want =
              format("%d     %e     %f  ", {p["day"], p["luminosity_Lsun"], p["magnitude_mag"]});
          // The flag decides which of two wordings must follow the magnitude, so a flag that
          // contradicts the printed remark fails even if both numbers agree.
          want += p["brighter_than_moon"].get<bool>() ? "brighter than moon's -12.\n"
                                                      : "moon brighter at -12.\n";
          // The newline in front anchors the day: without it the line for day 5 would also match
          // the end of the line for day 15.
          EXPECT_NE(block.find("\n" + want), std::string::npos) << want;
        }
      }
      // The JSON text must be the report's paragraph word for word, with line breaks turned into
      // spaces and the number lines dropped by diagnosiswords.
      EXPECT_EQ(m["diagnosis"]["text"], diagnosiswords(block));
    }
  }
  EXPECT_GT(checked, 0);
}

// ---- CSV ---------------------------------------------------------------------------------------

// An RFC 4180 table read strictly: CRLF ends each record, the last included; a quoted field
// doubles its quotes. Fails the test on anything else.
std::vector<std::vector<std::string>> parsecsv(const std::string& text) {
  // Reads one field per pass of the outer loop, then looks at what follows it: a comma continues
  // the record, CRLF completes it. The input 1,"a ""b""" with CRLF gives one record of the two
  // fields 1 and a "b".
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> record;
  std::string fieldtext;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A quote has this meaning only as the first character of a field. One met later in an
    // unquoted field is an error.
    if (text[pos] == '"') {
      ++pos;
      for (;;) {
        // Returns what was read so far after recording the failure, because nothing after a
        // missing quote can be split reliably.
        if (pos >= text.size()) {
          ADD_FAILURE() << "unterminated quoted field";
          return table;
        }
        if (text[pos] == '"') {
          // Two quotes in a row stand for one and the field goes on. The length is checked first
          // so that a quote as the last character is taken as the closing one.
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            fieldtext += '"';
            pos += 2;
            continue;
          }
          // The closing quote is passed over. What comes next is not examined here: anything but a
          // comma or CRLF is caught by the check for the record's end.
          ++pos;
          break;
        }
        fieldtext += text[pos++];
      }
    } else {
      // Takes no characters when a comma or CR stands here at once, so "a,,b" yields an empty
      // field between the two others.
      while (pos < text.size() && text[pos] != ',' && text[pos] != '\r') {
        if (text[pos] == '"' || text[pos] == '\n') {
          ADD_FAILURE() << "bare quote or line feed in an unquoted field at " << pos;
          return table;
        }
        fieldtext += text[pos++];
      }
    }
    record.push_back(fieldtext);
    fieldtext.clear();
    // After a comma the loop always reads another field, so a comma directly before CRLF gives an
    // empty last field, as a row with an empty last cell needs.
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      continue;
    }
    // At the end of the text compare sees an empty remainder and reports a difference, so a last
    // record without CRLF fails too. A CR without its LF also ends up here.
    if (text.compare(pos, 2, "\r\n") != 0) {
      ADD_FAILURE() << "a record not ended by CRLF at " << pos;
      return table;
    }
    pos += 2;
    table.push_back(record);
    record.clear();
  }
  return table;
}

// True when the CSV field holds the JSON leaf: a text as it stands, true or false, a number that
// reads back as the same double, an empty field for null.
::testing::AssertionResult cellholds(const std::string& cell, const json& v) {
  // An empty cell is what null looks like in the tables, so a number or the word "null" in its
  // place is an error.
  if (v.is_null()) {
    if (cell.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << cell << "' where an empty field belongs";
  }
  if (v.is_string()) {
    if (cell == v.get<std::string>()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << cell << "' where " << v << " belongs";
  }
  // The exact words are required; 0 and 1, which asdouble would accept for a flag, are not.
  if (v.is_boolean()) {
    if (cell == (v.get<bool>() ? "true" : "false")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << cell << "' where " << v << " belongs";
  }
  char* end = nullptr;
  const double got = std::strtod(cell.c_str(), &end);
  const double want = v.get<double>();
  // All three parts are needed. strtod returns 0 for an empty cell and leaves end on the
  // terminator, so only the first part stops it from passing for 0.0. The second rejects trailing
  // text such as "1.5x", and the byte comparison keeps the sign of zero.
  if (!cell.empty() && *end == '\0' && std::memcmp(&got, &want, sizeof got) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "'" << cell << "' where " << v << " belongs";
}

// The column name of a JSON leaf pointer: its keys joined by dots.
std::string columnof(const std::string& pointer) {
  // Drops the leading slash before the others become dots: "/input/X" turns into "input.X". The
  // table test turns header names back the opposite way.
  std::string name = pointer.substr(1);
  for (char& ch : name)
    if (ch == '/') ch = '.';
  return name;
}

// Takes the JSON as the reference, which the tests above compare with the run and the report, and
// checks the three tables against it cell by cell, finding the value of each cell through the name
// in its column header.
TEST(CsvExport, TablesHoldTheJsonValuesUnderTheJsonNames) {
  // Lives outside the loop: the first run sets it and later runs must repeat it.
  std::vector<std::string> modelsheader;
  for (std::size_t e = 0; e < sourcecount; ++e) {
    SCOPED_TRACE(sources[e].name);
    const recordedrun* rec = recordedruns()[e].get();
    ASSERT_NE(rec, nullptr);
    const json doc = json::parse(runjson(rec->r));
    const csvtables t = runcsv(rec->r);
    const auto models = parsecsv(t.models);
    const auto profiles = parsecsv(t.profiles);
    const auto curve = parsecsv(t.lightcurve);
    // One record for the header and one per model. It is asserted here because models[i + 1] is
    // read below.
    ASSERT_EQ(models.size(), doc["models"].size() + 1);

    // One header for every run, so that the tables of several runs join.
    if (modelsheader.empty()) modelsheader = models[0];
    EXPECT_EQ(models[0], modelsheader);
    EXPECT_EQ(profiles[0], (std::vector<std::string>{
                               "model", "name", "row", "r_R", "r_Rsun", "density_kg_m3",
                               "temperature_K", "pressure_Pa", "degeneracy_code", "luminosity_Lsun",
                               "radiative_Lsun", "conductive_Lsun", "convective_Lsun"}));
    EXPECT_EQ(curve[0], (std::vector<std::string>{"model", "name", "day", "luminosity_Lsun",
                                                  "magnitude_mag", "brighter_than_moon"}));

    // Both begin at 1 to pass the header and are not reset between models, as one table holds the
    // rows of all models of a run one after another.
    std::size_t profilerow = 1, curverow = 1;
    for (std::size_t i = 0; i < doc["models"].size(); ++i) {
      SCOPED_TRACE(i);
      const json& m = doc["models"][i];
      const auto& row = models[i + 1];
      ASSERT_EQ(row.size(), modelsheader.size());
      std::vector<std::string> pointers;
      leaves(m, "", pointers);
      // A star that is no progenitor has "supernova": null, and empty fields in its columns.
      pointers.erase(std::remove(pointers.begin(), pointers.end(), "/supernova"), pointers.end());
      // Every leaf of the model has its column, the supernova's empty for a star that is no
      // progenitor.
      std::size_t found = 0;
      for (std::size_t c = 0; c < modelsheader.size(); ++c) {
        // Reverses columnof: the header "input.X" becomes the pointer "/input/X". This relies on
        // no key containing a dot.
        const json::json_pointer p("/" + [&] {
          std::string s = modelsheader[c];
          for (char& ch : s)
            if (ch == '.') ch = '/';
          return s;
        }());
        // contains is false for a path that leads through the null "supernova". That is the only
        // accepted reason for a column without a value, and its cell must then be empty.
        if (!m.contains(p)) {
          EXPECT_TRUE(m["supernova"].is_null()) << modelsheader[c];
          EXPECT_EQ(row[c], "") << modelsheader[c];
          continue;
        }
        ++found;
        EXPECT_TRUE(cellholds(row[c], m.at(p))) << modelsheader[c];
      }
      // Together with the next loop this closes the gap in the other direction: the loop above
      // would not notice a leaf that has no column, but the count would come out short and the
      // search names the one missing.
      EXPECT_EQ(found, pointers.size());
      for (const std::string& p : pointers)
        EXPECT_NE(std::find(modelsheader.begin(), modelsheader.end(), columnof(p)),
                  modelsheader.end())
            << p;

      for (const json& r : m["profile"]) {
        // Stops the test before reading past the table when rows are missing. Surplus rows are
        // caught by the comparison with the table's size after all models.
        ASSERT_LT(profilerow, profiles.size());
        const auto& cells = profiles[profilerow++];
        ASSERT_EQ(cells.size(), profiles[0].size());
        // The first two cells repeat the model's number and name on each row and come from the
        // model object, not from the profile row. The remaining cells are looked up by column name
        // from column 2 on.
        EXPECT_TRUE(cellholds(cells[0], m["model"]));
        EXPECT_TRUE(cellholds(cells[1], m["name"]));
        for (std::size_t c = 2; c < cells.size(); ++c)
          EXPECT_TRUE(cellholds(cells[c], r.at(profiles[0][c]))) << profiles[0][c];
      }
      if (!progenitor(m)) continue;
      for (const json& p : m["supernova"]["light_curve"]) {
        ASSERT_LT(curverow, curve.size());
        const auto& cells = curve[curverow++];
        ASSERT_EQ(cells.size(), curve[0].size());
        EXPECT_TRUE(cellholds(cells[0], m["model"]));
        EXPECT_TRUE(cellholds(cells[1], m["name"]));
        for (std::size_t c = 2; c < cells.size(); ++c)
          EXPECT_TRUE(cellholds(cells[c], p.at(curve[0][c]))) << curve[0][c];
      }
    }
    // The counter must have reached the end exactly, so a profile row that belongs to no model
    // fails here, as does a light curve row on the next line.
    EXPECT_EQ(profilerow, profiles.size());
    EXPECT_EQ(curverow, curve.size());
  }
}

// A copy of the first example run whose first model is named `name`.
run named(const char* name) {
  // A copy, so the recorded run shared by all tests keeps its own name.
  run r = recordedruns()[0]->r;
  // The field is cleared first and at most namesize - 1 bytes are copied, so it always ends in a
  // zero byte. A longer name is cut, and nothing of the old name remains behind a shorter one.
  std::memset(r.models[0].in.sp.starname, 0, namesize);
  std::strncpy(r.models[0].in.sp.starname, name, namesize - 1);
  return r;
}

// The cells as values are the models table's cells: each number's shortest text, each whole
// number, flag and text as the row writes it, empty where the row is, over every recorded run
// (progenitors, white dwarfs, fits) and names a spreadsheet would run.
TEST(CsvExport, CellValuesAreTheModelsRowsCells) {
  // Compares the cell values with the parsed text of the same row, so that the two ways of getting
  // at a model's cells cannot drift apart.
  const auto check = [](const run& r) {
    // With false the text has no header, as the next check shows: there are as many records as
    // models, and rows[i] is model i without an offset.
    const auto rows = parsecsv(runcsvrows(r, false).models);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(r.count));
    // Shared by all models of the run on purpose: cells or texts left over from the previous model
    // would show in the size check or in the comparison.
    modelcells values;
    for (int i = 0; i < r.count; ++i) {
      SCOPED_TRACE(i);
      modelcellsof(r, i, values);
      ASSERT_EQ(values.cells.size(), rows[i].size());
      for (std::size_t c = 0; c < rows[i].size(); ++c) {
        const modelcell& v = values.cells[c];
        std::string text;
        char buf[40];
        // to_chars without a precision gives the shortest text that reads back as the same double,
        // which takes far fewer than 40 characters. The returned ptr is the end of the text; no
        // terminator is written.
        if (v.what == modelcell::number)
          text.assign(buf, std::to_chars(buf, buf + sizeof buf, v.value).ptr);
        // Whole numbers and flags are kept in the same double as other numbers, so the kind of the
        // cell decides how it is written: 3 must appear as "3".
        if (v.what == modelcell::integer) text = std::to_string(static_cast<long long>(v.value));
        if (v.what == modelcell::boolean) text = v.value != 0 ? "true" : "false";
        // A text cell is a piece of the one string texts, given by its start and length. A cell of
        // any other kind leaves text empty and so must match an empty field.
        if (v.what == modelcell::text) text = values.texts.substr(v.at, v.n);
        EXPECT_EQ(text, rows[i][c]) << "column " << c;
      }
    }
  };
  for (std::size_t e = 0; e < sourcecount; ++e) {
    SCOPED_TRACE(sources[e].name);
    ASSERT_NE(recordedruns()[e], nullptr);
    check(recordedruns()[e]->r);
  }
  // The empty name is included because it gives a text cell of length zero, which has to agree
  // with the empty field in the row.
  for (const char* name : {"=HYPERLINK(\"http://x\",\"y\")", "-2", "Alpha,Cen", ""}) {
    SCOPED_TRACE(name);
    check(named(name));
  }
}

// Each name is checked twice: the raw bytes must be the ones in field, and the strict parser must
// give the name back unchanged.
TEST(CsvExport, QuotesFieldsAsRfc4180Asks) {
  ASSERT_NE(recordedruns()[0], nullptr);
  struct quotingcase {
    const char* name;
    const char* field;  // as the CSV must write it
  };
  const quotingcase cases[] = {
      {"Sun", "Sun"},
      {"Alpha,Cen", "\"Alpha,Cen\""},
      {"the \"Sun\"", "\"the \"\"Sun\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"it's; fine", "it's; fine"},
  };
  for (const quotingcase& c : cases) {
    SCOPED_TRACE(c.name);
    const csvtables t = runcsv(named(c.name));
    // The CRLF before it ends the header, 0 is the model number, and the comma after the field
    // proves that the field ends there. The last case shows that an apostrophe, a semicolon and a
    // space alone call for no quotes.
    const std::string prefix = std::string("\r\n0,") + c.field + ",";
    EXPECT_NE(t.models.find(prefix), std::string::npos);
    // The further "0," is the row number of the first profile row, where the name is followed by
    // the row instead of the model's other values.
    EXPECT_NE(t.profiles.find(prefix + "0,"), std::string::npos);
    const auto models = parsecsv(t.models);
    // One header and one model. For the name with CRLF inside it this also shows that the line
    // break stayed within its field and did not start a new record.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[1][1], c.name);
    EXPECT_EQ(models[1].size(), models[0].size());
  }
}

// A text cell that a spreadsheet would run as a formula is written behind a "'"; numbers, negative
// ones too, never are.
TEST(CsvExport, TextThatASpreadsheetWouldRunIsWrittenAsText) {
  ASSERT_NE(recordedruns()[0], nullptr);
  struct formulacase {
    const char* name;
    const char* field;  // as the CSV must write it
  };
  // The first character alone decides. Quoting comes on top of the apostrophe where the text needs
  // it: "\rCR" is written with the apostrophe inside the quotes, while "\tTab" needs no quotes.
  const formulacase cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"=1+2", "'=1+2"},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"a=b", "a=b"},
      {"Alpha-Cen", "Alpha-Cen"},
  };
  for (const formulacase& c : cases) {
    SCOPED_TRACE(c.name);
    const csvtables t = runcsv(named(c.name));
    const std::string prefix = std::string("\r\n0,") + c.field + ",";
    EXPECT_NE(t.models.find(prefix), std::string::npos);
    EXPECT_NE(t.profiles.find(prefix + "0,"), std::string::npos);
    const auto models = parsecsv(t.models);
    ASSERT_EQ(models.size(), 2u);
    // Only the name begins with the quote: no number of the row does.
    int negative = 0;
    // Starts at 2 to pass the model number and the name.
    for (std::size_t k = 2; k < models[1].size(); ++k) {
      EXPECT_NE(models[1][k].rfind('\'', 0), 0u) << models[0][k];
      negative += models[1][k].rfind('-', 0) == 0 ? 1 : 0;
    }
    // Proves that the row does have a value starting with '-', without which the check on negative
    // numbers would have had nothing to test.
    EXPECT_GT(negative, 0);
  }
}

// ---- Edge values ------------------------------------------------------------------------------

TEST(Export, NumbersThatAreNotFiniteAreNullAndEmpty) {
  ASSERT_NE(recordedruns()[0], nullptr);
  run r = recordedruns()[0]->r;
  // A reference into the copy r, so the three assignments below change what both exports read.
  model& m = r.models[0];
  // One of each kind, NaN and both infinities, spread over a plain value, another section and a
  // profile row.
  m.lmr.bclratio = std::nan("");
  m.central.tcasentered = INFINITY;
  m.table[0].ro = -INFINITY;
  const json doc = json::parse(runjson(r));
  const json& mj = doc["models"][0];
  EXPECT_TRUE(mj.at("/luminosity_mass_radius/luminosity_Lsun"_json_pointer).is_null());
  EXPECT_TRUE(mj.at("/central_conditions/central_temperature_entered_K"_json_pointer).is_null());
  EXPECT_TRUE(mj.at("/profile/0/density_kg_m3"_json_pointer).is_null());
  // The neighbouring row is untouched and must stay a number, so blanking the whole column would
  // not pass.
  EXPECT_TRUE(mj.at("/profile/1/density_kg_m3"_json_pointer).is_number());

  const csvtables t = runcsv(r);
  const auto models = parsecsv(t.models);
  const auto profiles = parsecsv(t.profiles);
  // For an unknown name this gives the header's size, and the at() calls below then throw instead
  // of reading a wrong cell.
  const auto column = [](const std::vector<std::string>& header, const std::string& name) {
    return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  EXPECT_EQ(models[1].at(column(models[0], "luminosity_mass_radius.luminosity_Lsun")), "");
  EXPECT_EQ(models[1].at(column(models[0], "central_conditions.central_temperature_entered_K")),
            "");
  // Record 0 is the header, so the changed table row 0 is record 1 and the untouched row 1 is
  // record 2.
  EXPECT_EQ(profiles[1].at(column(profiles[0], "density_kg_m3")), "");
  EXPECT_NE(profiles[2].at(column(profiles[0], "density_kg_m3")), "");
}

TEST(Export, AwkwardDoublesReadBackExactly) {
  ASSERT_NE(recordedruns()[0], nullptr);
  // Fractions without a finite binary form, negative zero, the smallest subnormal, the smallest
  // normal and the largest doubles. The literal 9007199254740993.0 is 2^53 + 1, which no double
  // can hold: it is stored as 9007199254740992, and that stored value must come back.
  const double values[] = {
      0.1,  1.0 / 3.0,          -0.0,   5e-324,           DBL_MIN, DBL_MAX, -DBL_MAX,
      1e22, 9007199254740993.0, 2.5e-5, 1e300 * 1e8 / 1e8};
  for (double v : values) {
    SCOPED_TRACE(v);
    // A fresh copy for each value, with the mass in kilograms as the carrier.
    run r = recordedruns()[0]->r;
    r.models[0].lmr.xmstar = v;
    const json doc = json::parse(runjson(r));
    const json& got = doc.at("/models/0/luminosity_mass_radius/mass_kg"_json_pointer);
    EXPECT_TRUE(holds(got, v));
    const auto models = parsecsv(runcsv(r).models);
    const std::size_t c =
        std::find(models[0].begin(), models[0].end(), "luminosity_mass_radius.mass_kg") -
        models[0].begin();
    // find gives the end of the header when the column is missing, so the index is checked before
    // it is used.
    ASSERT_LT(c, models[0].size());
    // Comparing the cell with the JSON value is enough for exactness, as that value has just been
    // shown to have the same bits as v.
    EXPECT_TRUE(cellholds(models[1][c], got));
  }
}

TEST(Export, NameBytesThatAreNotUtf8StillGiveValidJson) {
  ASSERT_NE(recordedruns()[0], nullptr);
  // The literal is split after \xff because a hex escape takes all hex digits that follow, and the
  // C and e of "Cen" are hex digits. The name ends in the first two bytes of a three-byte
  // character.
  const json doc =
      json::parse(runjson(named("\xff"
                                "Cen\xe2\x88")));
  // U+FFFD, written EF BF BD, replaces the stray byte. The cut-off sequence at the end also
  // becomes one such character, not one for each of its two bytes.
  EXPECT_EQ(doc["models"][0]["name"],
            "\xef\xbf\xbd"
            "Cen\xef\xbf\xbd");
  // Valid UTF-8 stays as it is; the CSV keeps the bytes as entered.
  EXPECT_EQ(json::parse(runjson(named("\xce\xb1_Cen")))["models"][0]["name"], "\xce\xb1_Cen");
  // The byte 0xFF appears unchanged and unquoted, as it is none of the characters that call for
  // quotes.
  EXPECT_NE(runcsv(named("\xff"
                         "Cen"))
                .models.find("\r\n0,\xff"
                             "Cen,"),
            std::string::npos);
}

TEST(Export, ARunWithoutModelsGivesHeadersOnly) {
  // The braces zero the run, so count is 0 and no model is read.
  run r{};
  const json doc = json::parse(runjson(r));
  EXPECT_TRUE(doc.at("models").is_array());
  EXPECT_TRUE(doc.at("models").empty());
  // The same headers as a run with models, so that tables of several runs still join.
  ASSERT_NE(recordedruns()[0], nullptr);
  const csvtables t = runcsv(r);
  const csvtables full = runcsv(recordedruns()[0]->r);
  const std::string* tables[] = {&t.models, &t.profiles, &t.lightcurve};
  const std::string* fulltables[] = {&full.models, &full.profiles, &full.lightcurve};
  for (int k = 0; k < 3; ++k) {
    const auto parsed = parsecsv(*tables[k]);
    // parsecsv adds a record only on CRLF, so a size of 1 also shows that a header standing alone
    // is properly ended.
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], parsecsv(*fulltables[k])[0]);
  }
}

// ---- The documentation -------------------------------------------------------------------------

// Every key of o and of the objects inside it, arrays included.
void keysof(const json& o, std::set<std::string>& out) {
  // Unlike leaves, this goes into arrays, because the keys of profile and light curve rows have to
  // be documented too. The set keeps a key once however many rows repeat it.
  if (o.is_array()) {
    for (const json& e : o)
      keysof(e, out);
    return;
  }
  // Numbers, texts, flags and nulls have no keys, which ends the recursion.
  if (!o.is_object()) return;
  for (auto it = o.begin(); it != o.end(); ++it) {
    out.insert(it.key());
    keysof(*it, out);
  }
}

// Gathers the keys from all recorded runs rather than one, since a run without a progenitor shows
// nothing below "supernova".
TEST(JsonDocumentation, NamesEveryKeyAndShowsTheProgramsOwnOutput) {
  const std::string doc = slurp(std::string(QUELMAR_TEST_DATA) + "/../docs/json.md");
  ASSERT_FALSE(doc.empty());
  std::set<std::string> keys;
  for (const auto& rec : recordedruns()) {
    ASSERT_NE(rec, nullptr);
    keysof(json::parse(runjson(rec->r)), keys);
  }
  // Makes sure that a progenitor was among the runs; otherwise the supernova keys would go
  // unchecked against the document.
  EXPECT_GT(keys.count("light_curve"), 0u);
  // The backquotes around the key make the match exact: a mention of `mu_fit_heavy_elements` does
  // not count as one of `mu`.
  for (const std::string& key : keys)
    EXPECT_NE(doc.find("`" + key + "`"), std::string::npos) << key;

  // The example is the Sun of examples/sun.txt as the program writes it, its profile cut to
  // the first and the last row.
  const std::size_t from = doc.find("```json\n");
  ASSERT_NE(from, std::string::npos);
  // Starts 8 characters on, the length of the opening fence with its newline, so the search finds
  // the closing fence and not the opening one again.
  const std::size_t to = doc.find("```", from + 8);
  ASSERT_NE(to, std::string::npos);
  const json shown = json::parse(doc.substr(from + 8, to - from - 8));
  json real = json::parse(runjson(recordedruns()[0]->r));
  json& rows = real["models"][0]["profile"];
  // Checked before rows[27] is used as the last row. A change in the number of profile rows has to
  // be followed here.
  ASSERT_EQ(rows.size(), 28u);
  // rows refers into real, so this shortens the document itself. The new array copies both rows
  // before it replaces the old one.
  rows = json::array({rows[0], rows[27]});
  // The version is taken from the example, so it plays no part in the comparison and a new program
  // version does not make the example fail.
  real["program_version"] = shown["program_version"];
  EXPECT_EQ(shown, real);
}

// The column dictionary of docs/json.md lists the columns of models.csv, in the file's order,
// each with a unit cell and a meaning: a column added, renamed or dropped without the
// dictionary fails here.
TEST(JsonDocumentation, TheColumnDictionaryListsEveryModelsColumnInOrder) {
  const std::string doc = slurp(std::string(QUELMAR_TEST_DATA) + "/../docs/json.md");
  const std::size_t from = doc.find("### The columns of `models.csv`");
  ASSERT_NE(from, std::string::npos);
  // If no further section follows, to is npos. The loop still ends, because a search without a
  // result also gives npos, which is not less than npos.
  const std::size_t to = doc.find("\n## ", from);
  std::vector<std::string> listed;
  // Table rows are recognised by a first cell that opens with a backquote, which passes over the
  // table's heading and its separator line.
  for (std::size_t line = doc.find("\n| `", from); line < to; line = doc.find("\n| `", line + 1)) {
    // The search text has four characters, a newline, a bar, a space and a backquote, so line + 4
    // is the first character of the column name.
    const std::size_t end = doc.find('`', line + 4);
    listed.push_back(doc.substr(line + 4, end - line - 4));
    const std::size_t eol = doc.find('\n', line + 1);
    const std::string row = doc.substr(line + 1, eol - line - 1);
    // Four bars enclose three cells: name, unit and meaning. A bar written inside a cell would
    // raise the count and fail as well.
    EXPECT_EQ(std::count(row.begin(), row.end(), '|'), 4) << row;
    // Measures from the bar that opens the last cell to the end of the row. "| x |" has 5
    // characters and passes, while an empty "|  |" has 4 and fails.
    EXPECT_GT(row.size() - row.rfind("| ", row.size() - 2), 4u) << "no meaning: " << row;
  }
  const auto models = parsecsv(runcsv(recordedruns()[0]->r).models);
  ASSERT_FALSE(models.empty());
  // Comparing the two lists as a whole covers order, missing names, extra names and repeated ones
  // at once.
  EXPECT_EQ(listed, models[0]);
}

}  // namespace
}  // namespace quelmar
