// The report's sections for models set up directly in the run record: layout, table rows by
// structure, degeneracy codes, core searches and diagnosis, progenitor and nova lines.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "crmath/crmath.h"
#include "numerics/numerics.h"
#include "physics/physics.h"
#include "report/report.h"
#include "report/reportfixture.h"
#include "state/state.h"

namespace quelmar {
namespace {

using Lines = std::vector<std::string>;

const std::string tableihead = " r/Rsun          kg/m**3       deg. Kelvin    Newtons/m**2  Code";
const std::string tableiiend = "Last 2 table entries omitted.";
const std::string tableiihead = " r/Rsun                [Maximum]";
const std::string maphead = "r/Rsun    Helium              Mg                    ";
const std::string formfeed = "\f";

// The first-table rows of a report.
Lines profilerowsof(const Lines& lines) {
  return between(lines, tableihead, "Degeneracy Code");
}

// The reactions-map rows: from the map heading up to the first line that is not a row.
Lines maprowsof(const Lines& lines) {
  Lines rows;
  int n = find(lines, maphead);
  if (n < 0) return rows;
  for (++n; n < static_cast<int>(lines.size()) && lines[n].find("[T=") != std::string::npos; ++n)
    rows.push_back(lines[n]);
  return rows;
}

// The degeneracy code at the end of a first-table row.
int codeof(const std::string& row) {
  return row.back() - '0';
}

TEST_F(ReportTest, HeaderAndEveryModelEndingWithItsFormFeedLine) {
  current.count = 2;
  setsunlike(m(1), "Twin");
  const std::time_t before = std::time(nullptr);
  const Lines lines = report();
  const std::time_t after = std::time(nullptr);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "QUELMAR : Main Sequence Modeling. Report_File = quelmar.txt.");
  // ctime's form: "Www Mmm dd hh:mm:ss yyyy", then the empty line of "%s\n"; the clock was
  // read while the report was written.
  EXPECT_EQ(lines[1].size(), 24u) << lines[1];
  bool written = false;
  for (std::time_t secs = before; secs <= after; ++secs) {
    char now[32];
    ASSERT_NE(ctime_r(&secs, now), nullptr);
    written = written || lines[1] == std::string(now, 24);
  }
  EXPECT_TRUE(written) << lines[1];
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "2 models processed in this run, 0-1.");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "MODEL = 0 INPUT VARIABLES:");
  EXPECT_EQ(count(lines, formfeed), 2);
  const int firstfeed = find(lines, formfeed);
  EXPECT_EQ(lines[firstfeed + 2], "MODEL = 1 INPUT VARIABLES:");
  EXPECT_EQ(lines[firstfeed + 3], "Starname = Twin.");
  const std::string whole = slurp("quelmar.txt");
  EXPECT_EQ(whole.substr(whole.size() - 2), "\f\n");
}

TEST_F(ReportTest, OneModelFileEndsWithTheNovaLinesAndItsFormFeed) {
  const Lines lines = report();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 1], formfeed);
  EXPECT_EQ(lines[lines.size() - 2], "brightest m_classical_nova = -40.412804");
  EXPECT_EQ(lines[lines.size() - 3], "Sun");
  EXPECT_EQ(lines[lines.size() - 4], "luminosity that is higher, 3x10**5 Lsun. Then for");
  EXPECT_EQ(lines[lines.size() - 5], "W. K. Rose gives a classical nova maximum");
}

TEST_F(ReportTest, InputEchoOfTheSolarCalibrationEntry) {
  m().in.sp.spectcode = 'V';
  const Lines lines = report();
  EXPECT_NE(find(lines, "Henry Draper OBAFGKM Spectral type = V2.0 V [dwarf, regular]."), -1);
  EXPECT_NE(find(lines, "The Sun: Ca II strong, Fe & other metals strong, H weaker."), -1);
  for (const auto& line : lines)
    EXPECT_NE(line.rfind("Spectrum:", 0), 0u) << line;
  EXPECT_NE(find(lines, "         = 2.062650e+05 arc-seconds of parallax."), -1);
}

