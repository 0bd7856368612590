// The JSON export writes its text itself, and it is byte for byte what nlohmann-json's dump
// made of the trees the export built before: the reference (jsonreference.h) builds those trees
// as the export did (the same field calls into an ordered_json, catalogue rows as the table
// reader built them) and dumps them. Over every recorded run, with odd names (control characters,
// quotes, backslashes, every kind of byte that is not UTF-8) and numbers that are not finite;
// numbers and strings also one at a time, against the library, by the million.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/jsontext.h"
#include "export/sinks.h"
#include "jsonreference.h"
#include "recordedruns.h"

namespace quelmar {
namespace {

using exporttest::cataloguecase;
using exporttest::dumped;
using exporttest::recordedruns;
using exporttest::referencebatchopen;
using exporttest::referencecatalogue;
using exporttest::referenceobject;
using exporttest::referencerunjson;
using exporttest::tree;

// ---- Runs to render ----------------------------------------------------------------------------

run withname(const run& from, const std::string& name) {
  run r = from;
  std::memset(r.models[0].in.sp.starname, 0, namesize);
  std::memcpy(r.models[0].in.sp.starname, name.data(),
              std::min<std::size_t>(name.size(), namesize - 1));
  return r;
}

// Names that exercise the escapes and the replacement of bytes that are not UTF-8: control
// characters, quotes, backslashes, a slash and DEL; lone continuation bytes, bytes that begin
// no sequence (C0, C1, F5..FF), sequences broken off, overlong forms, surrogates, code points
// beyond U+10FFFF, a sequence cut short by the name's end (49 bytes, the longest name).
const char* const oddnames[] = {
    "tab\there",
    "line\nfeed\r\n",
    "\x01\x02\x1f\x7f",
    "\b\f",
    "say \"hi\"",
    "back\\slash\\",
    "a/b",
    "\xce\xb1 Cen",
    "\xe2\x82\xac\xf0\x9f\x8c\x9f",
    "\x80",
    "\xbf\x80x",
    "\xc0\xaf",
    "\xc1\xbf",
    "\xe0\x80\xaf",
    "\xe0\x9f\xbf",
    "\xf0\x80\x80\xaf",
    "\xf0\x8f\xbf\xbf",
    "\xed\xa0\x80",
    "\xed\xbf\xbf",
    "\xf4\x90\x80\x80",
    "\xf5\x80\x80\x80",
    "\xfe\xff",
    "\xc3",
    "\xe2\x88",
    "\xf0\x9f\x98",
    "\xe2\x88x",
    "\xf0\x9fx",
    "\xc3\xc3\xa9",
    "\xe2\x28\xa1",
    "\xf0\x28\x8c\x28",
    "0123456789012345678901234567890123456789012345\xe2\x88",
    "012345678901234567890123456789012345678901234567\xf0",
    "01234567890123456789012345678901234567890123456\xce\xb1",
};

// Runs to render: every recorded run, then variations of the first ones.
std::vector<run> runs() {
  std::vector<run> v;
  for (const auto& rec : recordedruns())
    if (rec != nullptr) v.push_back(rec->r);
  if (v.empty()) return v;
  const run first = v.front();
  for (const char* name : oddnames)
    v.push_back(withname(first, name));
  // Numbers that are not finite, signed zeros, the extremes, in results and a profile row.
  for (std::size_t i = 0; i < 4 && i < v.size(); ++i) {
    run r = v[i];
    model& m = r.models[0];
    m.lmr.bclratio = std::nan("");
    m.central.tcasentered = INFINITY;
    m.table[0].ro = -INFINITY;
    m.table[1].t = -0.0;
    m.lamda = 5e-324;
    m.lmr.xmstar = DBL_MAX;
    m.distance.pc = -DBL_MIN;
    m.profile.chiulum[0] = std::nan("");
    m.fit.deltax = -INFINITY;
    v.push_back(r);
  }
  // A model without profile rows, one of every structure's, no model at all.
  run norows = first;
  norows.models[0].rows = 0;
  v.push_back(norows);
  run none = first;
  none.count = 0;
  v.push_back(none);
  return v;
}

// ---- Tests -------------------------------------------------------------------------------------

std::string numbertext(double v) {
  char buf[numberroom];
  return std::string(buf, writejsonnumber(buf, v));
}

std::string stringtext(const std::string& s) {
  std::vector<char> buf(stringroom(s.size()));
  return std::string(buf.data(), writejsonstring(buf.data(), s.data(), s.size()));
}

// Numbers as the export writes them, written out: Grisu2's digits (a digit more than the
// shortest for a few in ten thousand), fixed-point from 1e-5 to below 1e15, else an exponent
// of at least two digits.
TEST(JsonBytes, NumbersAreWrittenAsTheLibraryWritesThem) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {3.0, "3.0"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {5780.0, "5780.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.00025, "0.00025"},
      {2.5e-5, "2.5e-05"},
      {123456789012345.0, "123456789012345.0"},
      {999999999999999.0, "999999999999999.0"},
      {1e15, "1e+15"},
      {1234567890123456.0, "1.234567890123456e+15"},
      {9007199254740993.0, "9.007199254740992e+15" /* 2^53, its nearest double */},
      {6.171448215712428e+17, "6.171448215712428e+17"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {273122.97087949043, "273122.97087949043" /* the shortest is 273122.9708794904 */},
      {535105.28862693894, "535105.2886269389" /* the shortest is 535105.288626939 */},
      {std::nan(""), "null"},
      {INFINITY, "null"},
      {-INFINITY, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbertext(c.v), c.text);
    EXPECT_EQ(numbertext(c.v), dumped(tree(c.v))) << c.text;
  }
}

TEST(JsonBytes, EveryKindOfDoubleIsTheLibrarysText) {
  std::vector<double> values;
  // Every power of two and ten with its neighbours, the subnormals' first thousand and the
  // doubles around the normal range's edge, whole numbers and short decimals.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  for (int e = -325; e <= 309; ++e) {
    const double p = std::pow(10.0, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY)});
  }
  for (std::uint64_t bits = 1; bits < 1000; ++bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (int i = 0; i < 100000; ++i)
    values.insert(values.end(), {double(i), i * 0.1, i * 1e-7, i * 1e13, i / 7.0});
  // Doubles of every exponent, their bits at random.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 2000000; ++i) {
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  std::size_t wrong = 0;
  for (double v : values) {
    const std::string want = dumped(tree(v));
    if (numbertext(v) != want && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << v << ": " << numbertext(v) << " where " << want;
  }
  EXPECT_EQ(wrong, 0u) << "of " << values.size();
}

// Strings: the escapes, and U+FFFD for what is not UTF-8 (the library's replacement:
// Hoehrmann's decoder, a broken-off byte read afresh, one U+FFFD for a cut-short end).
TEST(JsonBytes, StringsAreEscapedAndReplacedAsTheLibraryDoes) {
  const struct {
    const char* s;
    const char* text;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a/b", "\"a/b\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"\xce\xb1", "\"\xce\xb1\""},
      {"\xf0\x9f\x8c\x9f", "\"\xf0\x9f\x8c\x9f\""},
      {"\xff", "\"\xef\xbf\xbd\""},
      {"\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},                                  // overlong
      {"\xe0\x80\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},                  // overlong
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},                  // surrogate
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // > 10FFFF
      {"\xe2\x88", "\"\xef\xbf\xbd\""},                                              // cut short
      {"\xf0\x9f\x98x", "\"\xef\xbf\xbdx\""},                                        // broken off
      {"\xe2\x28\xa1", "\"\xef\xbf\xbd(\xef\xbf\xbd\""},
      {"\xc3\xc3\xa9", "\"\xef\xbf\xbd\xc3\xa9\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringtext(c.s), c.text);
    EXPECT_EQ(stringtext(c.s), dumped(tree(std::string(c.s)))) << c.text;
  }
  EXPECT_EQ(stringtext(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

TEST(JsonBytes, EveryShortStringIsTheLibrarysText) {
  std::vector<std::string> strings;
  for (int a = 0; a < 256; ++a) {
    strings.push_back(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b)
      strings.push_back({char(a), char(b)});
  }
  // Three and four bytes of the ones where the decoder's states change, each also before and
  // after plain text (the eight-byte run the writer copies at once).
  const unsigned char edges[] = {0x00, 0x1f, 0x20, 0x22, 0x2f, 0x5c, 0x7f, 0x80, 0x8f, 0x90,
                                 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec,
                                 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff, 'a'};
  for (unsigned char a : edges)
    for (unsigned char b : edges)
      for (unsigned char c : edges) {
        const std::string three = {char(a), char(b), char(c)};
        strings.push_back(three);
        strings.push_back("plaintext" + three);
        strings.push_back(three + "plaintext");
        for (unsigned char d : edges)
          strings.push_back(three + char(d));
      }
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    std::string s(random() % 40, ' ');
    for (char& ch : s) {
      const std::uint64_t r = random();
      ch = char(r % 4 == 0   ? 0x80 + (r >> 8) % 0x80
                : r % 4 == 1 ? (r >> 8) % 0x100
                             : 'a' + (r >> 8) % 26);
    }
    strings.push_back(s);
  }
  std::size_t wrong = 0;
  for (const std::string& s : strings) {
    const std::string want = dumped(tree(s));
    if (stringtext(s) != want && ++wrong <= 10)
      ADD_FAILURE() << testing::PrintToString(s) << ": " << stringtext(s) << " where " << want;
  }
  EXPECT_EQ(wrong, 0u) << "of " << strings.size();
}

TEST(JsonBytes, ModelObjectsAndDocumentsAreTheLibrarysDump) {
  const std::vector<run> all = runs();
  ASSERT_GT(all.size(), 40u);
  int progenitors = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    const run& r = all[i];
    for (int m = 0; m < r.count; ++m) {
      EXPECT_EQ(modeljson(r, m), dumped(referenceobject(r, m))) << "model " << m;
      progenitors += r.models[m].progenitor;
    }
    EXPECT_EQ(runjson(r), referencerunjson(r));
  }
  EXPECT_GT(progenitors, 0);  // a supernova present, with its light curve, as well as absent
  EXPECT_EQ(batchjsonopen(), referencebatchopen());
}

// The JSON sink writes the program's own keys as they stand, unescaped: each must be a name of
// ASCII letters, digits and '_'.
TEST(JsonBytes, TheProgramsOwnKeysNeedNoEscape) {
  const auto plainkey = [](const char* key) {
    if (key == nullptr || *key == '\0') return false;
    for (const char* c = key; *c != '\0'; ++c)
      if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
            *c == '_'))
        return false;
    return true;
  };
  std::size_t keys = 0;
  for (const run& r : runs())
    for (int m = 0; m < r.count; ++m)
      for (const fieldcall& c : modelfieldcalls(r, m))
        if (c.key != nullptr) {
          ++keys;
          EXPECT_TRUE(plainkey(c.key)) << c.key;
        }
  EXPECT_GT(keys, 1000u);
}

TEST(JsonBytes, NamesOfRandomBytesAreTheLibrarysDump) {
  ASSERT_FALSE(recordedruns().empty());
  ASSERT_NE(recordedruns()[0], nullptr);
  std::mt19937_64 random(49);
  for (int i = 0; i < 300; ++i) {
    std::string name(1 + random() % (namesize - 1), ' ');
    for (char& ch : name)
      ch = char(1 + random() % 255);
    const run r = withname(recordedruns()[0]->r, name);
    ASSERT_EQ(modeljson(r, 0), dumped(referenceobject(r, 0))) << testing::PrintToString(name);
  }
}

TEST(JsonBytes, CatalogueRowsAreWhatTheTableReaderBuilt) {
  ASSERT_FALSE(recordedruns().empty());
  ASSERT_NE(recordedruns()[0], nullptr);
  const run& r = recordedruns()[0]->r;
  const std::string long_cell(40000, '\x01');  // six bytes each: past the writer's first room
  const cataloguecase cases[] = {
      {2, {"name", "plx", "V", "SpType"}, {}, {}, "G2V", 'G', 2, "V", "exact"},
      {3,
       {"HIP", "plx", "RA", "Dec"},
       {0, 2, 3},
       {"4472832130942575872", "217.43", "-62.68"},
       "K0III-IV",
       'K',
       0,
       "III",
       "class range mean"},
      {4, {"a", "b", "a"}, {0, 1, 2}, {"first", "middle", "last"}, "", 0, std::nan(""), "", ""},
      {5,
       {"tab\tname", "quote\"d", std::string("nul\0byte", 8), "\xff\xfe", "\xce\xb1"},
       {0, 1, 2, 3, 4},
       {"line\nbreak", "back\\slash", std::string("\0", 1), "\xe2\x88", "\xc0\xaf"},
       "\x7f\x01",
       'M',
       -0.0,
       "\xed\xa0\x80",
       "range mean; class assumed V",
       {{"\xff\xfe", "\\xe2\\x88"}, {"\xce\xb1", "\\xc0\\xaf"}}},
      {123456789, {"big"}, {0}, {long_cell}, "B9.5V", 'B', 9.5, "V", "exact"},
  };
  for (const cataloguecase& c : cases) {
    SCOPED_TRACE(c.line);
    const typereading type = {c.given, c.letter, c.subtype, c.classname, c.note};
    std::string out;
    appendcataloguejson(out, r, 0, c.line, carriedkeys(c.header, c.carried), c.cells, type);
    EXPECT_EQ(out, referencecatalogue(r, c));
    // Appended after what out holds already, as a row's result string is reused.
    std::string after = "kept";
    appendcataloguejson(after, r, 0, c.line, carriedkeys(c.header, c.carried), c.cells, type);
    EXPECT_EQ(after, "kept" + referencecatalogue(r, c));
  }
}

}  // namespace
}  // namespace quelmar

