// Reading catalogue tables: records of CSV and TSV text, the header's columns and aliases, and
// a row's cells turned into a star as data.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

using quelmar::distanceunit;
using quelmar::tableformat;
using quelmar::tablelayout;
using quelmar::tablerecord;

struct Read {
  std::vector<tablerecord> records;
  int error = 0;
};

Read readall(const std::string& text, tableformat format) {
  std::FILE* fp = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (fp == nullptr) {
    ADD_FAILURE() << "fmemopen";
    return {};
  }
  quelmar::tablestream s;
  s.fp = fp;
  s.format = format;
  Read out;
  tablerecord r;
  while (quelmar::readrecord(s, r))
    out.records.push_back(r);
  out.error = s.error;
  std::fclose(fp);
  return out;
}

// One expected record: its line, cells and problem ("" when read whole).
struct Record {
  long line;
  std::vector<std::string> cells;
  std::string problem;
};

TEST(TableRecords, CsvAndTsvAreReadAsWritten) {
  struct Case {
    const char* what;
    tableformat format;
    std::string text;
    std::vector<Record> expected;
  };
  const Case cases[] = {
      {"plain LF rows, last without a line end",
       tableformat::csv,
       "a,b\n1,2\n3,4",
       {{1, {"a", "b"}, ""}, {2, {"1", "2"}, ""}, {3, {"3", "4"}, ""}}},
      {"CRLF and empty cells",
       tableformat::csv,
       "a,b,c\r\n,x,\r\n",
       {{1, {"a", "b", "c"}, ""}, {2, {"", "x", ""}, ""}}},
      {"quoted comma, doubled quote",
       tableformat::csv,
       "n\n\"Altair, \"\"Aql\"\"\",5\n",
       {{1, {"n"}, ""}, {2, {"Altair, \"Aql\"", "5"}, ""}}},
      {"a line end inside quotes counts as a line",
       tableformat::csv,
       "n,v\n\"two\r\nlines\",1\nnext,2\n",
       {{1, {"n", "v"}, ""}, {2, {"two\r\nlines", "1"}, ""}, {4, {"next", "2"}, ""}}},
      {"empty lines are skipped but counted",
       tableformat::csv,
       "a\n\n\r\nb\n",
       {{1, {"a"}, ""}, {4, {"b"}, ""}}},
      {"a byte-order mark is not part of the first name",
       tableformat::csv,
       "\xef\xbb\xbfname,x\n",
       {{1, {"name", "x"}, ""}}},
      {"UTF-8 that is not a mark stays",
       tableformat::csv,
       "\xef\xbc\x81n\n",
       {{1, {"\xef\xbc\x81n"}, ""}}},
      {"a quote inside an unquoted cell is kept",
       tableformat::csv,
       "5\"x,y\n",
       {{1, {"5\"x", "y"}, ""}}},
      {"text after a closing quote",
       tableformat::csv,
       "a\n\"x\"y,2\nb\n",
       {{1, {"a"}, ""},
        {2, {"xy", "2"}, "text after the closing quote of column 1"},
        {3, {"b"}, ""}}},
      {"a quote never closed",
       tableformat::csv,
       "a\n1,\"open\n",
       {{1, {"a"}, ""},
        {2,
         {"1", "open\n"},
         "a quoted field of column 2 is not closed before the end of the table"}}},
      {"TSV: tabs, quotes and commas are text",
       tableformat::tsv,
       "a\tb\n\"x, y\"\t2\r\n",
       {{1, {"a", "b"}, ""}, {2, {"\"x, y\"", "2"}, ""}}},
  };
  for (const Case& c : cases) {
    const Read got = readall(c.text, c.format);
    EXPECT_EQ(got.error, 0) << c.what;
    ASSERT_EQ(got.records.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(got.records[i].line, c.expected[i].line) << c.what << ", record " << i;
      EXPECT_EQ(got.records[i].cells, c.expected[i].cells) << c.what << ", record " << i;
      EXPECT_EQ(got.records[i].problem, c.expected[i].problem) << c.what << ", record " << i;
    }
  }
}

