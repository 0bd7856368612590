// The model state: every value the program keeps, in fixed-size globals, with unit and meaning.
//
// Nothing is allocated at run time. Routines communicate only through these globals and through
// scalar arguments and results. "int" of the original design is a 16-bit integer (short here).
// Per-model arrays have three elements, indexed by the model index 0..2; only indices below
// msmodels hold a model of the current run, the others keep what an earlier run left.
#pragma once

#include <cstddef>

namespace quelmar {

// ---- Physical constants (never written) -----------------------------------------------------
constexpr double pi = 3.14159;      // the value of pi of the shell volumes and integration
constexpr double xcno = 0.0089087;  // default CNO mass fraction of a model
constexpr double k = 1.3805e-23;    // Boltzmann constant, J/K
constexpr double au = 1.496e11;     // astronomical unit, m
constexpr double c = 2.9979e8;      // speed of light, m/s
constexpr double a = 7.564895e-16;  // radiation density constant, J m^-3 K^-4
constexpr double scale = 9.46e15;   // one light-year, m
constexpr double rsun = 6.96e8;     // solar radius, m
constexpr double msun = 1.9892e30;  // solar mass, kg
constexpr double mh = 1.6748e-27;   // hydrogen-atom mass, kg
constexpr double ep0 = 8.8544e-12;  // vacuum permittivity, F/m
constexpr double me = 9.1091e-31;   // electron mass, kg
constexpr double lsun = 3.86e26;    // solar luminosity, W

constexpr int nmodels = 3;       // models per run
constexpr int profilerows = 36;  // rows of each profile table per model (n = 3.5 fills 0..32)
constexpr int namesize = 50;     // a star name or console token: 49 bytes and a terminating zero

// ---- Counters and dialogue variables ---------------------------------------------------------
extern short msmodels;        // complete models of the current run, 0..3 (entry writes it)
extern short ilast;           // index of the last complete model (entry)
extern char value[namesize];  // the console token last read (the reader writes it)
extern double d;              // numeric value of that token (the reader writes it)
extern short select1;         // main-menu choice (menu)
extern short okflag1;         // 1 while the main menu loop runs (menu)

// ---- Per-model description, entered by the dialogue ------------------------------------------
// Luminosity class codes: 1 III giant, 2 V dwarf, 3 I supergiant, 4 IV subgiant, 5 ZAMS V,
// 6 VI subdwarf, 7 VII white dwarf, 8 II bright giant.
struct spectral {
  char spectcode;           // spectral letter O B A F G K M, or V for the Sun
  double spectnumber;       // spectral subtype, 0.0 to 10.0
  short classification;     // luminosity class code 1..8
  double surftemp;          // surface temperature looked up for the type, K
  short equiv;              // always 0
  char starname[namesize];  // star name, one word of at most 49 bytes
};

extern double lightyears[nmodels];   // distance from the Sun, light-years (entry)
extern double visualmag[nmodels];    // apparent visual magnitude m (entry)
extern double surfacetemp[nmodels];  // surface temperature used by the computation, K (entry)
extern short starform[nmodels];      // structure: 0 n=3, 1 n=1.5, 2 n=3.5, 3 n=4.0 (entry)
extern short abuncode[nmodels];      // chemistry choice 1..6 as typed (entry)
extern double chemx[nmodels];        // hydrogen mass fraction X (entry, fit)
extern double chemy[nmodels];        // helium mass fraction Y (entry, fit)
extern double chemz[nmodels];        // heavy-element mass fraction Z (entry, fit)
extern double chemmu[nmodels];       // mean molecular weight mu (entry, fit)
extern short varymu[nmodels];        // 0 fixed; 1, 2, 3 mu fitted with Z as metals, iron, U238
extern double real_xcno[nmodels];    // CNO mass fraction of the CNO-cycle rate (entry)
extern spectral sp[nmodels];         // spectral record (entry)

// ---- Per-model results of the processing pass --------------------------------------------------
extern double rawabsmag[nmodels];         // absolute visual magnitude, mag
extern double bolo[nmodels];              // bolometric correction, mag
extern double bcabsmag[nmodels];          // absolute bolometric magnitude, mag
extern double rawlratio[nmodels];         // luminosity without bolometric correction, L/Lsun
extern double bclratio[nmodels];          // luminosity with correction (the observed one), L/Lsun
extern double rawmratiobest[nmodels];     // best-law mass without correction, M/Msun
extern double bcmratiobest[nmodels];      // best-law mass with correction, M/Msun
extern double rawrratio[nmodels];         // radius without correction, R/Rsun
extern double bcrratio[nmodels];          // radius with correction, R/Rsun
extern double xrstar[nmodels];            // radius, m
extern double xmstar[nmodels];            // mass, kg
extern double xavgdensity[nmodels];       // mean density, kg/m**3
extern double xdensitycentral[nmodels];   // central density, kg/m**3
extern double xpressurecentral[nmodels];  // central total pressure, N/m**2
extern double xtc[nmodels];               // central temperature, K
extern double xfbeta[nmodels];            // Eddington's quantity (1 - beta)/beta**4
extern double xbeta[nmodels];             // beta = gas pressure / total pressure
extern double xpgas[nmodels];             // central gas pressure, N/m**2
extern double xpradiation[nmodels];       // central radiation pressure, N/m**2
extern double xpratio[nmodels];           // radiation pressure / gas pressure
extern double xomega[nmodels];            // gravitational binding energy (positive), J

// ---- Fusion luminosities, L/Lsun (written by the integration, kept or restored by the fit) ----
extern double phillipsluminosity[nmodels];  // pp chain after Phillips
extern double schwarzluminosity[nmodels];   // pp chain after Schwarzschild
extern double chiuluminosity[nmodels];      // pp chain after Chiu, screened
extern double unchiuluminosity[nmodels];    // pp chain after Chiu, unscreened
extern double claytonluminosity[nmodels];   // pp chain after Clayton
extern double cnoluminosity[nmodels];       // CNO cycle
extern double heliumluminosity[nmodels];    // triple-alpha process

// ---- Profile tables, L/Lsun, [model][row] (integration writes them, the report prints them) ----
extern double chiulum[nmodels][profilerows];     // cumulative screened pp luminosity
extern double radequilum[nmodels][profilerows];  // luminosity carried by radiation
extern double conduclum[nmodels][profilerows];   // luminosity carried by conduction
extern double conveclum[nmodels][profilerows];   // remainder, carried by convection

// ---- Lane-Emden tables: radius grid xi and theta(xi) (filled by initpolytrope) ----------------
extern double xr[28], theta[28];     // n = 3
extern double xxr[23], xtheta[23];   // n = 1.5
extern double yxr[35], yxtheta[35];  // n = 3.5
extern double zxr[36], zxtheta[36];  // n = 4

// ---- Spectral table, K, [plane 1 giants / 2 others][letter O..M][subtype 0..10] -------------
extern double spectable[3][7][11];

// ---- Integration scratch: the current integration step only ----------------------------------
extern double ro, ro1;         // densities at the inner and outer end, kg/m**3
extern double t, t1, tc, tc1;  // temperatures, K
extern double r, r0, r1;       // radii, m

// ---- Molecular-weight search ------------------------------------------------------------------
extern short vmui;                          // trial counter 0..19
extern double deltax;                       // hydrogen step between trials
extern double error;                        // deviation of the current trial, L/Lsun
extern double leasterror;                   // smallest deviation so far
extern double savex, savey, savez, savemu;  // composition of the best trial
extern double saveclay, savephillips, savechiu, saveschwarz, savecno, savehelium;  // its L/Lsun
extern double savextc, savefbeta, savebeta;  // its Tc (K), fbeta and beta

// ---- Core searches of the report ---------------------------------------------------------------
extern double aglobal;       // best exponential-core scale a, km
extern double coretemp;      // exponential core: temperature of the last trial, K
extern double corepress;     // pressure of the last trial, N/m**2
extern double coredensity;   // density of the last trial, kg/m**3
extern double rglobal;       // best uniform-core radius, km
extern double coretemp2;     // uniform core: central temperature, K
extern double corepress2;    // ideal-gas central pressure, N/m**2
extern double coredensity2;  // central density, kg/m**3

// ---- Report clock ------------------------------------------------------------------------------
extern long secs_now;     // wall clock, seconds since the epoch
extern char str_now[32];  // its local-time text, as ctime writes it

// ---- Run outcome -------------------------------------------------------------------------------
// Set when a report of this process could not be written: the program's normal end then
// returns status 1, so that a script can tell.
extern bool reportfailed;

// Puts every global back to its start value (all zero), as at program start, so that the whole
// program can run many times in one process.
void resetstate();

}  // namespace quelmar
