// The start of a table file and the limits of its records: a byte-order mark read only when it
// is whole, UTF-16 and UTF-32 files told as such, an open quote in the header told, lines
// counted through line breaks in the header's names, and a record past 16 MB or 65,536 columns
// ending the reading instead of growing without bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace quelmar {
namespace {

// The records of text read as a CSV table, and the stream as the reading left it.
struct readback {
  std::vector<tablerecord> records;
  tablestream stream;
};

readback readall(const std::string& text) {
  readback out;
  std::FILE* fp = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (fp == nullptr) return out;
  out.stream.fp = fp;
  tablerecord r;
  while (readrecord(out.stream, r))
    out.records.push_back(r);
  std::fclose(fp);
  return out;
}

TEST(TableStart, AByteOrderMarkIsSkippedOnlyWhenWhole) {
  struct startcase {
    std::string text;
    std::vector<std::string> header;
  } cases[] = {
      {"\xef\xbb\xbfname,plx\n", {"name", "plx"}},
      {"name,plx\n", {"name", "plx"}},
      // A lone first byte of the mark keeps the separator after it.
      {"\xef,name,plx\n", {"\xef", "name", "plx"}},
      {"\xef\xbb,name\n", {"\xef\xbb", "name"}},
      {"\xef\n", {"\xef"}},
      {"\xefname\n", {"\xefname"}},
      {"\xef", {"\xef"}},
  };
  for (const startcase& c : cases) {
    const readback got = readall(c.text);
    ASSERT_FALSE(got.records.empty()) << c.text;
    EXPECT_EQ(got.records[0].cells, c.header) << c.text;
    EXPECT_EQ(headerproblem(got.records[0]), "") << c.text;
  }
}

TEST(TableStart, WideEncodingsAndOpenQuotesAreTold) {
  const std::string ascii = "name,plx,vmag,sptype\n";
  std::string le, be, le32;
  for (const char ch : ascii) {
    le += ch;
    le += '\0';
    be += '\0';
    be += ch;
    le32 += ch;
    le32 += std::string(3, '\0');
  }
  const struct problemcase {
    std::string text;
    const char* problem;
  } cases[] = {
      {"\xff\xfe" + le,
       "the table is UTF-16 text, and tables are read as UTF-8: convert it first "
       "(for example with iconv -f UTF-16 -t UTF-8)"},
      {"\xfe\xff" + be,
       "the table is UTF-16 text, and tables are read as UTF-8: convert it first "
       "(for example with iconv -f UTF-16 -t UTF-8)"},
      {le,
       "the table is UTF-16 text, and tables are read as UTF-8: convert it first (for "
       "example with iconv -f UTF-16 -t UTF-8)"},
      {std::string("\xff\xfe\0\0", 4) + le32,
       "the table is UTF-32 text, and tables are read as UTF-8: convert it first (for example "
       "with iconv -f UTF-32 -t UTF-8)"},
      {le32,
       "the table is UTF-32 text, and tables are read as UTF-8: convert it first (for "
       "example with iconv -f UTF-32 -t UTF-8)"},
      {"\"name,plx,vmag,sptype\nSirius,379,-1.46,A1V\n",
       "in the header row: a quoted field of column 1 is not closed before the end of the table"},
  };
  for (const problemcase& c : cases) {
    const readback got = readall(c.text);
    ASSERT_FALSE(got.records.empty());
    EXPECT_EQ(headerproblem(got.records[0]), c.problem);
  }
}

TEST(TableStart, LinesCountThroughLineBreaksInHeaderNames) {
  for (const char* text :
       {"\"na\nme\",plx\nSirius,379\nVega,130\n", "\"na\r\nme\",plx\r\nSirius,379\r\nVega,130\r\n",
        "\"na\rme\",plx\rSirius,379\rVega,130\r"}) {
    const readback got = readall(text);
    ASSERT_EQ(got.records.size(), 3u);
    EXPECT_EQ(got.records[0].line, 1);
    EXPECT_EQ(got.records[1].line, 3);
    EXPECT_EQ(got.records[2].line, 4);
    EXPECT_EQ(got.records[2].cells, (std::vector<std::string>{"Vega", "130"}));
  }
}

TEST(TableLimits, ARecordPastTheLimitsEndsTheReading) {
  const std::string header = "name,plx\n";
  const struct limitcase {
    std::string row;
    const char* fault;  // nullptr: the row is read
  } cases[] = {
      {std::string(mostrecordbytes, 'x') + "\n", nullptr},
      {std::string(mostrecordbytes + 2, 'x') + "\n",
       "a record is longer than 16 MB (16,777,216 bytes), the most a row may hold: the file has "
       "no line end where one belongs, or is no table"},
      {std::string(mostrecordbytes + 2, '\0'),
       "a record is longer than 16 MB (16,777,216 bytes), "
       "the most a row may hold: the file has no line end "
       "where one belongs, or is no table"},
      {"\"" + std::string(mostrecordbytes + 2, 'x') + "\"\n",
       "a record is longer than 16 MB (16,777,216 bytes), the most a row may hold: the file has "
       "no line end where one belongs, or is no table"},
      {std::string(mostcolumns - 1, ',') + "\n", nullptr},
      {std::string(mostcolumns, ',') + "\n",
       "a record has more than 1,048,576 columns, the most a table may have"},
  };
  for (const limitcase& c : cases) {
    const readback got = readall(header + c.row + "Vega,130\n");
    if (c.fault == nullptr) {
      EXPECT_EQ(got.records.size(), 3u);
      EXPECT_EQ(got.stream.fault, "");
    } else {
      EXPECT_EQ(got.records.size(), 1u);
      EXPECT_EQ(got.stream.fault, c.fault);
      EXPECT_EQ(got.stream.faultline, 2);
    }
  }
}

}  // namespace
}  // namespace quelmar