// A star given an extinction: after the visual magnitude's line, the A_V and where it came from,
// then the magnitude as observed; none given (every model of the dialogue), neither line.
TEST_F(ReportTest, TheInputEchoNamesTheExtinctionAndTheObservedMagnitude) {
  const Lines plain = report();
  const int magnitude = find(plain, "Visual magnitude = -26.740000. ");
  ASSERT_NE(magnitude, -1);
  EXPECT_EQ(plain[magnitude + 1].rfind("Surface temperature[spect.type] = ", 0), 0u);
  const struct {
    extinctionsource from;
    double given, ratio, av;
    const char* line;
  } cases[] = {
      {extinctionsource::av, 0.5, 1, 0.5, "Extinction A_V = 0.500000 magnitudes, as given."},
      {extinctionsource::ebv, 0.2, 3.1, 0.62,
       "Extinction A_V = 0.620000 magnitudes = R_V * E(B-V) = 3.100000 * 0.200000."},
      {extinctionsource::ag, 0.789, 0.789, 1,
       "Extinction A_V = 1.000000 magnitudes = A_G / [A_G/A_V] = 0.789000 / 0.789000."},
  };
  for (const auto& c : cases) {
    m().in.extinction = {c.from, -26.74 + c.av, c.av, c.given, c.ratio};
    const Lines lines = report();
    ASSERT_EQ(lines.size(), plain.size() + 2);
    EXPECT_EQ(lines[magnitude], plain[magnitude]);
    EXPECT_EQ(lines[magnitude + 1], c.line);
    char observed[80];
    std::snprintf(observed, sizeof observed,
                  "Observed visual magnitude = %f, corrected to m - A_V above.", -26.74 + c.av);
    EXPECT_EQ(lines[magnitude + 2], observed);
    EXPECT_EQ(Lines(lines.begin() + magnitude + 3, lines.end()),
              Lines(plain.begin() + magnitude + 1, plain.end()));
  }
}

TEST_F(ReportTest, LifetimesOfOneSolarMass) {
  m().lmr.bcmratiobest = 1;
  const Lines lines = report();
  EXPECT_NE(find(lines, "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = 1.288000e+10 yrs."),
            -1);
  EXPECT_NE(find(lines, "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = 1.300000e+10 yrs."), -1);
  EXPECT_NE(find(lines, "Brask's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = 9.920000e+09 yrs."),
            -1);
  // With M = 1 both mass bounds are 1, so the first and third ratio lines are 1 / L.
  EXPECT_NE(find(lines, "4th power L/Lsun-Max/[L/Lsun-obs]     = 1.001509e+00,"), -1);
  EXPECT_NE(find(lines, "3rd power L/Lsun-Min/[L/Lsun-obs]     = 1.001509e+00,"), -1);
}

TEST_F(ReportTest, RowCountsOfTheThreeTablesByStructure) {
  const struct {
    short form;
    int profile, partition, map;
    const char* header;
  } cases[] = {
      {0, 28, 26, 28, "n=3, gamma=4/3, Sun."},
      {1, 23, 21, 23, "n=1.5, gamma=5/3, Sun."},
      {2, 35, 33, 35, "n=3.5, gamma=9/7, Sun."},
      {3, 36, 34, 36, "n=4.0, gamma=5/4, Sun."},
  };
  for (const auto& c : cases) {
    m().in.starform = c.form;
    const Lines lines = report();
    EXPECT_EQ(profilerowsof(lines).size(), static_cast<size_t>(c.profile)) << c.form;
    EXPECT_EQ(between(lines, tableiihead, tableiiend).size(), static_cast<size_t>(c.partition))
        << c.form;
    EXPECT_EQ(maprowsof(lines).size(), static_cast<size_t>(c.map)) << c.form;
    EXPECT_EQ(count(lines, c.header), 2) << c.form;
  }
}

