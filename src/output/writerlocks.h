// Private to the file layer: one writer at a time for each target, by advisory locks in a lock
// file of each target directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quelmar {

// The targets an output set holds. In each directory a byte of DIR/.quelmar.lock for each
// target's name (at an offset that the name hashes to), or the whole file once the set writes
// more than a few files there (a star file's reports: the kernel's list of locks stays short).
// The locks belong to the lock file's open description, so the kernel drops them when the
// process ends, however it ends; they are always taken in one order, that of the directories'
// device and inode and then of the offsets, so that two runs never wait for each other.
struct heldtargets {
  struct directory {
    dev_t device;
    ino_t inode;
    std::string lockpath;      // DIR/.quelmar.lock
    int fd = -1;               // the lock file, while open
    int ticket = -1;           // the signal handler's record of the lock file
    bool whole = false;        // every name of the directory is held
    std::vector<off_t> names;  // the offsets held, in order
  };
  std::vector<directory> directories;
};

// Holds target (the name name in directory dir) for hold. Where another run holds it: with
// wait, says so on standard error when that is a terminal, lets go of every lock and takes them
// all again in their order, waiting; without, returns EBUSY. Returns 0 or an errno. Where the
// lock file cannot be opened for writing (another user's), the directory is written unheld.
int locktarget(heldtargets& hold, const std::string& dir, const std::string& name, bool wait,
               const std::string& target);

// Lets go of every lock; with tidy, removes each lock file that no other run holds a lock in.
void unlocktargets(heldtargets& hold, bool tidy);

}  // namespace quelmar
