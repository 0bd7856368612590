// Definitions of the model state and the reset that returns it to the start of a program run.
#include "state/state.h"

#include <cstring>

namespace quelmar {

short msmodels, ilast;
char value[namesize];
double d;
short select1, okflag1;

double lightyears[nmodels], visualmag[nmodels], surfacetemp[nmodels];
short starform[nmodels], abuncode[nmodels];
double chemx[nmodels], chemy[nmodels], chemz[nmodels], chemmu[nmodels];
short varymu[nmodels];
double real_xcno[nmodels];
spectral sp[nmodels];

double rawabsmag[nmodels], bolo[nmodels], bcabsmag[nmodels];
double rawlratio[nmodels], bclratio[nmodels];
double rawmratiobest[nmodels], bcmratiobest[nmodels];
double rawrratio[nmodels], bcrratio[nmodels];
double xrstar[nmodels], xmstar[nmodels];
double xavgdensity[nmodels], xdensitycentral[nmodels], xpressurecentral[nmodels];
double xtc[nmodels], xfbeta[nmodels], xbeta[nmodels];
double xpgas[nmodels], xpradiation[nmodels], xpratio[nmodels], xomega[nmodels];

double phillipsluminosity[nmodels], schwarzluminosity[nmodels], chiuluminosity[nmodels];
double unchiuluminosity[nmodels], claytonluminosity[nmodels], cnoluminosity[nmodels];
double heliumluminosity[nmodels];

double chiulum[nmodels][profilerows], radequilum[nmodels][profilerows];
double conduclum[nmodels][profilerows], conveclum[nmodels][profilerows];

double xr[28], theta[28];
double xxr[23], xtheta[23];
double yxr[35], yxtheta[35];
double zxr[36], zxtheta[36];

double spectable[3][7][11];

double ro, ro1, t, t1, tc, tc1, r, r0, r1;

short vmui;
double deltax, error, leasterror;
double savex, savey, savez, savemu;
double saveclay, savephillips, savechiu, saveschwarz, savecno, savehelium;
double savextc, savefbeta, savebeta;

double aglobal, coretemp, corepress, coredensity;
double rglobal, coretemp2, corepress2, coredensity2;

long secs_now;
char str_now[32];

bool reportfailed;

namespace {
template <typename T>
void zero(T& x) {
  std::memset(&x, 0, sizeof x);
}
}  // namespace

void resetstate() {
  zero(msmodels), zero(ilast), zero(value), zero(d), zero(select1), zero(okflag1);
  zero(lightyears), zero(visualmag), zero(surfacetemp), zero(starform), zero(abuncode);
  zero(chemx), zero(chemy), zero(chemz), zero(chemmu), zero(varymu), zero(real_xcno), zero(sp);
  zero(rawabsmag), zero(bolo), zero(bcabsmag), zero(rawlratio), zero(bclratio);
  zero(rawmratiobest), zero(bcmratiobest), zero(rawrratio), zero(bcrratio);
  zero(xrstar), zero(xmstar), zero(xavgdensity), zero(xdensitycentral), zero(xpressurecentral);
  zero(xtc), zero(xfbeta), zero(xbeta), zero(xpgas), zero(xpradiation), zero(xpratio);
  zero(xomega);
  zero(phillipsluminosity), zero(schwarzluminosity), zero(chiuluminosity);
  zero(unchiuluminosity), zero(claytonluminosity), zero(cnoluminosity), zero(heliumluminosity);
  zero(chiulum), zero(radequilum), zero(conduclum), zero(conveclum);
  zero(xr), zero(theta), zero(xxr), zero(xtheta), zero(yxr), zero(yxtheta), zero(zxr);
  zero(zxtheta);
  zero(spectable);
  zero(ro), zero(ro1), zero(t), zero(t1), zero(tc), zero(tc1), zero(r), zero(r0), zero(r1);
  zero(vmui), zero(deltax), zero(error), zero(leasterror);
  zero(savex), zero(savey), zero(savez), zero(savemu);
  zero(saveclay), zero(savephillips), zero(savechiu), zero(saveschwarz), zero(savecno);
  zero(savehelium), zero(savextc), zero(savefbeta), zero(savebeta);
  zero(aglobal), zero(coretemp), zero(corepress), zero(coredensity);
  zero(rglobal), zero(coretemp2), zero(corepress2), zero(coredensity2);
  zero(secs_now), zero(str_now);
  zero(reportfailed);
}

}  // namespace quelmar