TEST_F(ReportTest, AStructureOutsideTheTablesWritesNoRowsAndNoStructureLines) {
  m().in.starform = 7;
  const Lines lines = report();
  EXPECT_TRUE(profilerowsof(lines).empty());
  EXPECT_TRUE(between(lines, tableiihead, tableiiend).empty());
  EXPECT_TRUE(maprowsof(lines).empty());
  EXPECT_EQ(find(lines, "VARIABLES FROM CENTER TO SURFACE I") + 1,
            find(lines, "Radius           Density       Temperature   Pressure   Degeneracy"));
}

TEST_F(ReportTest, SurfaceRowsOfTheTables) {
  // The n = 1.5, 3.5 and 4.0 tables end at xi1 with theta = 0; n = 3 ends at xi = 6.5.
  const struct {
    short form;
    const char* lastrow;
    const char* lastmap;
  } cases[] = {
      {0, " 9.379150e-01   4.398652e-01   2.115945e+05   1.291297e+09  2",
       "9.379150e-01, weak  [T=2.115945e+05 K]         "},
      {1, " 9.957915e-01   0.000000e+00   0.000000e+00   0.000000e+00  0",
       "9.957915e-01, weak  [T=0.000000e+00 K]         "},
      {3, " 9.957915e-01   0.000000e+00   0.000000e+00   0.000000e+00  0",
       "9.957915e-01, weak  [T=0.000000e+00 K]         "},
  };
  for (const auto& c : cases) {
    m().in.starform = c.form;
    const Lines lines = report();
    const Lines rows = profilerowsof(lines);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), c.lastrow) << c.form;
    EXPECT_EQ(maprowsof(lines).back(), c.lastmap) << c.form;
  }
}

TEST_F(ReportTest, ReactionsMapPiecesByTemperature) {
  // The centre row carries Tc; a temperature equal to a threshold does not ignite that stage.
  const struct {
    double tc;
    const char* row;
  } cases[] = {
      {1.5e7, "0.000000e+00, H->He [T=1.500000e+07 K]         "},
      {1e7, "0.000000e+00, weak  [T=1.000000e+07 K]         "},
      {1e8, "0.000000e+00, H->He [T=1.000000e+08 K]         "},
      {2.5e9, "0.000000e+00, H->He [T=2.500000e+09 K] He->C&O C->O,Ne,Na,Mg Ne->O,Mg O->Mg-S "},
      {3.5e9,
       "0.000000e+00, H->He [T=3.500000e+09 K] He->C&O C->O,Ne,Na,Mg Ne->O,Mg O->Mg-S "
       "Si->Fe"},
  };
  for (const auto& c : cases) {
    m().tcfinal = m().central.tcasentered = c.tc;
    const Lines rows = maprowsof(report());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], c.row) << c.tc;
  }
}

TEST_F(ReportTest, DegeneracyCodeOfTheCentreRow) {
  // The relativistic limit is 10**5.964 (1 + X)/2 kg/m**3: 8.05e5 for X = 0.75, 4.60e5 for
  // X = 0. Code 2 when k T / (k1 mue mh) is below the density; nothing at or below 0.003.
  const struct {
    double rhoc, tc, x;
    int code;
  } cases[] = {
      {1e6, 1.2e7, 0.75, 1},  {8.1e5, 1.2e7, 0.75, 1}, {8.0e5, 1.2e7, 0.75, 2},
      {5e5, 1.2e7, 0.0, 1},   {4.5e5, 1.2e7, 0.0, 2},  {7.7e4, 1.2e7, 0.75, 2},
      {1.0, 1e10, 0.75, 0},   {0.003, 1e3, 0.75, 0},   {0.0031, 1e3, 0.75, 2},
      {0.0031, 1e4, 0.75, 0},
  };
  for (const auto& c : cases) {
    m().central.densitycentral = c.rhoc, m().tcfinal = m().central.tcasentered = c.tc,
    m().chem.x = c.x;
    const Lines rows = profilerowsof(report());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(codeof(rows[0]), c.code) << c.rhoc << " kg/m**3, " << c.tc << " K, X " << c.x;
  }
}

