// The engine's door for the page's HR diagram: the main sequence as this program's own tables and
// laws place it. For each spectral type of the dwarfs' temperature table, the luminosity at which
// a Population I star of the standard structure (n = 3) makes by fusion (the screened pp chain
// and the CNO cycle) exactly the luminosity it shines with.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "physics/physics.h"
#include "starfile/starfile.h"

namespace quelmar {

namespace {

// The balance of a star of description in: log10 of its fusion luminosity over its observed
// luminosity (positive when it makes more than it shines). m is reused between calls: the model
// record is large.
double balance(model& m, const description& in) {
  m = model{};
  m.in = in;
  m.lmr = luminositymassradiusof(m.in);
  m.central = centralconditionsof(m.in, m.lmr);
  fusionstage(m);
  return std::log10((m.fusion.chiu + m.fusion.cno) / m.lmr.bclratio);
}

}  // namespace

}  // namespace quelmar

// The main sequence as JSON for the page to free: [{"type", "surface_temperature_K",
// "luminosity_Lsun"}...], one point for each distinct temperature of the dwarfs' table, from the
// hottest. The luminosity is found by bisection on the visual magnitude of a star at 10 parsecs:
// a brighter star of the same temperature is larger and less dense, so makes less than it shines.
extern "C" EMSCRIPTEN_KEEPALIVE char* quelmar_main_sequence() {
  nlohmann::json points = nlohmann::json::array();
  std::unique_ptr<quelmar::model> m(new quelmar::model());
  double previous = 0;
  for (const char letter : std::string("OBAFGKM")) {
    for (int subtype = 0; subtype <= 9; ++subtype) {
      const std::string type = std::string(1, letter) + std::to_string(subtype) + " V";
      const std::string text =
          "[[star]]\nname = \"main_sequence\"\ndistance = { parsecs = 10 }\n"
          "magnitude = 0\ntype = \"" +
          type + "\"\nstructure = 3\nchemistry = \"population I\"\n";
      quelmar::starlist list;
      quelmar::readstars(text, "main sequence", list);
      if (!list.errors.empty() || list.stars.size() != 1) continue;
      quelmar::description in = list.stars[0].in;
      if (in.surfacetemp == previous) continue;
      previous = in.surfacetemp;
      double bright = -25, faint = 35;  // visual magnitudes at 10 pc
      for (int step = 0; step < 60; ++step) {
        const double middle = (bright + faint) / 2;
        in.visualmag = middle;
        if (quelmar::balance(*m, in) < 0) {
          bright = middle;
        } else {
          faint = middle;
        }
      }
      in.visualmag = (bright + faint) / 2;
      const double ratio = quelmar::balance(*m, in);
      if (!std::isfinite(ratio) || std::fabs(ratio) > 0.01) continue;
      points.push_back({{"type", type},
                        {"surface_temperature_K", in.surfacetemp},
                        {"luminosity_Lsun", m->lmr.bclratio}});
    }
  }
  const std::string dumped = points.dump();
  char* copy = static_cast<char*>(std::malloc(dumped.size() + 1));
  if (copy != nullptr) std::memcpy(copy, dumped.c_str(), dumped.size() + 1);
  return copy;
}
