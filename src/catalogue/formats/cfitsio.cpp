// cfitsio loaded with dlopen when a FITS file is read, its functions looked up by name.
// Compiled only where the build has the format libraries (QUELMAR_FORMATS), which names the
// library to load (QUELMAR_CFITSIO_SONAME) and the package that holds it.
#ifdef QUELMAR_FORMATS
#include "catalogue/formats/cfitsio.h"

#include <dlfcn.h>
#include <string.h>

#include <string>

namespace quelmar {

const char cfitsiolibrary[] = QUELMAR_CFITSIO_SONAME;

namespace {

// What the message of a program without cfitsio tells the user to install.
std::string installing() {
  const std::string package = QUELMAR_CFITSIO_PACKAGE;
  return package.empty() ? std::string("install cfitsio's shared library (") + cfitsiolibrary + ")"
                         : "install cfitsio (Debian's package " + package + ")";
}

// Zeroes 64 KB of the stack below the caller's frame, where dlopen has just run. cfitsio takes
// a local it never set on some damaged headers (valgrind shows one in setting up a binary
// table), so what it sees there must not be what loading the library left: with zeroes it
// refuses such a file as the program that linked cfitsio did ("keyword value not positive
// int"), where dlopen's leavings gave another reason, or under AddressSanitizer a calloc of
// petabytes that ended the run.
[[gnu::noinline]] void clearstackbelow() {
  char below[64 * 1024];
  explicit_bzero(below, sizeof below);
}

template <class F>
bool symbol(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

}  // namespace

bool loadcfitsio(const char* library, cfitsio& lib, std::string& why) {
  // Never closed: a library that loaded curl and TLS with it is not one to unload, and it is
  // loaded once however many FITS files follow (dlopen finds it loaded and counts one more).
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = std::string("FITS tables are read with cfitsio, which cannot be loaded (") +
          (error != nullptr ? error : library) + "): " + installing();
    return false;
  }
  // The first function the library lacks, if any.
  const char* missing = nullptr;
  auto take = [&](const char* name, auto& f) {
    if (!symbol(handle, name, f) && missing == nullptr) missing = name;
  };
  take("ffdkopn", lib.opendiskfile);
  take("ffclos", lib.closefile);
  take("ffgerr", lib.geterrstatus);
  take("ffgmsg", lib.readerrmsg);
  take("ffcmsg", lib.clearerrmsg);
  take("ffgky", lib.readkey);
  take("ffthdu", lib.getnumhdus);
  take("ffmahd", lib.movabshdu);
  take("ffgncl", lib.getnumcols);
  take("ffgnrwll", lib.getnumrows);
  take("ffeqtyll", lib.geteqcoltype);
  take("ffgrsz", lib.getrowsize);
  take("ffgcvs", lib.readcolstr);
  take("ffgcf", lib.readcolnull);
  take("ffgcv", lib.readcol);
  clearstackbelow();
  if (missing != nullptr) {
    why = std::string("FITS tables are read with cfitsio, and ") + library +
          " lacks its function " + missing + ": " + installing();
    return false;
  }
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
