// The table door as the Python module calls it: rows it already holds, modelled on threads and
// handed back in order; a realistic catalogue's mix of types is modelled all but a few rows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

struct Row {
  std::string kind;  // "mk": a type of the letters O to M; "exotic": refused by design
  std::vector<std::string> cells;
};

// The committed mix of catalogue types, each given a parallax and a magnitude that vary
// from row to row as a bright-star catalogue's do.
std::vector<Row> catalogue() {
  std::ifstream mix(std::string(QUELMAR_TEST_DATA) + "/spectral/catalogue-types.tsv");
  std::vector<Row> rows;
  std::string line;
  std::getline(mix, line);  // its header
  for (int i = 0; std::getline(mix, line); ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const double parallax = 2 + (i * 37 % 1980) / 10.0;     // 2 .. 200 mas
    const double magnitude = -1 + (i * 53 % 1000) / 100.0;  // -1 .. 9
    rows.push_back({line.substr(0, tab),
                    {std::to_string(i + 1), std::to_string(parallax), std::to_string(magnitude),
                     line.substr(tab + 1)}});
  }
  return rows;
}

quelmar::tablelayout layout() {
  quelmar::tablelayout l;
  std::string message;
  EXPECT_TRUE(quelmar::readheader({"HIP", "Plx", "Vmag", "SpType"}, l, message)) << message;
  return l;
}

// Every row through modeltable, the results in the order take received them.
std::vector<quelmar::rowresult> modelall(const std::vector<Row>& rows, unsigned threads,
                                         const quelmar::tablesettings& settings) {
  const quelmar::tablelayout l = layout();
  std::size_t next = 0;
  std::vector<quelmar::rowresult> results;
  quelmar::modeltable(
      l, settings, threads,
      [&](quelmar::tablerecord& r) {
        if (next >= rows.size()) return false;
        r.line = static_cast<long>(next) + 2;
        r.cells = rows[next].cells;
        r.problem.clear();
        ++next;
        return true;
      },
      [&](quelmar::rowresult& r) {
        results.push_back(r);
        return true;
      });
  return results;
}

TEST(ModelTable, ARealisticCatalogueIsModelledAllButAFewRows) {
  const std::vector<Row> rows = catalogue();
  ASSERT_GT(rows.size(), 20000u);
  quelmar::tablesettings settings;
  settings.csv = false;
  const std::vector<quelmar::rowresult> results = modelall(rows, 8, settings);
  ASSERT_EQ(results.size(), rows.size());
  std::size_t mk = 0, mkmodelled = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const quelmar::rowresult& r = results[i];
    ASSERT_EQ(r.line, static_cast<long>(i) + 2);
    ASSERT_EQ(r.carried, std::vector<std::string>{rows[i].cells[0]});
    if (rows[i].kind == "mk") {
      ++mk;
      mkmodelled += r.modelled ? 1 : 0;
    } else {
      EXPECT_FALSE(r.modelled) << rows[i].cells[3];
    }
    if (!r.modelled) {
      // The reason names the type and the part of it that cannot be read or modelled.
      EXPECT_EQ(r.reason.rfind("type: ", 0), 0u) << r.reason;
      EXPECT_NE(r.reason.find(rows[i].cells[3]), std::string::npos) << r.reason;
    }
  }
  EXPECT_GE(static_cast<double>(mkmodelled), 0.99 * static_cast<double>(mk))
      << mkmodelled << " of " << mk;
}

TEST(ModelTable, AnyNumberOfThreadsGivesTheSameRowsInTheSameOrder) {
  std::vector<Row> rows = catalogue();
  rows.resize(600);
  quelmar::tablesettings settings;
  settings.json = true;
  settings.profiles = true;
  const std::vector<quelmar::rowresult> one = modelall(rows, 1, settings);
  for (unsigned threads : {3u, 16u}) {
    const std::vector<quelmar::rowresult> many = modelall(rows, threads, settings);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(many[i].line, one[i].line);
      ASSERT_EQ(many[i].modelled, one[i].modelled) << i;
      ASSERT_EQ(many[i].reason, one[i].reason) << i;
      ASSERT_EQ(many[i].csvrow, one[i].csvrow) << i;
      ASSERT_EQ(many[i].json, one[i].json) << i;
      ASSERT_EQ(many[i].profilerows, one[i].profilerows) << i;
    }
  }
}

}  // namespace
