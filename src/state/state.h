// The run record: what the dialogue entered for up to three models and everything the processing
// derives from it, as plain data with unit and meaning beside each field, and the constants of
// the model. The computation fills a run; the listing, the report and the exports only read it.
// Nothing here is mutable at namespace scope: a run lives in its caller's storage.
#pragma once

namespace quelmar {

// ---- Physical constants
// --------------------------------------------------------------------------
constexpr double pi = 3.14159;        // the value of pi of the shell volumes and integration
constexpr double xcno = 0.0089087;    // default CNO mass fraction of a model
constexpr double k = 1.3805e-23;      // Boltzmann constant, J/K
constexpr double au = 1.496e11;       // astronomical unit, m
constexpr double c = 2.9979e8;        // speed of light, m/s
constexpr double a = 7.564895e-16;    // radiation density constant, J m^-3 K^-4
constexpr double scale = 9.46e15;     // one light-year, m
constexpr double rsun = 6.96e8;       // solar radius, m
constexpr double msun = 1.9892e30;    // solar mass, kg
constexpr double mh = 1.6748e-27;     // hydrogen-atom mass, kg
constexpr double ep0 = 8.8544e-12;    // vacuum permittivity, F/m
constexpr double me = 9.1091e-31;     // electron mass, kg
constexpr double lsun = 3.86e26;      // solar luminosity, W
constexpr double gravity = 6.67e-11;  // gravitational constant, m^3 kg^-1 s^-2

// ---- Units and laws of the dialogue and the report
// ------------------------------------------------
constexpr double lyperpc = 3.26;                       // light-years per parsec
constexpr double degperrad = 57.295827908797776;       // degrees per radian, 180 / 3.14159
constexpr double radperdeg = 0.017453277777777776;     // radians per degree, 3.14159 / 180
constexpr double kmperlightyear = 9.46e12;             // kilometres per light-year
constexpr double auperlightyear = 63235.294117647056;  // astronomical units per light-year
constexpr double lightyearsperau = 1.57639e-05;  // the AU in light-years of the classical nova
constexpr double progenitormass = 6.23;  // above this many solar masses: a Type II progenitor
// Seconds per year, as the blast-wave distance and the blast-wave arrival time each take it.
constexpr double secondsperyearblastdistance = 31560000.0;
constexpr double secondsperyearblastarrival = 31570000.0;
// Main-sequence lifetime laws, years: coefficient times (Msun/M) to the exponent.
constexpr double schwarzlifetime = 12880000000.0;  // Schwarzschild, exponent 2.409
constexpr double schwarzexponent = 2.409;
constexpr double zombecklifetime = 1.3e10;      // Zombeck, exponent 2.5 (sqrt to the 5th)
constexpr double brasklifetime = 9920000000.0;  // Brask, exponent 2
constexpr double suntemperature = 5770.0;       // the Sun's surface temperature, K
constexpr double sunbolometricmag = 4.761176;   // the Sun's absolute bolometric magnitude
constexpr double sunvisualmag = -26.72;         // the Sun's apparent visual magnitude from 1 AU
constexpr double ln10 = 2.302585;               // ln 10 to six decimals, as the laws use it
constexpr double masslawexponent = 3.409;       // the best mass-luminosity law L = M**3.409

// ---- Sizes
// ---------------------------------------------------------------------------------------
constexpr int nmodels = 3;          // models per run
constexpr int profilerows = 36;     // rows of each profile table (the longest structure has 36)
constexpr int namesize = 50;        // a star name or console token: 49 bytes and a terminating zero
constexpr int lightcurverows = 19;  // days 0, 10, ..., 90, 120, ..., 360
constexpr int diagnosislines = 8;   // lines of the longest diagnosis paragraph
constexpr int burningstages = 6;    // hydrogen, helium, carbon, neon, oxygen, silicon

// ---- What the dialogue enters
// -------------------------------------------------------------------- Luminosity class codes: 1
// III giant, 2 V dwarf, 3 I supergiant, 4 IV subgiant, 5 ZAMS V, 6 VI subdwarf, 7 VII white dwarf,
// 8 II bright giant.
struct spectral {
  char spectcode;           // spectral letter O B A F G K M, or V for the Sun
  double spectnumber;       // spectral subtype, 0.0 to 10.0
  short classification;     // luminosity class code 1..8
  double surftemp;          // surface temperature looked up for the type, K
  char starname[namesize];  // star name, one word of at most 49 bytes
};

// The matter of a model, mass fractions.
struct composition {
  double x;     // hydrogen X
  double y;     // helium Y
  double z;     // heavy elements Z
  double mu;    // mean molecular weight
  double xcno;  // carbon, nitrogen and oxygen, used by the CNO-cycle rate
};

// Where the interstellar extinction of a star given as data came from (the dialogue gives none).
enum class extinctionsource : short {
  none,  // no extinction: the magnitude is taken as observed
  av,    // the visual extinction A_V, as given
  ebv,   // the colour excess E(B-V), times R_V
  ag,    // Gaia's G-band extinction A_G, over the ratio A_G / A_V
};

// The interstellar extinction a star's magnitude was corrected for: visualmag = observedmag - av.
struct interstellarextinction {
  extinctionsource from;  // none: the magnitude was taken as observed, and the rest is not set
  double observedmag;     // apparent visual magnitude as observed, mag
  double av;              // A_V, visual extinction taken off it, mag
  double given;           // the extinction as given (A_V, E(B-V) or A_G by from), mag
  double ratio;           // R_V for E(B-V), A_G / A_V for A_G, 1 for A_V
};

// One model as the dialogue entered it.
struct description {
  spectral sp;         // spectral record
  double lightyears;   // distance from the Sun, light-years
  double visualmag;    // apparent visual magnitude m (corrected for extinction, where given)
  double surfacetemp;  // surface temperature used by the computation, K
  short starform;      // structure: 0 n=3, 1 n=1.5, 2 n=3.5, 3 n=4.0
  short abuncode;      // chemistry choice 1..6 as typed
  short varymu;        // 0 fixed; 1, 2, 3 mu fitted with Z as metals, iron, U238
  composition chem;    // as entered; for a fit, its starting point

