// Drawing a star from the errors of its inputs: every draw modelled exactly as the star alone is
// (the one description builder, then computestar), and the draws of a star summarised as
// percentiles and shares and dropped. The faces (command line, star files, tables, Python, the
// page) give a star as data with its errors and the draw settings, and read the summary; every
// number comes from the run record of a draw. docs/uncertainty.md says what the summary means.
//
// The same star gives the same draws everywhere. A star's stream is Philox4x32-10 (Salmon,
// Moraes, Dror and Shaw 2011, "Parallel random numbers: as easy as 1, 2, 3"), a counter-based
// generator: block j of draw i is philox4x32(counter, key) with
//   counter = {low 32 bits of i, high 32 bits of i, block, attempt}
// and a key that depends only on the seed and the values that define the star (starkey below),
// never on its row, its position, the thread or the face. Blocks of draw i:
//   block 0, attempt a = 0, 1, ...: a pair of uniforms for the polar method (normalpair); the
//            first attempt that is accepted gives z1 (distance or parallax) and z2 (magnitude)
//   block 1, attempt 0: words 0-1 the subtype within a written range, words 2-3 the class of a
//            class range
//   block 2, attempt 0: words 0-1 the ±W subtype spread, words 2-3 the distance of the EDSD
//            posterior
//   block 3, attempt a = 0, 1, ...: the polar method again (normalpairin); z1 of the first
//            accepted attempt gives the extinction, z2 is not used
// A pair of words (lo, hi) is the uniform (hi * 2^21 + (lo >> 11)) * 2^-53 (unitdouble), an
// exact double in [0, 1). Each value has blocks of its own, so a star's other values stay the
// same when one of its errors changes or one of its values is not drawn at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "describe/describe.h"
#include "export/export.h"
#include "report/report.h"
#include "state/state.h"

