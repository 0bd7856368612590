// The Monte Carlo mode given to the built program: models.csv's percentile, share and count
// columns for tables and star files, the report's block, the same bytes on any number of
// threads and from either face, the settings reaching the draws, and the mistakes refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/support.h"

namespace {

using quelmar::slurp;
using quelmar::undated;

using Outcome = quelmar::programoutcome;

// A scratch directory the program runs in.
struct Scratch : quelmar::programscratch {
  Scratch() : programscratch("quelmar_draws") {}
};

// A CSV file read by the table reader: its header and each row as a map from column to cell.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};

Csv readcsv(const std::string& path) {
  Csv out;
  std::vector<quelmar::tablerecord> read;
  if (!quelmar::csvrecords(path, read)) {
    ADD_FAILURE() << path << " cannot be read";
    return out;
  }
  for (const quelmar::tablerecord& r : read) {
    if (out.header.empty()) {
      out.header = r.cells;
      continue;
    }
    EXPECT_EQ(r.cells.size(), out.header.size()) << path << " line " << r.line;
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < r.cells.size() && c < out.header.size(); ++c)
      row[out.header[c]] = r.cells[c];
    out.rows.push_back(row);
  }
  return out;
}

// A report without its date line and its first, which names the report's own path.
std::string body(const std::string& path) {
  const std::string report = undated(slurp(path));
  return report.substr(report.find('\n') + 1);
}

// The quantities the mode summarises, as models.csv names them.
const char* const quantities[] = {
    "input.surface_temperature_K",
    "luminosity_mass_radius.absolute_bolometric_magnitude_mag",
    "luminosity_mass_radius.luminosity_Lsun",
    "luminosity_mass_radius.mass_Msun",
    "luminosity_mass_radius.radius_Rsun",
    "central_conditions.density_kg_m3",
    "central_conditions.pressure_Pa",
    "central_conditions.binding_energy_J",
    "fusion_state.central_temperature_final_K",
    "fusion_state.beta",
    "main_sequence_lifetimes.schwarzschild_yr",
    "main_sequence_lifetimes.zombeck_yr",
    "main_sequence_lifetimes.brask_yr",
    "fusion_luminosities.pp_phillips_Lsun",
    "fusion_luminosities.pp_schwarzschild_Lsun",
    "fusion_luminosities.pp_clayton_Lsun",
    "fusion_luminosities.pp_chiu_screened_Lsun",
    "fusion_luminosities.pp_chiu_unscreened_Lsun",
    "fusion_luminosities.cno_Lsun",
    "fusion_luminosities.triple_alpha_Lsun",
    "uniform_core.radius_ratio",
};

// Each share and the single model's flag it counts.
const std::pair<const char*, const char*> shares[] = {
    {"share_supernova_progenitor", "progenitor"},
    {"share_failing_core", "uniform_core.fails"},
    {"share_degenerate", "diagnosis.relativistic_degeneracy"},
    {"share_underluminous", "diagnosis.underluminous"},
};

// The columns the mode adds, with the default percentiles, in their order.
std::vector<std::string> drawcolumns(const std::vector<std::string>& ps = {"16", "50", "84"}) {
  std::vector<std::string> names;
  for (const char* q : quantities)
    for (const std::string& p : ps)
      names.push_back(std::string(q) + "_p" + p);
  for (const char* s : {"share_supernova_progenitor", "share_degenerate", "share_failing_core",
                        "share_overluminous", "share_underluminous", "draws", "draws_not_modelled",
                        "draws_not_modelled_parallax", "draws_not_modelled_distance",
                        "draws_not_modelled_subtype", "draws_not_modelled_refused"})
    names.push_back(s);
  return names;
}

// Published stars, Hipparcos 2007 parallaxes in arc-seconds with their errors, and a dwarf, a
// giant and a supergiant among them; the magnitude errors are illustrative.
struct Star {
  const char* name;
  const char* parallax;
  const char* error;
  const char* magnitude;
  const char* magnitudeerror;
  const char* type;
};
const Star published[] = {
    {"Sirius", "0.37921", "0.00158", "-1.46", "0.01", "A1V"},
    {"Vega", "0.13023", "0.00036", "0.03", "0.01", "A0V"},
    {"Rigel", "0.00378", "0.00034", "0.13", "0.02", "B8Ia"},
    {"Arcturus", "0.08883", "0.00054", "-0.05", "", "K1.5III"},
};

