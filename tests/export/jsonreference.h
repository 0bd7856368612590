// The reference for the JSON export's bytes: the trees the export built with nlohmann-json before
// it wrote its text itself (the same field calls into an ordered_json, a catalogue row's member
// as the table reader built it), dumped by the library as the export dumped them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "state/state.h"

namespace quelmar::exporttest {

using tree = nlohmann::ordered_json;

// A tree as compact text (indent -1) or indented, bytes that are not UTF-8 as U+FFFD.
std::string dumped(const tree& v, int indent = -1);

// Model `index` of run r as the export's tree sink built it.
tree referenceobject(const run& r, int index);

// runjson's document, and batchjsonopen's text, as the export dumped them.
std::string referencerunjson(const run& r);
std::string referencebatchopen();

// What a catalogue row gives its object's "catalogue" member.
struct cataloguecase {
  long line;
  std::vector<std::string> header;
  std::vector<int> carried;
  std::vector<std::string> cells;  // one a carried column
  std::string given;
  char letter;
  double subtype;
  std::string classname, note;
  // The cells that are not UTF-8, under their keys, with their bytes as the JSON writes them.
  std::vector<std::pair<std::string, std::string>> notutf8 = {};
};

// Model 0 of r with that member, as the table reader dumped it.
std::string referencecatalogue(const run& r, const cataloguecase& c);

}  // namespace quelmar::exporttest
