// Private to the draws: the EDSD posterior of a distance on a grid, and a distance drawn from it.
#pragma once

#include <vector>

namespace quelmar {

// The cells of the fine grid of an EDSD posterior.
constexpr int edsdcells = 2048;

// The grid of the EDSD posterior of parallax (arc-seconds) with error sigma > 0 (arc-seconds)
// and length scale length (parsecs): distances r in parsecs, edsdcells + 1 of them evenly
// spaced over the posterior, and its unnormalised cumulative probability at each (from 0).
void edsdgrid(double parallax, double sigma, double length, std::vector<double>& r,
              std::vector<double>& cumulative);

// The distance, parsecs, at which the grid's cumulative probability is u (0 <= u < 1) of its
// whole, by linear interpolation within the cell that holds it.
double edsddistance(const std::vector<double>& r, const std::vector<double>& cumulative, double u);

}  // namespace quelmar
