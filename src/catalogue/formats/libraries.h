// The table formats' libraries, each loaded with dlopen when a table first needs it: cfitsio
// for FITS files (it brings some thirty libraries with it: curl, TLS, Kerberos, LDAP), expat for
// VOTables and zlib for gzip data. A run that reads none of these tables loads none of them,
// the dialogue's included. Compiled against each library's header, so that each function has
// the type the header declares.
#pragma once

#include <expat.h>
#include <fitsio.h>
#include <zlib.h>

#include <string>

namespace quelmar {

// cfitsio's functions that the FITS reader calls, named for what they do (fitsio.h's long names
// for them beside each).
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

// expat's functions that the VOTable reader calls (expat.h's names without XML_).
struct expat {
  decltype(&XML_ParserCreate) ParserCreate;
  decltype(&XML_ParserFree) ParserFree;
  decltype(&XML_SetUserData) SetUserData;
  decltype(&XML_SetElementHandler) SetElementHandler;
  decltype(&XML_SetCharacterDataHandler) SetCharacterDataHandler;
  decltype(&XML_GetBuffer) GetBuffer;
  decltype(&XML_ParseBuffer) ParseBuffer;
  decltype(&XML_ResumeParser) ResumeParser;
  decltype(&XML_StopParser) StopParser;
  decltype(&XML_GetParsingStatus) GetParsingStatus;
  decltype(&XML_GetErrorCode) GetErrorCode;
  decltype(&XML_ErrorString) ErrorString;
  decltype(&XML_GetCurrentLineNumber) GetCurrentLineNumber;
};

// zlib's functions that reading gzip data calls (zlib.h's names without gz).
struct zlib {
  decltype(&gzdopen) dopen;
  decltype(&gzbuffer) buffer;
  decltype(&gzread) read;
  decltype(&gzerror) error;
  decltype(&gzclose) close;
};

// The library the build's cfitsio is loaded from: its soname.
extern const char cfitsiolibrary[];

// Loads cfitsio from library (a soname, as the dynamic loader looks for it, or a path) and
// takes its functions into lib; false, with why (the loader's words and what to install), when
// it cannot be loaded or lacks one of them. A library once loaded stays loaded for the rest of
// the process, so that the next FITS file finds it there.
bool loadcfitsio(const char* library, cfitsio& lib, std::string& why);

// expat and zlib, each by the soname the build found, loaded as loadcfitsio loads cfitsio.
bool loadexpat(expat& lib, std::string& why);
bool loadzlib(zlib& lib, std::string& why);

}  // namespace quelmar
