// The Lane-Emden tables and the step values (density, temperature, radius) of a model.
#include "structure/structure.h"

#include <cmath>

#include "state/state.h"

namespace quelmar {

namespace {

// The radius grid shared by all four tables up to their last entry: steps of 0.1 to 1.0, of 0.2
// to 3.0, then of 0.5; each value the double nearest its decimal form.
const double xigrid[35] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2,
                           1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.5, 4.0, 4.5,
                           5.0, 5.5, 6.0, 6.5, 7.0, 7.5, 8.0, 8.5, 9.0, 9.5, 10.0};

const double theta3[28] = {1.0,       0.9983358,  0.9933731, 0.9851998, 0.9739582, 0.959839,
                           0.9430731, 0.9239227,  0.902672,  0.879617,  0.8550574, 0.8025918,
                           0.7474647, 0.691544,   0.6363094, 0.5828505, 0.531907,  0.4839278,
                           0.4391363, 0.397589,   0.3592269, 0.2762629, 0.2092804, 0.1550662,
                           0.1108148, 0.07427935, 0.042967,  0.01785659};

const double theta15[23] = {1.0,       0.9983346,  0.9933533, 0.9851007, 0.9736505, 0.9591038,
                            0.941588,  0.92122546, 0.8982746, 0.8728454, 0.8451696, 0.7839767,
                            0.7165629, 0.6448497,  0.57072,   0.4959366, 0.4220768, 0.3504865,
                            0.2822523, 0.2181918,  0.1588576, 0.0326172, 0.0};

const double theta35[35] = {
    1.0,        0.9983362,  0.9933796,  0.9852324,  0.9740588,  0.9600767,    0.9435471,
    0.9247621,  0.9040325,  0.8816767,  0.8580095,  0.8079341,  0.7559766,    0.7038914,
    0.6529871,  0.6041621,  0.5579738,  0.5147163,  0.4744922,  0.4372729,    0.402945,
    0.328642,   0.2683473,  0.2191654,  0.1786788,  0.1449887,  0.1166389,    0.09252102,
    0.07179022, 0.05379917, 0.03804794, 0.02414698, 0.01178996, 0.0007335955, 0.0};

const double theta4[36] = {1.0,       0.9983366,  0.9933862,  0.9852649,  0.9741584,  0.9603108,
                           0.9440112, 0.9255782,  0.9053458,  0.8836492,  0.8608137,  0.8129248,
                           0.7637987, 0.715064,   0.6678668,  0.6229411,  0.5806986,  0.5413175,
                           0.5048158, 0.471109,   0.4400513,  0.3728001,  0.3180411,  0.2731271,
                           0.2359176, 0.2047554,  0.1783764,  0.1558179,  0.1363427,  0.1193821,
                           0.1044932, 0.09132739, 0.07960771, 0.06911198, 0.05966029, 0.0};

// The model's table, and the surface radius xi1 that scales its grid to metres (for n = 3 the
// integration divides by 6.9001, as it always has, not by the Lane-Emden 6.89685).
struct polytrope {
  const double* xi;
  const double* th;
  double xi1;
};

bool knownform(int form) {
  return form >= 0 && form <= 3;
}

polytrope tableof(int j) {
  switch (starform[j]) {
    case 0:
      return {xr, theta, 6.9001};
    case 1:
      return {xxr, xtheta, 3.65375};
    case 2:
      return {yxr, yxtheta, 9.53581};
    default:
      return {zxr, zxtheta, 14.97155};
  }
}

// rho_c * theta**n as a chain of multiplications from rho_c; half-integer powers through
// phi = sqrt(theta).
double densityat(int form, double rhoc, double th) {
  switch (form) {
    case 0:
      return rhoc * th * th * th;
    case 1: {
      const double phi = std::sqrt(th);
      return rhoc * phi * phi * phi;
    }
    case 2: {
      const double phi = std::sqrt(th);
      return rhoc * phi * phi * phi * phi * phi * phi * phi;
    }
    default:
      return rhoc * th * th * th * th;
  }
}

}  // namespace

void initpolytrope() {
  for (int kk = 0; kk < 28; ++kk)
    xr[kk] = xigrid[kk], theta[kk] = theta3[kk];
  for (int kk = 0; kk < 22; ++kk)
    xxr[kk] = xigrid[kk], xtheta[kk] = theta15[kk];
  xxr[22] = 3.65375, xtheta[22] = theta15[22];
  for (int kk = 0; kk < 34; ++kk)
    yxr[kk] = xigrid[kk], yxtheta[kk] = theta35[kk];
  yxr[34] = 9.53581, yxtheta[34] = theta35[34];
  for (int kk = 0; kk < 35; ++kk)
    zxr[kk] = xigrid[kk], zxtheta[kk] = theta4[kk];
  zxr[35] = 14.97155, zxtheta[35] = theta4[35];
}

int looplimset(int j) {
  switch (starform[j]) {
    case 0:
      return 26;
    case 1:
      return 21;
    case 2:
      return 33;
    case 3:
      return 32;
    default:
      return 0;
  }
}

int looplimset2(int i) {
  switch (starform[i]) {
    case 0:
      return 28;
    case 1:
      return 23;
    case 2:
      return 35;
    case 3:
      return 36;
    default:
      return 0;
  }
}

void limset0(int j) {
  const double rhoc = xdensitycentral[j];
  const double tcentral = xtc[j];
  ro = rhoc;
  tc = tcentral;
  if (!knownform(starform[j])) return;
  const double th1 = tableof(j).th[1];
  tc1 = tcentral * th1;
  ro1 = densityat(starform[j], rhoc, th1);
}

void limset1(int j, int i) {
  if (!knownform(starform[j])) return;
  const polytrope p = tableof(j);
  const double rhoc = xdensitycentral[j];
  const double tcentral = xtc[j];
  ro = densityat(starform[j], rhoc, p.th[i]);
  ro1 = densityat(starform[j], rhoc, p.th[i + 1]);
  t = tcentral * p.th[i];
  t1 = tcentral * p.th[i + 1];
}

void limset2(int j) {
  if (!knownform(starform[j])) return;
  const polytrope p = tableof(j);
  r = xrstar[j] * (p.xi[1] / p.xi1);
}

void limsetr(int j, int i) {
  if (!knownform(starform[j])) return;
  const polytrope p = tableof(j);
  r0 = (p.xi[i] / p.xi1) * xrstar[j];
  r1 = (p.xi[i + 1] / p.xi1) * xrstar[j];
}

}  // namespace quelmar
