// A catalogue table given to the built program: its results against a star file's for the same
// stars, refused rows told and listed, the statuses, the carried columns and the outputs; and
// star files whose stars in error are skipped on request.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/support.h"

namespace {

using nlohmann::json;
using quelmar::listing;
using quelmar::slurp;
using quelmar::undated;

using Outcome = quelmar::programoutcome;

bool exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// A scratch directory the program runs in, removed with everything in it at the end of the test.
struct Scratch : quelmar::programscratch {
  Scratch() : programscratch("quelmar_tables") {}
};

// The records of a CSV file, read by the table reader.
std::vector<std::vector<std::string>> records(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  std::vector<quelmar::tablerecord> read;
  if (!quelmar::csvrecords(path, read)) {
    ADD_FAILURE() << path << " cannot be read";
    return out;
  }
  for (const quelmar::tablerecord& r : read) {
    EXPECT_EQ(r.problem, "") << path;
    out.push_back(r.cells);
  }
  return out;
}

// The lines of text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

// Stars given both ways: the same distance, magnitude, type, structure and chemistry.
struct Star {
  const char* name;
  double distance;
  double magnitude;
  const char* type;
  const char* structure;
  const char* chemistry;
};
const Star stars[] = {
    {"Sirius", 8.6, -1.46, "A1 V", "3", "population I"},
    {"Altair", 16.7, 0.77, "A7 V", "1.5", "population I"},
    {"Vega", 25, 0.03, "A0 V", "3.5", "helium-rich"},
    {"Proxima", 4.24, 11.13, "M5.5 V", "3", "population I"},
    {"Rigel", 860, 0.13, "B8 Ia", "3", "population I"},
    {"Arcturus", 36.7, -0.05, "K1.5 III", "1.5", "helium-rich"},
    {"Sun_far", 0.000016, -26.74, "G2 V", "3", "population I"},
    {"Epsilon_Eri", 10.5, 3.73, "K2 V", "3.5", "population I"},
};

TEST(Tables, RowsGiveTheStarFilesResultsColumnForColumn) {
  struct Unit {
    const char* column;  // the table's distance column
    const char* key;     // the star file's distance key
  };
  for (const Unit u : {Unit{"distance_ly", "light-years"}, Unit{"distance_pc", "parsecs"}}) {
    SCOPED_TRACE(u.column);
    Scratch s;
    std::string table = std::string("hip,name,") + u.column + ",V,sptype,structure,chemistry\n";
    std::string starfile;
    char buf[512];
    int k = 0;
    for (const Star& st : stars) {
      std::snprintf(buf, sizeof buf, "%d,%s,%.17g,%.17g,%s,%s,%s\n", ++k, st.name, st.distance,
                    st.magnitude, st.type, st.structure, st.chemistry);
      table += buf;
      std::snprintf(buf, sizeof buf,
                    "[[star]]\nname = \"%s\"\ndistance = { %s = %.17g }\nmagnitude = %.17g\n"
                    "type = \"%s\"\nstructure = %s\nchemistry = \"%s\"\n\n",
                    st.name, u.key, st.distance, st.magnitude, st.type, st.structure, st.chemistry);
      starfile += buf;
    }
    s.write("t.csv", table);
    s.write("s.toml", starfile);
    const Outcome t = s.run("-j 3 --csv tc --profiles --report-dir r t.csv");
    ASSERT_EQ(t.status, 0) << t.err;
    // The reports name their file: both calls write to r, the table's moved aside first.
    ASSERT_EQ(std::rename(s.path("r").c_str(), s.path("rt").c_str()), 0);
    const Outcome f = s.run("--csv sc --report-dir r s.toml");
    ASSERT_EQ(f.status, 0) << f.err;
    // Each row's report is the star file's star's, under the same name (the date aside).
    for (const Star& st : stars) {
      const std::string report = slurp(s.path(std::string("r/") + st.name + ".txt"));
      ASSERT_NE(report, "") << st.name;
      EXPECT_EQ(undated(slurp(s.path(std::string("rt/") + st.name + ".txt"))), undated(report))
          << st.name;
    }

    const auto got = records(s.path("tc/models.csv"));
    const auto want = records(s.path("sc/models.csv"));
    ASSERT_EQ(got.size(), want.size());
    const std::vector<std::string> leading = {
        "line", "hip", "type_given", "type_letter", "type_subtype", "type_class", "type_note"};
    ASSERT_EQ(got[0].size(), leading.size() + want[0].size());
    for (std::size_t r = 0; r < got.size(); ++r) {
      const std::vector<std::string> model(got[r].begin() + leading.size(), got[r].end());
      EXPECT_EQ(model, want[r]) << "row " << r;
    }
    EXPECT_EQ(std::vector<std::string>(got[0].begin(), got[0].begin() + leading.size()), leading);
    EXPECT_EQ(got[1][0], "2");
    EXPECT_EQ(got[1][1], "1");
    EXPECT_EQ(got[1][2], "A1 V");

    // The profile rows are the star file's, each behind its row's line.
    for (const char* name : {"profiles.csv", "lightcurve.csv"}) {
      const auto tp = records(s.path(std::string("tc/") + name));
      const auto sp = records(s.path(std::string("sc/") + name));
      ASSERT_EQ(tp.size(), sp.size()) << name;
      for (std::size_t r = 1; r < tp.size(); ++r) {
        const std::vector<std::string> rest(tp[r].begin() + 1, tp[r].end());
        EXPECT_EQ(rest, sp[r]) << name << " row " << r;
        EXPECT_EQ(tp[r][0], std::to_string(std::stoi(sp[r][0]) + 2 +
                                           [&] {
                                             // The star-file row's model is always 0; its star is
                                             // found by name.
                                             int i = 0;
                                             while (sp[r][1] != stars[i].name)
                                               ++i;
                                             return i;
                                           }() -
                                           std::stoi(sp[r][0])))
            << name << " row " << r;
      }
    }
  }
}

// A table with rows the model refuses, in the kinds catalogues have.
const char refusingtable[] =
    "HIP,name,Plx,Vmag,SpType,RA\n"
    "1,Good_1,379.21,-1.46,A1V,101.28\n"
    "2,,0,1.0,G2V,1.5\n"
    "3,,-2.5,1.0,G2V,2.5\n"
    "4,Empty_plx,,1.0,G2V,3.5\n"
    "5,No_mag,10,,G2V,4.5\n"
    "6,White_dwarf,10,1.0,DA2,5.5\n"
    "7,Words,ten,1.0,G2V,6.5\n"
    "8,Good_2,100,5.0,K0III,7.5\n";

// A Gaia table from the command line: V from G and BP-RP, the temperature column over the type
// with --temperature-from=column, E(B-V) times --rv taken off V, the three extinction columns
// at the end of models.csv and the extinction member in the JSON.
TEST(Tables, AGaiaTableIsModelledWithItsTemperatureAndExtinction) {
  Scratch s;
  s.write("gaia.csv",
          "source_id,parallax,phot_g_mean_mag,bp_rp,type,teff_gspphot,logg_gspphot,ebv\n"
          "1,100,4.67,0.82,K5V,5772,4.4,\n"
          "2,10,6,1.2,,4700,2.4,0.25\n");
  const Outcome o =
      s.run("--csv out --json out/all.json --temperature-from=column --rv=4 gaia.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto models = records(s.path("out/models.csv"));
  ASSERT_EQ(models.size(), 3u);
  const std::vector<std::string>& header = models[0];
  const auto cell = [&](std::size_t row, const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return at == header.end() ? std::string() : models[row][at - header.begin()];
  };
  EXPECT_EQ(std::vector<std::string>(header.end() - 3, header.end()),
            (std::vector<std::string>{"visual_magnitude_observed_mag", "extinction_A_V_mag",
                                      "visual_magnitude_corrected_mag"}));
  EXPECT_EQ(cell(1, "type_note"), "from temperature");
  EXPECT_EQ(cell(1, "type_letter") + cell(1, "type_subtype") + cell(1, "type_class"), "G2.1V");
  EXPECT_EQ(cell(1, "input.surface_temperature_K"), "5772");
  EXPECT_EQ(cell(1, "extinction_A_V_mag"), "");
  EXPECT_EQ(cell(2, "type_class"), "III");
  EXPECT_EQ(cell(2, "extinction_A_V_mag"), "1");
  EXPECT_EQ(std::stod(cell(2, "visual_magnitude_observed_mag")) - 1,
            std::stod(cell(2, "visual_magnitude_corrected_mag")));
  const json all = json::parse(slurp(s.path("out/all.json")));
  const json& second = all["models"][1];
  EXPECT_EQ(second["extinction"]["A_V_mag"], 1.0) << second.dump();
  EXPECT_EQ(second["extinction"]["visual_magnitude_corrected_mag"],
            second["input"]["visual_magnitude_mag"]);
  // Without the option the first row's type is read.
  ASSERT_EQ(s.run("--csv typed gaia.csv").status, 0);
  const auto typed = records(s.path("typed/models.csv"));
  ASSERT_EQ(typed.size(), 3u);
  ASSERT_EQ(typed[0], header);
  const std::size_t note = std::find(header.begin(), header.end(), "type_note") - header.begin();
  EXPECT_EQ(typed[1][note], "exact");
  EXPECT_EQ(typed[1][note - 3], "K");  // type_letter
}

// A star file's extinction gives what a table row's does: the same three columns at the end of
// models.csv and the same JSON member (for every star of the call once one star has one), and
// the report's input block names the extinction and the observed magnitude for both faces.
TEST(Tables, AStarFileWithAnExtinctionWritesWhatATableRowDoes) {
  Scratch s;
  const char* star =
      "[[star]]\nname = \"%s\"\ndistance = { parsecs = 500 }\nmagnitude = 8\n"
      "type = \"B2 V\"\nstructure = 3\nchemistry = \"population I\"\n%s\n";
  char dusty[400], clear[400];
  std::snprintf(dusty, sizeof dusty, star, "Dusty", "extinction = { A_V = 0.9 }");
  std::snprintf(clear, sizeof clear, star, "Clear", "");
  s.write("stars.toml", std::string(dusty) + clear);
  s.write("clear.toml", clear);
  s.write("stars.csv", "name,distance_pc,vmag,type,a_v\nDusty,500,8,B2 V,0.9\nClear,500,8,B2 V,\n");
  ASSERT_EQ(s.run("--csv sc --json s.json --report-dir sr stars.toml").status, 0);
  ASSERT_EQ(s.run("--csv tc --json t.json --report-dir tr stars.csv").status, 0);
  ASSERT_EQ(s.run("--csv cc --json c.json clear.toml").status, 0);

  const auto sm = records(s.path("sc/models.csv"));
  const auto tm = records(s.path("tc/models.csv"));
  ASSERT_EQ(sm.size(), 3u);
  ASSERT_EQ(tm.size(), 3u);
  const std::vector<std::string> three = {"visual_magnitude_observed_mag", "extinction_A_V_mag",
                                          "visual_magnitude_corrected_mag"};
  const auto last3 = [](const std::vector<std::string>& row) {
    return std::vector<std::string>(row.end() - 3, row.end());
  };
  EXPECT_EQ(last3(sm[0]), three);
  EXPECT_EQ(last3(tm[0]), three);
  EXPECT_EQ(last3(sm[1]), (std::vector<std::string>{"8", "0.9", "7.1"}));
  EXPECT_EQ(last3(sm[2]), (std::vector<std::string>{"8", "", "8"}));
  for (std::size_t r = 1; r < 3; ++r) {
    // The table's row is the star file's behind the table's own leading columns.
    ASSERT_GE(tm[r].size(), sm[r].size());
    EXPECT_EQ(std::vector<std::string>(tm[r].end() - static_cast<long>(sm[r].size()), tm[r].end()),
              sm[r])
        << "row " << r;
  }
  const json sj = json::parse(slurp(s.path("s.json")));
  const json tj = json::parse(slurp(s.path("t.json")));
  for (std::size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(sj["models"][m]["extinction"], tj["models"][m]["extinction"]) << m;
  }
  // The member closes the star's object, as it closes a table row's.
  EXPECT_NE(slurp(s.path("s.json")).find("\"visual_magnitude_corrected_mag\":7.1}}"),
            std::string::npos);
  EXPECT_EQ(sj["models"][0]["extinction"]["A_V_mag"], 0.9);
  EXPECT_TRUE(sj["models"][1]["extinction"]["A_V_mag"].is_null());
  // A call whose stars give no extinction has none of it.
  const auto cm = records(s.path("cc/models.csv"));
  ASSERT_EQ(cm.size(), 2u);
  EXPECT_EQ(cm[0], std::vector<std::string>(sm[0].begin(), sm[0].end() - 3));
  EXPECT_FALSE(json::parse(slurp(s.path("c.json")))["models"][0].contains("extinction"));

  // The reports: the extinction's two lines after the magnitude's, the same from either face,
  // and none for the star without one.
  const std::string sr = slurp(s.path("sr/Dusty.txt"));
  EXPECT_NE(sr.find("Visual magnitude = 7.100000. \n"
                    "Extinction A_V = 0.900000 magnitudes, as given.\n"
                    "Observed visual magnitude = 8.000000, corrected to m - A_V above.\n"
                    "Surface temperature"),
            std::string::npos)
      << sr;
  const std::string tr = slurp(s.path("tr/Dusty.txt"));
  EXPECT_EQ(undated(tr.substr(tr.find("\n"))), undated(sr.substr(sr.find("\n"))));
  EXPECT_EQ(slurp(s.path("sr/Clear.txt")).find("Extinction"), std::string::npos);
}

TEST(Tables, RefusedRowsAreToldAndListedAndTheOthersModelled) {
  Scratch s;
  s.write("cat.csv", refusingtable);
  const Outcome o = s.run("--csv out cat.csv");
  EXPECT_EQ(o.status, 4) << o.err;
  const std::vector<std::string> err = lines(o.err);
  ASSERT_EQ(err.size(), 7u) << o.err;
  // Each refusal names its line and the field at fault.
  const std::pair<const char*, const char*> told[] = {
      {"cat.csv:3: ", "distance"}, {"cat.csv:4: ", "distance"},
      {"cat.csv:5: ", "distance"}, {"cat.csv:6: ", "magnitude"},
      {"cat.csv:7: ", "type"},     {"cat.csv:8: ", "plx: 'ten' is not a number"},
  };
  for (std::size_t k = 0; k < std::size(told); ++k) {
    EXPECT_EQ(err[k].rfind(told[k].first, 0), 0u) << err[k];
    EXPECT_NE(err[k].find(told[k].second), std::string::npos) << err[k];
  }
  EXPECT_EQ(err[6].rfind("quelmar: 2 rows modelled, 6 refused (listed in out/refused.csv) in ", 0),
            0u)
      << err[6];

  const auto models = records(s.path("out/models.csv"));
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[1][0], "2");
  EXPECT_EQ(models[2][0], "9");
  const auto refused = records(s.path("out/refused.csv"));
  ASSERT_EQ(refused.size(), 7u);
  EXPECT_EQ(refused[0], (std::vector<std::string>{"line", "name", "reason", "HIP", "RA"}));
  // The refused rows keep their carried cells and the name they would have had.
  EXPECT_EQ(refused[1][0], "3");
  EXPECT_EQ(refused[1][1], "2");
  EXPECT_EQ(refused[1][3], "2");
  EXPECT_EQ(refused[1][4], "1.5");
  EXPECT_EQ(refused[5][1], "White_dwarf");
  for (std::size_t r = 1; r < refused.size(); ++r)
    EXPECT_EQ(err[r - 1], "cat.csv:" + refused[r][0] + ": " + refused[r][2]);
}

TEST(Tables, StatusesOfACompleteAPartialAndAStoppedCall) {
  Scratch s;
  s.write("cat.csv", refusingtable);
  s.write("good.csv", "name,distance_ly,V,type\nA,10,1,G2 V\nB,20,2,K0 V\n");
  s.write("old.json", "old");
  EXPECT_EQ(s.run("--json all.json good.csv").status, 0);
  EXPECT_EQ(s.run("--json all.json cat.csv").status, 4);
  EXPECT_EQ(s.run("--json all.json --on-error=skip cat.csv").status, 4);
  const Outcome stop = s.run("--json old.json --on-error=stop cat.csv");
  EXPECT_EQ(stop.status, 3);
  EXPECT_EQ(lines(stop.err).size(), 2u) << stop.err;
  EXPECT_EQ(lines(stop.err)[0].rfind("cat.csv:3: ", 0), 0u) << stop.err;
  EXPECT_EQ(slurp(s.path("old.json")), "old");
  // Reports of rows modelled after the stop are not left behind either.
  std::string many = refusingtable;
  for (int i = 0; i < 200; ++i)
    many += std::to_string(100 + i) + ",,10,1,G2V,1\n";
  many += "999,,0,1,G2V,1\n";
  s.write("many.csv", many);
  EXPECT_EQ(s.run("-j 4 --report-dir rd --on-error=stop many.csv").status, 3);
  EXPECT_EQ(listing(s.path("rd")), std::vector<std::string>{});
  EXPECT_EQ(listing(s.path()),
            (std::vector<std::string>{".err", ".out", "all.json", "cat.csv", "good.csv", "many.csv",
                                      "old.json", "rd", "refused.csv"}));
  const Outcome missing = s.run("--json x.json nowhere.csv");
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err, "quelmar: nowhere.csv: cannot be read: No such file or directory\n");
  s.write("bad.csv", "name,V,type\nA,1,G2 V\n");
  const Outcome header = s.run("--json x.json bad.csv");
  EXPECT_EQ(header.status, 3);
  EXPECT_EQ(header.err,
            "quelmar: bad.csv:1: the table has no distance column (distance_ly, distance_pc, "
            "parallax_mas, parallax_arcsec or distance_au)\n");
  EXPECT_FALSE(exists(s.path("x.json")));
}