// The stars as a table (parallax in arc-seconds, as a star file gives it), the errors as
// written or, with exact, every error cell empty or 0.
std::string table(bool exact) {
  std::string t = "name,parallax_arcsec,parallax_arcsec_error,vmag,e_vmag,type\n";
  int k = 0;
  for (const Star& s : published) {
    const char* zero = k++ % 2 == 0 ? "" : "0";
    t += std::string(s.name) + "," + s.parallax + "," + (exact ? zero : s.error) + "," +
         s.magnitude + "," + (exact ? zero : s.magnitudeerror) + "," + s.type + "\n";
  }
  return t;
}

// The same stars as a star file.
std::string starfile(bool exact) {
  std::string f;
  for (const Star& s : published) {
    f += std::string("[[star]]\nname = \"") + s.name + "\"\ndistance = { parallax = " + s.parallax;
    if (!exact) f += std::string(", error = ") + s.error;
    f += " }\nmagnitude = ";
    const bool magnitudeerror = !exact && s.magnitudeerror[0] != '\0';
    f += magnitudeerror
             ? std::string("{ value = ") + s.magnitude + ", error = " + s.magnitudeerror + " }"
             : std::string(s.magnitude);
    f +=
        std::string("\ntype = \"") + s.type + "\"\nstructure = 3\nchemistry = \"population I\"\n\n";
  }
  return f;
}

TEST(DrawMode, WithEveryErrorZeroEveryPercentileIsTheSingleModelsCell) {
  Scratch s;
  s.write("t.csv", table(true));
  s.write("s.toml", starfile(true));
  // An odd and an even count: the median is a value, or between two equal ones.
  for (const char* n : {"101", "100"}) {
    for (const std::string args : {"t.csv --csv tc", "s.toml --csv sc"}) {
      const Outcome o = s.run(args + " --draws " + n);
      ASSERT_EQ(o.status, 0) << o.err;
      const Csv csv = readcsv(s.path(args.substr(args.size() - 2) + "/models.csv"));
      ASSERT_EQ(csv.rows.size(), 4u) << args;
      for (const auto& row : csv.rows) {
        const std::string& name = row.at("name");
        for (const char* q : quantities) {
          for (const char* p : {"_p16", "_p50", "_p84"}) {
            ASSERT_TRUE(row.count(q + std::string(p))) << q << p;
            EXPECT_EQ(row.at(q + std::string(p)), row.at(q)) << name << " " << q << p << " " << n;
          }
        }
        for (const auto& [share, flag] : shares)
          EXPECT_EQ(row.at(share), row.at(flag) == "true" ? "1" : "0") << name << " " << share;
        EXPECT_EQ(row.at("share_overluminous"),
                  row.at("diagnosis.code") == "overluminous" ? "1" : "0");
        EXPECT_EQ(row.at("draws"), n);
        EXPECT_EQ(row.at("draws_not_modelled"), "0");
      }
    }
  }
}

