// Gaia's photometry as a V magnitude: the G - V relation in BP - RP of the Gaia EDR3 photometric
// relations, by which a table with G and BP - RP and no V column is modelled.
#include "catalogue/catalogue.h"

namespace quelmar {

// Riello et al. 2021 (A&A 649, A3), Table C.2, Johnson-Cousins G - V = f(BP - RP): a cubic
// with a scatter of 0.03017 mag, valid for -0.5 < BP - RP < 5.0 (their Table C.1). Horner's
// form is not used: the terms are summed in the order the table writes them.
double gaiagminusv(double bprp) {
  return -0.02704 + 0.01424 * bprp - 0.2156 * bprp * bprp + 0.01426 * bprp * bprp * bprp;
}

}  // namespace quelmar