  // The extinction of a star given as data and the magnitude as observed; none from the dialogue.
  interstellarextinction extinction;
};

// ---- What the processing derives
// ----------------------------------------------------------------- Luminosity, mass and radius,
// each with and without the bolometric correction.
struct luminositymassradius {
  double bolo;           // bolometric correction, mag
  double rpc;            // distance, parsecs
  double rawabsmag;      // absolute visual magnitude, mag
  double bcabsmag;       // absolute bolometric magnitude, mag
  double bclratio;       // luminosity with correction (the observed one), L/Lsun
  double rawlratio;      // luminosity without correction, L/Lsun
  double m3bc, m3raw;    // mass by the law L = M**3, with and without correction, M/Msun
  double m4bc, m4raw;    // mass by the law L = M**4, M/Msun
  double bcmratiobest;   // mass by the best law L = M**3.409, with correction, M/Msun
  double rawmratiobest;  // the same without correction, M/Msun
  double bcrratio;       // radius with correction, R/Rsun
  double rawrratio;      // radius without correction, R/Rsun
  double lifetime;       // main-sequence lifetime 1.288e10 (Msun/M)**2.409, years
  double xrstar;         // radius, m
  double xmstar;         // mass, kg
};

// Central conditions as the pass computes them from mass, radius and the entered composition.
struct centralconditions {
  bool eddington;            // the pressure splits into gas and radiation (n = 3 only)
  double avgdensity;         // mean density, kg/m**3
  double densitycentral;     // central density, kg/m**3
  double pressurecentral;    // central total pressure, N/m**2
  double fbeta;              // Eddington's quantity (1 - beta)/beta**4
  double beta;               // gas / total pressure (1 for every structure but n = 3)
  double radiationfraction;  // 1 - beta
  double pgas;               // central gas pressure, N/m**2
  double pradiation;         // central radiation pressure, N/m**2
  double pratio;             // radiation pressure / gas pressure
  double tcasentered;        // central temperature of the entered composition, K (the listing's)
  double centradpress;       // a Tc**4 / 3, the radiation pressure of n != 3, N/m**2
  double omega;              // gravitational binding energy (positive), J
};

// The fusion luminosities integrated over the structure, L/Lsun.
struct fusionluminosities {
  double phillips;  // pp chain after Phillips
  double cno;       // CNO cycle
  double helium;    // triple-alpha process
  double schwarz;   // pp chain after Schwarzschild
  double unchiu;    // pp chain after Chiu, unscreened
  double chiu;      // pp chain after Chiu, screened
  double clayton;   // pp chain after Clayton
};

// The luminosity profile of the screened Chiu rate and its partition, L/Lsun, row by row from
// the centre; rows beyond those the structure fills stay 0.
struct luminosityprofile {
  double chiulum[profilerows];     // cumulative screened pp luminosity
  double radequilum[profilerows];  // luminosity carried by radiation
  double conduclum[profilerows];   // luminosity carried by conduction
  double conveclum[profilerows];   // remainder, carried by convection
};

// The molecular-weight fit of a model entered with varymu 1..3.
struct molecularweightfit {
  bool fitted;        // the model asked for the fit
  int besttrial;      // the winning trial 0..19 (trial 0 when none beat the start)
  double deltax;      // hydrogen step between trials
  double leasterror;  // least deviation |L_Chiu - L_observed|, L/Lsun (1e30 when none won)
};

// One row of the model's Lane-Emden table in physical units.
struct tablerow {
  double r;         // radius, R/Rsun (the report's surface scale)
  double fraction;  // radius over the star's radius, r/R (xi over the report's xi1)
  double ro;        // density, kg/m**3
  double t;         // temperature, K
  double p;         // pressure, N/m**2
  int degencode;    // electron degeneracy: 0 none, 1 relativistic, 2 non-relativistic
  // Burning stages the row's temperature ignites, 0..6: hydrogen to helium, helium to carbon
  // and oxygen, carbon, neon, oxygen, silicon to iron. Each needs a hotter row than the one
  // before, so the first `burning` of them burn.
  int burning;
};

// The uniform core whose screened Chiu luminosity at central conditions is the observed one.
struct uniformcore {
  int winner;          // winning trial 1..1000 (1000 when no trial won)
  bool fails;          // the core needs more than 0.99 of the star (a winning trial above 990)
  double ratio;        // core radius / stellar radius
  double radius;       // core radius, km
  double temperature;  // central temperature, K
  double pressure;     // ideal-gas central pressure, N/m**2
  double density;      // central density, kg/m**3
};

// The exponential core whose Phillips luminosity is the observed one (progenitors only).
struct exponentialcore {
  double ratio;        // compaction factor a / R
  double scale;        // a, km
  double scalersun;    // a / Rsun
  double density;      // density of the search's last trial (a = R/4), kg/m**3
  double temperature;  // its temperature, K
  double pressure;     // its pressure, N/m**2
};

// How the fusion luminosity explains the observed one.
enum class diagnosiscode {
  whitedwarf,               // relativistic degeneracy, and the model is not underluminous
  whitedwarfunderluminous,  // relativistic degeneracy explains the low observed luminosity
  overluminous,             // the star outshines the model: the model is not dense enough
  underluminous,            // the model outshines the star: its centre is too dense
};

struct diagnosis {
  diagnosiscode code;
  bool degenrelativistic;  // a table row shows relativistic degeneracy
  bool underluminous;      // observed luminosity below the screened Chiu luminosity
  bool exactfit;           // the screened Chiu luminosity equals the observed one
  double deltastar;        // (L_obs - L_Chiu) / L_obs
  double observedtochiu;   // L_obs / L_Chiu
  double maxlum;           // (M/Msun)**4, the upper bound of L/Lsun
  double minlum;           // (M/Msun)**3, the lower bound of L/Lsun
  // The diagnosis paragraph in the report's words, a line each without its line break, in the
  // order printed (an empty line is a blank one); for an overluminous star the two numbers
  // deltastar and observedtochiu go before it.
  int linecount;
  const char* lines[diagnosislines];
};

// The luminosities over the observed one.
struct luminosityratios {
  double maxlum, minlum;  // the bounds (M/Msun)**4 and **3 over L_obs
  double clayton, chiu, unchiu, schwarz, phillips, cno, helium;  // each fusion L over L_obs
};

// Main-sequence lifetimes, years.
struct lifetimes {
  double schwarz;  // 12.88e9 (Msun/M)**2.409
  double zombeck;  // 13.0e9 (Msun/M)**2.5
  double brask;    // 9.92e9 (Msun/M)**2
};

// One day of a supernova's light curve at the star's distance.
struct lightcurvepoint {
  int day;
  double luminosity;      // L/Lsun
  double magnitude;       // apparent visual magnitude
  bool brighterthanmoon;  // brighter than the full moon's -12
};

// The Type II supernova assessment of a progenitor (heavier than progenitormass).
struct supernovaassessment {
  double classlikelihood;     // 1 - 38.8 (Msun/M)**2, relative likelihood in the class
  double likelihoodsoon;      // 1 - 82.02 (Msun/M)**2.409
  double maxage;              // 12.88e9 (Msun/M)**2.409, years
  double peryear;             // likelihood of a supernova this year
  double percentury;          // likelihood this century
  double observedtochiu;      // L_obs / L_Chiu
  double observedtocno;       // L_obs / L_CNO
  exponentialcore core;       // the exponential core
  double blastpressure;       // typical blast-wave pressure here, N/m**2
  double slowarrival;         // blast-wave arrival at 2000 km/s, years
  double fastarrival;         // blast-wave arrival at 30000 km/s, years
  double initialmagnitude;    // apparent magnitude of 1e10 Lsun here
  double temperaturechange;   // typical temperature change here, K
  double temperaturechangef;  // the same in Fahrenheit degrees
  double events;              // typical particle events per cm**3 in a human body
  double energyergs;          // total burst energy, erg
  double energyjoules;        // the same, J
  lightcurvepoint lightcurve[lightcurverows];
};

// Apparent magnitudes of explosions at the star's distance.
struct novamagnitudes {
  double classicalnova;  // classical nova of 4e5 Lsun
  double supernova;      // supernova of 1e10 Lsun
  double brightestnova;  // Rose's brightest classical nova, 3e5 Lsun
};

// The distance in the report's other units.
struct distanceunits {
  double pc;        // parsecs
  double dmeters;   // metres
  double parallax;  // arc-seconds
};

// Everything known of one model of a run.
struct model {
  description in;  // as entered
  luminositymassradius lmr;
  centralconditions central;  // before the fusion stage, as the listing prints them
  // The state of the fusion luminosities: the entered composition, or the fit's best trial,
  // with the central temperature and Eddington quantity that go with it.
  composition chem;
  double tcfinal;  // central temperature of that composition, K (the report's and the profile's)
  double fbeta;    // (1 - beta)/beta**4
  double beta;     // gas / total pressure
  fusionluminosities fusion;
  bool densityunderestimated;  // the screened Chiu luminosity falls short of the observed one
  luminosityprofile profile;   // of the last integration (the fit's last trial)
  molecularweightfit fit;
  distanceunits distance;
  double lamda;         // wavelength of the emission maximum, nm
  double centradpress;  // a Tc**4 / 3 of the final Tc (n != 3), N/m**2
  double centradratio;  // that over the central pressure
  lifetimes life;
  int rows;           // rows of the Lane-Emden table
  int partitionrows;  // rows of the luminosity partition: all table rows but the last two
  tablerow table[profilerows];
  uniformcore core;
  diagnosis diag;
  luminosityratios ratios;
  bool progenitor;                // heavier than progenitormass
  supernovaassessment supernova;  // set for a progenitor only
  novamagnitudes nova;
};

// One run: up to three models, of which the first count are complete.
struct run {
  int count;
  model models[nmodels];
};

}  // namespace quelmar
