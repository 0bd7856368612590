// The straightforward forms of the two computations the program does a faster way: the beta
// scan (the program computes its candidates in batches) and the fusion integration (the program
// forms every point's rates once and shares them between the six sums). Each is done here as
// the rules state it, one candidate or one step after another, with the program's own
// single-point rates, shell sum and opacity, whose digits the recorded reports fix. The tests
// prove the faster forms equal to these, bit for bit, and the benchmarks time both side by
// side. They take and fill the same records as the program's own forms.
#pragma once

#include "state/state.h"

namespace quelmar {
namespace reference {

double findbeta(double fbetanumber);  // the full 30,000-candidate scan

// Six integrations over the steps of stepat(), each evaluating its rate at both ends of every
// step; profile rows 0 .. integrationrows(starform) - 1 are written, the rest left as they are.
void nuclearluminosity(const composition& c, int starform, double rhoc, double tc, double rstar,
                       fusionluminosities& lum, luminosityprofile& profile);

}  // namespace reference
}  // namespace quelmar
