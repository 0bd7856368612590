// Private to the file layer: the temporaries' one name pattern (and those of a set's commit), their
// locks, the removal of those killed runs left, and the signal handler's record of those being
// written.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace quelmar {

// A temporary is NAME.XXXXXX.tmp: the target's name, a dot, six letters or digits (its token)
// and this suffix. A set's lock file is the temporary of the name ".quelmar" with the set's token.
constexpr std::size_t tokenlength = 6;
constexpr char temporarysuffix[] = ".tmp";
constexpr char setlockbase[] = ".quelmar";

// Whether name is a temporary; if so, baselength receives the length of its NAME part and token
// its six letters (and a terminating NUL).
bool parsetemporary(const char* name, std::size_t& baselength, char token[tokenlength + 1]);

// Whether name, parsed as a temporary of base length baselength, is a set's lock file.
inline bool islockfile(const char* name, std::size_t baselength) {
  return baselength == sizeof setlockbase - 1 && std::strncmp(name, setlockbase, baselength) == 0;
}

// While a set replaces its targets, the file it replaces is moved aside as NAME.TOKEN.old, and
// each directory of the set holds its commit record .quelmar.TOKEN.commit (written as the
// temporary .quelmar-commit.TOKEN.tmp).
constexpr char asidesuffix[] = ".old";
constexpr char recordsuffix[] = ".commit";
constexpr char recordtempbase[] = ".quelmar-commit";
constexpr std::size_t recordnamesize = sizeof setlockbase + 1 + tokenlength + sizeof recordsuffix;

// Whether name is an old file moved aside (NAME.TOKEN.old); if so, as parsetemporary.
bool parseaside(const char* name, std::size_t& baselength, char token[tokenlength + 1]);

// Whether name is a commit record; if so, token receives its six letters.
bool parserecord(const char* name, char token[tokenlength + 1]);

// Writes the names of token's set lock file and commit record into name (recordnamesize bytes).
void locknameof(const char* token, char name[recordnamesize]);
void recordnameof(const char* token, char name[recordnamesize]);

// Calls visit(dirfd, name) for every entry of directory dir. Under glibc it reads the entries with
// getdents64 into a buffer of its own frame, without the heap or a lock, so that the signal
// handler may call it too.
template <class Visit>
void eachentry(const char* dir, Visit visit) {
  const int dirfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
#ifdef __GLIBC__
  alignas(dirent64) char entries[4096];
  for (;;) {
    const ssize_t n = getdents64(dirfd, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const dirent64* e = reinterpret_cast<const dirent64*>(entries + at);
      at += e->d_reclen;
      visit(dirfd, e->d_name);
    }
  }
  close(dirfd);
#else
  // Other C libraries (the WebAssembly edition's, which has no signals to handle) list the
  // entries through a directory stream, which owns dirfd from here on.
  DIR* entries = fdopendir(dirfd);
  if (entries == nullptr) {
    close(dirfd);
    return;
  }
  while (const dirent* e = readdir(entries))
    visit(dirfd, e->d_name);
  closedir(entries);
#endif
}

// Puts six random letters or digits at letterspot; attempt varies them where no random source
// is to be had.
void randomtoken(char* letterspot, unsigned attempt);

// Whether the set whose token this is still runs: its lock file in directory dirfd is there and
// locked by its writer.
bool setalive(int dirfd, const char* token);

// Whether the regular file name in directory dirfd is open and locked by a writer. Where it is
// not (or is no regular file), returns false; a locked file's lock is then held through *fd
// (to be closed by the caller) when fd is given.
bool held(int dirfd, const char* name, int* fd = nullptr);

// Removes from directory dir what killed runs left: every temporary and old file moved aside of
// a set whose lock file no writer holds (whatever file it was for), and, where base is given, the
// temporaries of the name base that no writer holds (not locked themselves, and of no set that
// still runs). A set with a commit record there is left to recovercommits.
void removeabandoned(const char* dir, const char* base);

// Creates the file path exclusively (never following or truncating what is there) with mode
// less the umask, and locks it; letterspot, inside path, receives a fresh token for each
// attempt. Returns the descriptor, or -1 with errno set.
int createlocked(char* path, char* letterspot, mode_t mode);

// The errno of a failed call, never 0, so that a failure is never taken for success.
int failure();

// The signal handler's record. A temporary file (group == nullptr) or every temporary of a
// token in a directory (path is then the directory, group the token: its old files moved aside,
// its commit record and its lock file go too) to be removed if a terminating signal arrives.
// Returns a ticket for forgettemporary, or -1 when the table is full or the path longer than
// PATH_MAX.
int guardtemporary(const char* path, const char* group = nullptr);
void forgettemporary(int ticket);

// The signal handler's record of a directory's writer lock file (path), locked through fd: after
// the temporaries, the handler removes it where no other run holds a lock in it.
int guardlockfile(const char* path, int fd);

// Opens and closes a stretch in which the calling thread creates a temporary and guards it: the
// terminating signals are held off in this thread, and a handler running in another one waits
// for every such stretch to end before it removes what is guarded. opencreating returns false
// when a terminating signal is being handled: nothing may be created then (the caller closes
// the stretch at once). closecreating returns whether such a signal came meanwhile, in which
// case the caller removes what it created (the handler may have missed it).
bool opencreating(sigset_t& saved);
bool closecreating(const sigset_t& saved);

// Opens and closes the stretch in which a set puts its files in place: the terminating signals
// are held off in the calling thread, and a handler running in another one waits for the
// stretch to end (a minute at most; after that it removes nothing and leaves the commit to its
// record). A signal that came meanwhile ends the process once the stretch is closed, the set then
// all new. opencommitting returns false, the stretch closed again, when a terminating signal is
// being handled: nothing may be put in place then.
bool opencommitting(sigset_t& saved);
void closecommitting(const sigset_t& saved);

}  // namespace quelmar
