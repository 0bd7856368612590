// The formats' libraries loaded with dlopen when a table needs them, their functions looked up
// by name. Compiled only where the build has the format libraries (QUELMAR_FORMATS), which
// names the library to load for each (QUELMAR_CFITSIO_SONAME, QUELMAR_EXPAT_SONAME,
// QUELMAR_ZLIB_SONAME) and the package that holds it.
#ifdef QUELMAR_FORMATS
#include "catalogue/formats/libraries.h"

#include <dlfcn.h>
#include <string.h>

#include <string>

namespace quelmar {

const char cfitsiolibrary[] = QUELMAR_CFITSIO_SONAME;

namespace {

// A format's library: what it is for, its name, its soname and the package that holds it
// ("" when the build could not tell).
struct formatlibrary {
  const char* reads;  // "FITS tables are read with cfitsio"
  const char* name;
  const char* soname;
  const char* package;
};

const formatlibrary cfitsiofiles = {"FITS tables are read with cfitsio", "cfitsio",
                                    QUELMAR_CFITSIO_SONAME, QUELMAR_CFITSIO_PACKAGE};
const formatlibrary expatfiles = {"VOTables are read with expat", "expat", QUELMAR_EXPAT_SONAME,
                                  QUELMAR_EXPAT_PACKAGE};
const formatlibrary zlibfiles = {"gzip data is read with zlib", "zlib", QUELMAR_ZLIB_SONAME,
                                 QUELMAR_ZLIB_PACKAGE};

// What the message of a program without the library tells the user to install.
std::string installing(const formatlibrary& l) {
  return *l.package == '\0'
             ? std::string("install ") + l.name + "'s shared library (" + l.soname + ")"
             : std::string("install ") + l.name + " (Debian's package " + l.package + ")";
}

// The library's functions taken one by one from a loaded library, the first it lacks kept.
struct functions {
  void* handle;
  const char* missing = nullptr;
  template <class F>
  void take(const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (f == nullptr && missing == nullptr) missing = name;
  }
};

// Loads file (the library's soname, or a path) for l; null, with why, when it cannot be loaded.
// Never closed: a library once loaded serves every later table of the process (dlopen finds it
// loaded and counts one more), and one that loaded curl and TLS with it is not one to unload.
void* openlibrary(const formatlibrary& l, const char* file, std::string& why) {
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = std::string(l.reads) + ", which cannot be loaded (" + (error != nullptr ? error : file) +
          "): " + installing(l);
  }
  return handle;
}

// Whether every function was there; false, with why, naming the first one missing.
bool complete(const formatlibrary& l, const char* file, const functions& f, std::string& why) {
  if (f.missing == nullptr) return true;
  why = std::string(l.reads) + ", and " + file + " lacks its function " + f.missing + ": " +
        installing(l);
  return false;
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

}  // namespace

bool loadcfitsio(const char* library, cfitsio& lib, std::string& why) {
  void* handle = openlibrary(cfitsiofiles, library, why);
  if (handle == nullptr) return false;
  functions f{handle};
  f.take("ffdkopn", lib.opendiskfile);
  f.take("ffclos", lib.closefile);
  f.take("ffgerr", lib.geterrstatus);
  f.take("ffgmsg", lib.readerrmsg);
  f.take("ffcmsg", lib.clearerrmsg);
  f.take("ffgky", lib.readkey);
  f.take("ffthdu", lib.getnumhdus);
  f.take("ffmahd", lib.movabshdu);
  f.take("ffgncl", lib.getnumcols);
  f.take("ffgnrwll", lib.getnumrows);
  f.take("ffeqtyll", lib.geteqcoltype);
  f.take("ffgrsz", lib.getrowsize);
  f.take("ffgcvs", lib.readcolstr);
  f.take("ffgcf", lib.readcolnull);
  f.take("ffgcv", lib.readcol);
  clearstackbelow();
  return complete(cfitsiofiles, library, f, why);
}

bool loadexpat(expat& lib, std::string& why) {
  void* handle = openlibrary(expatfiles, expatfiles.soname, why);
  if (handle == nullptr) return false;
  functions f{handle};
  f.take("XML_ParserCreate", lib.ParserCreate);
  f.take("XML_ParserFree", lib.ParserFree);
  f.take("XML_SetUserData", lib.SetUserData);
  f.take("XML_SetElementHandler", lib.SetElementHandler);
  f.take("XML_SetCharacterDataHandler", lib.SetCharacterDataHandler);
  f.take("XML_GetBuffer", lib.GetBuffer);
  f.take("XML_ParseBuffer", lib.ParseBuffer);
  f.take("XML_ResumeParser", lib.ResumeParser);
  f.take("XML_StopParser", lib.StopParser);
  f.take("XML_GetParsingStatus", lib.GetParsingStatus);
  f.take("XML_GetErrorCode", lib.GetErrorCode);
  f.take("XML_ErrorString", lib.ErrorString);
  f.take("XML_GetCurrentLineNumber", lib.GetCurrentLineNumber);
  return complete(expatfiles, expatfiles.soname, f, why);
}

bool loadzlib(zlib& lib, std::string& why) {
  void* handle = openlibrary(zlibfiles, zlibfiles.soname, why);
  if (handle == nullptr) return false;
  functions f{handle};
  f.take("gzdopen", lib.dopen);
  f.take("gzbuffer", lib.buffer);
  f.take("gzread", lib.read);
  f.take("gzerror", lib.error);
  f.take("gzclose", lib.close);
  return complete(zlibfiles, zlibfiles.soname, f, why);
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
