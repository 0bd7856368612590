// The observed and the corrected magnitude of a star whose extinction is given, as models.csv
// and the JSON add them behind a model's own columns and members: the same cells for a table's
// row and a star file's star.
#include <charconv>

#include "export/export.h"

namespace quelmar {

namespace {

void addnumber(std::string& out, double v) {
  char buf[40];
  out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

// A magnitude in the JSON member: its shortest text, with ".0" where that has neither a point
// nor an exponent, as the model's own numbers are written.
void addjsonnumber(std::string& out, double v) {
  const std::size_t from = out.size();
  addnumber(out, v);
  if (out.find_first_of(".e", from) == std::string::npos) out += ".0";
}

// The magnitude as observed: the corrected one where no extinction was taken off it.
double observedof(const description& d) {
  return d.extinction.from == extinctionsource::none ? d.visualmag : d.extinction.observedmag;
}

}  // namespace

const char extinctioncsvheader[] =
    "visual_magnitude_observed_mag,extinction_A_V_mag,visual_magnitude_corrected_mag";

void appendextinctioncells(std::string& out, const description& d) {
  addnumber(out, observedof(d));
  out += ',';
  if (d.extinction.from != extinctionsource::none) addnumber(out, d.extinction.av);
  out += ',';
  addnumber(out, d.visualmag);
}

void addextinctionline(std::string& line, const description& d) {
  const bool crlf = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
  if (crlf) line.resize(line.size() - 2);
  line += ',';
  appendextinctioncells(line, d);
  if (crlf) line += "\r\n";
}

void addextinctionmember(std::string& json, const description& d) {
  const std::size_t end = json.rfind('}');
  if (end == std::string::npos) return;
  std::string member = ",\"extinction\":{\"visual_magnitude_observed_mag\":";
  addjsonnumber(member, observedof(d));
  member += ",\"A_V_mag\":";
  if (d.extinction.from != extinctionsource::none) {
    addjsonnumber(member, d.extinction.av);
  } else {
    member += "null";
  }
  member += ",\"visual_magnitude_corrected_mag\":";
  addjsonnumber(member, d.visualmag);
  member += '}';
  json.insert(end, member);
}

}  // namespace quelmar
