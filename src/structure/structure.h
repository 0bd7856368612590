// Polytropic structure: the Lane-Emden tables and the step values formed from them for a model.
#pragma once

namespace quelmar {

// Fills the four Lane-Emden tables (xi grid and theta for n = 3, 1.5, 3.5, 4).
void initpolytrope();

// Profile rows that the fusion integration fills for model j's structure (26, 21, 33, 32);
// 0 for a structure index outside 0..3.
int looplimset(int j);

// Number of entries of model i's Lane-Emden table (28, 23, 35, 36); 0 outside 0..3.
int looplimset2(int i);

// Centre and table entry 1 of model j: ro, tc (centre), ro1, tc1 (entry 1), kg/m**3 and K.
void limset0(int j);

// Table entries i and i + 1 of model j: ro, t (entry i), ro1, t1 (entry i + 1).
void limset1(int j, int i);

// r: radius of table entry 1 of model j, m.
void limset2(int j);

// r0, r1: radii of table entries i and i + 1 of model j, m.
void limsetr(int j, int i);

}  // namespace quelmar
