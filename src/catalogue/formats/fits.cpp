#include "catalogue/formats/formats.h"
namespace quelmar {
bool openfits(formatreader& f, const std::string& path, long hdu, tablestream& s,
              std::string& message) {
  (void)f;
  (void)hdu;
  (void)s;
  message = path + ": FITS is not read yet";
  return false;
}
}  // namespace quelmar
