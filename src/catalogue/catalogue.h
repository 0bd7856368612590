// Catalogue tables: CSV (RFC 4180) or TSV with a header row, read a record at a time, each row
// turned into a star through the one description builder and modelled, the results handed on
// in the table's order with every column the model does not use carried through unchanged.
// The command line reads tables from files; the Python module gives rows it already holds.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "draws/draws.h"
#include "spectral/spectral.h"
#include "state/state.h"

namespace quelmar {

// How a table's cells are separated.
enum class tableformat {
  csv,     // commas, fields quoted with '"' where they hold a comma, quote or line end
  tsv,     // tabs, no quoting
  blanks,  // runs of blanks, fields quoted as in CSV (an ECSV table's space delimiter)
};

// One record of a table: its cells as text, and the line it starts on (from 1).
struct tablerecord {
  long line = 0;
  std::vector<std::string> cells;
  std::string problem;  // a record that could not be read whole: why (the row is refused)
  std::string tag;      // what the face that gave the row finds again with its result
};

// The most a record of a table may hold: its bytes and its cells. A record past either is no
// row of a catalogue (a file without line ends, /dev/zero, a binary file) and ends the reading,
// so that memory stays bounded whatever the file holds.
constexpr std::size_t mostrecordbytes = std::size_t{16} << 20;
constexpr std::size_t mostcolumns = 1048576;

// What a table read through a library keeps between records (a FITS file, an XML parser, a
// gzip stream, a column's unit conversion): made by opentablestream, private to the reader.
struct formatreader;

// A table being read from a stream, one record at a time: memory stays that of one record
// however long the table is.
struct tablestream {
  std::FILE* fp = nullptr;  // read from, not closed
  tableformat format = tableformat::csv;
  long line = 1;         // the line the next record starts on
  bool started = false;  // the first record was read (a byte-order mark skipped)
  int error = 0;         // errno of a read that failed, 0 otherwise
  std::string fault;     // why reading stopped at a record past the limits above, "" otherwise
  long faultline = 0;    // the line that record starts on
  // A format other than plain CSV or TSV: the records come through it (null otherwise).
  std::shared_ptr<formatreader> reader;
};

// Opens the table file at path for reading into s: its format told by its content (gzip of any
// of the others, FITS, VOTable, ECSV), else CSV or TSV by its name as tableformatof tells; a
// FITS file's table is its first table or that of "FILE.fits[N]", HDU N. s then gives the
// header record and the rows through readrecord, and s.fp is the caller's to fclose. True; or
// false with the one line that names the file and the place of the fault in message.
bool opentablestream(const std::string& path, tablestream& s, std::string& message);

// What the first bytes of a table file (up to a FITS block's 2,880) say it holds: gzip data
// (magic 1f 8b), FITS ("SIMPLE  ="), XML ("<?xml" or "<VOTABLE", after a byte-order mark and
// blanks), an ECSV header ("# %ECSV"), or else text (CSV or TSV).
enum class tablecontent { text, gzip, fits, xml, ecsv };
tablecontent contentof(const char* bytes, std::size_t n);

// True when the file's first bytes are those of a table format that no star file has: gzip,
// FITS, an XML document (VOTable) or an ECSV header. Reads only a regular file.
bool istablecontent(const std::string& path);

// Reads the next CSV, TSV or blank-separated record of s.fp into r, as readrecord does for a
// stream without a reader; the formats read through a library call it for their text.
bool readtextrecord(tablestream& s, tablerecord& r);

// The format of a table file by its name: TSV for a name ending in ".tsv" (any letter case),
// else CSV.
tableformat tableformatof(const std::string& path);

// Reads the next record of s into r, skipping empty lines. False at the end of the table, when
// a read failed (then s.error is set), or at a record past the limits (then s.fault is set).
bool readrecord(tablestream& s, tablerecord& r);

// G - V, mag, of a star of Gaia colour BP - RP (bprp, mag), by the Gaia EDR3 relation (Riello
// et al. 2021, Table C.2; docs/gaia.md), valid for gaiabprplow < bprp < gaiabprphigh with a
// scatter of gaiagvscatter: the V of a row with Gaia's G and BP - RP and no V column.
double gaiagminusv(double bprp);
constexpr double gaiabprplow = -0.5;       // mag
constexpr double gaiabprphigh = 5.0;       // mag
constexpr double gaiagvscatter = 0.03017;  // mag, 1 sigma

// Where a table's columns are: the index of each column the model takes (-1 when absent), the
// first column that identifies a row, and every other column, carried through to the outputs.
struct tablelayout {
  std::vector<std::string> header;  // the column names as the table gives them
  std::vector<std::string> keys;    // the same without letter case and surrounding blanks
  int name = -1;                    // star name
  int distance = -1;                // the one distance or parallax column, in unit
  distanceunit unit = distanceunit::lightyears;
  int magnitude = -1;                    // apparent visual magnitude
  int type = -1;                         // spectral type in MK notation
  int structure = -1;                    // polytrope index n (optional)
  int chemistry = -1;                    // chemistry preset (optional)
  int id = -1;                           // the first id-like column (id, hip, hd, source_id, ...)
  std::vector<int> carried;              // every column not taken above, in table order (id too)
  std::vector<std::string> carriedkeys;  // the JSON key of each carried column, all distinct
  // The columns that name an error, read only in the Monte Carlo mode and carried all the same
  // (each also in carried): the distance's (parallax_error, e_plx, plx_err, parallax_error_mas
  // beside a parallax; DISTANCE_error and e_DISTANCE for the distance column DISTANCE) and the
  // magnitude's (e_vmag, vmag_error, magnitude_error, e_v), in table order.
  std::vector<int> distanceerrors;
  std::vector<int> magnitudeerrors;
  int strayparallaxerror = -1;  // a parallax's error beside a distance that is no parallax
  // The extinction, read and carried all the same (each also in carried): one column of
  // A_V (a_v, av, extinction_v), E(B-V) (ebv, e_b_v, e(b-v)) or Gaia's A_G (ag_gspphot).
  int extinction = -1;
  extinctionsource extinctionis = extinctionsource::av;
  // The extinction's error, read only in the Monte Carlo mode and carried all the same:
  // NAME_error and e_NAME for the extinction column NAME, and beside an A_V column e_a_v and
  // a_v_error, in the extinction column's kind; an A_V's error with no A_V column beside it.
  std::vector<int> extinctionerrors;
  int strayextinctionerror = -1;
  // A surface temperature (teff_gspphot, teff) and a surface gravity log g (logg_gspphot, logg)
  // that chooses its class's table: read and carried all the same.
  int temperature = -1;
  int logg = -1;
  // Gaia's photometry, read only where no magnitude column is given and carried all the same:
  // G (phot_g_mean_mag) and BP - RP (bp_rp, or phot_bp_mean_mag and phot_rp_mean_mag).
  int gmag = -1, bprp = -1, bp = -1, rp = -1;
};

// Why a header record cannot be a table's header, "" when it can: a quoted name left open, or
// text that is not UTF-8 but UTF-16 or UTF-32 (by its byte-order mark or its NUL bytes).
std::string headerproblem(const tablerecord& header);

// Reads a header row's column names (letter case and surrounding blanks aside, with their
// common aliases) into layout. False, with the one line naming the fault in message, when a
// column the model needs is missing, a distance is given twice, or a column name repeats.
bool readheader(const std::vector<std::string>& header, tablelayout& layout, std::string& message);

// Makes the column called name (letter case and surrounding blanks aside) the layout's
// extinction column, its cells A_V in magnitudes, and finds its error columns again: a face's
// way to name an A_V column that has none of the names the reader knows. True for the layout's
// own extinction column already; false, with the one line naming the fault in message, for a
// name that is no column, a column the model reads as another value, or a table that has an
// extinction column besides.
bool extinctioncolumnnamed(tablelayout& layout, const std::string& name, std::string& message);

// Why the Monte Carlo mode cannot read a layout's error columns, "" when it can: two columns
// that give the same error, a parallax's error beside a distance that is no parallax, or an
// A_V's error beside no A_V column.
std::string drawcolumnsproblem(const tablelayout& layout);

// A row's errors for the Monte Carlo mode into in, from the layout's error columns: the
// distance's in the unit of the distance column, the magnitude's and the extinction's in
// magnitudes (the extinction's in its column's kind): an empty or missing cell, or 0, is an exact
// value (0); a cell that is not a number, or a negative one, is a refusal added to refusals.
void rowerrors(const tablelayout& layout, const tablerecord& row, drawinput& in,
               std::vector<refusal>& refusals);

// Checks the columns the model takes against what the table's format says of them: a kind that
// is no number where a number belongs, a unit that contradicts the column's name or is unknown.
// A distance in another unit of its kind (a parallax in arcsec where mas is expected) is
// converted: layout.unit changes, or s scales its cells as it reads them. True; or false with
// the one line that names the file and the column in message. Plain CSV and TSV say nothing.
bool checkcolumns(tablestream& s, tablelayout& layout, std::string& message);

struct rowresult;

// What holds for every row of a table unless its own columns say otherwise.
struct tablesettings {
  double structure = 3;                    // polytrope index n without a structure column
  std::string chemistry = "population I";  // chemistry preset without a chemistry column
  bool csv = true;                         // render each modelled row's models.csv row
  bool profiles = false;                   // and its profile and light-curve rows
  bool json = false;                       // render each modelled row's JSON object
  // Called on the modelling thread for each modelled row with its computed run (the star is
  // model 0) and its result, before the row is handed on: a face that writes more of a row
  // (its report) does it here, and notes what it wrote in the result's file and fileerror.
  std::function<void(const run& r, rowresult& out)> modelledhook;
  // The Monte Carlo mode: each modelled row also drawn under these settings (null: not drawn),
  // with every type's subtype spread over ±subtypeerror subtypes, and its summary in the result.
  const drawsettings* draws = nullptr;
  double subtypeerror = 0;
  double rv = defaultrv;  // R_V = A_V / E(B-V), for an E(B-V) column
  // An A_V (mag) for every row of a table without an extinction column (Python's
  // extinction=value); the rows then carry the extinction's columns as beside such a column.
  bool everyextinction = false;
  double extinction = 0;
  // Where a row gives both a type and a temperature: true takes the temperature column.
  bool temperaturefromcolumn = false;
};

// The star a table row describes, as data for the description builder; a cell that is not a
// number where one belongs is a refusal added to refusals. A row without a name takes its
// id-like cell, or else "line N".
starfields rowfields(const tablelayout& layout, const tablesettings& settings,
                     const tablerecord& row, std::vector<refusal>& refusals);

// True, with the value in v, when text is a number written in full in decimal (a sign, digits, a
// point, an exponent; no blanks, comma decimal, hexadecimal, infinity or NaN) whose value is
// finite: the one number rule of every face.
bool cellnumber(const std::string& text, double& v);

// What became of one row.
struct rowresult {
  long line = 0;                     // the row's line in the table
  std::string name;                  // the name it was modelled or refused under
  std::vector<std::string> carried;  // the carried cells, as in layout.carried
  bool modelled = false;             // false: refused, for reason
  std::string reason;                // every refusal in words, "; " between them
  std::string typegiven;             // the spectral type cell as given
  mktype type{};                     // how the type was read (letter, subtype, class, note)
  std::string csvrow;                // settings.csv: the models.csv row, CRLF-ended
  std::string profilerows;           // settings.profiles: its profiles.csv rows
  std::string lightcurverows;        // settings.profiles: its lightcurve.csv rows
  std::string json;                  // settings.json: its model's compact JSON object, with
                                     // a "catalogue" member of line, carried columns and type
  std::string tag;                   // the record's tag
  std::string file;                  // what settings.modelledhook wrote for the row
  int fileerror = 0;                 // the errno of what it could not write, 0 otherwise
  bool drawn = false;                // settings.draws: the row was drawn, its summary in draws
  drawsummary draws;                 // and its cells follow its models.csv row's
};

// The header lines (CRLF-ended) of a table's models.csv, profiles.csv and lightcurve.csv: the
// row's line, the carried columns, the type reading (type_given, type_letter, type_subtype,
// type_class, type_note), then the columns of a star file's tables, then (only for a table with
// an extinction column) visual_magnitude_observed_mag, extinction_A_V_mag and
// visual_magnitude_corrected_mag.
struct tableheaders {
  std::string models, profiles, lightcurve;
};
// With everyextinction (tablesettings' own: an A_V for every row) the extinction's columns are
// named as beside an extinction column.
tableheaders tablecsvheaders(const tablelayout& layout, bool everyextinction = false);

// Appends the CSV cells in front of a modelled row's model columns (the star file's columns):
// the row's line, its carried cells, and the reading of its type (as given, letter, subtype,
// class, note), separated by commas.
void addleadingcells(std::string& out, const rowresult& r);

// The Monte Carlo mode's columns of models.csv, for tables and star files alike.
// The names of the columns a summary adds behind a models.csv row, comma-separated and without a
// line end: NAME_pP for each quantity and each percentile P of s (P as its shortest decimal
// text: 16, 2.5), the five shares, then draws, draws_not_modelled and
// draws_not_modelled_REASON for each reason (parallax, distance, subtype, refused).
std::string drawcsvheader(const drawsettings& s);

// Appends the cells of d under drawcsvheader's columns, comma-separated, the first without a
// comma before it: each number as models.csv writes one (the shortest decimal text that reads
// back as the same double; NaN an empty cell), the counts as whole numbers.
void appenddrawcsvcells(std::string& out, const drawsummary& d);

// The refused.csv header line and the line of one refused row: line, name, reason, then the
// carried columns (all CRLF-ended).
std::string refusedheader(const tablelayout& layout);
std::string refusedrow(const rowresult& r);

// A buffer for modelrow, kept by each thread that models rows (a run is large).
struct rowworkspace;
struct rowworkspacedeleter {
  void operator()(rowworkspace* w) const;
};
using rowworkspaceptr = std::unique_ptr<rowworkspace, rowworkspacedeleter>;
rowworkspaceptr makerowworkspace();

// Models one row: its result in out (every member set afresh).
void modelrow(const tablelayout& layout, const tablesettings& settings, const tablerecord& row,
              rowworkspace& work, rowresult& out);

// Models every row that `source` gives (it fills the record and returns false at the end; it is
// called on one thread at a time) on up to `threads` threads (0: as many as are worth starting,
// by the pool's one limit), and hands each row's result to
// `take` on the calling thread in the order of the rows (take returns false to stop). Returns
// the number of rows handed on.
std::size_t modeltable(const tablelayout& layout, const tablesettings& settings, unsigned threads,
                       const std::function<bool(tablerecord&)>& source,
                       const std::function<bool(rowresult&)>& take);

}  // namespace quelmar
