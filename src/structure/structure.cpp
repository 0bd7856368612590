// The step values of a model's Lane-Emden table and its rows in physical units.
#include "structure/structure.h"

#include <cmath>

#include "numerics/numerics.h"
#include "state/polytropes.h"
#include "state/state.h"

namespace quelmar {

namespace {

// rho_c * theta**n as a chain of multiplications from rho_c; half-integer powers through
// phi = sqrt(theta). With the number type real: double, or nanrule::real for the NaNs of an
// infinite or undefined central value, which the report prints.
template <class real>
real densitywith(int form, real rhoc, real th) {
  using std::sqrt;
  switch (form) {
    case 0:
      return rhoc * th * th * th;
    case 1: {
      const real phi = sqrt(th);
      return rhoc * phi * phi * phi;
    }
    case 2: {
      const real phi = sqrt(th);
      return rhoc * phi * phi * phi * phi * phi * phi * phi;
    }
    default:
      return rhoc * th * th * th * th;
  }
}

// P_c * theta**(n + 1), the same way.
template <class real>
real pressurewith(int form, real pc, real th) {
  using std::sqrt;
  switch (form) {
    case 0:
      return pc * th * th * th * th;
    case 1: {
      const real phi = sqrt(th);
      return pc * phi * phi * phi * phi * phi;
    }
    case 2: {
      const real phi = sqrt(th);
      return pc * phi * phi * phi * phi * phi * phi * phi * phi * phi;
    }
    default:
      return pc * th * th * th * th * th;
  }
}

double densityat(int form, double rhoc, double th) {
  return withnanrule([form](auto rhoc, auto th) { return densitywith(form, rhoc, th); }, rhoc, th);
}

double pressureat(int form, double pc, double th) {
  return withnanrule([form](auto pc, auto th) { return pressurewith(form, pc, th); }, pc, th);
}

}  // namespace

int integrationrows(int starform) {
  const polytrope* p = polytropeof(starform);
  return p != nullptr ? p->integrationrows : 0;
}

int tablerows(int starform) {
  const polytrope* p = polytropeof(starform);
  return p != nullptr ? p->tablerows : 0;
}

stepvalues stepat(int starform, double rhoc, double tc, double rstar, int i) {
  stepvalues s = {rhoc, 0, tc, 0, 0, 0};
  const polytrope* p = polytropeof(starform);
  if (p == nullptr) return s;
  if (i == 0) {
    const double th1 = p->theta[1];
    s.t1 = nanmul(tc, th1);
    s.ro1 = densityat(starform, rhoc, th1);
    s.r1 = nanmul(rstar, p->xi[1] / p->integrationxi1);
    return s;
  }
  s.ro = densityat(starform, rhoc, p->theta[i]);
  s.ro1 = densityat(starform, rhoc, p->theta[i + 1]);
  s.t = nanmul(tc, p->theta[i]);
  s.t1 = nanmul(tc, p->theta[i + 1]);
  s.r0 = nanmul(p->xi[i] / p->integrationxi1, rstar);
  s.r1 = nanmul(p->xi[i + 1] / p->integrationxi1, rstar);
  return s;
}

tablerow tablerowat(int starform, double pc, double tc, double rhoc, double rstar, int row) {
  tablerow v = {};
  const polytrope* p = polytropeof(starform);
  if (p == nullptr) return v;
  const double th = p->theta[row];
  v.t = nanmul(tc, th);
  v.fraction = p->xi[row] / p->reportxi1;
  v.r = nanmul(rstar / rsun, v.fraction);
  v.p = pressureat(starform, pc, th);
  v.ro = densityat(starform, rhoc, th);
  return v;
}

double tabledensityat(int starform, double rhoc, int row) {
  const polytrope* p = polytropeof(starform);
  if (p == nullptr) return 0;
  return densityat(starform, rhoc, p->theta[row]);
}

}  // namespace quelmar