namespace quelmar {

// ---- The generator -----------------------------------------------------------------------------

using philoxwords = std::array<std::uint32_t, 4>;  // a counter, or the four words of a block
using philoxkey = std::array<std::uint32_t, 2>;

// Philox4x32-10: the block of counter under key (ten rounds, Random123's constants).
philoxwords philox4x32(philoxwords counter, philoxkey key);

// The uniform of 64 bits: their top 53 bits times 2^-53, an exact double in [0, 1).
double unitdouble(std::uint64_t bits);

// The uniform of words lo and hi of a block: unitdouble(lo | hi << 32).
double unitdouble(std::uint32_t lo, std::uint32_t hi);

// Two independent standard normal deviates of draw `draw` (block 0) by Marsaglia's polar method:
// for attempt a = 0, 1, ... u = 2 U0 - 1 and v = 2 U1 - 1 from words 0-1 and 2-3 of block
// {draw, 0, a}; the first with 0 < s = u*u + v*v < 1 gives f = sqrt(-2 crlog(s) / s) and the
// pair (u f, v f). Every step is exact IEEE arithmetic, crlog (correctly rounded) or the
// correctly rounded sqrt, so the deviates are the same bits on every platform.
std::array<double, 2> normalpair(philoxkey key, std::uint64_t draw);

// The same pair from block `block` of draw `draw`: the polar method on words 0-1 and 2-3 of
// block {draw, block, a}, for a value with deviates of its own (the extinction, block 3).
std::array<double, 2> normalpairin(philoxkey key, std::uint64_t draw, std::uint32_t block);

// The seed a run uses when none is given: the bytes of "QUELMAR" read as a number.
constexpr std::uint64_t defaultseed = 0x5155454C4D4152ull;

// ---- What a star's draws vary ------------------------------------------------------------------

// A star and the errors of its values. An error of 0 takes its value as exact.
struct drawinput {
  starfields star;            // the star's values, as it is modelled alone
  double distanceerror = 0;   // 1-sigma error of star.distance, in star.unit (a parallax's)
  double magnitudeerror = 0;  // 1-sigma error of star.magnitude, mag
  double subtypeerror = 0;    // W: every type's subtype spread uniformly over ±W subtypes
  // 1-sigma error of star.extinction, in its kind (A_V, E(B-V) or A_G), mag; read only for a
  // star with an extinction. A draw below 0 is held at 0: no dust gives back no light.
  double extinctionerror = 0;
};

// How a parallax becomes a distance.
enum class distanceprior {
  none,  // the parallax drawn as a Gaussian and inverted (a draw at or below 0: not modelled)
  edsd,  // the distance drawn from the posterior under an exponentially decreasing space
         // density (Bailer-Jones 2015) of length scale edsdlength
};

// The most draws of one star.
constexpr long long mostdraws = 10000000;

// The settings of a run of draws, the same for every star of the run.
struct drawsettings {
  long long draws = 1000;                       // N, draws of each star, 1 .. mostdraws
  std::uint64_t seed = defaultseed;             // the run's seed
  std::vector<double> percentiles{16, 50, 84};  // each in 0 .. 100, in any order
  distanceprior prior = distanceprior::none;    // for stars whose distance is a parallax
  double edsdlength = 1.35;                     // L of the EDSD prior, kpc
};

// Why settings or a star's errors cannot be drawn, in one line ("" when they can): draws out of
// 1 .. mostdraws, a percentile that is not a number in 0 .. 100, L not a positive finite number,
// an error that is negative or not a number.
std::string drawsettingsproblem(const drawsettings& s);
std::string drawinputproblem(const drawinput& in);

// The key of a star's stream. Its bytes, in this order, integers and doubles little-endian, each
// double its IEEE binary64 bits with -0 written as +0:
//   seed                       8 bytes
//   distance unit              1 byte: 0 light-years, 1 parsecs, 2 parallax in arc-seconds,
//                              3 parallax in milli-arc-seconds, 4 astronomical units
//   distance as given          8 bytes, in that unit
//   magnitude                  8 bytes
//   type text                  4 bytes of its length, then its bytes, the blanks (' ') at its
//                              ends left out
//   structure code             1 byte (the description's starform: 0 n=3, 1 n=1.5, 2 n=3.5)
//   chemistry choice, fit      1 byte each (the description's abuncode, varymu)
//   X, Y, Z, X_CNO             8 bytes each (the description's composition: a fit's start)
// go through FNV-1a of 64 bits (offset 0xcbf29ce484222325, prime 0x100000001b3), then the
// SplitMix64 finaliser (z ^= z >> 30; z *= 0xbf58476d1ce4e5b9; z ^= z >> 27;
// z *= 0x94d049bb133111eb; z ^= z >> 31); the key is {low 32 bits, high 32 bits}. The name and
// the errors are not in it: a star named by its row gets the same draws under every name, and
// a larger error scales the same deviates.
std::string starkeybytes(std::uint64_t seed, const starfields& star, const description& nominal);
std::uint64_t starkey64(const std::string& bytes);
philoxkey starkey(std::uint64_t seed, const starfields& star, const description& nominal);

// ---- A star ready to draw ----------------------------------------------------------------------

// What preparestar made of a star: its single model's description, its key, what of its type
// is drawn, and the EDSD posterior's grid. A face keeps one per thread and prepares star after
// star into it.
struct preparedstar {
  drawinput input;
  starreading nominal;           // describestar of input.star: the star as given, no draw
  philoxkey key{};               // starkey of the run's seed and the star
  bool parallax = false;         // the distance is a parallax (arc-seconds or mas)
  bool edsd = false;             // its distance is drawn from the EDSD posterior
  bool typedrawn = false;        // a subtype range, a class range or W > 0
  double subtypelow = 0;         // the subtype range drawn from uniformly, on the letter's
  double subtypehigh = 0;        //   scale (equal when none is written)
  short classcodes[2] = {0, 0};  // the classes drawn with equal chance (equal when no range)
  // The EDSD posterior: distances in parsecs at the grid's points and its cumulative
  // (unnormalised) probability at each (docs/uncertainty.md, "The EDSD prior").
  std::vector<double> gridparsecs, gridcumulative;
};

// Prepares in for drawing under settings s into out. False when the star as given is refused
// (out.nominal.refusals says why, as for the star alone): such a star is not drawn at all.
bool preparestar(const drawinput& in, const drawsettings& s, preparedstar& out);

// ---- One draw ----------------------------------------------------------------------------------

// The values of one draw.
struct drawnvalues {
  double distance;    // in unit
  distanceunit unit;  // the star's unit, or parsecs for an EDSD distance
  double magnitude;   // apparent visual magnitude, mag
  double extinction;  // the extinction in the star's kind, mag, at least 0 (the nominal one
                      // where it has no error; 0 for a star without an extinction)
  double subtype;     // on the letter's scale (the nominal subtype when typedrawn is false)
  short classcode;    // luminosity class code
};

// Why a draw is not modelled.
enum class drawreason {
  modelled,  // it is
  parallax,  // its parallax is at or below 0
  distance,  // its distance (in a unit other than parallax) is at or below 0, or is not finite
             // in light-years
  subtype,   // its subtype leaves 0 .. 10 of the letter (a range into the next letter)
  refused,   // the description builder refused it for another reason
};
constexpr int drawreasoncount = 5;

// The name of reason r as the outputs name its count ("modelled", "parallax", "distance",
// "subtype", "refused"), and its words ("parallax at or below 0", ...).
const char* drawreasonname(drawreason r);
const char* drawreasontext(drawreason r);

// The values of draw i of p (0 <= i < N).
drawnvalues drawvalues(const preparedstar& p, std::uint64_t i);

// Models draw i of p into r, as computestar models the star alone, from the description that
// describestar makes of the star with the drawn values (and the drawn type's temperature from
// surfacetemperatureof); fields is the caller's scratch copy of the star. Returns why the draw
// is not modelled, or drawreason::modelled (then r holds the draw's run, its star model 0, with
// the headline results that the summary's quantities and flags read: computestarheadline).
drawreason modeldraw(const preparedstar& p, std::uint64_t i, starfields& fields, run& r);

// ---- What the summary holds --------------------------------------------------------------------

// The quantities summarised by percentiles, named as models.csv names their columns (so that
// NAME_p16 sits beside NAME); JSON nests the same key under group.
struct drawquantity {
  const char* group;  // the export's group: "luminosity_mass_radius", ...
  const char* key;    // its key in the group, unit at the end: "luminosity_Lsun"
  const char* name;   // the column: group.key
};
constexpr int drawquantitycount = 21;
const drawquantity& drawquantityat(int q);

// Quantity q of model m.
double drawquantityvalue(int q, const model& m);

// The flags summarised as shares of the modelled draws, named as their models.csv columns.
constexpr int drawflagcount = 5;
// "share_supernova_progenitor" (progenitor), "share_degenerate" (diagnosis.relativistic_
// degeneracy: the white-dwarf line), "share_failing_core" (uniform_core.fails),
// "share_overluminous" (diagnosis.code overluminous), "share_underluminous"
// (diagnosis.underluminous).
const char* drawflagname(int f);
bool drawflagvalue(int f, const model& m);

// The percentile p (0 .. 100) of the n values at x by linear interpolation, the double that
// numpy.percentile(x, p) gives by default (method "linear"), its arithmetic step by step. Over
// the values in ascending order x(0) .. x(n-1): h = (n - 1) * (p / 100); where h < n - 1,
// a = x(k) and b = x(k+1) with k = floor(h) and t = h - k; where h >= n - 1, a = b = x(n-1) and
// t = h + 1. With d = b - a, v = b - d * (1 - t) where t >= 0.5, else v = a + d * t. NaN (the
// one quiet NaN) when n is 0, a value is NaN, or infinite neighbours give NaN as they give it in
// numpy. Reorders x (std::nth_element).
double percentileof(double* x, std::size_t n, double p);

// The percentiles ps of the n values at x, into out (one per p, in the order of ps), by one
// selection per percentile on a shrinking range. Reorders x.
void percentilesof(double* x, std::size_t n, const std::vector<double>& ps,
                   std::vector<double>& out);

// ---- A star's draws, summarised ----------------------------------------------------------------

struct drawsummary {
  long long draws = 0;                          // draws made (settings.draws)
  long long modelled = 0;                       // draws modelled
  long long notmodelled[drawreasoncount] = {};  // per reason (index 0, modelled, stays 0)
  // percentiles[q * P + j]: quantity q at settings.percentiles[j], P the count of
  // percentiles; NaN when no draw was modelled.
  std::vector<double> percentiles;
  double shares[drawflagcount] = {};  // of the modelled draws; NaN when none was
};

// What one thread keeps to draw star after star: the scratch star, a run, and the buffers of
// N values per quantity (reused; memory stays that of one star's draws). Each on cache lines of
// its own: a thread writes its scratch star at every draw, and the workspaces of a pool's
// threads lie side by side.
struct alignas(64) drawworkspace {
  starfields fields;
  std::unique_ptr<run> r = std::make_unique<run>();
  std::vector<double> values;  // drawquantitycount x N, quantity by quantity
};

// Draws p settings.draws times, models each draw, and summarises the modelled ones into out.
void drawstar(const preparedstar& p, const drawsettings& s, drawworkspace& w, drawsummary& out);

// ---- Many stars --------------------------------------------------------------------------------

// A star of drawstars: prepared (false when the star as given is refused: p.nominal.refusals
// says why, and summary is empty) and, when it was, its summary.
struct drawnstar {
  bool prepared = false;
  preparedstar p;
  drawsummary summary;
};

// Draws every star that next gives (it fills the input and returns false at the end; one thread
// at a time) on `threads` workers (0: as many as are worth starting; 1: the calling thread)
// through runinorder, one star an item and a workspace a worker, and hands each star on to take
// in the order given (take returns false to stop). Returns the stars handed on. The summaries
// do not depend on threads.
std::size_t drawstars(const std::function<bool(drawinput&)>& next, const drawsettings& s,
                      unsigned threads, const std::function<bool(const drawnstar&)>& take);

// The summary d of a star's draws under settings s as its JSON's "uncertainty" member holds it:
// the quantities and shares under their models.csv names, the draws not modelled by reason.
uncertaintyjson uncertaintyof(const drawsettings& s, const drawsummary& d);

// The same summary as the Monte Carlo block of the star's report shows it: the same figures and
// names, the draws not modelled by reason in words.
drawblock drawblockof(const drawsettings& s, const drawsummary& d);

}  // namespace quelmar
