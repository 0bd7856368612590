#include "catalogue/formats/formats.h"
namespace quelmar {
bool openvotable(formatreader& f, tablestream& s, std::string& message) {
  (void)s;
  message = f.file + ": VOTable is not read yet";
  return false;
}
}  // namespace quelmar
