// The bolometric correction: piecewise linear in log10 of the surface temperature.
#include <cmath>

#include "physics/physics.h"

namespace quelmar {

namespace {

struct bcpoint {
  double logt;  // log10 of the surface temperature, K
  double bc;    // bolometric correction there, mag
};

// From hot to cool; consecutive points bound the 33 intervals.
const bcpoint bctable[34] = {
    {4.50, -3.34}, {4.48, -3.17},  {4.43, -2.80},  {4.38, -2.50}, {4.34, -2.23}, {4.27, -1.77},
    {4.21, -1.39}, {4.18, -1.21},  {4.16, -1.04},  {4.13, -0.85}, {4.09, -0.66}, {4.03, -0.40},
    {3.98, -0.25}, {3.935, -0.15}, {3.913, -0.12}, {3.86, -0.08}, {3.84, -0.06}, {3.815, -0.04},
    {3.79, -0.05}, {3.77, -0.06},  {3.76, -0.07},  {3.74, -0.10}, {3.73, -0.15}, {3.72, -0.19},
    {3.68, -0.25}, {3.64, -0.65},  {3.62, -0.90},  {3.59, -1.20}, {3.55, -1.48}, {3.54, -1.76},
    {3.53, -2.03}, {3.51, -2.31},  {3.49, -2.62},  {3.42, -4.20},
};

}  // namespace

// Every interval is tested: a point shared by two intervals takes the cooler one's value, which
// is exactly the tabulated correction there.
double bolometric(double xt) {
  double bc = xt;  // only a NaN argument matches no rule, and stays NaN
  if (xt > 4.50) bc = -3.34;
  if (xt < 3.42) bc = -4.20;
  for (int kk = 0; kk < 33; ++kk) {
    const bcpoint& hi = bctable[kk];
    const bcpoint& lo = bctable[kk + 1];
    if (lo.logt <= xt && xt <= hi.logt) {
      const double s = (lo.bc - hi.bc) / (hi.logt - lo.logt);
      bc = (hi.logt - xt) * s + hi.bc;
    }
  }
  return bc;
}

}  // namespace quelmar
