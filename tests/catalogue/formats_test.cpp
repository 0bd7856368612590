// A catalogue table in each archive format, written by the libraries that write them
// (cfitsio for FITS, zlib for gzip; VOTable and ECSV as text), modelled by the built program:
// every format gives the same table's CSV models.csv and refused.csv byte for byte; units of
// a distance's kind are converted; each kind of bad input is one line naming the file and the
// place, status 3, nothing written; and a table is told by its suffix or its content.
#include <fitsio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "support/support.h"
#include "support/tablefiles.h"

namespace {

using Outcome = quelmar::programoutcome;
using quelmar::gzipped;
using quelmar::slurp;

// A scratch directory the program runs in, removed with everything in it at the end of the test.
struct Scratch : quelmar::programscratch {
  Scratch() : programscratch("quelmar_formats") {}
  // Models the table into DIR/out-NAME with --csv; the status and standard error.
  Outcome model(const std::string& table, const std::string& out) const {
    return run("-j 2 --csv '" + out + "' '" + table + "'");
  }
};

// The stars of every table: a null id and a NaN right ascension, a float32 declination, a
// Gaia-sized id past 2^53, a type with a blank and one refused (a white dwarf).
struct Star {
  long hip;  // -999: null
  std::int64_t source;
  double ra;  // NaN: null
  float dec;
  double plx;  // mas
  double vmag;
  const char* type;
};
const Star stars[] = {
    {32349, 2947050466531873024, 101.287155, -16.716116f, 379.21, -1.46, "A1V"},
    {-999, 4472832130942575872, std::nan(""), 8.868321f, 194.95, 0.77, "A7V"},
    {91262, 2097429394564211328, 279.234735, 38.783689f, 130.23, 0.03, "A0V"},
    {70890, 5853498713190525696, 217.42895, -62.67949f, 768.5, 11.13, "M5.5V"},
    {24436, 3209938366665770752, 78.634467, -8.201638f, 3.78, 0.13, "B8Ia"},
    {69673, 1267522858424462336, 213.9153, 19.18241f, 88.83, -0.05, "K1.5III"},
    {12345, 10, 1e-5, -0.0f, 12.5, 9.5, "DA2"},
    {16537, 5164707970261890560, 53.232687, -9.458259f, 310.94, 3.73, "K2 V"},
};
const char* const names[] = {"HIP", "source_id", "RA", "Dec", "Plx", "Vmag", "SpType"};

template <typename T>
std::string text(T v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A star's cells as a CSV holds them (empty for a null), before any quoting.
std::vector<std::string> cells(const Star& s) {
  return {s.hip == -999 ? "" : text(s.hip),
          text(static_cast<long long>(s.source)),
          std::isnan(s.ra) ? "" : text(s.ra),
          text(s.dec),
          text(s.plx),
          text(s.vmag),
          s.type};
}

// The stars as text: a header of names, then a row a star, cells between separators; a
// cell that holds a blank quoted where quote is set, an empty one written as empty.
std::string table(const std::string& separator, bool quoteblanks,
                  const std::function<std::string(const std::string&)>& plx = nullptr) {
  std::string out;
  for (const char* n : names)
    out += (out.empty() ? "" : separator) + n;
  out += '\n';
  for (const Star& s : stars) {
    std::vector<std::string> c = cells(s);
    if (plx) c[4] = plx(c[4]);
    for (std::size_t k = 0; k < c.size(); ++k) {
      if (k > 0) out += separator;
      out += quoteblanks && (c[k].find(' ') != std::string::npos || c[k].empty())
                 ? "\"" + c[k] + "\""
                 : c[k];
    }
    out += '\n';
  }
  return out;
}

// An ECSV table: the YAML header in block or flow style, with units, then the rows.
std::string ecsv(bool blanks, const std::string& plxunit = "mas",
                 const std::string& vmagtype = "float64") {
  std::string y = "# %ECSV 1.0\n# ---\n# datatype:\n";
  y += "# - name: HIP\n#   datatype: int64\n#   description: Hipparcos number\n#   meta:\n"
       "#     ucd: meta.id\n";
  y += "# - {name: source_id, datatype: int64, description: 'Gaia DR3, source'}\n";
  y += "# - {name: RA, unit: deg, datatype: float64}\n# - {name: Dec, unit: deg, datatype: "
       "float32}\n";
  y += "# - {name: Plx, unit: " + plxunit + ", datatype: float64}\n";
  y += "# - {name: Vmag, unit: mag, datatype: " + vmagtype + "}\n";
  y += "# - {name: SpType, datatype: string}\n";
  if (!blanks) y += "# delimiter: ','\n";
  y += "# meta: !!omap\n# - {source: made for a test}\n# schema: astropy-2.0\n";
  std::string rows = table(blanks ? " " : ",", blanks);
  // ECSV writes a NaN as nan, where the CSV has an empty cell.
  const std::string nullra = blanks ? " \"\" 8.868321" : ",,8.868321";
  rows.replace(rows.find(nullra), nullra.size(), blanks ? " nan 8.868321" : ",nan,8.868321");
  return y + rows;
}

// The stars' cells as FITS and VOTable's TABLEDATA and BINARY hold them: the null HIP as its
// null value, the NaN right ascension as NaN; in BINARY2 the null HIP is the row's null flag.
quelmar::tablecells archivecells(bool nullflags = false) {
  quelmar::tablecells rows;
  for (const Star& s : stars) {
    std::vector<std::string> c = cells(s);
    c[0] = nullflags && s.hip == -999 ? "" : text(s.hip);
    c[2] = std::isnan(s.ra) ? "NaN" : c[2];
    rows.push_back(c);
  }
  return rows;
}

// A FITS binary table of the stars (TNULL for HIP, NaN for RA), written by cfitsio; with
// images, as many image HDUs come before it. The parallax's form and unit may be changed.
void writefits(const std::string& path, int images = 0, const char* plxform = "D",
               const char* plxunit = "mas") {
  const char* forms[] = {"J", "K", "D", "E", plxform, "D", "8A"};
  const char* units[] = {"", "", "deg", "deg", plxunit, "mag", ""};
  std::vector<quelmar::fitscolumn> columns;
  for (int k = 0; k < 7; ++k)
    columns.push_back({names[k], forms[k], units[k]});
  ASSERT_TRUE(quelmar::writefitstable(path, columns, archivecells(),
                                      {{"TNULL1", -999, "no Hipparcos number"}}, images))
      << path;
}

// A VOTable of the stars: TABLEDATA as text, or BINARY (serialisation 1) or BINARY2 (2), in
// which the null HIP is the FIELD's null value (BINARY) or the row's null flag (BINARY2). The
// parallax's datatype and attributes may be changed.
std::string votable(int serialisation, const std::string& plxtype = "double",
                    const std::string& plxattrs = "unit=\"mas\"") {
  const std::vector<quelmar::votablefield> fields = {
      {"HIP", "int", "", "<VALUES null=\"-999\"/>"},
      {"source_id", "long", "ucd=\"meta.id\"", ""},
      {"RA", "double", "unit=\"deg\"", ""},
      {"Dec", "float", "unit=\"deg\"", ""},
      {"Plx", plxtype, plxattrs, "<DESCRIPTION>parallax</DESCRIPTION>"},
      {"Vmag", "double", "unit=\"mag\"", ""},
      {"SpType", "char", "arraysize=\"*\"", ""},
  };
  const quelmar::votabledata data = serialisation == 0   ? quelmar::votabledata::tabledata
                                    : serialisation == 1 ? quelmar::votabledata::binary
                                                         : quelmar::votabledata::binary2;
  return quelmar::votabletext(fields, archivecells(serialisation == 2), data);
}

TEST(TableFormats, EveryFormatGivesTheCsvTablesModelsAndRefusalsByteForByte) {
  Scratch s;
  s.write("stars.csv", table(",", false));
  ASSERT_EQ(s.model("stars.csv", "out-csv").status, 4);  // the white dwarf is refused
  const std::string models = slurp(s.path("out-csv/models.csv"));
  const std::string refused = slurp(s.path("out-csv/refused.csv"));
  ASSERT_NE(models.find("\r\n3,,4472832130942575872,,8.868321,A7V,"), std::string::npos);
  ASSERT_NE(refused.find("DA2"), std::string::npos) << refused;

  s.write("stars.csv.gz", gzipped(table(",", false)));
  s.write("stars.tsv.gz", gzipped(table("\t", false)));
  s.write("stars.ecsv", ecsv(false));
  s.write("blanks.ecsv", ecsv(true));
  s.write("stars.ecsv.gz", gzipped(ecsv(true)));
  writefits(s.path("stars.fits"));
  writefits(s.path("imagesfirst.fit"), 2);
  s.write("stars.vot", votable(0));
  s.write("binary.vot", votable(1));
  s.write("binary2.xml", votable(2));
  s.write("stars.vot.gz", gzipped(votable(2)));
  s.write("gzipped-without-suffix", gzipped(votable(1)));
  for (const char* file :
       {"stars.csv.gz", "stars.tsv.gz", "stars.ecsv", "blanks.ecsv", "stars.ecsv.gz", "stars.fits",
        "imagesfirst.fit", "imagesfirst.fit[2]", "stars.fits[1]", "stars.vot", "binary.vot",
        "binary2.xml", "stars.vot.gz", "gzipped-without-suffix"}) {
    const std::string out = std::string("out-") + file;
    const Outcome o = s.model(file, out);
    EXPECT_EQ(o.status, 4) << file << ": " << o.err;
    EXPECT_EQ(slurp(s.path(out + "/models.csv")), models) << file;
    EXPECT_EQ(slurp(s.path(out + "/refused.csv")), refused) << file;
  }
}

TEST(TableFormats, ADistanceInAnotherUnitOfItsKindIsConverted) {
  Scratch s;
  s.write("stars.csv", table(",", false));
  ASSERT_EQ(s.model("stars.csv", "out-csv").status, 4);
  const std::string models = slurp(s.path("out-csv/models.csv"));
  const auto inarcsec = [](const std::string& mas) { return mas + "e-3"; };
  const auto inuas = [](const std::string& mas) { return mas + "e3"; };
  std::string arcsec = ecsv(false, "arcsec"), uas = ecsv(false, "uas");
  const std::string rows = table(",", false);
  const std::string arcsecrows = table(",", false, inarcsec), uasrows = table(",", false, inuas);
  arcsec.replace(arcsec.find(rows.substr(rows.find('\n') + 1, 20)), std::string::npos,
                 arcsecrows.substr(arcsecrows.find('\n') + 1));
  uas.replace(uas.find(rows.substr(rows.find('\n') + 1, 20)), std::string::npos,
              uasrows.substr(uasrows.find('\n') + 1));
  s.write("arcsec.ecsv", arcsec);
  s.write("uas.ecsv", uas);
  // The parallaxes in arcsec are a CSV's column named parallax_arcsec; those in
  // micro-arcseconds, scaled by their text's exponent, are the milli-arcseconds' table.
  std::string named = table(",", false, inarcsec);
  named.replace(named.find("Plx"), 3, "parallax_arcsec");
  s.write("named.csv", named);
  ASSERT_EQ(s.model("named.csv", "out-named").status, 4);
  const std::string namedmodels = slurp(s.path("out-named/models.csv"));
  ASSERT_NE(namedmodels, models);  // the description reads arcsec its own way
  EXPECT_EQ(s.model("arcsec.ecsv", "out-arcsec").status, 4);
  EXPECT_EQ(slurp(s.path("out-arcsec/models.csv")), namedmodels);
  EXPECT_EQ(s.model("uas.ecsv", "out-uas").status, 4);
  EXPECT_EQ(slurp(s.path("out-uas/models.csv")), models);
}

TEST(TableFormats, BadInputIsOneLineNamingTheFileAndThePlaceStatus3NothingWritten) {
  Scratch s;
  // A gzipped table cut short after its first rows were read.
  std::string many = "HIP,Plx,Vmag,SpType\n";
  for (int i = 0; i < 5000; ++i)
    many += std::to_string(i) + "," + std::to_string(10 + i % 90) + ".5,5.25,G2V\n";
  const std::string gz = gzipped(many);
  s.write("cut.csv.gz", gz.substr(0, gz.size() / 2));
  s.write("cutheader.ecsv.gz", gzipped(ecsv(false)).substr(0, 40));
  // FITS: a primary array only; a damaged header card; an HDU the file lacks; CSV so named.
  writefits(s.path("imageonly.fits"), 1);
  {
    fitsfile* fp = nullptr;
    int status = 0;
    fits_open_file(&fp, s.path("imageonly.fits").c_str(), READWRITE, &status);
    int hdus = 0;
    fits_get_num_hdus(fp, &hdus, &status);
    fits_movabs_hdu(fp, 2, nullptr, &status);
    fits_delete_hdu(fp, nullptr, &status);
    fits_close_file(fp, &status);
    ASSERT_EQ(status, 0);
  }
  writefits(s.path("damaged.fits"));
  std::string damaged = slurp(s.path("damaged.fits"));
  const std::size_t naxis2 = damaged.find("NAXIS2", 2880);
  ASSERT_NE(naxis2, std::string::npos);
  damaged.replace(naxis2 + 10, 20, "          'eight' ");
  s.write("damaged.fits", damaged);
  writefits(s.path("stars.fits"));
  s.write("text.fits", table(",", false));
  // VOTable: not well formed; a table inside a table; a column of the wrong type.
  std::string mismatched = votable(0);
  mismatched.replace(mismatched.find("</TD></TR>"), 10, "</TR></TD>");
  s.write("mismatched.vot", mismatched);
  std::string nested = votable(0);
  nested.replace(nested.find("<DATA>"), 6, "<TABLE><FIELD name=\"x\" datatype=\"int\"/></TABLE>");
  s.write("nested.vot", nested);
  s.write("chartype.vot", votable(0, "char", "arraysize=\"8\""));
  s.write("pc.vot", votable(1, "double", "unit=\"pc\""));
  writefits(s.path("textplx.fits"), 0, "8A", "mas");
  writefits(s.path("pc.fits"), 0, "D", "pc");
  s.write("furlong.ecsv", ecsv(false, "furlong"));
  s.write("vmagtext.ecsv", ecsv(false, "mas", "string"));
  s.write("kpc-parallax.ecsv", ecsv(true, "kpc"));

  struct Case {
    const char* file;
    const char* says;  // what the line says after "quelmar: FILE" (and a line number)
  };
  const Case cases[] = {
      {"cut.csv.gz", ": the gzip data ends early: the file is truncated; no file was replaced"},
      {"cutheader.ecsv.gz", ": the gzip data ends early: the file is truncated"},
      {"imageonly.fits", ": the file has no table, only its primary array"},
      {"damaged.fits", "[1]: its header cannot be read ("},
      {"stars.fits[4]", ": the file has no HDU 4 (its HDUs are 0 to 1)"},
      {"stars.fits[0]", ": HDU 0 is an image, not a table"},
      {"text.fits", ": not a FITS file: it does not begin with \"SIMPLE  =\""},
      {"mismatched.vot", ":14: not well formed XML: mismatched tag; no file was replaced"},
      {"nested.vot", ":13: a TABLE inside a TABLE: a VOTable's tables do not nest"},
      {"chartype.vot",
       ":10: FIELD 5 'Plx': it holds text (datatype 'char', arraysize '8'), and the model reads "
       "a number from it"},
      {"pc.vot",
       ":10: FIELD 5 'Plx': its unit 'pc' is a distance (pc, ly or AU), and its name says an "
       "angle (a parallax: mas or arcsec)"},
      {"textplx.fits",
       "[1]: column 5 'Plx': it holds text (TFORM5 '8A'), and the model reads a number from it"},
      {"pc.fits",
       "[1]: column 5 'Plx': its unit 'pc' is a distance (pc, ly or AU), and its name says an "
       "angle (a parallax: mas or arcsec)"},
      {"furlong.ecsv",
       ":12: column 5 'Plx': its unit 'furlong' is not one the program knows: give an angle (a "
       "parallax: mas or arcsec)"},
      {"vmagtext.ecsv",
       ":13: column 6 'Vmag': it holds text (string), and the model reads a number from it"},
      {"kpc-parallax.ecsv", ":12: column 5 'Plx': its unit 'kpc' is a distance"},
  };
  for (const Case& c : cases) {
    const std::string out = std::string("out-") + c.file;
    const Outcome o = s.model(c.file, out);
    EXPECT_EQ(o.status, 3) << c.file << ": " << o.err;
    const std::string begins = std::string("quelmar: ") + c.file;
    EXPECT_EQ(o.err.compare(0, begins.size(), begins), 0) << o.err;
    EXPECT_NE(o.err.find(c.says, begins.size()), std::string::npos) << o.err << "not " << c.says;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(access(s.path(out + "/models.csv").c_str(), F_OK), 0) << c.file;
  }
}

TEST(TableFormats, ATableIsToldByItsSuffixOrByContentNoStarFileHas) {
  Scratch s;
  writefits(s.path("fitsnamedodd.dat"));
  s.write("votable-no-suffix", votable(0));
  s.write("ecsv-no-suffix", ecsv(false));
  s.write("gzip-no-suffix", gzipped("name = 'x'\n"));
  s.write("star.toml", "[[star]]\nname = \"Sun\"\n");
  s.write("csv-no-suffix", table(",", false));
  struct Case {
    std::string path;
    bool table;
  };
  const Case cases[] = {
      {"x.csv", true},
      {"X.TSV", true},
      {"x.fits", true},
      {"x.FIT", true},
      {"x.fts", true},
      {"x.fits[2]", true},
      {"x.vot", true},
      {"x.xml", true},
      {"x.ecsv", true},
      {"x.csv.gz", true},
      {"x.ECSV.GZ", true},
      {"x.vot.gz", true},
      {"x.tsv.gz", true},
      {"x.toml", false},
      {"x.gz", false},
      {"x.fits[a]", false},
      {s.path("fitsnamedodd.dat"), true},
      {s.path("votable-no-suffix"), true},
      {s.path("ecsv-no-suffix"), true},
      {s.path("gzip-no-suffix"), true},
      {s.path("star.toml"), false},
      {s.path("csv-no-suffix"), false},
      {s.path(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quelmar::istable(c.path), c.table) << c.path;
}

}  // namespace