namespace quelmar {
namespace {

// A table's carried columns each keep a key of their own in the JSON: names as the table gives
// them, blank ones numbered by their place, and a number never taking a name the table has.
TEST(CarriedKeys, EveryCarriedColumnKeepsAKeyOfItsOwn) {
  const struct {
    std::vector<std::string> header;
    std::vector<int> carried;
    std::vector<std::string> keys;
  } cases[] = {
      {{"name", "hip", "ra"}, {1, 2}, {"hip", "ra"}},
      {{"", "plx", ""}, {0, 2}, {"column_1", "column_3"}},
      {{" ", "\t"}, {0, 1}, {"column_1", "column_2"}},
      // A column the table itself calls column_3 keeps its name; the blank third one steps aside.
      {{"column_3", "x", ""}, {0, 1, 2}, {"column_3", "x", "column_3_2"}},
      {{"column_3", "column_3_2", ""}, {0, 1, 2}, {"column_3", "column_3_2", "column_3_3"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(carriedkeys(c.header, c.carried), c.keys);
}

// A cell that is not UTF-8 is written with U+FFFD in "columns", as JSON text must be, and its
// bytes under "not_utf8": every byte outside a UTF-8 sequence as \xHH, a backslash doubled.
TEST(CarriedKeys, ACellThatIsNotUtf8KeepsItsBytes) {
  ASSERT_FALSE(recordedruns().empty());
  ASSERT_NE(recordedruns()[0], nullptr);
  const run& r = recordedruns()[0]->r;
  const typereading type = {"G2V", 'G', 2, "V", "exact"};
  const struct {
    std::string cell;
    std::string columns;  // the tail of the JSON from "columns" on, up to "type"
  } cases[] = {
      {"plain", "\"columns\":{\"c\":\"plain\"},\"type\""},
      {"\xff", "\"columns\":{\"c\":\"\xef\xbf\xbd\"},\"not_utf8\":{\"c\":\"\\\\xff\"},\"type\""},
      {"a\\b\xc0\xaf\xce\xb1",
       "\"columns\":{\"c\":\"a\\\\b\xef\xbf\xbd\xef\xbf\xbd\xce\xb1\"},"
       "\"not_utf8\":{\"c\":\"a\\\\\\\\b\\\\xc0\\\\xaf\xce\xb1\"},\"type\""},
      {"\xed\xa0\x80",
       "\"columns\":{\"c\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"},"
       "\"not_utf8\":{\"c\":\"\\\\xed\\\\xa0\\\\x80\"},\"type\""},
  };
  for (const auto& c : cases) {
    std::string out;
    appendcataloguejson(out, r, 0, 2, {"c"}, {c.cell}, type);
    const std::size_t at = out.find("\"columns\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at, out.find("\"type\"", at) + 6 - at), c.columns) << c.cell;
  }
}

}  // namespace
}  // namespace quelmar
