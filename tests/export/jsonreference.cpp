// The reference for the JSON export's bytes: the export's former trees, dumped by nlohmann-json.
#include "jsonreference.h"

#include <cmath>
#include <cstdint>

#include "export/sinks.h"

namespace quelmar::exporttest {

std::string dumped(const tree& v, int indent) {
  return v.dump(indent, ' ', false, tree::error_handler_t::replace);
}

// The model object as the export's nlohmann sink built it from the same calls: a member set
// again replaces its value, a group that is absent is null with its members dropped.
tree referenceobject(const run& r, int index) {
  tree root = tree::object();
  std::vector<tree*> open = {&root};
  int absent = 0;
  const auto put = [&](const char* key, tree v) {
    if (absent == 0) (*open.back())[key] = std::move(v);
  };
  const auto openmember = [&](const char* key, tree empty) {
    if (absent > 0) {
      ++absent;
      return;
    }
    tree& member = (*open.back())[key] = std::move(empty);
    open.push_back(&member);
  };
  const auto close = [&] {
    if (absent > 0)
      --absent;
    else
      open.pop_back();
  };
  for (const fieldcall& c : modelfieldcalls(r, index)) {
    switch (c.what) {
      case fieldcall::number:
        put(c.key, std::isfinite(c.value) ? tree(c.value) : tree(nullptr));
        break;
      case fieldcall::integer:
        put(c.key, tree(static_cast<std::int64_t>(c.whole)));
        break;
      case fieldcall::boolean:
        put(c.key, tree(c.whole != 0));
        break;
      case fieldcall::text:
        put(c.key, c.hastext ? tree(c.textbytes) : tree(nullptr));
        break;
      case fieldcall::null:
        put(c.key, tree(nullptr));
        break;
      case fieldcall::beginobject:
        openmember(c.key, tree::object());
        break;
      case fieldcall::beginarray:
        openmember(c.key, tree::array());
        break;
      case fieldcall::endobject:
      case fieldcall::endarray:
      case fieldcall::endrow:
        close();
        break;
      case fieldcall::beginabsent:
        put(c.key, tree(nullptr));
        ++absent;
        break;
      case fieldcall::endabsent:
        --absent;
        break;
      case fieldcall::beginrow: {
        if (absent > 0) {
          ++absent;
          break;
        }
        tree& a = *open.back();
        a.push_back(tree::object());
        open.push_back(&a.back());
        break;
      }
    }
  }
  return root;
}

tree referenceenvelope() {
  tree doc;
  doc["schema"] = "quelmar-run";
  doc["schema_version"] = 2;
  doc["program"] = "quelmar";
  doc["program_version"] = QUELMAR_VERSION;
  return doc;
}

std::string referencerunjson(const run& r) {
  tree doc = referenceenvelope();
  tree& models = doc["models"] = tree::array();
  for (int i = 0; i < r.count && i < nmodels; ++i)
    models.push_back(referenceobject(r, i));
  return dumped(doc, 2) + "\n";
}

std::string referencebatchopen() {
  const tree doc = referenceenvelope();
  std::string out = "{";
  for (const auto& [key, value] : doc.get_ref<const tree::object_t&>())
    out += dumped(tree(key)) + ":" + dumped(value) + ",";
  return out + dumped(tree("models")) + ":[";
}

std::string referencecatalogue(const run& r, const cataloguecase& c) {
  tree object = referenceobject(r, 0);
  tree columns = tree::object();
  const std::vector<std::string> keys = carriedkeys(c.header, c.carried);
  for (std::size_t k = 0; k < c.carried.size(); ++k)
    columns[keys[k]] = c.cells[k];
  tree type = tree::object();
  type["given"] = c.given;
  type["letter"] = std::string(1, c.letter);
  type["subtype"] = c.subtype;
  type["class"] = c.classname;
  type["note"] = c.note;
  tree& catalogue = object["catalogue"] = tree::object();
  catalogue["line"] = c.line;
  catalogue["columns"] = std::move(columns);
  if (!c.notutf8.empty()) {
    tree bytes = tree::object();
    for (const auto& [key, text] : c.notutf8)
      bytes[key] = text;
    catalogue["not_utf8"] = std::move(bytes);
  }
  catalogue["type"] = std::move(type);
  return dumped(object);
}

}  // namespace quelmar::exporttest
