// Model physics: bolometric correction and the per-model processing pass.
#pragma once

namespace quelmar {

// Bolometric correction in magnitudes for xt = log10 of the surface temperature in K.
double bolometric(double xt);

// Processes models 0 .. msmodels - 1: luminosity, mass and radius, central conditions, fusion
// luminosities with the optional molecular-weight fit; prints the result listing.
void processmsmodels();

// The stages of the pass for model j, in the order processmsmodels runs them.
void luminositymassradius(int j);
void centralconditions(int j);
void fusionluminosity(int j);

// Mean molecular weight of X, Y, Z with heavy-element coefficient cz (0.5, 0.48214, 0.391).
double molecularweight(double x, double y, double z, double cz);

}  // namespace quelmar