TEST(DrawMode, TheSameStarGivesTheSameBytesOnAnyThreadsAndFromEitherFace) {
  Scratch s;
  s.write("t.csv", table(false));
  s.write("s.toml", starfile(false));
  for (const char* j : {"1", "4"}) {
    const std::string t =
        std::string("t.csv --draws 300 --csv t") + j + " --report-dir t" + j + "/r -j " + j;
    const std::string f =
        std::string("s.toml --draws 300 --csv s") + j + " --report-dir s" + j + "/r -j " + j;
    for (const std::string& args : {t, f}) {
      const Outcome o = s.run(args);
      ASSERT_EQ(o.status, 0) << args << "\n" << o.err;
    }
  }
  for (const char* face : {"t", "s"}) {
    const std::string one = std::string(face) + "1/", four = std::string(face) + "4/";
    const std::string models = slurp(s.path(one + "models.csv"));
    ASSERT_NE(models, "");
    EXPECT_EQ(models, slurp(s.path(four + "models.csv"))) << face;
    for (const Star& star : published) {
      const std::string report = body(s.path(one + "r/" + star.name + ".txt"));
      EXPECT_NE(report.find("MONTE CARLO DRAWS: 300 draws"), std::string::npos) << star.name;
      EXPECT_TRUE(report == body(s.path(four + "r/" + star.name + ".txt"))) << star.name;
    }
  }
  // A table row and a star file's star with the same values draw the same: every added cell
  // and the report's block agree.
  const Csv table = readcsv(s.path("t1/models.csv")), file = readcsv(s.path("s1/models.csv"));
  ASSERT_EQ(table.rows.size(), 4u);
  ASSERT_EQ(file.rows.size(), 4u);
  const std::vector<std::string> added = drawcolumns();
  ASSERT_TRUE(std::equal(added.rbegin(), added.rend(), file.header.rbegin()));
  ASSERT_TRUE(std::equal(added.rbegin(), added.rend(), table.header.rbegin()));
  for (std::size_t i = 0; i < 4; ++i) {
    for (const std::string& c : added)
      EXPECT_EQ(table.rows[i].at(c), file.rows[i].at(c)) << published[i].name << " " << c;
    // The errors do spread the results.
    EXPECT_NE(table.rows[i].at("luminosity_mass_radius.luminosity_Lsun_p16"),
              table.rows[i].at("luminosity_mass_radius.luminosity_Lsun_p84"));
    const std::string name = std::string(published[i].name) + ".txt";
    const std::string a = slurp(s.path("t1/r/" + name)), b = slurp(s.path("s1/r/" + name));
    ASSERT_NE(a.find("MONTE CARLO"), std::string::npos);
    EXPECT_EQ(a.substr(a.find("MONTE CARLO")), b.substr(b.find("MONTE CARLO"))) << name;
  }
}

// The JSON of every model carries the summary in its "uncertainty" member: the percentiles are
// the doubles of models.csv's cells, the same from a table's JSON Lines, its JSON document and a
// star file's JSON, on any number of threads.
TEST(DrawMode, TheJsonCarriesTheSummaryOfModelsCsv) {
  Scratch s;
  s.write("t.csv", table(false));
  s.write("s.toml", starfile(false));
  ASSERT_EQ(s.run("t.csv --draws 200 -j 1 --csv c --jsonl c/t.jsonl --json c/t.json").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 200 -j 4 --jsonl j4.jsonl").status, 0);
  ASSERT_EQ(s.run("s.toml --draws 200 --json s.json").status, 0);
  EXPECT_EQ(slurp(s.path("j4.jsonl")), slurp(s.path("c/t.jsonl")));
  const Csv models = readcsv(s.path("c/models.csv"));
  const std::string lines = slurp(s.path("c/t.jsonl"));
  std::vector<nlohmann::json> rows;
  for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(nlohmann::json::parse(lines.substr(at, end - at)));
  const nlohmann::json document = nlohmann::json::parse(slurp(s.path("c/t.json")));
  const nlohmann::json stars = nlohmann::json::parse(slurp(s.path("s.json")));
  ASSERT_EQ(rows.size(), models.rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(models.rows[i].at("name"));
    const nlohmann::json& u = rows[i].at("uncertainty");
    EXPECT_EQ(u.at("draws"), 200);
    // The documented default seed, 0x5155454C4D4152, in decimal digits.
    EXPECT_EQ(u.at("seed"), "22893229234798930");
    EXPECT_EQ(u.at("draws_modelled").get<long long>() +
                  u.at("draws_not_modelled").at("parallax").get<long long>() +
                  u.at("draws_not_modelled").at("distance").get<long long>() +
                  u.at("draws_not_modelled").at("subtype").get<long long>() +
                  u.at("draws_not_modelled").at("refused").get<long long>(),
              200);
    for (const char* q : quantities) {
      for (const char* p : {"16", "50", "84"}) {
        const std::string cell = models.rows[i].at(std::string(q) + "_p" + p);
        EXPECT_EQ(u.at("quantities").at(q).at(std::string("p") + p).get<double>(),
                  std::strtod(cell.c_str(), nullptr))
            << q << " p" << p;
      }
    }
    EXPECT_EQ(u.at("shares").at("share_supernova_progenitor").get<double>(),
              std::strtod(models.rows[i].at("share_supernova_progenitor").c_str(), nullptr));
    EXPECT_EQ(document.at("models").at(i).at("uncertainty"), u);
    EXPECT_EQ(stars.at("models").at(i).at("uncertainty"), u);
  }
}

TEST(DrawMode, TheReportGainsOneBlockBehindTheModelsOwn) {
  Scratch s;
  s.write("s.toml", starfile(true));
  ASSERT_EQ(s.run("s.toml --report-dir plain").status, 0);
  const Outcome o = s.run("s.toml --report-dir drawn --csv c --draws 25 --seed 42");
  ASSERT_EQ(o.status, 0) << o.err;
  const Csv csv = readcsv(s.path("c/models.csv"));
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string name = std::string(published[i].name) + ".txt";
    const std::string plain = body(s.path("plain/" + name));
    const std::string drawn = body(s.path("drawn/" + name));
    ASSERT_GT(drawn.size(), plain.size());
    EXPECT_TRUE(drawn.substr(0, plain.size()) == plain) << name;
    const std::string block = drawn.substr(plain.size());
    EXPECT_EQ(block.rfind("\n\nMONTE CARLO DRAWS: 25 draws, seed 42.\n", 0), 0u) << block;
    // Every percentile of an exact star is its value, printed as the report prints numbers.
    char value[40];
    std::snprintf(value, sizeof value, "%17e",
                  std::stod(csv.rows[i].at("luminosity_mass_radius.luminosity_Lsun")));
    const std::string line =
        "luminosity_mass_radius.luminosity_Lsun                   = " + std::string(value) + " " +
        value + " " + value + "\n";
    EXPECT_NE(block.find(line), std::string::npos) << block;
    EXPECT_NE(block.find("Draws not modelled  = 0.\n"), std::string::npos) << block;
  }
  // The dialogue's report has no block, and the dialogue takes no draws.
  const Outcome dialogue = s.run("--draws 10");
  EXPECT_EQ(dialogue.status, 2);
  EXPECT_EQ(dialogue.err.substr(0, dialogue.err.find('\n')),
            "quelmar: option '--draws' applies to star files and tables, and none is given");
}

