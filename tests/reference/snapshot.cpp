// Every global of the model state, listed once, for the snapshots.
#include "reference/snapshot.h"

#include <cstdlib>
#include <cstring>

#include "state/state.h"

namespace quelmar {

namespace {

struct globalentry {
  const char* name;
  const void* address;
  std::size_t size;
};

#define QUELMAR_GLOBAL(g) \
  { #g, &g, sizeof g }
const globalentry globals[] = {
    QUELMAR_GLOBAL(msmodels),
    QUELMAR_GLOBAL(ilast),
    QUELMAR_GLOBAL(value),
    QUELMAR_GLOBAL(d),
    QUELMAR_GLOBAL(select1),
    QUELMAR_GLOBAL(okflag1),
    QUELMAR_GLOBAL(lightyears),
    QUELMAR_GLOBAL(visualmag),
    QUELMAR_GLOBAL(surfacetemp),
    QUELMAR_GLOBAL(starform),
    QUELMAR_GLOBAL(abuncode),
    QUELMAR_GLOBAL(chemx),
    QUELMAR_GLOBAL(chemy),
    QUELMAR_GLOBAL(chemz),
    QUELMAR_GLOBAL(chemmu),
    QUELMAR_GLOBAL(varymu),
    QUELMAR_GLOBAL(real_xcno),
    QUELMAR_GLOBAL(sp),
    QUELMAR_GLOBAL(rawabsmag),
    QUELMAR_GLOBAL(bolo),
    QUELMAR_GLOBAL(bcabsmag),
    QUELMAR_GLOBAL(rawlratio),
    QUELMAR_GLOBAL(bclratio),
    QUELMAR_GLOBAL(rawmratiobest),
    QUELMAR_GLOBAL(bcmratiobest),
    QUELMAR_GLOBAL(rawrratio),
    QUELMAR_GLOBAL(bcrratio),
    QUELMAR_GLOBAL(xrstar),
    QUELMAR_GLOBAL(xmstar),
    QUELMAR_GLOBAL(xavgdensity),
    QUELMAR_GLOBAL(xdensitycentral),
    QUELMAR_GLOBAL(xpressurecentral),
    QUELMAR_GLOBAL(xtc),
    QUELMAR_GLOBAL(xfbeta),
    QUELMAR_GLOBAL(xbeta),
    QUELMAR_GLOBAL(xpgas),
    QUELMAR_GLOBAL(xpradiation),
    QUELMAR_GLOBAL(xpratio),
    QUELMAR_GLOBAL(xomega),
    QUELMAR_GLOBAL(phillipsluminosity),
    QUELMAR_GLOBAL(schwarzluminosity),
    QUELMAR_GLOBAL(chiuluminosity),
    QUELMAR_GLOBAL(unchiuluminosity),
    QUELMAR_GLOBAL(claytonluminosity),
    QUELMAR_GLOBAL(cnoluminosity),
    QUELMAR_GLOBAL(heliumluminosity),
    QUELMAR_GLOBAL(chiulum),
    QUELMAR_GLOBAL(radequilum),
    QUELMAR_GLOBAL(conduclum),
    QUELMAR_GLOBAL(conveclum),
    QUELMAR_GLOBAL(xr),
    QUELMAR_GLOBAL(theta),
    QUELMAR_GLOBAL(xxr),
    QUELMAR_GLOBAL(xtheta),
    QUELMAR_GLOBAL(yxr),
    QUELMAR_GLOBAL(yxtheta),
    QUELMAR_GLOBAL(zxr),
    QUELMAR_GLOBAL(zxtheta),
    QUELMAR_GLOBAL(spectable),
    QUELMAR_GLOBAL(ro),
    QUELMAR_GLOBAL(ro1),
    QUELMAR_GLOBAL(t),
    QUELMAR_GLOBAL(t1),
    QUELMAR_GLOBAL(tc),
    QUELMAR_GLOBAL(tc1),
    QUELMAR_GLOBAL(r),
    QUELMAR_GLOBAL(r0),
    QUELMAR_GLOBAL(r1),
    QUELMAR_GLOBAL(vmui),
    QUELMAR_GLOBAL(deltax),
    QUELMAR_GLOBAL(error),
    QUELMAR_GLOBAL(leasterror),
    QUELMAR_GLOBAL(savex),
    QUELMAR_GLOBAL(savey),
    QUELMAR_GLOBAL(savez),
    QUELMAR_GLOBAL(savemu),
    QUELMAR_GLOBAL(saveclay),
    QUELMAR_GLOBAL(savephillips),
    QUELMAR_GLOBAL(savechiu),
    QUELMAR_GLOBAL(saveschwarz),
    QUELMAR_GLOBAL(savecno),
    QUELMAR_GLOBAL(savehelium),
    QUELMAR_GLOBAL(savextc),
    QUELMAR_GLOBAL(savefbeta),
    QUELMAR_GLOBAL(savebeta),
    QUELMAR_GLOBAL(aglobal),
    QUELMAR_GLOBAL(coretemp),
    QUELMAR_GLOBAL(corepress),
    QUELMAR_GLOBAL(coredensity),
    QUELMAR_GLOBAL(rglobal),
    QUELMAR_GLOBAL(coretemp2),
    QUELMAR_GLOBAL(corepress2),
    QUELMAR_GLOBAL(coredensity2),
    QUELMAR_GLOBAL(secs_now),
    QUELMAR_GLOBAL(str_now),
    QUELMAR_GLOBAL(reportfailed),
};
#undef QUELMAR_GLOBAL

}  // namespace

void capturestate(statesnapshot& s) {
  s.size = 0;
  for (const globalentry& g : globals) {
    if (s.size + g.size > statesnapshot::capacity) std::abort();  // the state outgrew the copy
    // The spectral records carry padding; copying it as it is still compares the same bytes,
    // since both runs start from the same zeroed or copied records.
    std::memcpy(s.bytes + s.size, g.address, g.size);
    s.size += g.size;
  }
}

const char* firstdifference(const statesnapshot& a, const statesnapshot& b) {
  std::size_t offset = 0;
  for (const globalentry& g : globals) {
    if (std::memcmp(a.bytes + offset, b.bytes + offset, g.size) != 0) return g.name;
    offset += g.size;
  }
  return nullptr;
}

}  // namespace quelmar