TEST(TableHeader, ColumnsAreFoundByNameAndAlias) {
  struct Case {
    std::vector<std::string> header;
    int name, distance;
    distanceunit unit;
    int magnitude, type, structure, chemistry, id;
    std::vector<int> carried;
  };
  const Case cases[] = {
      {{"name", "distance_ly", "magnitude", "type"},
       0,
       1,
       distanceunit::lightyears,
       2,
       3,
       -1,
       -1,
       -1,
       {}},
      {{"HIP", "RA", " Vmag ", "Plx", "SpType", "Dec"},
       -1,
       3,
       distanceunit::parallaxmas,
       2,
       4,
       -1,
       -1,
       0,
       {0, 1, 5}},
      {{"source_id", "parallax_arcsec", "V", "spectral_type", "structure", "chemistry", "hd"},
       -1,
       1,
       distanceunit::parallax,
       2,
       3,
       4,
       5,
       0,
       {0, 6}},
      {{"Name", "distance_pc", "vmag", "sptype", "id"},
       0,
       1,
       distanceunit::parsecs,
       2,
       3,
       -1,
       -1,
       4,
       {4}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    tablelayout l;
    std::string message;
    ASSERT_TRUE(quelmar::readheader(c.header, l, message)) << k << ": " << message;
    EXPECT_EQ(l.name, c.name) << k;
    EXPECT_EQ(l.distance, c.distance) << k;
    EXPECT_EQ(l.unit, c.unit) << k;
    EXPECT_EQ(l.magnitude, c.magnitude) << k;
    EXPECT_EQ(l.type, c.type) << k;
    EXPECT_EQ(l.structure, c.structure) << k;
    EXPECT_EQ(l.chemistry, c.chemistry) << k;
    EXPECT_EQ(l.id, c.id) << k;
    EXPECT_EQ(l.carried, c.carried) << k;
  }
}

TEST(TableHeader, AHeaderTheModelCannotUseIsOneLineNamingWhy) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"name", "vmag", "type"},
       "the table has no distance column (distance_ly, distance_pc, parallax_mas, "
       "parallax_arcsec or distance_au)"},
      {{"name", "plx", "type"}, "the table has no magnitude column (magnitude, vmag or V)"},
      {{"name", "plx", "V"}, "the table has no type column (type, sptype or spectral_type)"},
      {{"distance_pc", "parallax_mas", "V", "type"},
       "columns 'distance_pc' and 'parallax_mas' both give the distance: keep one of them"},
      {{"vmag", "V", "plx", "type"},
       "columns 'vmag' and 'v' both give the same thing: keep one of them"},
      {{"ra", "plx", "V", "type", "RA"}, "column 'ra' is named twice"},
  };
  for (const auto& [header, expected] : cases) {
    tablelayout l;
    std::string message;
    EXPECT_FALSE(quelmar::readheader(header, l, message)) << expected;
    EXPECT_EQ(message, expected);
  }
}

TEST(TableRows, NamesComeFromTheNameTheIdOrTheLine) {
  tablelayout l;
  std::string message;
  ASSERT_TRUE(quelmar::readheader({"hip", "name", "plx", "V", "type", "structure"}, l, message));
  quelmar::tablesettings settings;
  settings.structure = 1.5;
  settings.chemistry = "helium-rich";
  struct Case {
    std::vector<std::string> cells;
    const char* name;
    bool hasdistance;
    double distance;
    bool hasmagnitude;
    double magnitude;
    double structure;
    std::vector<std::string> refused;  // fields of the refusals
  };
  const Case cases[] = {
      {{"32349", " Sirius A ", "379.21", "-1.46", "A1V", ""},
       "Sirius A",
       true,
       379.21,
       true,
       -1.46,
       1.5,
       {}},
      {{"32349", "", "+379.21", "1e0", " A1 V ", "3.5"}, "32349", true, 379.21, true, 1, 3.5, {}},
      {{"", "", "", "", "", ""}, "line 7", false, 0, false, 0, 1.5, {}},
      {{"1"}, "1", false, 0, false, 0, 1.5, {}},
      {{"", "\xce\xb1 Cen", "747,1", "0.01x", "G2V", "n=3"},
       "\xce\xb1 Cen",
       false,
       0,
       false,
       0,
       1.5,
       {"plx", "v", "structure"}},
      {{"", "", "inf", "nan", "G2V", "3"}, "line 7", false, 0, false, 0, 3, {"plx", "v"}},
  };
  for (const Case& c : cases) {
    tablerecord row;
    row.line = 7;
    row.cells = c.cells;
    std::vector<quelmar::refusal> refusals;
    const quelmar::starfields f = quelmar::rowfields(l, settings, row, refusals);
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.hasdistance, c.hasdistance) << c.name;
    if (c.hasdistance) {
      EXPECT_EQ(f.distance, c.distance) << c.name;
    }
    EXPECT_EQ(f.unit, distanceunit::parallaxmas);
    EXPECT_EQ(f.hasmagnitude, c.hasmagnitude) << c.name;
    if (c.hasmagnitude) {
      EXPECT_EQ(f.magnitude, c.magnitude) << c.name;
    }
    EXPECT_EQ(f.structure, c.structure) << c.name;
    EXPECT_EQ(f.preset, "helium-rich");
    std::vector<std::string> fields;
    for (const quelmar::refusal& r : refusals)
      fields.push_back(r.field);
    EXPECT_EQ(fields, c.refused) << c.name;
  }
}