TEST_F(ReportTest, RelativisticModelIsDiagnosedAsWhiteDwarf) {
  // Dense enough that the inner rows are relativistic; underluminous (L < L_Chiu) and not.
  const struct {
    double lobs;
    bool reasons;
  } cases[] = {{0.5, true}, {5.0, false}};
  for (const auto& c : cases) {
    m().central.densitycentral = 3e6;
    m().lmr.bclratio = c.lobs;
    const Lines lines = report();
    const Lines rows = profilerowsof(lines);
    ASSERT_EQ(rows.size(), 28u);
    EXPECT_EQ(codeof(rows[0]), 1);
    EXPECT_EQ(codeof(rows.back()), 2);
    EXPECT_NE(find(lines, "White dwarf relativistic dengeneracy detected."), -1);
    EXPECT_EQ(find(lines, "IDEALIZED CORE DIMENSIONS"), -1);
    const int diag = find(lines, "FUSION PROCESS DIAGNOSIS:");
    ASSERT_NE(diag, -1);
    EXPECT_EQ(lines[diag + 1], "The star shows central relativistic degeneracy,");
    EXPECT_EQ(lines[diag + 2], "and is a white dwarf, class VII or Vc.");
    EXPECT_EQ(lines[diag + 3] == "This is the reason the star seems to be underluminous",
              c.reasons);
    EXPECT_EQ(find(lines, "The star is overluminous according to the"), -1);
    EXPECT_EQ(find(lines, "The star is underluminous for the current"), -1);
  }
}

TEST_F(ReportTest, ModelWithoutRelativisticRowsGetsItsCoreDimensions) {
  const Lines lines = report();
  for (const auto& row : profilerowsof(lines))
    EXPECT_NE(codeof(row), 1) << row;
  EXPECT_EQ(find(lines, "White dwarf relativistic dengeneracy detected."), -1);
  const int core = find(lines, "IDEALIZED CORE DIMENSIONS");
  ASSERT_NE(core, -1);
  EXPECT_EQ(lines[core + 2], "Model 0 idealized uniform core r/R = 0.102000, ");
  EXPECT_NE(find(lines, "The star is underluminous for the current"), -1);
}

// Luminosity of the uniform-core trial kk of model m: a sphere of radius R kk / 1000 at the
// central density and temperature, burning at the screened Chiu rate.
double trialluminosity(const model& m, int kk) {
  const double t = m.tcfinal, ro = m.central.densitycentral, x = m.chem.x;
  const double u = cuberoot(1e6 / t), s = std::sqrt(1e6 / t);
  double eps = 0.413 * x * x * ro * u * u * crexp(-33.81 * u);
  eps = (0.25 * std::sqrt(ro) * s * s * s + 1) * eps;
  const double ar = m.lmr.xrstar * kk / 1000.0;
  return 4.188786666666666 * ar * ar * ar * ro * eps / lsun;
}

TEST_F(ReportTest, UniformCoreFailsOnlyAboveNineHundredNinetyThousandths) {
  // A radius for which (990 / 1000) R / R rounds above 0.99 (so do about one radius in seven):
  // the trial, not that quotient, decides.
  m().lmr.xrstar = 696000004.0;
  ASSERT_GT((990 / 1000.0) * m().lmr.xrstar / m().lmr.xrstar, 0.99);
  const struct {
    double lobs;
    const char* line;
  } cases[] = {
      {trialluminosity(m(), 990), "Model 0 idealized uniform core r/R = 0.990000, "},
      {trialluminosity(m(), 991), "Model 0 idealized uniform core r/R = 0.991000, FAILS."},
      {1e30, "Model 0 idealized uniform core r/R = 1.000000, FAILS."},
      {0, "Model 0 idealized uniform core r/R = 0.001000, "},
      {NAN, "Model 0 idealized uniform core r/R = 1.000000, FAILS."},
  };
  for (const auto& c : cases) {
    m().lmr.bclratio = c.lobs;
    const Lines lines = report();
    EXPECT_NE(find(lines, c.line), -1) << c.line;
  }
}

