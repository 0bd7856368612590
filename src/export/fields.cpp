// The fields of one model: what was entered, every result with its unit at the end of its key,
// the profile rows and the supernova's light curve, for the JSON and the CSV alike.
#include "export/fields.h"

#include <cstring>
#include <string>

#include "state/polytropes.h"

namespace quelmar {

namespace {

struct classname {
  const char* symbol;       // as astronomers write the class
  const char* description;  // the report's words for it
};

// Luminosity class codes 1..8.
constexpr classname classnames[8] = {
    {"III", "giant"},
    {"V", "dwarf, regular"},
    {"I", "supergiant"},
    {"IV", "subgiant"},
    {"ZAMS V", "zero-age main sequence"},
    {"VI", "subdwarf"},
    {"VII", "white dwarf"},
    {"II", "bright giant"},
};

const classname* classof(int code) {
  return code >= 1 && code <= 8 ? &classnames[code - 1] : nullptr;
}

// Chemistry choices 1..6 as the dialogue offers them.
constexpr const char* chemistrynames[6] = {
    "population I (Schwarzschild)", "helium-rich population I (Brask)",
    "custom X, Y, Z and CNO",       "mu fitted, Z as metals",
    "mu fitted, Z as iron",         "mu fitted, Z as uranium-238",
};

const char* chemistryof(int code) {
  return code >= 1 && code <= 6 ? chemistrynames[code - 1] : nullptr;
}

// What the heavy elements count as when mu is fitted (fit modes 1..3); none without a fit.
const char* mufitof(int varymu) {
  static constexpr const char* heavyelements[3] = {"metals", "iron", "U-238"};
  return varymu >= 1 && varymu <= 3 ? heavyelements[varymu - 1] : nullptr;
}

const char* diagnosisname(diagnosiscode code) {
  switch (code) {
    case diagnosiscode::whitedwarf:
      return "white_dwarf";
    case diagnosiscode::whitedwarfunderluminous:
      return "white_dwarf_underluminous";
    case diagnosiscode::overluminous:
      return "overluminous";
    case diagnosiscode::underluminous:
      return "underluminous";
  }
  return "";
}

// The diagnosis paragraph in one line: its lines joined by blanks, the blank lines left out.
std::string diagnosistext(const diagnosis& g) {
  std::string t;
  for (int line = 0; line < g.linecount && line < diagnosislines; ++line) {
    if (g.lines[line] == nullptr || g.lines[line][0] == '\0') continue;
    if (!t.empty()) t += ' ';
    t += g.lines[line];
  }
  return t;
}

// A number of a record, under a key that ends with its unit.
template <typename T>
struct member {
  const char* key;
  double T::*value;
};

// Hands the numbers of record to sink, in the table's order.
template <typename Sink, typename T, std::size_t N>
void numbers(Sink& sink, const T& record, const member<T> (&members)[N]) {
  for (const member<T>& f : members)
    sink.number(f.key, record.*f.value);
}

// A group of numbers under its key.
template <typename Sink, typename T, std::size_t N>
void group(Sink& sink, const char* key, const T& record, const member<T> (&members)[N]) {
  sink.beginobject(key);
  numbers(sink, record, members);
  sink.endobject();
}

// A text of the program's own, or null when it has none.
template <typename Sink>
void text(Sink& sink, const char* key, const char* s) {
  sink.text(key, s, s != nullptr ? std::strlen(s) : 0);
}

constexpr member<composition> compositionmembers[] = {
    {"X", &composition::x},   {"Y", &composition::y},        {"Z", &composition::z},
    {"mu", &composition::mu}, {"X_CNO", &composition::xcno},
};

constexpr member<distanceunits> distancemembers[] = {
    {"parsecs_pc", &distanceunits::pc},
    {"meters_m", &distanceunits::dmeters},
    {"parallax_arcsec", &distanceunits::parallax},
};

constexpr member<luminositymassradius> lmrmembers[] = {
    {"bolometric_correction_mag", &luminositymassradius::bolo},
    {"distance_pc", &luminositymassradius::rpc},
    {"absolute_visual_magnitude_mag", &luminositymassradius::rawabsmag},
    {"absolute_bolometric_magnitude_mag", &luminositymassradius::bcabsmag},
    {"luminosity_Lsun", &luminositymassradius::bclratio},
    {"mass_Msun", &luminositymassradius::bcmratiobest},
    {"radius_Rsun", &luminositymassradius::bcrratio},
    {"mass_cube_law_Msun", &luminositymassradius::m3bc},
    {"mass_fourth_power_law_Msun", &luminositymassradius::m4bc},
    {"uncorrected_luminosity_Lsun", &luminositymassradius::rawlratio},
    {"uncorrected_mass_Msun", &luminositymassradius::rawmratiobest},
    {"uncorrected_radius_Rsun", &luminositymassradius::rawrratio},
    {"uncorrected_mass_cube_law_Msun", &luminositymassradius::m3raw},
    {"uncorrected_mass_fourth_power_law_Msun", &luminositymassradius::m4raw},
    {"radius_m", &luminositymassradius::xrstar},
    {"mass_kg", &luminositymassradius::xmstar},
    {"main_sequence_lifetime_yr", &luminositymassradius::lifetime},
};

constexpr member<centralconditions> centralmembers[] = {
    {"mean_density_kg_m3", &centralconditions::avgdensity},
    {"density_kg_m3", &centralconditions::densitycentral},
    {"pressure_Pa", &centralconditions::pressurecentral},
    {"fbeta", &centralconditions::fbeta},
    {"beta", &centralconditions::beta},
    {"radiation_fraction", &centralconditions::radiationfraction},
    {"gas_pressure_Pa", &centralconditions::pgas},
    {"radiation_pressure_Pa", &centralconditions::pradiation},
    {"radiation_to_gas_pressure", &centralconditions::pratio},
    {"central_temperature_entered_K", &centralconditions::tcasentered},
    {"radiation_pressure_aT4_Pa", &centralconditions::centradpress},
    {"binding_energy_J", &centralconditions::omega},
};

// The central values of the fusion stage, after its composition.
constexpr member<model> fusionstatemembers[] = {
    {"central_temperature_final_K", &model::tcfinal},
    {"fbeta", &model::fbeta},
    {"beta", &model::beta},
    {"central_radiation_pressure_Pa", &model::centradpress},
    {"radiation_to_central_pressure", &model::centradratio},
};

constexpr member<lifetimes> lifetimemembers[] = {
    {"schwarzschild_yr", &lifetimes::schwarz},
    {"zombeck_yr", &lifetimes::zombeck},
    {"brask_yr", &lifetimes::brask},
};

constexpr member<fusionluminosities> fusionmembers[] = {
    {"pp_phillips_Lsun", &fusionluminosities::phillips},
    {"pp_schwarzschild_Lsun", &fusionluminosities::schwarz},
    {"pp_clayton_Lsun", &fusionluminosities::clayton},
    {"pp_chiu_screened_Lsun", &fusionluminosities::chiu},
    {"pp_chiu_unscreened_Lsun", &fusionluminosities::unchiu},
    {"cno_Lsun", &fusionluminosities::cno},
    {"triple_alpha_Lsun", &fusionluminosities::helium},
};

// The uniform core's numbers, after its winning trial and verdict.
constexpr member<uniformcore> uniformcoremembers[] = {
    {"radius_km", &uniformcore::radius},
    {"temperature_K", &uniformcore::temperature},
    {"pressure_Pa", &uniformcore::pressure},
    {"density_kg_m3", &uniformcore::density},
};

// The diagnosis's numbers, after its code, text and flags.
constexpr member<diagnosis> diagnosismembers[] = {
    {"relative_excess", &diagnosis::deltastar},
    {"observed_to_chiu", &diagnosis::observedtochiu},
    {"upper_bound_Lsun", &diagnosis::maxlum},
    {"lower_bound_Lsun", &diagnosis::minlum},
};

constexpr member<luminosityratios> ratiomembers[] = {
    {"upper_bound", &luminosityratios::maxlum},
    {"lower_bound", &luminosityratios::minlum},
    {"pp_clayton", &luminosityratios::clayton},
    {"pp_chiu_screened", &luminosityratios::chiu},
    {"pp_chiu_unscreened", &luminosityratios::unchiu},
    {"pp_schwarzschild", &luminosityratios::schwarz},
    {"pp_phillips", &luminosityratios::phillips},
    {"cno", &luminosityratios::cno},
    {"triple_alpha", &luminosityratios::helium},
};

constexpr member<novamagnitudes> novamembers[] = {
    {"classical_nova_mag", &novamagnitudes::classicalnova},
    {"supernova_mag", &novamagnitudes::supernova},
    {"brightest_classical_nova_mag", &novamagnitudes::brightestnova},
};

// The supernova's likelihoods, before its exponential core.
constexpr member<supernovaassessment> likelihoodmembers[] = {
    {"relative_likelihood_soon_in_class", &supernovaassessment::classlikelihood},
    {"relative_likelihood_soon", &supernovaassessment::likelihoodsoon},
    {"maximum_age_yr", &supernovaassessment::maxage},
    {"rate_per_yr", &supernovaassessment::peryear},
    {"rate_per_century", &supernovaassessment::percentury},
    {"observed_to_chiu", &supernovaassessment::observedtochiu},
    {"observed_to_cno", &supernovaassessment::observedtocno},
};

constexpr member<exponentialcore> exponentialcoremembers[] = {
    {"compaction_ratio", &exponentialcore::ratio},    {"scale_km", &exponentialcore::scale},
    {"scale_Rsun", &exponentialcore::scalersun},      {"density_kg_m3", &exponentialcore::density},
    {"temperature_K", &exponentialcore::temperature}, {"pressure_Pa", &exponentialcore::pressure},
};

// What a supernova of the star would do here, after its exponential core.
constexpr member<supernovaassessment> effectmembers[] = {
    {"blast_pressure_Pa", &supernovaassessment::blastpressure},
    {"slow_blast_arrival_yr", &supernovaassessment::slowarrival},
    {"fast_blast_arrival_yr", &supernovaassessment::fastarrival},
    {"initial_magnitude_mag", &supernovaassessment::initialmagnitude},
    {"temperature_change_K", &supernovaassessment::temperaturechange},
    {"temperature_change_F", &supernovaassessment::temperaturechangef},
    {"particle_events_per_cm3", &supernovaassessment::events},
    {"energy_erg", &supernovaassessment::energyergs},
    {"energy_J", &supernovaassessment::energyjoules},
};

template <typename Sink>
void input(Sink& sink, const description& in) {
  const polytrope* p = polytropeof(in.starform);
  const classname* cls = classof(in.sp.classification);
  sink.beginobject("input");
  sink.number("distance_ly", in.lightyears);
  sink.number("visual_magnitude_mag", in.visualmag);
  sink.text("spectral_letter", &in.sp.spectcode, 1);
  sink.number("spectral_subtype", in.sp.spectnumber);
  text(sink, "luminosity_class", cls != nullptr ? cls->symbol : nullptr);
  text(sink, "luminosity_class_description", cls != nullptr ? cls->description : nullptr);
  sink.number("table_temperature_K", in.sp.surftemp);
  sink.number("surface_temperature_K", in.surfacetemp);
  if (p != nullptr)
    sink.number("structure_n", p->n);
  else
    sink.null("structure_n");
  text(sink, "gamma", p != nullptr ? p->gamma : nullptr);
  sink.integer("chemistry_choice", in.abuncode);
  text(sink, "chemistry", chemistryof(in.abuncode));
  text(sink, "mu_fit_heavy_elements", mufitof(in.varymu));
  numbers(sink, in.chem, compositionmembers);
  sink.endobject();
}

template <typename Sink>
void fusionstate(Sink& sink, const model& m) {
  sink.beginobject("fusion_state");
  numbers(sink, m.chem, compositionmembers);
  numbers(sink, m, fusionstatemembers);
  sink.endobject();
}

template <typename Sink>
void fusion(Sink& sink, const model& m) {
  sink.beginobject("fusion_luminosities");
  numbers(sink, m.fusion, fusionmembers);
  sink.boolean("density_underestimated", m.densityunderestimated);
  sink.endobject();
}

template <typename Sink>
void fit(Sink& sink, const molecularweightfit& f) {
  sink.beginobject("fit");
  sink.boolean("fitted", f.fitted);
  if (f.fitted) {
    sink.integer("best_trial", f.besttrial);
    sink.number("hydrogen_step", f.deltax);
    sink.number("least_error_Lsun", f.leasterror);
  } else {
    sink.null("best_trial");
    sink.null("hydrogen_step");
    sink.null("least_error_Lsun");
  }
  sink.endobject();
}

template <typename Sink>
void uniform(Sink& sink, const uniformcore& c) {
  sink.beginobject("uniform_core");
  sink.integer("winning_trial", c.winner);
  sink.number("radius_ratio", c.ratio);
  sink.boolean("fails", c.fails);
  numbers(sink, c, uniformcoremembers);
  sink.endobject();
}

template <typename Sink>
void diagnosed(Sink& sink, const model& m) {
  const diagnosis& g = m.diag;
  const std::string t = diagnosistext(g);
  sink.beginobject("diagnosis");
  text(sink, "code", diagnosisname(g.code));
  sink.text("text", t.data(), t.size());
  sink.boolean("relativistic_degeneracy", g.degenrelativistic);
  sink.boolean("underluminous", g.underluminous);
  sink.boolean("exact_fit", g.exactfit);
  numbers(sink, g, diagnosismembers);
  sink.endobject();
}

// The supernova of a progenitor; for any other star the same members, absent.
template <typename Sink>
void supernova(Sink& sink, const model& m) {
  const supernovaassessment none{};
  const supernovaassessment& s = m.progenitor ? m.supernova : none;
  if (m.progenitor)
    sink.beginobject("supernova");
  else
    sink.beginabsent("supernova");
  numbers(sink, s, likelihoodmembers);
  group(sink, "exponential_core", s.core, exponentialcoremembers);
  numbers(sink, s, effectmembers);
  sink.beginarray("light_curve");
  for (const lightcurvepoint& p : s.lightcurve) {
    sink.beginrow(4);
    sink.integer("day", p.day);
    sink.number("luminosity_Lsun", p.luminosity);
    sink.number("magnitude_mag", p.magnitude);
    sink.boolean("brighter_than_moon", p.brighterthanmoon);
    sink.endrow();
  }
  sink.endarray();
  if (m.progenitor)
    sink.endobject();
  else
    sink.endabsent();
}

template <typename Sink>
void profile(Sink& sink, const model& m) {
  const int rows = m.rows < 0 ? 0 : (m.rows > profilerows ? profilerows : m.rows);
  const int partitioned = m.partitionrows;
  sink.beginarray("profile");
  for (int row = 0; row < rows; ++row) {
    const tablerow& v = m.table[row];
    sink.beginrow(11);
    sink.integer("row", row);
    sink.number("r_R", v.fraction);
    sink.number("r_Rsun", v.r);
    sink.number("density_kg_m3", v.ro);
    sink.number("temperature_K", v.t);
    sink.number("pressure_Pa", v.p);
    sink.integer("degeneracy_code", v.degencode);
    if (row < partitioned) {
      sink.number("luminosity_Lsun", m.profile.chiulum[row]);
      sink.number("radiative_Lsun", m.profile.radequilum[row]);
      sink.number("conductive_Lsun", m.profile.conduclum[row]);
      sink.number("convective_Lsun", m.profile.conveclum[row]);
    } else {
      sink.null("luminosity_Lsun");
      sink.null("radiative_Lsun");
      sink.null("conductive_Lsun");
      sink.null("convective_Lsun");
    }
    sink.endrow();
  }
  sink.endarray();
}

}  // namespace

template <typename Sink>
void writemodel(Sink& sink, int index, const model& m) {
  sink.integer("model", index);
  sink.text("name", m.in.sp.starname, strnlen(m.in.sp.starname, namesize));
  input(sink, m.in);
  group(sink, "distance", m.distance, distancemembers);
  sink.number("wavelength_of_maximum_nm", m.lamda);
  group(sink, "luminosity_mass_radius", m.lmr, lmrmembers);
  group(sink, "central_conditions", m.central, centralmembers);
  fusionstate(sink, m);
  group(sink, "main_sequence_lifetimes", m.life, lifetimemembers);
  sink.boolean("progenitor", m.progenitor);
  fusion(sink, m);
  fit(sink, m.fit);
  uniform(sink, m.core);
  diagnosed(sink, m);
  group(sink, "luminosity_ratios", m.ratios, ratiomembers);
  supernova(sink, m);
  group(sink, "nova", m.nova, novamembers);
  profile(sink, m);
}

template void writemodel<jsonsink>(jsonsink&, int, const model&);
template void writemodel<csvsink>(csvsink&, int, const model&);
template void writemodel<cellsink>(cellsink&, int, const model&);
template void writemodel<recordsink>(recordsink&, int, const model&);

}  // namespace quelmar
