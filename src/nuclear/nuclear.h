// Nuclear energy generation: rates, opacity, shell sums and the fusion integration of a model.
// Rates take density ro (kg/m**3), temperature t (K) and the composition c of the matter and
// return J/(kg s).
#pragma once

#include "state/state.h"

namespace quelmar {

double phillipsrate(double ro, double t, const composition& c);  // pp chain after Phillips
double cnorate(double ro, double t, const composition& c);       // CNO cycle after Schwarzschild
double heliumrate(double ro, double t, const composition& c);    // triple-alpha process
double schwarzrate(double ro, double t, const composition& c);   // pp chain after Schwarzschild
double chiurate(double ro, double t, const composition& c);      // pp chain after Chiu, unscreened
double screen(double ro, double t);  // Chiu's electrostatic screening factor (> 1)
double claytonrate(double ro, double t, const composition& c);  // pp chain after Clayton

// Clayton's correction factor: psi times a temperature polynomial, at t (K), ro (kg/m**3).
double clay(double t, double ro, const composition& c);

// The pp-chain branching factor psi for alpha = 1.2e17 (Y/X)**2 exp(-100 T6**(-1/3)).
double psi(double alpha, double ro, double t, const composition& c);

// Running luminosity total tluminosity (W) plus the shell between radii r0 and r1 (m), by the
// trapezoidal rule on rates epsilonmks0/1 (J/(kg s)) and densities ro/ro1 (kg/m**3) at its ends.
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity);

// Opacity of matter of composition c at density ro (kg/m**3) and temperature t (K), m**2/kg.
double opacity(double ro, double t, const composition& c);

// The seven fusion luminosities (L/Lsun) of a model of structure starform with composition c,
// central density rhoc (kg/m**3), central temperature tc (K) and radius rstar (m), and its
// luminosity profile: rows 0 .. integrationrows(starform) - 1 are written, the rest untouched.
void nuclearluminosity(const composition& c, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile& profile);

// The same luminosities, and the profile too unless profile is nullptr (the luminosities are the
// same bits either way; the profile's partition is most of what an integration does besides
// the rates).
void nuclearluminosity(const composition& c, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile* profile);

}  // namespace quelmar
