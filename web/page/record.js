// The one place where the page reads the run's JSON record: every key of the export that the
// card, the plots and the sample list use is named here, so a renamed key is a one-line change.

// The values of one model that its results card shows, as the record holds them (null where
// the record has none).
export function modelSummary(model) {
  const lmr = model.luminosity_mass_radius;
  const fit = model.fit;
  const fusion = model.fusion_luminosities;
  return {
    model: model.model,
    name: model.name,
    luminosityLsun: lmr.luminosity_Lsun,
    massMsun: lmr.mass_Msun,
    radiusRsun: lmr.radius_Rsun,
    surfaceTemperatureK: model.input.surface_temperature_K,
    centralTemperatureK: model.fusion_state.central_temperature_final_K,
    lifetimeYr: lmr.main_sequence_lifetime_yr,
    diagnosisCode: model.diagnosis.code,
    diagnosisText: model.diagnosis.text,
    exactFit: model.diagnosis.exact_fit,
    // The molecular-weight fit: whether mu was fitted to the luminosity, the best trial's
    // screened pp-chain luminosity, how far it stayed from the observed luminosity, and the
    // engine's ratio of the two.
    fitted: fit.fitted,
    fitBestTrial: fit.best_trial,
    fitLeastErrorLsun: fit.least_error_Lsun,
    fitLuminosityLsun: fusion.pp_chiu_screened_Lsun,
    fitBelowObserved: fusion.density_underestimated,
    fitRatio: model.luminosity_ratios.pp_chiu_screened,
  };
}

// The model's structure table as rows for the plots: r/R, density, temperature, pressure, and
// the cumulative luminosity with its radiative, conductive and convective parts (null in the
// rows that have none).
export function profileRows(model) {
  return model.profile.map((row) => ({
    rR: row.r_R,
    density: row.density_kg_m3,
    temperature: row.temperature_K,
    pressure: row.pressure_Pa,
    luminosity: row.luminosity_Lsun,
    radiative: row.radiative_Lsun,
    conductive: row.conductive_Lsun,
    convective: row.convective_Lsun,
  }));
}

// The model's place on an HR diagram: surface temperature (K) and luminosity (Lsun).
export function hrPoint(model) {
  return {
    temperature: model.input.surface_temperature_K,
    luminosity: model.luminosity_mass_radius.luminosity_Lsun,
  };
}

// A progenitor's supernova light curve as { day, luminosity (Lsun) } points, or null.
export function lightCurve(model) {
  if (!model.supernova) return null;
  return model.supernova.light_curve.map((p) => ({ day: p.day, luminosity: p.luminosity_Lsun }));
}