TEST(Tables, OnlyTheFirstTwentyRefusalsAreToldTheRestCounted) {
  Scratch s;
  std::string table = "name,distance_pc,V,type\n";
  for (int i = 0; i < 25; ++i)
    table += "S" + std::to_string(i) + ",0,1,G2 V\n";
  table += "Good,10,1,G2 V\n";
  s.write("t.tsv", [&] {
    std::string tsv = table;
    for (char& ch : tsv)
      if (ch == ',') ch = '\t';
    return tsv;
  }());
  const Outcome o = s.run("--jsonl t.jsonl t.tsv");
  EXPECT_EQ(o.status, 4);
  const std::vector<std::string> err = lines(o.err);
  ASSERT_EQ(err.size(), 22u) << o.err;
  EXPECT_EQ(err[19].rfind("t.tsv:21: ", 0), 0u);
  EXPECT_EQ(err[20], "quelmar: 5 more refused rows are listed in refused.csv");
  EXPECT_EQ(records(s.path("refused.csv")).size(), 26u);
  EXPECT_EQ(lines(slurp(s.path("t.jsonl"))).size(), 1u);
}

TEST(Tables, CarriedColumnsAndNamesJoinBackInEveryOutput) {
  Scratch s;
  s.write("cat.csv",
          "source_id,RA,Dec,name,distance_ly,V,type,note\n"
          "4472832130942575872,217.43,-62.68,,4.24,11.13,M5.5 V,\"near, faint\"\n"
          ",1.5,2.5,,10,1,G2 V,=cmd()\n"
          "77,3.5,4.5,Named,10,1,G2 V,\n");
  const Outcome o = s.run("--csv c --json all.json --jsonl all.jsonl cat.csv");
  ASSERT_EQ(o.status, 0) << o.err;
  const auto models = records(s.path("c/models.csv"));
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(models[0].begin(), models[0].begin() + 5),
            (std::vector<std::string>{"line", "source_id", "RA", "Dec", "note"}));
  EXPECT_EQ(
      std::vector<std::string>(models[1].begin(), models[1].begin() + 5),
      (std::vector<std::string>{"2", "4472832130942575872", "217.43", "-62.68", "near, faint"}));
  EXPECT_EQ(models[2][4], "'=cmd()");  // a carried text a spreadsheet would run
  std::size_t namecolumn = 0;
  while (models[0][namecolumn] != "name")
    ++namecolumn;
  EXPECT_EQ(models[1][namecolumn], "4472832130942575872");
  EXPECT_EQ(models[2][namecolumn], "line 3");
  EXPECT_EQ(models[3][namecolumn], "Named");

  const std::string doc = slurp(s.path("all.json"));
  EXPECT_EQ(doc.find('\n'), doc.size() - 1) << "the document is compact, one line";
  const json all = json::parse(doc);
  ASSERT_EQ(all["models"].size(), 3u);
  const std::vector<std::string> jsonl = lines(slurp(s.path("all.jsonl")));
  ASSERT_EQ(jsonl.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const json m = json::parse(jsonl[k]);
    EXPECT_EQ(m, all["models"][k]);
    EXPECT_EQ(m["catalogue"]["line"], k + 2);
    EXPECT_EQ(m["name"], models[k + 1][namecolumn]);
  }
  const json& first = all["models"][0]["catalogue"];
  EXPECT_EQ(first["columns"],
            json::parse(R"({"source_id":"4472832130942575872","RA":"217.43","Dec":"-62.68",)"
                        R"("note":"near, faint"})"));
  EXPECT_EQ(first["type"]["given"], "M5.5 V");
  EXPECT_EQ(first["type"]["letter"], "M");
  EXPECT_EQ(first["type"]["subtype"], 5.5);
  EXPECT_EQ(first["type"]["class"], "V");
  // Without --profiles a table's CSV is models.csv and refused.csv alone.
  EXPECT_FALSE(exists(s.path("c/profiles.csv")));
  EXPECT_FALSE(exists(s.path("c/lightcurve.csv")));
  EXPECT_TRUE(exists(s.path("c/refused.csv")));
}

