// Private to the file layer: the steps of one output file, for the sets of files to share.
#pragma once

#include "output/output.h"

namespace quelmar {

// Starts f as openoutput does; with a token, f is a file of a set: its temporary carries the
// set's token, is neither guarded alone nor preceded by a search for abandoned ones.
int beginoutput(outputfile& f, const char* target, const char* token, const writefault& fault);

// Flushes and closes f's stream (syncing the file first when sync) and gives it the replaced
// file's owner, group and mode; err is a failure already known. Returns the first errno.
int closeoutput(outputfile& f, int err, bool sync);

// Drops f's lock and its record in the signal handler's table.
void releaseoutput(outputfile& f);

}  // namespace quelmar
