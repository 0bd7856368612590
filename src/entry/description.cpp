// The star name, the structural assumption and the visual magnitude of a model.
#include "console/console.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

bool askname(console& con, description& m) {
  say(con, "\nSTAR NAME ENTRY - Including notes, ray & declination, ect.\n");
  say(con, "NO SPACES. Use underscores instead, as in Sirius_CMa.\n");
  say(con, "Enter star name < 50 chars: ");
  // The name is text, not a number; a longer token keeps its first 49 bytes.
  if (!readtoken(con, m.sp.starname, sizeof m.sp.starname)) return false;
  say(con, "Entered starname = %s.\n", m.sp.starname);
  return true;
}

bool askstructure(console& con, description& m) {
  for (;;) {
    say(con, "\nSTRUCTURAL ASSUMPTIONS - POLYTROPIC STARS.\n");
    say(con, "Enter 0 n=3 Eddington Standard Model Star Structural Assumptions,\n");
    say(con, "        [n=3, gamma=4/3 polytrope.][brigher than 1, physical.]\n");
    say(con, "        [Central density = 54.1825 x avg_density.]\n");
    say(con, "      1 n=1.5, gamma=5/3 polytrope [dimmer than 0, physical.] \n");
    say(con, "        [Central concentration of matter and brightness increase with n.\n");
    say(con, "        [Central density = 5.99071 x avg_density.]\n");
    say(con, "      2 n = 3.5, gamma=9/7, density_central = 152.884 x avg_density.\n");
    say(con, "        Models higher central concentration of matter, but\n");
    say(con, "        not so well physically motovated via equations of state. \n");
    say(con, "        Note that heavier, denser cores produce hotter burning,\n");
    say(con, "        and that many stars finally hatch a dense white dwarf : ");
    short starbrand = 0;
    if (!readchoice(con, starbrand)) return false;
    say(con, "\nEntered %d.\n", starbrand);
    if (structurecodeaccepted(starbrand)) {
      m.starform = starbrand;
      return true;
    }
    say(con, "Error: Re-enter the structural assumptions, 0-2.\n");
  }
}

bool askmagnitude(console& con, int i, description& m) {
  say(con, "\nVISUAL MAGNITUDE ENTRY - model=%d. -26.74 is Sun at 1 AU.\n", i);
  for (;;) {
    say(con, "Enter floating-point visual magnitude m : ");
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::number) break;
  }
  const double vm = con.d;
  say(con, "Entered visual magnitude = %e.\n\n", vm);
  m.visualmag = vm;
  return true;
}

}  // namespace quelmar