// Star files stop at their errors unless told to skip them; then every sound star is modelled,
// in file order, and the call ends with status 4.
TEST(StarFiles, StarsInErrorAreSkippedOnlyWhenToldTo) {
  Scratch s;
  const auto star = [](const char* name, const char* type) {
    return std::string("[[star]]\nname = \"") + name +
           "\"\ndistance = { parsecs = 10 }\nmagnitude = 1\ntype = \"" + type +
           "\"\nstructure = 3\nchemistry = \"population I\"\n\n";
  };
  s.write("a.toml", star("A1", "G2 V") + star("A2", "DA2") + star("A3", "K0 V"));
  s.write("b.toml", star("B1", "F5 V"));
  const Outcome stop = s.run("--csv c a.toml b.toml");
  EXPECT_EQ(stop.status, 3);
  EXPECT_FALSE(exists(s.path("c/models.csv")));
  const Outcome skip = s.run("--on-error=skip --csv c a.toml b.toml");
  EXPECT_EQ(skip.status, 4) << skip.err;
  const std::vector<std::string> err = lines(skip.err);
  ASSERT_EQ(err.size(), 3u) << skip.err;
  EXPECT_EQ(err[0].rfind("a.toml:", 0), 0u) << err[0];
  EXPECT_EQ(err[1], "quelmar: 1 error in star files; the stars in error are skipped");
  const auto models = records(s.path("c/models.csv"));
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(models[1][1], "A1");
  EXPECT_EQ(models[2][1], "A3");
  EXPECT_EQ(models[3][1], "B1");
  s.write("bad.toml", star("C1", "DA2"));
  EXPECT_EQ(s.run("--on-error=skip --csv d bad.toml").status, 3);
}