TEST(DrawMode, TheSettingsReachTheDraws) {
  Scratch s;
  // Rigel at a 40% parallax error: the Gaussian parallax draws some at or below 0, the EDSD
  // prior none; a G2 dwarf whose type is spread by 2 subtypes.
  s.write("t.csv",
          "name,parallax_mas,e_plx,vmag,type\nRigel,3.78,1.5,0.13,B8Ia\nSun_like,100,1,4.8,G2V\n");
  const auto column = [&](const std::string& dir, std::size_t row, const std::string& c) {
    return readcsv(s.path(dir + "/models.csv")).rows.at(row).at(c);
  };
  const char* const l = "luminosity_mass_radius.luminosity_Lsun";
  ASSERT_EQ(s.run("t.csv --draws 400 --csv plain").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv edsd --distance-prior edsd").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv short --distance-prior edsd:0.2").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv spread --subtype-error 2").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv seeded --seed 7").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv hex --seed 0x7").status, 0);
  ASSERT_EQ(s.run("t.csv --draws 400 --csv wide --percentiles 5,50,95").status, 0);

  EXPECT_NE(column("plain", 0, "draws_not_modelled_parallax"), "0");
  EXPECT_EQ(column("plain", 0, "draws_not_modelled_parallax"),
            column("plain", 0, "draws_not_modelled"));
  EXPECT_EQ(column("edsd", 0, "draws_not_modelled"), "0");
  EXPECT_NE(column("edsd", 0, std::string(l) + "_p50"),
            column("short", 0, std::string(l) + "_p50"));
  const std::string t = "input.surface_temperature_K";
  EXPECT_EQ(column("plain", 1, t + "_p16"), column("plain", 1, t + "_p84"));
  EXPECT_LT(std::stod(column("spread", 1, t + "_p16")), std::stod(column("spread", 1, t + "_p84")));
  EXPECT_NE(column("seeded", 1, std::string(l) + "_p16"),
            column("plain", 1, std::string(l) + "_p16"));
  EXPECT_EQ(slurp(s.path("seeded/models.csv")), slurp(s.path("hex/models.csv")));
  // Other percentiles of the same draws: their own columns, the median the same.
  const Csv wide = readcsv(s.path("wide/models.csv"));
  const std::vector<std::string> added = drawcolumns({"5", "50", "95"});
  EXPECT_TRUE(std::equal(added.rbegin(), added.rend(), wide.header.rbegin()));
  EXPECT_EQ(column("wide", 1, std::string(l) + "_p50"),
            column("plain", 1, std::string(l) + "_p50"));
  EXPECT_LT(std::stod(column("wide", 1, std::string(l) + "_p5")),
            std::stod(column("plain", 1, std::string(l) + "_p16")));
}

