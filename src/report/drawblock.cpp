// The Monte Carlo mode's block of a star's report: a few plain lines behind the model's own
// sections, the percentiles of every quantity over the modelled draws, the flags' shares and
// the draws that could not be modelled.
#include <algorithm>
#include <cstring>

#include "report/report.h"
#include "report/sections.h"

namespace quelmar {

namespace {

// The widest quantity name, for the column of values beside the names.
int namewidth(const drawblock& b) {
  std::size_t width = 0;
  for (const char* name : b.quantities)
    width = std::max(width, std::strlen(name));
  return static_cast<int>(width);
}

void writepercentiles(reportout& out, const drawblock& b) {
  const int width = namewidth(b);
  const std::size_t count = b.percentiles.size();
  put(out, "Percentiles of the modelled draws:\n");
  put(out, "%-*s  ", width, "");
  for (double p : b.percentiles) {
    char label[32];
    std::snprintf(label, sizeof label, "p%g", p);
    put(out, " %17s", label);
  }
  put(out, "\n");
  for (std::size_t q = 0; q < b.quantities.size(); ++q) {
    put(out, "%-*s =", width, b.quantities[q]);
    for (std::size_t j = 0; j < count; ++j)
      put(out, " %17e", b.values[q * count + j]);
    put(out, "\n");
  }
}

}  // namespace

int writedrawblock(std::FILE* fp, const drawblock& b) {
  reportout out = {fp, 0};
  put(out, "\n\nMONTE CARLO DRAWS: %lld draws, seed %llu.\n", b.draws,
      static_cast<unsigned long long>(b.seed));
  put(out, "The distance and magnitude drawn from their errors, each draw modelled as\n");
  put(out, "the star alone; the model's own assumptions are not varied.\n");
  writepercentiles(out, b);
  put(out, "Shares of the modelled draws:\n");
  for (const auto& [name, share] : b.shares)
    put(out, "%-28s = %f\n", name, share);
  put(out, "Draws modelled      = %lld.\n", b.modelled);
  put(out, "Draws not modelled  = %lld.\n", b.draws - b.modelled);
  for (const auto& [reason, count] : b.notmodelled) {
    if (count > 0) put(out, "  %lld: %s.\n", count, reason);
  }
  return out.err;
}

}  // namespace quelmar
