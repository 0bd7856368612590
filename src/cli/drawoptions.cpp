// The Monte Carlo mode's options: the number of draws, the seed, the percentiles, the distance
// prior and the subtype spread, each read from its argument with the mistakes named, and the
// mode's options checked against the rest of the call.
#include "cli/drawoptions.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "numbers/numbers.h"

namespace quelmar {

namespace {

// The argument as a message quotes it: its first 80 bytes.
std::string quoted(const std::string& argument) {
  return argument.substr(0, 80);
}

// --draws: a whole number of draws a star, 1 .. mostdraws, in digits only.
bool takedraws(const std::string& n, options& opts, std::string& message) {
  long long v = 0;
  bool ok = !n.empty() && n.size() <= 9 && n.find_first_not_of("0123456789") == std::string::npos;
  if (ok) {
    v = std::strtoll(n.c_str(), nullptr, 10);
    ok = v >= 1 && v <= mostdraws;
  }
  if (!ok) {
    message = "option '--draws' needs a whole number of draws from 1 to " +
              std::to_string(mostdraws) + ", not '" + quoted(n) + "'";
    return false;
  }
  opts.drawing.draws = v;
  return true;
}

// --seed: a whole number from 0 to 2^64 - 1, in decimal digits or as 0x and hexadecimal digits.
bool takeseed(const std::string& s, options& opts, std::string& message) {
  const bool hex = s.size() > 2 && (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "0X") == 0);
  const std::string digits = hex ? s.substr(2) : s;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  errno = 0;
  const unsigned long long v =
      digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos || errno != 0) {
    message =
        "option '--seed' needs a whole number from 0 to 18446744073709551615 (or 0x and "
        "hexadecimal digits), not '" +
        quoted(s) + "'";
    return false;
  }
  opts.drawing.seed = v;
  return true;
}

// --percentiles: numbers from 0 to 100 separated by commas, each once.
bool takepercentiles(const std::string& list, options& opts, std::string& message) {
  std::vector<double> ps;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    const std::string item =
        list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    double p = 0;
    if (!decimalnumber(item, p) || !(p >= 0 && p <= 100)) {
      message = "option '--percentiles' needs numbers from 0 to 100 separated by commas; '" +
                quoted(item) + "' is not one";
      return false;
    }
    for (double q : ps) {
      if (q == p) {
        message = "option '--percentiles' names the percentile '" + quoted(item) + "' twice";
        return false;
      }
    }
    ps.push_back(p);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  opts.drawing.percentiles = ps;
  return true;
}

// --distance-prior: none, edsd, or edsd:L with L the length scale in kpc (a positive number).
bool takeprior(const std::string& s, options& opts, std::string& message) {
  double length = 1.35;
  bool ok = s == "none" || s == "edsd";
  if (!ok && s.compare(0, 5, "edsd:") == 0) ok = decimalnumber(s.substr(5), length) && length > 0;
  if (!ok) {
    message =
        "option '--distance-prior' needs none, edsd or edsd:L (L the length scale in kpc, "
        "a positive number), not '" +
        quoted(s) + "'";
    return false;
  }
  opts.drawing.prior = s == "none" ? distanceprior::none : distanceprior::edsd;
  opts.drawing.edsdlength = length;
  return true;
}

// --subtype-error: W, a number of subtypes from 0 to 10.
bool takesubtypeerror(const std::string& s, options& opts, std::string& message) {
  double w = 0;
  if (!decimalnumber(s, w) || !(w >= 0 && w <= 10)) {
    message =
        "option '--subtype-error' needs a number of subtypes from 0 to 10, not '" + quoted(s) + "'";
    return false;
  }
  opts.subtypeerror = w;
  return true;
}

}  // namespace

bool takedrawoption(int c, const char* argument, options& opts, std::string& message) {
  if (c != drawsopt && opts.drawoption.empty())
    opts.drawoption = c == seedopt          ? "--seed"
                      : c == percentilesopt ? "--percentiles"
                      : c == prioropt       ? "--distance-prior"
                                            : "--subtype-error";
  const std::string text = argument;
  switch (c) {
    case drawsopt:
      return takedraws(text, opts, message);
    case seedopt:
      return takeseed(text, opts, message);
    case percentilesopt:
      return takepercentiles(text, opts, message);
    case prioropt:
      return takeprior(text, opts, message);
    default:
      return takesubtypeerror(text, opts, message);
  }
}

request checkdraws(const options& opts, std::string& message) {
  if (!opts.drawmode()) {
    if (opts.drawoption.empty()) return request::run;
    message = "option '" + opts.drawoption + "' applies with --draws, and it is not given";
    return request::usage;
  }
  if (opts.files.empty()) {
    message = "option '--draws' applies to star files and tables, and none is given";
    return request::usage;
  }
  if (opts.csv.empty() && opts.reportdir.empty() && opts.report.empty() && opts.json.empty() &&
      opts.jsonl.empty()) {
    message =
        "option '--draws' writes models.csv (--csv), reports (--report-dir or -o) and JSON "
        "(--json, --jsonl), and none is given";
    return request::usage;
  }
  return request::run;
}

}  // namespace quelmar
