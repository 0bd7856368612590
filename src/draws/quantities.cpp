// The quantities and flags a star's draws are summarised by, under the names of their models.csv
// columns, each read from the run record of a draw.
#include "draws/draws.h"

namespace quelmar {

namespace {

struct quantity {
  drawquantity names;
  double (*of)(const model& m);
};

// In the order of their columns in models.csv.
constexpr quantity quantities[drawquantitycount] = {
    {{"input", "surface_temperature_K", "input.surface_temperature_K"},
     [](const model& m) { return m.in.surfacetemp; }},
    {{"luminosity_mass_radius", "absolute_bolometric_magnitude_mag",
      "luminosity_mass_radius.absolute_bolometric_magnitude_mag"},
     [](const model& m) { return m.lmr.bcabsmag; }},
    {{"luminosity_mass_radius", "luminosity_Lsun", "luminosity_mass_radius.luminosity_Lsun"},
     [](const model& m) { return m.lmr.bclratio; }},
    {{"luminosity_mass_radius", "mass_Msun", "luminosity_mass_radius.mass_Msun"},
     [](const model& m) { return m.lmr.bcmratiobest; }},
    {{"luminosity_mass_radius", "radius_Rsun", "luminosity_mass_radius.radius_Rsun"},
     [](const model& m) { return m.lmr.bcrratio; }},
    {{"central_conditions", "density_kg_m3", "central_conditions.density_kg_m3"},
     [](const model& m) { return m.central.densitycentral; }},
    {{"central_conditions", "pressure_Pa", "central_conditions.pressure_Pa"},
     [](const model& m) { return m.central.pressurecentral; }},
    {{"central_conditions", "binding_energy_J", "central_conditions.binding_energy_J"},
     [](const model& m) { return m.central.omega; }},
    // The central temperature and beta of the composition the fusion luminosities use (a fit's
    // best trial), as the report prints them.
    {{"fusion_state", "central_temperature_final_K", "fusion_state.central_temperature_final_K"},
     [](const model& m) { return m.tcfinal; }},
    {{"fusion_state", "beta", "fusion_state.beta"}, [](const model& m) { return m.beta; }},
    {{"main_sequence_lifetimes", "schwarzschild_yr", "main_sequence_lifetimes.schwarzschild_yr"},
     [](const model& m) { return m.life.schwarz; }},
    {{"main_sequence_lifetimes", "zombeck_yr", "main_sequence_lifetimes.zombeck_yr"},
     [](const model& m) { return m.life.zombeck; }},
    {{"main_sequence_lifetimes", "brask_yr", "main_sequence_lifetimes.brask_yr"},
     [](const model& m) { return m.life.brask; }},
    {{"fusion_luminosities", "pp_phillips_Lsun", "fusion_luminosities.pp_phillips_Lsun"},
     [](const model& m) { return m.fusion.phillips; }},
    {{"fusion_luminosities", "pp_schwarzschild_Lsun", "fusion_luminosities.pp_schwarzschild_Lsun"},
     [](const model& m) { return m.fusion.schwarz; }},
    {{"fusion_luminosities", "pp_clayton_Lsun", "fusion_luminosities.pp_clayton_Lsun"},
     [](const model& m) { return m.fusion.clayton; }},
    {{"fusion_luminosities", "pp_chiu_screened_Lsun", "fusion_luminosities.pp_chiu_screened_Lsun"},
     [](const model& m) { return m.fusion.chiu; }},
    {{"fusion_luminosities", "pp_chiu_unscreened_Lsun",
      "fusion_luminosities.pp_chiu_unscreened_Lsun"},
     [](const model& m) { return m.fusion.unchiu; }},
    {{"fusion_luminosities", "cno_Lsun", "fusion_luminosities.cno_Lsun"},
     [](const model& m) { return m.fusion.cno; }},
    {{"fusion_luminosities", "triple_alpha_Lsun", "fusion_luminosities.triple_alpha_Lsun"},
     [](const model& m) { return m.fusion.helium; }},
    {{"uniform_core", "radius_ratio", "uniform_core.radius_ratio"},
     [](const model& m) { return m.core.ratio; }},
};

struct flag {
  const char* name;
  bool (*of)(const model& m);
};

constexpr flag flags[drawflagcount] = {
    {"share_supernova_progenitor", [](const model& m) { return m.progenitor; }},
    {"share_degenerate", [](const model& m) { return m.diag.degenrelativistic; }},
    {"share_failing_core", [](const model& m) { return m.core.fails; }},
    {"share_overluminous",
     [](const model& m) { return m.diag.code == diagnosiscode::overluminous; }},
    {"share_underluminous", [](const model& m) { return m.diag.underluminous; }},
};

}  // namespace

const drawquantity& drawquantityat(int q) {
  return quantities[q].names;
}

double drawquantityvalue(int q, const model& m) {
  return quantities[q].of(m);
}

const char* drawflagname(int f) {
  return flags[f].name;
}

bool drawflagvalue(int f, const model& m) {
  return flags[f].of(m);
}

namespace {

// The summary d of a star's draws under settings s in the shape that the report's block and the
// JSON's member share: the quantities and flags under their models.csv names, and the draws not
// modelled by reason, each reason as reasonlabel gives it (its name or its words).
template <typename shape>
shape shaped(const drawsettings& s, const drawsummary& d, const char* (*reasonlabel)(drawreason)) {
  shape u;
  u.draws = d.draws;
  u.modelled = d.modelled;
  u.seed = s.seed;
  u.percentiles = s.percentiles;
  for (int q = 0; q < drawquantitycount; ++q)
    u.quantities.emplace_back(drawquantityat(q).name);
  u.values = d.percentiles;
  for (int f = 0; f < drawflagcount; ++f)
    u.shares.emplace_back(drawflagname(f), d.shares[f]);
  for (int k = 1; k < drawreasoncount; ++k)
    u.notmodelled.emplace_back(reasonlabel(static_cast<drawreason>(k)), d.notmodelled[k]);
  return u;
}

}  // namespace

uncertaintyjson uncertaintyof(const drawsettings& s, const drawsummary& d) {
  return shaped<uncertaintyjson>(s, d, drawreasonname);
}

drawblock drawblockof(const drawsettings& s, const drawsummary& d) {
  return shaped<drawblock>(s, d, drawreasontext);
}

}  // namespace quelmar