TEST(DrawMode, MistakesInTheOptionsAreOneLineAndWriteNothing) {
  Scratch s;
  s.write("t.csv", table(false));
  s.write("s.toml", starfile(false));
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--draws 0", "option '--draws' needs a whole number of draws from 1 to 10000000, not '0'"},
      {"--draws 10000001",
       "option '--draws' needs a whole number of draws from 1 to 10000000, not '10000001'"},
      {"--draws 1e3",
       "option '--draws' needs a whole number of draws from 1 to 10000000, not '1e3'"},
      {"--draws -5", "option '--draws' needs a whole number of draws from 1 to 10000000, not '-5'"},
      {"--draws 10 --seed abc",
       "option '--seed' needs a whole number from 0 to 18446744073709551615 (or 0x and "
       "hexadecimal digits), not 'abc'"},
      {"--draws 10 --seed -1",
       "option '--seed' needs a whole number from 0 to 18446744073709551615 (or 0x and "
       "hexadecimal digits), not '-1'"},
      {"--draws 10 --seed 18446744073709551616",
       "option '--seed' needs a whole number from 0 to 18446744073709551615 (or 0x and "
       "hexadecimal digits), not '18446744073709551616'"},
      {"--draws 10 --percentiles 5,101",
       "option '--percentiles' needs numbers from 0 to 100 separated by commas; '101' is not one"},
      {"--draws 10 --percentiles 5,,95",
       "option '--percentiles' needs numbers from 0 to 100 separated by commas; '' is not one"},
      {"--draws 10 --percentiles median",
       "option '--percentiles' needs numbers from 0 to 100 separated by commas; 'median' is not "
       "one"},
      {"--draws 10 --percentiles 50,50.0",
       "option '--percentiles' names the percentile '50.0' twice"},
      {"--draws 10 --distance-prior flat",
       "option '--distance-prior' needs none, edsd or edsd:L (L the length scale in kpc, a "
       "positive number), not 'flat'"},
      {"--draws 10 --distance-prior edsd:0",
       "option '--distance-prior' needs none, edsd or edsd:L (L the length scale in kpc, a "
       "positive number), not 'edsd:0'"},
      {"--draws 10 --subtype-error -1",
       "option '--subtype-error' needs a number of subtypes from 0 to 10, not '-1'"},
      {"--seed 5", "option '--seed' applies with --draws, and it is not given"},
      {"--subtype-error 1", "option '--subtype-error' applies with --draws, and it is not given"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"t.csv", "s.toml"}) {
      const Outcome o = s.run(std::string(file) + " --csv out " + c.args);
      EXPECT_EQ(o.status, 2) << c.args;
      EXPECT_EQ(o.err.substr(0, o.err.find('\n')), std::string("quelmar: ") + c.message)
          << file << " " << c.args;
      EXPECT_FALSE(s.exists("out")) << c.args;
    }
  }
  const Outcome verbose = s.run("s.toml -v --draws 10");
  EXPECT_EQ(verbose.status, 2);
  EXPECT_EQ(verbose.err.substr(0, verbose.err.find('\n')),
            "quelmar: option '--draws' writes models.csv (--csv), reports (--report-dir or -o) and "
            "JSON (--json, --jsonl), and none is given");
}

