// Running stars: what every face does with a star once it is described. The worker pool that
// models many stars at once and hands the results on in order, with the one limit on its
// threads; a star computed as a run of its own; the names and writing of the stars' reports;
// and a run's files, written through the output set under the one list of their names.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/output.h"
#include "starfile/starfile.h"
#include "state/state.h"

namespace quelmar {

// ---- Threads

// The most workers worth starting: the cores this process may run on, less the one that the
// thread handing results on needs once there are more than two (at least 1). A worker more than
// that leaves the output thread without a core of its own whenever it must run, and the rate of
// a call then swings by half from one run to the next.
unsigned usablecores();

// The workers a call starts for `items` items when it is asked for `asked` threads (0 or less:
// as many as are worth starting): never more than usablecores(), nor than the items (at least 1).
// More workers than cores, or than items, only take turns.
unsigned workerthreads(long long asked, std::size_t items);

// A stream of items worked on several threads and handed on in their order. Each item lives in
// a slot 0 .. window - 1 (item k in slot k % window) from its claim until it has been handed on,
// so the caller keeps window inputs and results and nothing more, however many items there are.
struct orderedwork {
  // On one thread at a time (under the pool's lock): fills slot with the next item's input;
  // false when there is no further item.
  std::function<bool(std::size_t slot)> next;
  // On a worker: computes the result of the item in slot; worker is 0 .. threads - 1, so each
  // worker can keep buffers of its own.
  std::function<void(std::size_t slot, unsigned worker)> work;
  // On the calling thread, in item order: hands the result on; false stops the stream (the
  // workers finish the items they hold, and no further one is claimed).
  std::function<bool(std::size_t slot)> deliver;
};

// The window runinorder needs to keep `threads` workers busy while the output catches up (1 for
// one thread, which works each item as it is claimed).
std::size_t orderedwindow(unsigned threads);

// Runs w on `threads` workers (capped at usablecores(); 1 runs everything on the calling thread,
// with no thread started) and at most window items in flight. Returns the number of items
// handed on.
std::size_t runinorder(const orderedwork& w, unsigned threads, std::size_t window);

// ---- One star

// Computes the star described by in as a run of its own: r becomes a run of one model, model 0.
void computestar(run& r, const description& in);

// Computes of the star described by in only its headline results (computeheadline: what a
// draw's summary reads), each the same bits as computestar gives it: r becomes a run of one
// model, model 0, whose other fields keep what they held.
void computestarheadline(run& r, const description& in);

// ---- Reports

// The file names of stars' reports in a directory, one star at a time: each name made safe for
// a file name (letters, digits, '.', '-' and '_' kept, anything else '_'; never empty or hidden),
// a name that repeats another (ignoring case) numbered NAME-2, NAME-3, ...; each ends in ".txt".
struct reportnamer {
  std::string dir;                        // the directory the names lie in
  std::set<std::string> used;             // the names given, in lower case
  std::map<std::string, int> nextnumber;  // per base name in lower case: the next number to try
  // The file name in dir of the next star called name.
  std::string next(const std::string& name);
};

// The names of stars, in their order (what their reports are named for).
std::vector<std::string> starnames(const std::vector<star>& stars);

// The report names in dir of stars called starnames, in their order, as reportnamer gives them.
std::vector<std::string> reportnames(const std::vector<std::string>& starnames,
                                     const std::string& dir);

// Writes the report of run r for target into the set outs, to be renamed onto target when the
// set commits; returns 0, or the errno of the failure. Safe to call from several threads.
int writereportinto(outputset& outs, const run& r, const std::string& target);

// ---- A run's files

// The CSV tables a run writes into a --csv directory, in the order the export renders them.
enum class csvtable { models, profiles, lightcurve };
constexpr int csvtablecount = 3;

// The file name of a CSV table ("models.csv", "profiles.csv", "lightcurve.csv"), and its path in
// directory dir.
const char* csvfilename(csvtable t);
std::string csvfilepath(const std::string& dir, csvtable t);

// Where a run's JSON document and CSV tables go: either may be empty (not written).
struct runfiles {
  std::string json;    // the run's JSON document
  std::string csvdir;  // the directory of its CSV tables, made when missing
};

// Writes run r's JSON document and CSV tables where files says, into outs (committed by the
// caller); false, with what could not be written in error, when one fails.
bool writerunfiles(outputset& outs, const run& r, const runfiles& files, std::string& error);

// ---- Shared small steps

// Seconds on a clock that only moves forward, for rates and progress.
double monotonicseconds();

// s with its ASCII capitals in lower case (file names and column names are compared so).
std::string lowercase(std::string s);

// The text that write prints to a FILE*, caught in memory. error is 0, or the errno of a stream
// that could not be opened, or what write returned when it was not 0.
std::string captured(const std::function<int(std::FILE*)>& write, int& error);

}  // namespace quelmar