// The reason of a refused row, modelled alone with the table's own settings.
std::string refusedreason(const std::vector<std::string>& header,
                          const std::vector<std::string>& cells) {
  tablelayout l;
  std::string message;
  if (!quelmar::readheader(header, l, message)) return "header: " + message;
  tablerecord row;
  row.line = 2;
  row.cells = cells;
  quelmar::rowresult out;
  quelmar::modelrow(l, quelmar::tablesettings{}, row, *quelmar::makerowworkspace(), out);
  return out.modelled ? "modelled" : out.reason;
}

struct ReasonCase {
  std::vector<std::string> header;
  std::vector<std::string> cells;
  std::string reason;
};

// A cell that is no number is refused by its row's own reading; the description builder then
// finds that field missing, and the row tells one reason for it, not two. A field no cell
// refused keeps the builder's reason.
TEST(TableRows, ACellThatIsNoNumberIsTheOneReasonForItsField) {
  const std::string dwarf =
      "type: spectral type \"DA2\": white dwarf type \"DA2\": white dwarfs shine by the heat "
      "they stored, not by fusion, and lie outside the model; only the letters O, B, A, F, G, K "
      "and M are modelled";
  const ReasonCase cases[] = {
      {{"name", "plx", "vmag", "sptype"}, {"A", "abc", "1", "G2V"}, "plx: 'abc' is not a number"},
      {{"name", "distance_pc", "vmag", "type"},
       {"B", "10", "dim", "G2V"},
       "vmag: 'dim' is not a number"},
      {{"name", "plx", "vmag", "sptype"},
       {"C", "abc", "dim", "G2V"},
       "plx: 'abc' is not a number; vmag: 'dim' is not a number"},
      {{"name", "plx", "vmag", "sptype"},
       {"D", "abc", "1", "DA2"},
       "plx: 'abc' is not a number; " + dwarf},
      {{"name", "plx", "vmag", "sptype"}, {"E", "", "1", "G2V"}, "distance: distance is missing"},
      {{"name", "plx", "vmag", "sptype"},
       {"F", "10", "", "G2V"},
       "magnitude: magnitude is missing"},
  };
  for (const ReasonCase& c : cases)
    EXPECT_EQ(refusedreason(c.header, c.cells), c.reason) << c.cells[0];
}

// The same holds whatever the header's letter case or blanks, as catalogues write their columns
// (Plx, V): the reason names the column as the header reader does.
TEST(TableRows, TheOneReasonHoldsWhateverTheHeadersLetterCase) {
  const ReasonCase cases[] = {
      {{"Name", "Plx", "Vmag", "SpType"}, {"A", "abc", "1", "G2V"}, "plx: 'abc' is not a number"},
      {{"name", " plx ", "vmag", "sptype"}, {"B", "abc", "1", "G2V"}, "plx: 'abc' is not a number"},
      {{"name", "distance_pc", "V", "type"}, {"C", "10", "dim", "G2V"}, "v: 'dim' is not a number"},
      {{"name", "Plx", "V", "type"},
       {"D", "abc", "dim", "G2V"},
       "plx: 'abc' is not a number; v: 'dim' is not a number"},
  };
  for (const ReasonCase& c : cases)
    EXPECT_EQ(refusedreason(c.header, c.cells), c.reason) << c.cells[0];
}

}  // namespace