// Luminosity of the exponential-core trial kk of model m: core scale a = (R/4) kk / 1000, the
// star's mass under the density law with the factor exp(-(R/a)**3), the temperature of a
// degenerate gas, burning at the Phillips rate.
double expcoreluminosity(const model& m, int kk) {
  const double rlim = m.lmr.xrstar, mu = m.chem.mu, x = m.chem.x;
  const double ar = (rlim / 4) * (kk / 1000.0);
  const double q = rlim / ar;
  const double e = crexp(-(q * q * q));
  const double ball = 4.188786666666666 * ar * ar * ar;
  const double div = e * ((rlim * rlim * rlim - ar * ar * ar) * 4.188786666666666) + ball;
  const double ro = (1 - e) * (m.lmr.xmstar / div);
  const double fac1 = cuberoot(2 / (x + 1));
  const double t = cuberoot(ro) * (1.615e10 * fac1 * fac1 * fac1 * fac1 * fac1) * (mu * mh / k);
  return ball * ro * (9.5e-37 * x * x * ro * t * t * t * t) / lsun;
}

TEST_F(ReportTest, CoreSearchesPickTheNearestTrial) {
  m().lmr.xrstar = 6.96e8;
  const struct {
    double lobs, ratio;
  } cases[] = {
      {trialluminosity(m(), 500), 0.5}, {trialluminosity(m(), 1), 0.001}, {1e30, 1.0}, {0, 0.001}};
  for (const auto& c : cases) {
    m().lmr.bclratio = c.lobs;
    const uniformcore core = uniformcoreof(m());
    EXPECT_NEAR(core.ratio, c.ratio, 1e-15) << c.lobs;
    EXPECT_NEAR(core.radius, c.ratio * 6.96e5, 1e-6) << c.lobs;
    EXPECT_EQ(core.density, m().central.densitycentral);
    EXPECT_EQ(core.temperature, m().tcfinal);
  }

  // The exponential core: its trial luminosity falls with a, so a luminosity of 0 takes the
  // largest core R/4; so does one that no trial comes within 1e9 Lsun of (no winner). The
  // core values are those of the last trial whatever the luminosity.
  double density = 0, temperature = 0, pressure = 0;
  const struct {
    double lobs, ratio;
  } expcases[] = {{expcoreluminosity(m(), 500), 0.125},
                  {expcoreluminosity(m(), 1000), 0.25},
                  {0, 0.25},
                  {1e30, 0.25},
                  {NAN, 0.25}};
  for (const auto& c : expcases) {
    m().lmr.bclratio = c.lobs;
    const exponentialcore core = exponentialcoreof(m());
    EXPECT_NEAR(core.ratio, c.ratio, 1e-15) << c.lobs;
    EXPECT_NEAR(core.scale, c.ratio * 6.96e5, 1e-6) << c.lobs;
    if (density == 0)
      density = core.density, temperature = core.temperature, pressure = core.pressure;
    EXPECT_EQ(core.density, density);
    EXPECT_EQ(core.temperature, temperature);
    EXPECT_EQ(core.pressure, pressure);
  }
}

TEST_F(ReportTest, ExactFitFollowsTheOverluminousParagraph) {
  m().lmr.bclratio = m().fusion.chiu;
  const Lines lines = report();
  const int start = find(lines, "[L_Star - L_Chiu]/L_star = 0.000000e+00,");
  ASSERT_NE(start, -1);
  const Lines expected = {
      "[L_Star - L_Chiu]/L_star = 0.000000e+00,",
      "[L_Star/L_Chiu] = 1.000000e+00.",
      "The star is overluminous according to the",
      "n=3, gamma=4/3 polytropic structural hypothesis,",
      "because the model is not centrally dense enough.",
      "The star is actually denser at the center than the model.",
      "A model with a higher polytropic index n may be",
      "required to improve the stellar structure description.",
      "The model hypothesis fits the star exactly.",
      "",
      "4th power L/Lsun-Max/[L/Lsun-obs]     = 5.093952e-01,",
  };
  ASSERT_LE(start + expected.size(), lines.size());
  EXPECT_EQ(Lines(lines.begin() + start, lines.begin() + start + expected.size()), expected);
}

