// Polytropic structure: the step values (density, temperature, radius) of a model's Lane-Emden
// table for the fusion integration, and its rows in physical units for the report.
#pragma once

#include "state/state.h"

namespace quelmar {

// Profile rows that the fusion integration fills for structure starform (26, 21, 33, 32); 0 for
// a structure code outside 0..3.
int integrationrows(int starform);

// Entries of the Lane-Emden table of structure starform (28, 23, 35, 36); 0 outside 0..3.
int tablerows(int starform);

// Both ends of one step of the fusion integration.
struct stepvalues {
  double ro, ro1;  // density at the inner and the outer end, kg/m**3
  double t, t1;    // temperature at the inner and the outer end, K
  double r0, r1;   // radius of the inner and the outer end, m
};

// Step i of a model of structure starform with central density rhoc (kg/m**3), central
// temperature tc (K) and radius rstar (m): step 0 is the central sphere from the centre
// (r0 = 0) to table entry 1, step i >= 1 runs from entry i to entry i + 1. The grid is scaled to
// rstar by the integration's surface xi1. A structure code outside 0..3 gives the centre only.
stepvalues stepat(int starform, double rhoc, double tc, double rstar, int i);

// Row row of a model's table: radius in R/Rsun by the report's surface xi1, density, temperature
// and pressure from the central ones (kg/m**3, K, N/m**2). Degeneracy is left 0 here.
tablerow tablerowat(int starform, double pc, double tc, double rhoc, double rstar, int row);

// The density of that row alone (tablerowat's ro), kg/m**3.
double tabledensityat(int starform, double rhoc, int row);

}  // namespace quelmar
