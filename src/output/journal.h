// Private to the file layer: the commit record of a set putting its files in place, and the
// finishing or undoing, by the next run, of a commit that a killed run left half done.
#pragma once

#include <string>
#include <vector>

#include "output/temporaries.h"

namespace quelmar {

// A directory of a set as its commit record names it: the set's token there and the directory's
// absolute path.
struct recordeddirectory {
  char token[tokenlength + 1];
  std::string path;
};

// Writes the commit record of a set into directory dir for token: every directory of the set
// (a few bytes each), written to a temporary, synced, renamed into place and the directory
// synced, so that once it is there it is whole and on disk. Returns the record's descriptor,
// which holds its lock (the set still runs) until the set removes the record, or -1 with errno
// set.
int writerecord(const std::string& dir, const char* token,
                const std::vector<recordeddirectory>& directories);

// Finishes or undoes in directory dir (and in the other directories of the same sets) every
// commit that a killed run left there, and says in one line what it did. Called before a run
// writes anything in dir.
void recovercommits(const char* dir);

}  // namespace quelmar