TEST_F(ReportTest, OptimisedChemistryLineOnlyForChoiceFour) {
  const struct {
    short code;
    const char* echo;
    bool optimised;
  } cases[] = {
      {4, "Mu was varied to optimize L_nuclear:", true},
      {5, "Mu was varied with core of iron + H + He to optimize L_nuc:", false},
      {6, "Mu was varied with core of U238 + H + He to optimize L_nuc:", false},
  };
  for (const auto& c : cases) {
    m().in.abuncode = c.code;
    const Lines lines = report();
    EXPECT_NE(find(lines, c.echo), -1) << c.code;
    EXPECT_EQ(find(lines, "Optimized via variation of molecular weight.") != -1, c.optimised)
        << c.code;
  }
}

// A heavy star for the supernova section: mass solar masses at d light-years.
void setheavy(model& m, double mass, double d) {
  m.lmr.bcmratiobest = mass;
  m.lmr.xmstar = mass * msun;
  m.in.lightyears = d;
}

TEST_F(ReportTest, ProgenitorBoundaryAtSixPointTwoThreeSolarMasses) {
  setheavy(m(), 6.23, 900);
  Lines lines = report();
  EXPECT_NE(find(lines, "   is not a Type II supernova progenitor."), -1);
  EXPECT_NE(find(lines, "   M/Msun = 6.230000e+00 < 6.23 Msun,"), -1);
  EXPECT_EQ(find(lines, "TYPE II SUPERNOVA PROGENITOR REPORT: Sun."), -1);
  EXPECT_NE(find(lines, "If the star is a close binary, it may be able to erupt as"), -1);

  setheavy(m(), 6.2300001, 900);
  lines = report();
  EXPECT_EQ(find(lines, "   is not a Type II supernova progenitor."), -1);
  EXPECT_NE(find(lines, "Star Type II pre-supernova, M/Msun = 6.230000e+00 > 6.23 Msun."), -1);
  // 1 - 38.8 (Msun / M)**2 = 1 - 38.8 / 38.812901...
  EXPECT_NE(find(lines, "Relative likelihood of SN soon in progenitor class = 0.000332,"), -1);
  EXPECT_NE(find(lines, "TYPE II SUPERNOVA PROGENITOR REPORT: Sun."), -1);
  EXPECT_NE(find(lines, "Star is a pre-supernova M/Msun = 6.230000 > 6.23 Msun."), -1);
  EXPECT_NE(find(lines, "If the star is a close binary, it may be able to erupt as"), -1);
}

TEST_F(ReportTest, OtherFactorsLinesByStructure) {
  setheavy(m(), 10, 900);
  m().fusion.cno = 0;  // a zero luminosity divides as the C library prints it
  const struct {
    short form;
    Lines lines;
  } cases[] = {
      {0,
       {"L/Lsun-observed/Chiu_pp_fusion_luminosity[n=3] = 5.095278e-01",
        "L/Lsun-observed/Schwarzschld_CNO_luminosity [n=3] = inf"}},
      {1,
       {"L/Lsun-observed/Chiu_pp_fusion_luminosity[n=1.5] = 5.095278e-01",
        "L/Lsun-observed/Schwarzschld_CNO_luminosity [n=1.5] = inf"}},
      {2,
       {"L/Lsun-observed/Chiu_pp_fusion_L/Lsun [n=3.5] = 5.095278e-01",
        "L/Lsun-observed/Schwarzschld_CNO_L/Lsun  [n=3.5] = inf"}},
      {3, {}},
  };
  for (const auto& c : cases) {
    m().in.starform = c.form;
    const Lines lines = report();
    const Lines got = between(lines, "Other factors influencing supernova likelihood:",
                              "   Phillips pp-fusion luminosity = observed luminosity.");
    ASSERT_EQ(got.size(), c.lines.size() + 1) << c.form;
    EXPECT_EQ(Lines(got.begin(), got.end() - 1), c.lines) << c.form;
    EXPECT_EQ(got.back().rfind("   Model expon. core compaction factor a/R = ", 0), 0u);
    EXPECT_NE(find(lines, "L_CNO/Lsun/[L/Lsun-observed]          = 0.000000e+00."), -1);
  }
}

