// The star name, the structural assumption and the visual magnitude of a model.
#include "console/console.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

bool askname(int i) {
  say("\nSTAR NAME ENTRY - Including notes, ray & declination, ect.\n");
  say("NO SPACES. Use underscores instead, as in Sirius_CMa.\n");
  say("Enter star name < 50 chars: ");
  // The name is text, not a number; a longer token keeps its first 49 bytes.
  if (!readtoken(sp[i].starname, sizeof sp[i].starname)) return false;
  say("Entered starname = %s.\n", sp[i].starname);
  return true;
}

bool askstructure(int i) {
  for (;;) {
    say("\nSTRUCTURAL ASSUMPTIONS - POLYTROPIC STARS.\n");
    say("Enter 0 n=3 Eddington Standard Model Star Structural Assumptions,\n");
    say("        [n=3, gamma=4/3 polytrope.][brigher than 1, physical.]\n");
    say("        [Central density = 54.1825 x avg_density.]\n");
    say("      1 n=1.5, gamma=5/3 polytrope [dimmer than 0, physical.] \n");
    say("        [Central concentration of matter and brightness increase with n.\n");
    say("        [Central density = 5.99071 x avg_density.]\n");
    say("      2 n = 3.5, gamma=9/7, density_central = 152.884 x avg_density.\n");
    say("        Models higher central concentration of matter, but\n");
    say("        not so well physically motovated via equations of state. \n");
    say("        Note that heavier, denser cores produce hotter burning,\n");
    say("        and that many stars finally hatch a dense white dwarf : ");
    short starbrand = 0;
    if (!readchoice(starbrand)) return false;
    say("\nEntered %d.\n", starbrand);
    if (starbrand >= 0 && starbrand <= 2) {
      starform[i] = starbrand;
      return true;
    }
    say("Error: Re-enter the structural assumptions, 0-2.\n");
  }
}

bool askmagnitude(int i) {
  say("\nVISUAL MAGNITUDE ENTRY - model=%d. -26.74 is Sun at 1 AU.\n", i);
  for (;;) {
    say("Enter floating-point visual magnitude m : ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::number) break;
  }
  const double vm = d;
  say("Entered visual magnitude = %e.\n\n", vm);
  visualmag[i] = vm;
  return true;
}

}  // namespace quelmar