TEST(Tables, CommandLineMistakesOfTablesAreUsage) {
  Scratch s;
  s.write("t.csv", "name,distance_ly,V,type\nA,10,1,G2 V\n");
  const std::pair<const char*, const char*> cases[] = {
      {"t.csv", "quelmar: a table but no output: give --csv, --json, --jsonl or --report-dir\n"},
      {"--json j t.csv t.csv", "quelmar: more than one table: give one table a call\n"},
      {"--json j t.csv s.toml",
       "quelmar: a table and star files: give the table in a call of its own\n"},
      {"-o r.txt t.csv",
       "quelmar: option '-o' applies to star files; a table's results go to --csv, --json, "
       "--jsonl or --report-dir\n"},
      {"--json j --profiles t.csv",
       "quelmar: option '--profiles' adds to the tables of --csv, and none is given\n"},
      {"--jsonl j s.toml", "quelmar: option '--jsonl' applies to a table, and none is given\n"},
      {"--on-error=skip",
       "quelmar: option '--on-error' applies to star files and tables, and none is given\n"},
      {"--on-error=maybe --json j t.csv",
       "quelmar: option '--on-error' needs skip or stop, not 'maybe'\n"},
      {"--structure=2 --json j t.csv",
       "quelmar: option '--structure' needs the polytrope index 3, 1.5 or 3.5, not '2'\n"},
      {"--chemistry=solar --json j t.csv",
       "quelmar: option '--chemistry' needs \"population I\" or \"helium-rich\", not 'solar'\n"},
      {"--structure=3x --json j t.csv",
       "quelmar: option '--structure' needs the polytrope index 3, 1.5 or 3.5, not '3x'\n"},
      {"--structure=inf --json j t.csv",
       "quelmar: option '--structure' needs the polytrope index 3, 1.5 or 3.5, not 'inf'\n"},
      {"--structure=0x3 --json j t.csv",
       "quelmar: option '--structure' needs the polytrope index 3, 1.5 or 3.5, not '0x3'\n"},
      {"--structure=3.01 --json j t.csv",
       "quelmar: option '--structure' needs the polytrope index 3, 1.5 or 3.5, not '3.01'\n"},
      {"'--chemistry=Population I' --json j t.csv",
       "quelmar: option '--chemistry' needs \"population I\" or \"helium-rich\", not "
       "'Population I'\n"},
  };
  for (const auto& [args, first] : cases) {
    const Outcome o = s.run(args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), first) << args;
  }
}

