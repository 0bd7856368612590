// The spectral letter, subtype and luminosity class of a model, and the surface temperature
// looked up for them.
#include "console/console.h"
#include "describe/describe.h"
#include "entry/questions.h"
#include "state/state.h"

namespace quelmar {

namespace {

// The letter of the typed token: its first byte, the lower-case forms of the accepted letters
// turned into upper case and nothing else changed.
char spectralletter(const char* spectstring) {
  switch (spectstring[0]) {
    case 'o':
      return 'O';
    case 'b':
      return 'B';
    case 'a':
      return 'A';
    case 'f':
      return 'F';
    case 'g':
      return 'G';
    case 'k':
      return 'K';
    case 'm':
      return 'M';
    case 'v':
      return 'V';
    default:
      return spectstring[0];
  }
}

// The echo of each luminosity class in menu order; the code stored for a choice is
// menuclasscode's.
const char* const classechoes[8] = {
    " I, supergiant.\n",  " II, bright giant.\n",          " III, giant.\n",
    " IV subgiant.\n",    " ZAMS V, zero-age main seq.\n", " VI, subdwarf.\n",
    " VII, whitedwarf\n", " V, dwarf or regular.\n",
};

bool accepted(char spect) {
  switch (spect) {
    case 'O':
    case 'B':
    case 'A':
    case 'F':
    case 'G':
    case 'K':
    case 'M':
    case 'V':
      return true;
    default:
      return false;
  }
}

bool askletter(console& con, description& m, char& spect) {
  for (;;) {
    say(con, "OBAFGKM Spectral types like O3 V [regular] or O3 III [giant] accepted.\n");
    say(con, "Exotic types: W parallels O, R parallels K, N parallels M\n");
    say(con, "              S parallels M.\n");
    say(con, "For calibration only, type V specifies the Sun at 5770 deg K.\n");
    say(con, "V-type calibration entries ignore the following digit.\n");
    say(con, "Enter single-char code value for spectral type O,B,A,F,G,K or M:");
    // Only the first byte of the token counts; the reader drops what does not fit.
    char spectstring[10];
    if (!readtoken(con, spectstring, sizeof spectstring)) return false;
    spect = spectralletter(spectstring);
    say(con, "\nInitial spectral type = %c.\n", spect);
    if (accepted(spect)) {
      m.sp.spectcode = spect;
      return true;
    }
    say(con, "Spectral type not defined in QUELMAR. Use OBAFGKM.\n");
    say(con, "Exotic types: W parallels O, R parallels K, N parallels M\n");
    say(con, "S parallels M.\n");
    say(con, "V used for the Sun in calibration checks only.\n");
  }
}

bool asksubtype(console& con, description& m, double& dspectnum) {
  for (;;) {
    say(con, "Enter floating-point value for the type [3.0 for A3, ect.]: ");
    const Reading reading = readreal(con);
    if (reading == Reading::ended) return false;
    if (reading == Reading::outofrange) continue;
    dspectnum = con.d;
    say(con, "\nEntered %2.1f.\n", dspectnum);
    if (subtypeaccepted(dspectnum)) {
      m.sp.spectnumber = dspectnum;
      return true;
    }
    say(con, "Number must be in the range 0.0 through 10.0.\n");
  }
}

// Luminosity class menu; spectclass receives the stored code of the chosen class.
bool askclass(console& con, int i, description& m, short& spectclass) {
  for (;;) {
    say(con, "\nCLASSIFICATION - model=%d. These are just used as tags\n", i);
    say(con, "by QUELMAR, except that giants [III] cause surface temp\n");
    say(con, "to be selected diferently than for dwarf [V], the default.\n");
    say(con, "Enter 1 for supergiants Ia, Ib, I.\n");
    say(con, "      2 for bright giants II.\n");
    say(con, "      3 for giants III.\n");
    say(con, "      4 for subgiants IV.\n");
    say(con, "      5 for ZAMS V zero-age main sequence.\n");
    say(con, "      6 for subdwarfs VI.\n");
    say(con, "      7 for white dwarfs VII.\n");
    say(con, "      8 for regular [dwarf V] class or if class is unknown: ");
    short xspectclass = 0;
    if (!readchoice(con, xspectclass)) return false;
    if (xspectclass >= 1 && xspectclass <= 8) {
      const double g = m.sp.spectnumber;
      if (wholesubtype(g)) {
        say(con, "\nNow spectral type = %c%d", m.sp.spectcode, static_cast<int>(g));
      } else {
        say(con, "\nNow spectral type = %c%2.1f", m.sp.spectcode, g);
      }
      say(con, "%s", classechoes[xspectclass - 1]);
      spectclass = menuclasscode(xspectclass);
      return true;
    }
    say(con, "\n Domain Error: Spectral class must be 1-8 above.\n");
  }
}

}  // namespace

bool askspectraltype(console& con, int i, description& m) {
  say(con, "SURFACE TEMPERATURE OR SPECTRAL TYPE ENTRY - model=%d.\n", i);
  char spect = 0;
  if (!askletter(con, m, spect)) return false;
  double dspectnum = 0;
  if (!asksubtype(con, m, dspectnum)) return false;
  if (wholesubtype(dspectnum)) {
    say(con, "\nNow spectral type = %c%d.\n", spect, static_cast<int>(dspectnum));
  } else {
    say(con, "\nNow spectral type %c%2.1f.\n", spect, dspectnum);
  }
  short spectclass = 0;
  if (!askclass(con, i, m, spectclass)) return false;
  m.sp.classification = spectclass;
  const surfacetemperature t = surfacetemperatureof(spect, dspectnum, spectclass);
  // Where the giants' table has no value for the type, the main-sequence one stands in, and the
  // model keeps its giant tag.
  if (t.mainsequencefallback)
    say(con, "This temp undefined for giants [III]. Use default [2 for V].\n");
  m.sp.surftemp = t.kelvin;
  m.surfacetemp = t.kelvin;
  say(con, "Surface_temp[spectype] of star = %e Kelvin.\n", m.sp.surftemp);
  return true;
}

}  // namespace quelmar
