// Model physics: the computation of a run. From what the dialogue entered it derives every
// result the listing, the report and the exports print: luminosity, mass and radius, central
// conditions, fusion luminosities with the optional molecular-weight fit, the profile rows with
// their degeneracy, the core dimensions, the diagnosis and the supernova and nova assessment.
#pragma once

#include "state/state.h"

namespace quelmar {

// Computes models 0 .. count - 1 of the run from their descriptions, in index order.
void computerun(run& r);

// Computes one model from its description m.in.
void computemodel(model& m);

// Computes of model m from m.in only its headline results, each the same bits as computemodel
// gives it: luminosity, mass and radius (lmr), the central conditions, the fusion state and
// luminosities with the fit (chem, tcfinal, fbeta, beta, fusion, fit, densityunderestimated),
// the lifetimes, progenitor, the uniform core, and of the diagnosis degenrelativistic,
// underluminous, exactfit and code. Every other field keeps what it held: the profile, the table
// rows, the ratios, the diagnosis paragraph, the supernova and nova assessment and the distance
// units are left out, which is most of a model's cost beside its fusion integration.
void computeheadline(model& m);

// Bolometric correction in magnitudes for xt = log10 of the surface temperature in K.
double bolometric(double xt);

// Mean molecular weight of X, Y, Z with heavy-element coefficient cz (0.5, 0.48214, 0.391).
double molecularweight(double x, double y, double z, double cz);

// Radiation pressure a T**4 / 3 at temperature t (K), N/m**2.
double radiationpressure(double t);

// Heavy-element coefficient of mu for chemistry mode varymu: 0.5 for ordinary metals (0, 1),
// 0.48214 for iron (2), 0.391 for uranium-238 (3).
double zcoefficient(int varymu);

// Helium fraction Y of the molecular-weight fit's first trial, whatever was entered; X is then
// 1 - Z - Y.
constexpr double fitstarthelium = 0.001;

// The stages of computemodel, in the order it runs them; each reads what the stages before it
// left in the model.
luminositymassradius luminositymassradiusof(const description& in);
centralconditions centralconditionsof(const description& in, const luminositymassradius& lmr);
void fusionstage(model& m);  // the fusion luminosities, fitting mu for varymu 1..3
// Profile rows with their degeneracy and burning stages, the partition's row count, the cores
// and whether the uniform one fails, the diagnosis with its paragraph, supernova and nova.
void assessmodel(model& m);
// Of assessmodel only what computeheadline keeps: lifetimes, progenitor, the relativistic
// degeneracy of any table row, the uniform core and the diagnosis code.
void assessheadline(model& m);

// What the degeneracy test takes from the hydrogen fraction x alone, the same at every profile
// row of a star: the relativistic density limit (its log), mu_e, and k1 mu_e m_H.
struct degeneracylimits {
  double lgro;
  double mue;
  double k1muemh;
};
degeneracylimits degeneracylimitsof(double x);

// Electron degeneracy of matter of density ro[i] (kg/m**3) and temperature t[i] (K) under the
// limits of its hydrogen fraction, for count <= profilerows points: codes[i] is 1 relativistic,
// 2 non-relativistic, 0 none (always 0 at ro <= 0.003).
void degeneracycodes(const double* ro, const double* t, int count, const degeneracylimits& limits,
                     int* codes);

// The uniform core of model m (its final composition and central conditions) whose screened
// Chiu luminosity equals the observed one: 1000 trials of r = R k/1000.
uniformcore uniformcoreof(const model& m);

// The exponential core of model m whose Phillips luminosity equals the observed one: 1000
// trials of a = (R/4) k/1000.
exponentialcore exponentialcoreof(const model& m);

// Visual magnitude of a supernova below its maximum on day `day` of its light curve.
double lightcurvemagnitude(int day);

}  // namespace quelmar
