// The chemistry of a model (a preset, custom X, Y, Z with a CNO fraction, or a mode of the mu
// fit) and the summary of everything entered for it.
#include "console/console.h"
#include "entry/questions.h"
#include "physics/physics.h"
#include "state/state.h"

namespace quelmar {

namespace {

const double metalscoefficient = 0.5;  // heavy-element coefficient of mu: ordinary metals
const double ironcoefficient = 0.48214;
const double uraniumcoefficient = 0.391;

void printmenu(int i) {
  say("\nMOLECULAR WEIGHT & CHEMISTRY ENTRY - model=%d.\n", i);
  say("model = %d.  [First model = 0.]\n", i);
  say("Enter 1 for Schwarzschild chemistry, X=0.75,Y=0.23,Z=0.02,\n");
  say("        for Old Population I [galactic disk] stars.\n");
  say("      2 for Brask's helium-rich chemistry, X = 0.63,Y=0.35,Z=0.02.\n");
  say("      3 to specify a custom X,Y,Z abundance scheme.\n");
  say("        Note that Schwarzschild gives heavy element abundances as\n");
  say("        Population      Abundance Z of Heavy Elements\n");
  say("         Young Pop.I         0.04   galactic disk\n");
  say("         Intermed. Pop.I     0.03   galactic disk\n");
  say("         Old Pop.I           0.02   galactic disk\n");
  say("         Mild Pop.II         0.01   galactic halo\n");
  say("         Extreme Pop.II      0.003  galactic halo. \n");
  say("       4 to vary the molecular weight with 0 <= X <= 1-Z\n");
  say("         in order to obtain a best fit to the luminosity L.\n");
  say("         This should be used with n=3, gamma=4/3 structure, the\n");
  say("         Eddington Standard Structure. Then the equation of\n");
  say("         radiative equilibrium can be used to figure the partition\n");
  say("         of L_total = L_radiative + L_conductive + L_convective\n");
  say("       5 Same as above, but assume that Z pertains to iron\n");
  say("         only, with Z=26 and A =56. The effect on on the molecular\n");
  say("         weight is carefully computed & a wee bit more impacting.\n");
  say("       6 Same as above, but assume that Z pertains to U238,\n");
  say("         so that the core is made of H + He + Z_U238 : ");
}

// A preset composition with the default CNO fraction.
void setpreset(int i, double x, double y, double z) {
  chemx[i] = x;
  chemy[i] = y;
  chemz[i] = z;
  chemmu[i] = molecularweight(x, y, z, metalscoefficient);
  real_xcno[i] = xcno;
}

// Z of a mu-fitting mode, whose X, Y and mu are only the fit's starting point.
bool askfitstart(int i, double coefficient) {
  for (;;) {
    say("Enter Z, default = 0.02 : ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    if (d < 1.0) {
      chemz[i] = d;
      chemy[i] = 0.001;
      chemx[i] = 1 - chemz[i] - 0.001;
      chemmu[i] = molecularweight(chemx[i], chemy[i], chemz[i], coefficient);
      real_xcno[i] = xcno;
      return true;
    }
    say("Z >= 1.0. Try again.\n");
  }
}

// Custom X, then Y (giving Z = 1 - X - Y), then the CNO fraction.
bool askcustom(int i) {
  double xx;
  for (;;) {
    say("Enter 0 < X < 1.0 abundance by weight of hydrogen, X: ");
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    xx = d;
    chemx[i] = xx;
    say("\nEntered X = %f.\n", xx);
    if (xx >= 0 && xx <= 1) break;
    say("Domain error: X must be <= 1.0.\n");
  }
  for (;;) {
    say("Enter 0.0 < Y < %f abundance by weight of helium, Y: ", 1 - xx);
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    const double yy = d;
    chemy[i] = yy;
    say("Heavy element abundance Z = 1.0 - X - Y = %f.\n", 1 - xx - yy);
    chemz[i] = 1 - xx - yy;
    chemmu[i] = molecularweight(xx, yy, chemz[i], metalscoefficient);
    if (chemz[i] >= 0 && chemz[i] <= 1) break;
    say("Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n");
  }
  for (;;) {
    say("Enter CNO abundance, typically 0.0089087 < Z = %f : ", chemz[i]);
    const Reading reading = readreal();
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    real_xcno[i] = d;
    if (!(real_xcno[i] > chemz[i])) return true;
    say("CNO abunduance %f > Z = %f, so try again.\n", real_xcno[i], chemz[i]);
  }
}

}  // namespace

bool askchemistry(int i) {
  for (;;) {
    varymu[i] = 0;
    printmenu(i);
    short select = 0;
    if (!readchoice(select)) return false;
    say("\nEntered %d.\n", select);
    bool answered = true;
    switch (select) {
      case 1:
        setpreset(i, 0.75, 0.23, 0.02);
        break;
      case 2:
        setpreset(i, 0.63, 0.35, 0.02);
        break;
      case 3:
        answered = askcustom(i);
        break;
      case 4:
      case 5:
      case 6: {
        // Modes 1, 2, 3 of the fit count Z as ordinary metals, as iron, as uranium-238.
        const double coefficients[3] = {metalscoefficient, ironcoefficient, uraniumcoefficient};
        varymu[i] = static_cast<short>(select - 3);
        answered = askfitstart(i, coefficients[select - 4]);
        break;
      }
      default:
        // Without a composition the model has no usable mu: the menu is asked again.
        say("Chemistry choice must be 1-6. Try again.\n");
        continue;
    }
    if (!answered) return false;
    abuncode[i] = select;
    return true;
  }
}

void printsummary(int i) {
  static const char* const classtexts[9] = {
      "",  // no class has code 0
      " III [giant].\n",
      " V [dwarf, regular].\n",
      " I [supergiant].\n",
      " IV [subgiant].\n",
      " ZAMS V [zero-age main sequence.\n",
      " VI [subdwarfs].\n",
      " VII [white dwarf].\n",
      " II [bright giant].\n",
  };
  // Choices 5 and 6 have no label: the composition follows the colon on the same line.
  static const char* const chemistrylabels[7] = {
      "",
      " Schwarzschild abundances for population I:\n",
      " Brask's helium-rich abundances for population I:\n",
      " User-specified abundances:\n",
      " Mu-varied initial abundances:\n",
      "",
      "",
  };
  say("\n\nINPUT VARIABLES - model=%d, starname = %s.\n", i, sp[i].starname);
  say("Distance = %e LY, visual magnitude = %f\n", lightyears[i], visualmag[i]);
  const double g = sp[i].spectnumber;
  if (wholesubtype(g)) {
    say("Spectral type %c%d", sp[i].spectcode, static_cast<int>(g));
  } else {
    say("Spectral type %c%2.1f", sp[i].spectcode, g);
  }
  say("%s", classtexts[sp[i].classification]);
  say("Surface temperature = %e degrees Kelvin.\n", sp[i].surftemp);
  say("Model=%d chemistry:", i);
  say("%s", chemistrylabels[abuncode[i]]);
  say("X = %f, Y = %f, Z = %f, mu = %f.\n", chemx[i], chemy[i], chemz[i], chemmu[i]);
}

}  // namespace quelmar
