// The chemistry of a model (a preset, custom X, Y, Z with a CNO fraction, or a mode of the mu
// fit) and the summary of everything entered for it.
#include "console/console.h"
#include "describe/describe.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

namespace {

void printmenu(console& con, int i) {
  say(con, "\nMOLECULAR WEIGHT & CHEMISTRY ENTRY - model=%d.\n", i);
  say(con, "model = %d.  [First model = 0.]\n", i);
  say(con, "Enter 1 for Schwarzschild chemistry, X=0.75,Y=0.23,Z=0.02,\n");
  say(con, "        for Old Population I [galactic disk] stars.\n");
  say(con, "      2 for Brask's helium-rich chemistry, X = 0.63,Y=0.35,Z=0.02.\n");
  say(con, "      3 to specify a custom X,Y,Z abundance scheme.\n");
  say(con, "        Note that Schwarzschild gives heavy element abundances as\n");
  say(con, "        Population      Abundance Z of Heavy Elements\n");
  say(con, "         Young Pop.I         0.04   galactic disk\n");
  say(con, "         Intermed. Pop.I     0.03   galactic disk\n");
  say(con, "         Old Pop.I           0.02   galactic disk\n");
  say(con, "         Mild Pop.II         0.01   galactic halo\n");
  say(con, "         Extreme Pop.II      0.003  galactic halo. \n");
  say(con, "       4 to vary the molecular weight with 0 <= X <= 1-Z\n");
  say(con, "         in order to obtain a best fit to the luminosity L.\n");
  say(con, "         This should be used with n=3, gamma=4/3 structure, the\n");
  say(con, "         Eddington Standard Structure. Then the equation of\n");
  say(con, "         radiative equilibrium can be used to figure the partition\n");
  say(con, "         of L_total = L_radiative + L_conductive + L_convective\n");
  say(con, "       5 Same as above, but assume that Z pertains to iron\n");
  say(con, "         only, with Z=26 and A =56. The effect on on the molecular\n");
  say(con, "         weight is carefully computed & a wee bit more impacting.\n");
  say(con, "       6 Same as above, but assume that Z pertains to U238,\n");
  say(con, "         so that the core is made of H + He + Z_U238 : ");
}

// Z of a mu-fitting mode, whose X, Y and mu are only the fit's starting point.
bool askfitstart(console& con, description& m, short varymu) {
  for (;;) {
    say(con, "Enter Z, default = 0.02 : ");
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    if (fitzaccepted(con.d)) {
      m.chem = fitstart(con.d, varymu);
      return true;
    }
    say(con, "Z >= 1.0. Try again.\n");
  }
}

// Custom X, then Y (giving Z = 1 - X - Y), then the CNO fraction.
bool askcustom(console& con, description& m) {
  double xx;
  for (;;) {
    say(con, "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: ");
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    xx = con.d;
    m.chem.x = xx;
    say(con, "\nEntered X = %f.\n", xx);
    if (customxaccepted(xx)) break;
    say(con, "Domain error: X must be <= 1.0.\n");
  }
  for (;;) {
    say(con, "Enter 0.0 < Y < %f abundance by weight of helium, Y: ", 1 - xx);
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    const double yy = con.d;
    m.chem.y = yy;
    say(con, "Heavy element abundance Z = 1.0 - X - Y = %f.\n", 1 - xx - yy);
    m.chem.z = 1 - xx - yy;
    m.chem.mu = mixturemu(xx, yy, m.chem.z, 0);
    if (customzaccepted(m.chem.z)) break;
    say(con, "Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n");
  }
  for (;;) {
    say(con, "Enter CNO abundance, typically 0.0089087 < Z = %f : ", m.chem.z);
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    m.chem.xcno = con.d;
    if (customcnoaccepted(m.chem.xcno, m.chem.z)) return true;
    say(con, "CNO abunduance %f > Z = %f, so try again.\n", m.chem.xcno, m.chem.z);
  }
}

}  // namespace

bool askchemistry(console& con, int i, description& m) {
  for (;;) {
    m.varymu = 0;
    printmenu(con, i);
    short select = 0;
    if (!readchoice(con, select)) return false;
    say(con, "\nEntered %d.\n", select);
    bool answered = true;
    switch (select) {
      case 1:
      case 2:
        m.chem = presetcomposition(chemistrypresets[select - 1]);
        break;
      case 3:
        answered = askcustom(con, m);
        break;
      case 4:
      case 5:
      case 6: {
        // Modes 1, 2, 3 of the fit count Z as ordinary metals, as iron, as uranium-238.
        m.varymu = static_cast<short>(select - 3);
        answered = askfitstart(con, m, m.varymu);
        break;
      }
      default:
        // Without a composition the model has no usable mu: the menu is asked again.
        say(con, "Chemistry choice must be 1-6. Try again.\n");
        continue;
    }
    if (!answered) return false;
    m.abuncode = select;
    return true;
  }
}

void printsummary(console& con, int i, const description& m) {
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
  say(con, "\n\nINPUT VARIABLES - model=%d, starname = %s.\n", i, m.sp.starname);
  say(con, "Distance = %e LY, visual magnitude = %f\n", m.lightyears, m.visualmag);
  const double g = m.sp.spectnumber;
  if (wholesubtype(g)) {
    say(con, "Spectral type %c%d", m.sp.spectcode, static_cast<int>(g));
  } else {
    say(con, "Spectral type %c%2.1f", m.sp.spectcode, g);
  }
  say(con, "%s", classtexts[m.sp.classification]);
  say(con, "Surface temperature = %e degrees Kelvin.\n", m.sp.surftemp);
  say(con, "Model=%d chemistry:", i);
  say(con, "%s", chemistrylabels[m.abuncode]);
  say(con, "X = %f, Y = %f, Z = %f, mu = %f.\n", m.chem.x, m.chem.y, m.chem.z, m.chem.mu);
}

}  // namespace quelmar
