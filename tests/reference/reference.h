// The straightforward forms of the numerics, the rates, the fusion integration and the
// processing pass: each step done as the rules state it, with nothing shared or precomputed.
// The tests prove the program's faster forms equal to these, bit for bit, and the benchmarks
// time both side by side. They write the same globals as the program's own forms.
#pragma once

namespace quelmar {
namespace reference {

double nthpower(double x, int n);
double nthroot(double xx, int nn);
double cuberoot(double v);
double findbeta(double fbetanumber);  // the full 30,000-candidate scan

double phillipsrate(double ro, double t, int j);
double cnorate(double ro, double t, int j);
double heliumrate(double ro, double t, int j);
double schwarzrate(double ro, double t, int j);
double chiurate(double ro, double t, int j);
double screen(double ro, double t);
double claytonrate(double ro, double t, int j);
double clay(double t, double ro, int j);
double psi(double alpha, double ro, double t, int j);
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity);
double opacity(double ro, double t, int i);

// Six integrations, each evaluating its rate at both ends of every step.
void nuclearluminosity(int j);

// The stages of the pass after the luminosity, mass and radius, and the whole pass.
void centralconditions(int j);
void fusionluminosity(int j);
void processmsmodels();

}  // namespace reference
}  // namespace quelmar