TEST(DrawMode, BadErrorCellsRefuseTheirRowOnlyInTheMode) {
  Scratch s;
  s.write("t.csv",
          "name,plx,e_plx,vmag,e_v,type\n"
          "empty,100,,4.8,,G2V\n"
          "zero,100,0,4.8,0,G2V\n"
          "negative,100,-0.5,4.8,,G2V\n"
          "nan,100,nan,4.8,,G2V\n"
          "word,100,1,4.8,small,G2V\n"
          "both,100,-1,4.8,-0.1,G2V\n");
  const Outcome drawn = s.run("t.csv --csv d --draws 50");
  EXPECT_EQ(drawn.status, 4);
  EXPECT_EQ(drawn.err,
            "t.csv:4: e_plx: '-0.5' is negative: an error is 0 or more\n"
            "t.csv:5: e_plx: 'nan' is not a number\n"
            "t.csv:6: e_v: 'small' is not a number\n"
            "t.csv:7: e_plx: '-1' is negative: an error is 0 or more; e_v: '-0.1' is negative: an "
            "error is 0 or more\n"
            "quelmar: 2 rows modelled, 4 refused (listed in d/refused.csv) in " +
                drawn.err.substr(drawn.err.rfind(" in ") + 4));
  EXPECT_EQ(slurp(s.path("d/refused.csv")),
            "line,name,reason,e_plx,e_v\r\n"
            "4,negative,e_plx: '-0.5' is negative: an error is 0 or more,-0.5,\r\n"
            "5,nan,e_plx: 'nan' is not a number,nan,\r\n"
            "6,word,e_v: 'small' is not a number,1,small\r\n"
            "7,both,e_plx: '-1' is negative: an error is 0 or more; e_v: '-0.1' is negative: an "
            "error is 0 or more,-1,-0.1\r\n");
  const Outcome plain = s.run("t.csv --csv p");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(readcsv(s.path("p/models.csv")).rows.size(), 6u);
}

// An extinction's error draws from a table's column and a star file's error alike: an error of 0
// gives the single model's cells, an error spreads them, the two faces and -j 1 and -j 4 write
// the same cells, and the extinction's columns stand before the mode's.
TEST(DrawMode, AnExtinctionErrorDrawsFromEitherFace) {
  Scratch s;
  s.write("t.csv",
          "name,distance_pc,vmag,type,a_v,e_a_v\n"
          "exact,500,8,B2V,0.6,0\n"
          "dusty,500,8,B2V,0.6,0.2\n");
  const char* star =
      "[[star]]\nname = \"%s\"\ndistance = { parsecs = 500 }\nmagnitude = 8\ntype = \"B2V\"\n"
      "structure = 3\nchemistry = \"population I\"\nextinction = { A_V = 0.6, error = %s }\n\n";
  char exact[400], drawn[400];
  std::snprintf(exact, sizeof exact, star, "exact", "0");
  std::snprintf(drawn, sizeof drawn, star, "dusty", "0.2");
  s.write("s.toml", std::string(exact) + drawn);
  for (const char* j : {"1", "4"}) {
    for (const char* face : {"t.csv", "s.toml"}) {
      const Outcome o = s.run(std::string(face) + " --draws 300 --csv " + face[0] + j + " -j " + j);
      ASSERT_EQ(o.status, 0) << face << "\n" << o.err;
    }
  }
  EXPECT_EQ(slurp(s.path("t1/models.csv")), slurp(s.path("t4/models.csv")));
  EXPECT_EQ(slurp(s.path("s1/models.csv")), slurp(s.path("s4/models.csv")));
  const Csv table = readcsv(s.path("t1/models.csv")), file = readcsv(s.path("s1/models.csv"));
  ASSERT_EQ(table.rows.size(), 2u);
  ASSERT_EQ(file.rows.size(), 2u);
  const std::vector<std::string> added = drawcolumns();
  ASSERT_TRUE(std::equal(added.rbegin(), added.rend(), table.header.rbegin()));
  ASSERT_TRUE(std::equal(added.rbegin(), added.rend(), file.header.rbegin()));
  EXPECT_EQ(file.header[file.header.size() - added.size() - 1], "visual_magnitude_corrected_mag");
  for (std::size_t i = 0; i < 2; ++i) {
    for (const std::string& c : added)
      EXPECT_EQ(table.rows[i].at(c), file.rows[i].at(c)) << i << " " << c;
    EXPECT_EQ(file.rows[i].at("extinction_A_V_mag"), "0.6");
  }
  const std::string l = "luminosity_mass_radius.luminosity_Lsun";
  for (const char* p : {"_p16", "_p50", "_p84"})
    EXPECT_EQ(file.rows[0].at(l + p), file.rows[0].at(l)) << p;
  EXPECT_LT(std::stod(file.rows[1].at(l + "_p16")), std::stod(file.rows[1].at(l)));
  EXPECT_GT(std::stod(file.rows[1].at(l + "_p84")), std::stod(file.rows[1].at(l)));
  EXPECT_EQ(file.rows[1].at("draws_not_modelled"), "0");

  // An A_V's error beside no A_V, and two errors of the extinction, refuse the table in the
  // mode and are carried without it; a negative error refuses its row.
  s.write("ebv.csv", "name,distance_pc,vmag,type,ebv,e_a_v\na,500,8,B2V,0.2,0.1\n");
  s.write("twice.csv", "name,distance_pc,vmag,type,av,e_av,av_error\na,500,8,B2V,0.2,0.1,0.1\n");
  s.write("own.csv", "name,distance_pc,vmag,type,ebv,ebv_error\na,500,8,B2V,0.2,-0.1\n");
  const Outcome ebv = s.run("ebv.csv --csv d --draws 10");
  EXPECT_EQ(ebv.status, 3);
  EXPECT_EQ(ebv.err,
            "quelmar: ebv.csv:1: column 'e_a_v' gives the error of A_V, and the extinction column "
            "'ebv' is no A_V: name its error 'ebv_error'\n");
  const Outcome twice = s.run("twice.csv --csv d --draws 10");
  EXPECT_EQ(twice.status, 3);
  EXPECT_EQ(twice.err,
            "quelmar: twice.csv:1: columns 'e_av' and 'av_error' both give the extinction's "
            "error: keep one of them\n");
  EXPECT_FALSE(s.exists("d"));
  EXPECT_EQ(s.run("ebv.csv --csv e").status, 0);
  const Outcome own = s.run("own.csv --csv o --draws 10");
  EXPECT_EQ(own.status, 4);
  EXPECT_EQ(own.err.substr(0, own.err.find('\n')),
            "own.csv:2: ebv_error: '-0.1' is negative: an error is 0 or more");
}

