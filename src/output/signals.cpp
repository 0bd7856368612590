// The one clean-up of temporaries on a terminating signal, whichever face runs, held off while a
// set puts its files in place, and the signals of failed writes ignored.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "output/output.h"
#include "output/temporaries.h"

namespace quelmar {

namespace {

// The one piece of mutable state at namespace scope in the program, and why it must be: a
// signal handler is given nothing but the signal's number, so what it has to remove can only
// be where it finds it without being told. One slot per temporary file being written alone, or
// per directory of a set of files (the set's token names all of them). Its flags are lock-free
// atomics and its paths fixed buffers, so the handler only reads memory and makes system calls
// that are safe in a handler.
enum : int { slotfree = 0, slotfilling = 1, slotarmed = 2 };

struct temporaryslot {
  std::atomic<int> state;
  char path[PATH_MAX];
  char group[tokenlength + 1];  // the token of a set's directory; empty for a single file
  int lockfd;                   // a writer lock file's descriptor (path is the file), else -1
};

struct temporarytable {
  std::atomic<int> ending;      // a terminating signal is being handled
  std::atomic<int> creating;    // threads between opencreating and closecreating
  std::atomic<int> committing;  // threads between opencommitting and closecommitting
  temporaryslot slots[64];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free flags");

temporarytable temporaries;

const int cleanedsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Removes every temporary of token in directory dir and every old file the set moved aside,
// then its commit record, and the set's lock file last, so that what a second kill interrupts is
// still recognised as the set's by the next run.
void removegroup(const char* dir, const char* token) {
  eachentry(dir, [&](int dirfd, const char* name) {
    std::size_t baselength = 0;
    char found[tokenlength + 1];
    const bool aside = parseaside(name, baselength, found);
    if (!aside && (!parsetemporary(name, baselength, found) || islockfile(name, baselength)))
      return;
    if (std::strcmp(found, token) == 0) unlinkat(dirfd, name, 0);
  });
  const int dirfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  char name[recordnamesize];
  recordnameof(token, name);
  unlinkat(dirfd, name, 0);
  locknameof(token, name);
  unlinkat(dirfd, name, 0);
  close(dirfd);
}

// Removes the writer lock file path, locked through fd, where no other run holds a lock in it
// (this one's own locks, on fd, do not stand in the way) and it is still the file at path.
void removelockfile(const char* path, int fd) {
#ifndef __EMSCRIPTEN__
  struct flock whole;
  std::memset(&whole, 0, sizeof whole);
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &whole) != 0) return;
  struct stat locked, named;
  if (fstat(fd, &locked) == 0 && lstat(path, &named) == 0 && locked.st_dev == named.st_dev &&
      locked.st_ino == named.st_ino)
    unlink(path);
#else
  static_cast<void>(path);
  static_cast<void>(fd);
#endif
}

extern "C" void removetemporaries(int signum) {
  const int saved = errno;
  temporaries.ending.store(1);
  // A thread creating a temporary finishes guarding it, and none starts creating another from
  // here on; creating one takes an open() or two, so two seconds is far more than it needs.
  for (int waited = 0; waited < 2000 && temporaries.creating.load() != 0; ++waited) {
    const timespec millisecond = {0, 1000000};
    nanosleep(&millisecond, nullptr);
  }
  // A set putting its files in place finishes first, so that it is all new; a commit that takes
  // longer than a minute is left as it is, for its record to finish it in the next run.
  int committing = temporaries.committing.load();
  for (int waited = 0; waited < 60000 && committing != 0; ++waited) {
    const timespec millisecond = {0, 1000000};
    nanosleep(&millisecond, nullptr);
    committing = temporaries.committing.load();
  }
  // The temporaries first, then the writer lock files.
  for (int pass = 0; pass < 2 && committing == 0; ++pass) {
    for (temporaryslot& slot : temporaries.slots) {
      if (slot.state.load() != slotarmed || (slot.lockfd >= 0) != (pass == 1)) continue;
      if (slot.lockfd >= 0) {
        removelockfile(slot.path, slot.lockfd);
      } else if (slot.group[0] == '\0') {
        unlink(slot.path);
      } else {
        removegroup(slot.path, slot.group);
      }
    }
  }
  // The signal is blocked while its handler runs; once the handler returns, the same signal,
  // now with its default action, ends the process as it would have without the handler.
  signal(signum, SIG_DFL);
  raise(signum);
  errno = saved;
}

}  // namespace

void handlesignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  for (const int signum : cleanedsignals) {
    struct sigaction old;
    if (sigaction(signum, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removetemporaries;
    sigemptyset(&action.sa_mask);
    // Every terminating signal is held off while one of them is being handled.
    for (const int other : cleanedsignals)
      sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signum, &action, nullptr);
  }
}

bool opencreating(sigset_t& saved) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signum : cleanedsignals)
    sigaddset(&held, signum);
  pthread_sigmask(SIG_BLOCK, &held, &saved);
  temporaries.creating.fetch_add(1);
  // Once the handler has seen no thread creating, none starts: what it removes is all there is.
  return temporaries.ending.load() == 0;
}

bool closecreating(const sigset_t& saved) {
  const bool ending = temporaries.ending.load() != 0;
  temporaries.creating.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return ending;
}

bool opencommitting(sigset_t& saved) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signum : cleanedsignals)
    sigaddset(&held, signum);
  pthread_sigmask(SIG_BLOCK, &held, &saved);
  temporaries.committing.fetch_add(1);
  if (temporaries.ending.load() == 0) return true;
  temporaries.committing.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return false;
}

void closecommitting(const sigset_t& saved) {
  temporaries.committing.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

namespace {

int guard(const char* path, const char* group, int lockfd) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int n = 0; n < static_cast<int>(sizeof temporaries.slots / sizeof temporaries.slots[0]);
       ++n) {
    temporaryslot& slot = temporaries.slots[n];
    int expected = slotfree;
    if (!slot.state.compare_exchange_strong(expected, slotfilling)) continue;
    std::memcpy(slot.path, path, length + 1);
    slot.group[0] = '\0';
    if (group != nullptr) {
      std::memcpy(slot.group, group, tokenlength);
      slot.group[tokenlength] = '\0';
    }
    slot.lockfd = lockfd;
    slot.state.store(slotarmed);
    return n;
  }
  return -1;
}

}  // namespace

int guardtemporary(const char* path, const char* group) {
  return guard(path, group, -1);
}

int guardlockfile(const char* path, int fd) {
  return guard(path, nullptr, fd);
}

void forgettemporary(int ticket) {
  if (ticket >= 0 &&
      ticket < static_cast<int>(sizeof temporaries.slots / sizeof temporaries.slots[0]))
    temporaries.slots[ticket].state.store(slotfree);
}

}  // namespace quelmar
