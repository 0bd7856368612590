// cfitsio's functions that the FITS reader calls, taken from the library when a FITS file is
// read: cfitsio brings some thirty libraries with it (curl, TLS, Kerberos, LDAP), and a run
// that reads no FITS file loads none of them. Compiled against fitsio.h, so that each function
// has the type the header declares.
#pragma once

#include <fitsio.h>

#include <string>

namespace quelmar {

// The functions, named for what they do (fitsio.h's long names for them beside each).
struct cfitsio {
  decltype(&ffdkopn) opendiskfile;   // fits_open_diskfile
  decltype(&ffclos) closefile;       // fits_close_file
  decltype(&ffgerr) geterrstatus;    // fits_get_errstatus
  decltype(&ffgmsg) readerrmsg;      // fits_read_errmsg
  decltype(&ffcmsg) clearerrmsg;     // fits_clear_errmsg
  decltype(&ffgky) readkey;          // fits_read_key
  decltype(&ffthdu) getnumhdus;      // fits_get_num_hdus
  decltype(&ffmahd) movabshdu;       // fits_movabs_hdu
  decltype(&ffgncl) getnumcols;      // fits_get_num_cols
  decltype(&ffgnrwll) getnumrows;    // fits_get_num_rowsll
  decltype(&ffeqtyll) geteqcoltype;  // fits_get_eqcoltypell
  decltype(&ffgrsz) getrowsize;      // fits_get_rowsize
  decltype(&ffgcvs) readcolstr;      // fits_read_col_str
  decltype(&ffgcf) readcolnull;      // fits_read_colnull
  decltype(&ffgcv) readcol;          // fits_read_col
};

// The library the build's cfitsio is loaded from: its soname.
extern const char cfitsiolibrary[];

// Loads cfitsio from library (a soname, as the dynamic loader looks for it, or a path) and
// takes its functions into lib; false, with why (the loader's words and what to install), when
// it cannot be loaded or lacks one of them. A library once loaded stays loaded for the rest of
// the process, so that the next FITS file finds it there.
bool loadcfitsio(const char* library, cfitsio& lib, std::string& why);

}  // namespace quelmar
