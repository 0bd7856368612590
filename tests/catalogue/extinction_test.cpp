// A table's extinction, temperature and Gaia photometry columns: A_V, E(B-V) and Gaia's A_G
// taken off the magnitude before the model sees it, a surface temperature standing for the
// type, and V from Gaia's G and BP-RP.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace quelmar {
namespace {

tablelayout layoutof(const std::vector<std::string>& header) {
  tablelayout l;
  std::string message;
  EXPECT_TRUE(readheader(header, l, message)) << message;
  return l;
}

bool endswith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// One row modelled as the command line models it: its result and its model's luminosity.
struct modelled {
  rowresult result;
  double luminosity = 0;  // with the bolometric correction, L/Lsun
  description in{};
};

modelled modelone(const tablelayout& l, const tablesettings& base,
                  const std::vector<std::string>& cells) {
  modelled m;
  tablesettings s = base;
  s.json = true;
  s.modelledhook = [&m](const run& r, rowresult&) {
    m.luminosity = r.models[0].lmr.bclratio;
    m.in = r.models[0].in;
  };
  rowworkspaceptr w = makerowworkspace();
  tablerecord row;
  row.line = 2;
  row.cells = cells;
  modelrow(l, s, row, *w, m.result);
  return m;
}

TEST(TableExtinction, AVisualExtinctionOfOneMagnitudeMakesTheStar2512TimesBrighter) {
  const tablelayout l = layoutof({"name", "distance_pc", "vmag", "type", "a_v"});
  const modelled dusty = modelone(l, {}, {"dusty", "500", "8", "B2V", "1"});
  const modelled clear = modelone(l, {}, {"clear", "500", "8", "B2V", ""});
  ASSERT_TRUE(dusty.result.modelled) << dusty.result.reason;
  ASSERT_TRUE(clear.result.modelled) << clear.result.reason;
  EXPECT_EQ(dusty.in.visualmag, 7.0);
  EXPECT_EQ(clear.in.visualmag, 8.0);
  // 10^(0.4 * 1) to the seven digits of the model's ln 10 (2.302585): the ratio is
  // exp(2.302585 * 0.4), 3.7e-8 below 10^0.4, and a magnitude off by 0.001 would be 9e-4 off.
  EXPECT_NEAR(dusty.luminosity / clear.luminosity, std::pow(10.0, 0.4), 1e-7);
  // models.csv: the observed magnitude, A_V and the corrected one close the row.
  EXPECT_TRUE(endswith(dusty.result.csvrow, ",8,1,7\r\n")) << dusty.result.csvrow;
  EXPECT_TRUE(endswith(clear.result.csvrow, ",8,,8\r\n")) << clear.result.csvrow;
  EXPECT_NE(dusty.result.json.find("\"extinction\":{\"visual_magnitude_observed_mag\":8.0,"
                                   "\"A_V_mag\":1.0,\"visual_magnitude_corrected_mag\":7.0}}"),
            std::string::npos)
      << dusty.result.json;
  EXPECT_NE(clear.result.json.find("\"A_V_mag\":null"), std::string::npos);
}

TEST(TableExtinction, EachColumnKindIsTakenAsAV) {
  struct Case {
    const char* column;
    double rv;  // --rv, 0 for the default
    const char* cell;
    extinctionsource from;  // the kind the description names
    double ratio;           // and its R_V or A_G / A_V
    double av;              // A_V the row's star is given
  };
  const Case cases[] = {
      {"A_V", 0, "0.3", extinctionsource::av, 1, 0.3},
      {"av", 0, "0.3", extinctionsource::av, 1, 0.3},
      {"extinction_v", 0, "0.3", extinctionsource::av, 1, 0.3},
      {"ebv", 0, "0.1", extinctionsource::ebv, 3.1, 3.1 * 0.1},
      {"E(B-V)", 0, "0.1", extinctionsource::ebv, 3.1, 3.1 * 0.1},
      {"e_b_v", 4.0, "0.1", extinctionsource::ebv, 4.0, 4.0 * 0.1},
      {"ag_gspphot", 0, "0.789", extinctionsource::ag, 0.789, 0.789 / 0.789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const tablelayout l = layoutof({"name", "distance_pc", "vmag", "type", c.column});
    tablesettings s;
    if (c.rv != 0) s.rv = c.rv;
    std::vector<refusal> refusals;
    tablerecord row;
    row.line = 2;
    row.cells = {"x", "10", "5", "G2V", c.cell};
    const starfields f = rowfields(l, s, row, refusals);
    EXPECT_TRUE(refusals.empty());
    EXPECT_TRUE(f.hasextinction);
    // The description takes the cell as given to A_V, and keeps where it came from.
    const starreading r = describestar(f);
    ASSERT_TRUE(r.refusals.empty());
    EXPECT_EQ(r.in.extinction.from, c.from);
    EXPECT_EQ(r.in.extinction.given, std::stod(c.cell));
    EXPECT_EQ(r.in.extinction.ratio, c.ratio);
    EXPECT_EQ(r.in.extinction.av, c.av);
    EXPECT_EQ(r.in.extinction.observedmag, 5);
    EXPECT_EQ(r.in.visualmag, 5 - c.av);
    // The column is carried all the same.
    ASSERT_EQ(l.carried.size(), 1u);
    EXPECT_EQ(l.keys[static_cast<std::size_t>(l.carried[0])], l.keys[4]);
  }
}

TEST(TableExtinction, ABadOrDoubledExtinctionIsRefusedWithItsColumn) {
  tablelayout l;
  std::string message;
  EXPECT_FALSE(readheader({"name", "distance_pc", "vmag", "type", "a_v", "ebv"}, l, message));
  EXPECT_EQ(message, "columns 'a_v' and 'ebv' both give the extinction: keep one of them");
  l = layoutof({"name", "distance_pc", "vmag", "type", "a_v"});
  struct Case {
    const char* cell;
    const char* reason;
  };
  const Case cases[] = {
      {"dust", "a_v: 'dust' is not a number"},
      {"-0.5", "extinction: extinction A_V must be a finite number, 0 or more"},
  };
  for (const Case& c : cases) {
    const modelled m = modelone(l, {}, {"x", "10", "5", "G2V", c.cell});
    EXPECT_FALSE(m.result.modelled);
    EXPECT_EQ(m.result.reason, c.reason);
  }
}

TEST(TableExtinction, ATableWithoutAnExtinctionColumnKeepsItsColumns) {
  const tablelayout l = layoutof({"name", "distance_pc", "vmag", "type"});
  EXPECT_EQ(tablecsvheaders(l).models.find("extinction"), std::string::npos);
  const modelled m = modelone(l, {}, {"x", "10", "5", "G2V"});
  ASSERT_TRUE(m.result.modelled);
  EXPECT_EQ(m.result.json.find("extinction"), std::string::npos);
  const tablelayout dusty = layoutof({"name", "distance_pc", "vmag", "type", "a_v"});
  EXPECT_TRUE(endswith(
      tablecsvheaders(dusty).models,
      ",visual_magnitude_observed_mag,extinction_A_V_mag,visual_magnitude_corrected_mag\r\n"));
  // One A_V for every row of a table without the column: the columns as beside one.
  tablesettings every;
  every.everyextinction = true;
  every.extinction = 0.5;
  const std::string withcolumns = tablecsvheaders(l, true).models;
  EXPECT_TRUE(endswith(
      withcolumns,
      ",visual_magnitude_observed_mag,extinction_A_V_mag,visual_magnitude_corrected_mag\r\n"));
  EXPECT_EQ(withcolumns.substr(0, tablecsvheaders(l).models.size() - 2),
            tablecsvheaders(l).models.substr(0, tablecsvheaders(l).models.size() - 2));
  const modelled given = modelone(l, every, {"x", "10", "5", "G2V"});
  ASSERT_TRUE(given.result.modelled) << given.result.reason;
  EXPECT_EQ(given.in.visualmag, 4.5);
  EXPECT_TRUE(endswith(given.result.csvrow, ",5,0.5,4.5\r\n")) << given.result.csvrow;
  EXPECT_NE(given.result.json.find("\"A_V_mag\":0.5,"), std::string::npos);
}

TEST(TableTemperature, ATemperatureColumnStandsForTheType) {
  struct Case {
    const char* what;
    std::vector<std::string> header;
    std::vector<std::string> cells;
    bool fromcolumn;  // --temperature-from=column
    char letter;
    double subtype;
    const char* classname;
    const char* note;
    double kelvin;  // the surface temperature the model takes
  };
  const std::vector<std::string> teff = {"name", "parallax", "vmag", "teff_gspphot"};
  const std::vector<std::string> both = {"name", "parallax", "vmag", "type", "teff_gspphot"};
  const std::vector<std::string> gravity = {"name", "parallax", "vmag", "teff_gspphot",
                                            "logg_gspphot"};
  const Case cases[] = {
      {"a Sun-like temperature",
       teff,
       {"x", "100", "5", "5780"},
       false,
       'G',
       2,
       "V",
       "from temperature",
       5780},
      {"between table values",
       teff,
       {"x", "100", "5", "5750"},
       false,
       'G',
       2.5,
       "V",
       "from temperature",
       5750},
      {"a giant by its log g",
       gravity,
       {"x", "10", "5", "4770", "2.5"},
       false,
       'G',
       10,
       "III",
       "from temperature",
       4770},
      {"a dwarf by its log g",
       gravity,
       {"x", "10", "5", "4780", "4.5"},
       false,
       'K',
       2,
       "V",
       "from temperature",
       4780},
      {"the type where both are given",
       both,
       {"x", "100", "5", "K0V", "6000"},
       false,
       'K',
       0,
       "V",
       "exact",
       5340},
      {"the temperature where it is chosen",
       both,
       {"x", "100", "5", "K0V", "6000"},
       true,
       'F',
       9.9,
       "V",
       "from temperature",
       6000},
      {"the temperature where the type is empty",
       both,
       {"x", "100", "5", "", "6000"},
       false,
       'F',
       9.9,
       "V",
       "from temperature",
       6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tablelayout l = layoutof(c.header);
    tablesettings s;
    s.temperaturefromcolumn = c.fromcolumn;
    const modelled m = modelone(l, s, c.cells);
    ASSERT_TRUE(m.result.modelled) << m.result.reason;
    EXPECT_EQ(m.result.type.letter, c.letter);
    EXPECT_DOUBLE_EQ(m.result.type.subtype, c.subtype);
    EXPECT_EQ(m.result.type.classname, c.classname);
    EXPECT_EQ(m.result.type.note, c.note);
    EXPECT_EQ(m.in.surfacetemp, c.kelvin);
  }
}

TEST(TableTemperature, ATableWithNeitherTypeNorTemperatureIsRefused) {
  tablelayout l;
  std::string message;
  EXPECT_FALSE(readheader({"name", "parallax", "vmag"}, l, message));
  EXPECT_EQ(message, "the table has no type column (type, sptype or spectral_type)");
  l = layoutof({"name", "parallax", "vmag", "teff_gspphot"});
  const modelled m = modelone(l, {}, {"x", "100", "5", "-10"});
  EXPECT_FALSE(m.result.modelled);
  EXPECT_EQ(m.result.reason,
            "temperature: surface temperature must be a finite number of kelvin greater than 0");
}

// A Gaia table as the archive gives it: no V, no type. The Sun's published values stand for a
// star at 10 pc: M_G = 4.67 and BP-RP = 0.82 (Casagrande & VandenBerg 2018, MNRAS 479, L102)
// with M_V = 4.81; the relation must give that V within its scatter, 0.03017 mag.
TEST(TableGaia, VComesFromGAndBpRpWithinTheRelationsScatter) {
  const tablelayout l = layoutof(
      {"source_id", "parallax", "parallax_error", "phot_g_mean_mag", "bp_rp", "teff_gspphot"});
  const modelled sun = modelone(l, {}, {"1", "100", "0.02", "4.67", "0.82", "5772"});
  ASSERT_TRUE(sun.result.modelled) << sun.result.reason;
  EXPECT_NEAR(sun.in.visualmag, 4.81, gaiagvscatter);
  EXPECT_EQ(sun.result.type.note, "from temperature");
  EXPECT_EQ(sun.in.surfacetemp, 5772);
  // The relation's own ends: an A0 star (BP-RP = 0) has V = G + 0.02704.
  EXPECT_EQ(gaiagminusv(0), -0.02704);
  const modelled blue = modelone(l, {}, {"2", "100", "0.02", "10", "0", "9700"});
  EXPECT_EQ(blue.in.visualmag, 10.02704);
}

TEST(TableGaia, BpAndRpStandForBpRpAndAColourOutsideTheRangeIsRefused) {
  const tablelayout split = layoutof({"source_id", "parallax", "phot_g_mean_mag",
                                      "phot_bp_mean_mag", "phot_rp_mean_mag", "teff_gspphot"});
  const tablelayout joined =
      layoutof({"source_id", "parallax", "phot_g_mean_mag", "bp_rp", "teff_gspphot"});
  const modelled a = modelone(split, {}, {"1", "50", "8", "8.5", "7.5", "5000"});
  const modelled b = modelone(joined, {}, {"1", "50", "8", "1", "5000"});
  ASSERT_TRUE(a.result.modelled) << a.result.reason;
  ASSERT_TRUE(b.result.modelled) << b.result.reason;
  EXPECT_EQ(a.in.visualmag, b.in.visualmag);
  struct Case {
    const tablelayout* layout;
    std::vector<std::string> cells;
    const char* reason;
  };
  const Case cases[] = {
      {&joined,
       {"1", "50", "8", "5.2", "3000"},
       "bp_rp: BP-RP 5.2 is outside -0.5 to 5.0, the range of Gaia's G-V relation"},
      {&joined,
       {"1", "50", "8", "-0.5", "30000"},
       "bp_rp: BP-RP -0.5 is outside -0.5 to 5.0, the range of Gaia's G-V relation"},
      {&split,
       {"1", "50", "8", "14", "8", "3000"},
       "bp_rp: BP-RP 6 is outside -0.5 to 5.0, the range of Gaia's G-V relation"},
      {&joined, {"1", "50", "8", "red", "3000"}, "bp_rp: 'red' is not a number"},
      {&joined, {"1", "50", "", "1", "3000"}, "magnitude: magnitude is missing"},
  };
  for (const Case& c : cases) {
    const modelled m = modelone(*c.layout, {}, c.cells);
    EXPECT_FALSE(m.result.modelled);
    EXPECT_EQ(m.result.reason, c.reason);
  }
  // A V column, where there is one, is the magnitude; G is carried.
  const tablelayout both =
      layoutof({"source_id", "parallax", "vmag", "phot_g_mean_mag", "bp_rp", "type"});
  EXPECT_EQ(modelone(both, {}, {"1", "50", "8", "20", "9", "G2V"}).in.visualmag, 8);
}

}  // namespace
}  // namespace quelmar