TEST(DrawMode, ErrorColumnsWithoutTheModeAreCarriedAsAnyColumn) {
  Scratch s;
  // The same stars with and without error columns (and an error column the mode cannot read:
  // a parallax's beside a distance in parsecs).
  s.write("with.csv",
          "name,distance_pc,distance_pc_error,parallax_error,vmag,e_vmag,type\n"
          "a,2.64,0.01,-3,-1.46,x,A1V\nb,7.68,,,0.03,0.01,A0V\n");
  s.write("without.csv", "name,distance_pc,vmag,type\na,2.64,-1.46,A1V\nb,7.68,0.03,A0V\n");
  ASSERT_EQ(s.run("with.csv --csv w --report-dir w/r").status, 0);
  ASSERT_EQ(s.run("without.csv --csv o --report-dir o/r").status, 0);
  const Csv with = readcsv(s.path("w/models.csv")), without = readcsv(s.path("o/models.csv"));
  ASSERT_EQ(with.header.size(), without.header.size() + 3);
  ASSERT_EQ(with.rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const std::string& c : without.header)
      EXPECT_EQ(with.rows[i].at(c), without.rows[i].at(c)) << c;
    EXPECT_TRUE(body(s.path(std::string("w/r/") + "ab"[i] + ".txt")) ==
                body(s.path(std::string("o/r/") + "ab"[i] + ".txt")));
  }
  EXPECT_EQ(with.rows[0].at("parallax_error"), "-3");
  EXPECT_EQ(with.rows[0].at("e_vmag"), "x");
  // The mode reads them, and refuses the table whose errors it cannot place.
  const Outcome o = s.run("with.csv --csv d --draws 10");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err,
            "quelmar: with.csv:1: column 'parallax_error' gives a parallax's error, and the "
            "distance column 'distance_pc' is no parallax\n");
  s.write("twice.csv", "name,plx,e_plx,parallax_error,vmag,type\na,100,1,1,4.8,G2V\n");
  const Outcome twice = s.run("twice.csv --csv d --draws 10");
  EXPECT_EQ(twice.status, 3);
  EXPECT_EQ(twice.err,
            "quelmar: twice.csv:1: columns 'e_plx' and 'parallax_error' both give the distance's "
            "error: keep one of them\n");
  EXPECT_FALSE(s.exists("d"));
  EXPECT_EQ(s.run("twice.csv --csv t").status, 0);
}

}  // namespace