TEST(LightCurveMagnitude, TemplateOnItsDayBoundaries) {
  // Each boundary day takes the earlier rule; the rules differ there by 1e-6 to 1e-8.
  const struct {
    int gd;
    double expected;
  } cases[] = {
      {-1, 8.0},     {0, 1.0},          {1, 0.857143},    {7, 0.000001},    {8, 0.0},
      {13, 0.0},     {14, 0.055197428}, {20, 0.38638184}, {90, 4.25019998}, {91, 4.26163},
      {120, 4.5931}, {360, 7.3363},     {420, 8.0221},    {421, 8.0},       {10000, 8.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(lightcurvemagnitude(c.gd), c.expected, 1e-12) << "day " << c.gd;
  }
}

TEST_F(ReportTest, LightCurveHasNineteenRowsWithTheMoonComparison) {
  const struct {
    double d;
    const char* ending;
  } cases[] = {
      {10, "brighter than moon's -12."},
      {5000, "moon brighter at -12."},
  };
  const int days[19] = {0,   10,  20,  30,  40,  50,  60,  70,  80, 90,
                        120, 150, 180, 210, 240, 270, 300, 330, 360};
  for (const auto& c : cases) {
    setheavy(m(), 10, c.d);
    const Lines lines = report();
    const Lines rows = between(lines, "       (L/Lsun)                 ", "");
    ASSERT_EQ(rows.size(), 19u) << c.d;
    const double mvis0 = -51.72 - 5.0 * crlog10(1.496e11 / (c.d * 9.46e15));
    for (int n = 0; n < 19; ++n) {
      int gd = -1;
      double lum = 0, mag = 0;
      char tail[64] = {};
      ASSERT_EQ(std::sscanf(rows[n].c_str(), "%d %lf %lf  %63[^\n]", &gd, &lum, &mag, tail), 4)
          << rows[n];
      EXPECT_EQ(gd, days[n]);
      EXPECT_EQ(std::string(tail), c.ending) << rows[n];
      // 10**(10 - 0.4 fsn) solar luminosities at magnitude mvis0 + fsn, whatever the distance.
      EXPECT_NEAR(lum / std::pow(10.0, 10 - 0.4 * lightcurvemagnitude(gd)), 1.0, 1e-5) << rows[n];
      EXPECT_NEAR(mag, mvis0 + lightcurvemagnitude(gd), 2e-6) << rows[n];
    }
  }
}

TEST_F(ReportTest, NovaLinesOfEveryStar) {
  m().in.lightyears = 10;
  const Lines lines = report();
  const int start = find(lines, "If the star is a close binary, it may be able to erupt as");
  ASSERT_NE(start, -1);
  const Lines expected = {
      "If the star is a close binary, it may be able to erupt as",
      "a classical nova with 2.5x10**4 Lsun < L < 4x10*5 Lsun.",
      "At max luminosity,    m_classical_nova = -11.713318.",
      "If L/Lsun = 10**10,   m_supernova      = -22.715202.",
      "For Type I or Type II SN of Sun.",
      "W. K. Rose gives a classical nova maximum",
      "luminosity that is higher, 3x10**5 Lsun. Then for",
      "Sun",
      "brightest m_classical_nova = -11.408005",
      "\f",
  };
  ASSERT_EQ(lines.size(), start + expected.size());
  EXPECT_EQ(Lines(lines.begin() + start, lines.end()), expected);
  EXPECT_EQ(lines[start - 1], "");
  EXPECT_EQ(lines[start - 2], "");
  EXPECT_EQ(lines[start - 3], "");
}

}  // namespace
}  // namespace quelmar