// --structure takes an index by the rule a table's structure cell is judged by: every way of
// writing 3, 1.5 or 3.5 that a cell may hold models the rows as the cell does, and as the
// index written plainly does.
TEST(Tables, TheStructureOptionTakesWhatAStructureCellTakes) {
  Scratch s;
  s.write("t.csv", "name,distance_ly,V,type\nSirius,8.6,-1.46,A1 V\nVega,25,0.03,A0 V\n");
  const std::pair<const char*, const char*> cases[] = {
      {"3.0", "3"}, {"+3", "3"}, {"3e0", "3"}, {"1.50", "1.5"}, {"03.5", "3.5"}, {".15e1", "1.5"},
  };
  for (const auto& [written, plain] : cases) {
    const std::string given = std::string("given") + plain;
    if (!exists(s.path(given))) {
      ASSERT_EQ(s.run("--structure=" + std::string(plain) + " --csv " + given + " t.csv").status,
                0);
    }
    const Outcome option = s.run("'--structure=" + std::string(written) + "' --csv o t.csv");
    EXPECT_EQ(option.status, 0) << written << ": " << option.err;
    s.write("cell.csv", std::string("name,distance_ly,V,type,structure\nSirius,8.6,-1.46,A1 V,") +
                            written + "\nVega,25,0.03,A0 V," + written + "\n");
    const Outcome cell = s.run("--csv c cell.csv");
    EXPECT_EQ(cell.status, 0) << written << ": " << cell.err;
    const std::string expected = slurp(s.path(given + "/models.csv"));
    EXPECT_EQ(slurp(s.path("o/models.csv")), expected) << written;
    EXPECT_EQ(slurp(s.path("c/models.csv")), expected) << written;
  }
  // The option reaches the models: each index gives rows of its own.
  EXPECT_NE(slurp(s.path("given3/models.csv")), slurp(s.path("given1.5/models.csv")));
  EXPECT_NE(slurp(s.path("given3/models.csv")), slurp(s.path("given3.5/models.csv")));
}

}  // namespace
