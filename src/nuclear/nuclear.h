// Nuclear energy generation: rates, opacity, shell sums and the fusion integration of a model.
// Rates take density ro (kg/m**3), temperature t (K) and the model index j (its composition is
// read afresh on every call) and return J/(kg s).
#pragma once

namespace quelmar {

double phillipsrate(double ro, double t, int j);  // pp chain after Phillips
double cnorate(double ro, double t, int j);       // CNO cycle after Schwarzschild
double heliumrate(double ro, double t, int j);    // triple-alpha process
double schwarzrate(double ro, double t, int j);   // pp chain after Schwarzschild
double chiurate(double ro, double t, int j);      // pp chain after Chiu, unscreened
double screen(double ro, double t);               // Chiu's electrostatic screening factor (> 1)
double claytonrate(double ro, double t, int j);   // pp chain after Clayton

// Clayton's correction factor: psi times a temperature polynomial, at t (K), ro (kg/m**3).
double clay(double t, double ro, int j);

// The pp-chain branching factor psi for alpha = 1.2e17 (Y/X)**2 exp(-100 T6**(-1/3)).
double psi(double alpha, double ro, double t, int j);

// Running luminosity total tluminosity (W) plus the shell between radii r0 and r1 (m), by the
// trapezoidal rule on rates epsilonmks0/1 (J/(kg s)) and densities ro/ro1 (kg/m**3) at its ends.
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity);

// Opacity of model i's matter at density ro (kg/m**3) and temperature t (K), m**2/kg.
double opacity(double ro, double t, int i);

// The seven fusion luminosities of model j (L/Lsun) and its profile tables.
void nuclearluminosity(int j);

}  // namespace quelmar
