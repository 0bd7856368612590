// One writer at a time for each target: a byte of the directory's lock file for each name, taken
// in one order, waited for or refused.
#include "output/writerlocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "output/output.h"
#include "output/temporaries.h"

namespace quelmar {

namespace {

#ifndef __EMSCRIPTEN__

constexpr char lockfilename[] = ".quelmar.lock";

// Names locked one by one in a directory; past these, the set holds the whole directory.
constexpr std::size_t namedlocks = 16;

// The byte of a name: its 64-bit FNV-1a hash, kept positive and above 0 (where the whole file's
// lock starts, so that it comes first in the order).
off_t nameoffset(const std::string& name) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char ch : name) {
    h ^= static_cast<unsigned char>(ch);
    h *= 1099511628211ull;
  }
  return static_cast<off_t>((h >> 2) | 1);
}

// Locks length bytes from start of fd (0: to the end and beyond); 0, EBUSY, or an errno.
int setlock(int fd, off_t start, off_t length, bool wait) {
  struct flock l;
  std::memset(&l, 0, sizeof l);
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = length;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? EBUSY : failure();
  }
}

// Whether fd is still the file at path: a run that found the lock file free removes it.
bool stillthere(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && open.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void closelockfile(heldtargets::directory& d) {
  if (d.fd < 0) return;
  forgettemporary(d.ticket);
  d.ticket = -1;
  close(d.fd);
  d.fd = -1;
}

// Locks length bytes from start in d's lock file, opening it first where it is not open (and
// then again while a run that found it free removes it meanwhile); 0, EBUSY, or an errno. An
// unopened lock file is left closed when its lock fails.
int lockin(heldtargets::directory& d, off_t start, off_t length, bool wait) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const bool opened = d.fd < 0;
    if (opened) {
      d.fd = open(d.lockpath.c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
      struct stat st;
      if (d.fd >= 0 && (fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(d.fd);
        d.fd = -1;
        errno = EEXIST;
      }
      // Another user's lock file, which this one may not lock: the directory goes unheld.
      if (d.fd < 0 && errno == EACCES) {
        d.whole = true;
        return 0;
      }
      if (d.fd < 0) return failure();
    }
    const int err = setlock(d.fd, start, length, wait);
    if (err == 0 && (!opened || stillthere(d.fd, d.lockpath))) {
      if (opened) d.ticket = guardlockfile(d.lockpath.c_str(), d.fd);
      return 0;
    }
    if (opened) closelockfile(d);
    if (err != 0) return err;
  }
  return EBUSY;
}

// Takes every lock d stands for, in order, waiting for each.
int lockall(heldtargets::directory& d) {
  if (d.whole) return lockin(d, 0, 0, true);
  for (const off_t at : d.names) {
    const int err = lockin(d, at, 1, true);
    if (err != 0) return err;
  }
  return 0;
}

#endif

}  // namespace

int locktarget(heldtargets& hold, const std::string& dir, const std::string& name, bool wait,
               const std::string& target) {
#ifndef __EMSCRIPTEN__
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return failure();
  std::vector<heldtargets::directory>& dirs = hold.directories;
  auto d = std::find_if(dirs.begin(), dirs.end(), [&](const heldtargets::directory& x) {
    return x.device == st.st_dev && x.inode == st.st_ino;
  });
  if (d == dirs.end()) {
    heldtargets::directory fresh;
    fresh.device = st.st_dev;
    fresh.inode = st.st_ino;
    fresh.lockpath = (dir == "/" ? "" : dir) + "/" + lockfilename;
    dirs.push_back(fresh);
    d = dirs.end() - 1;
  }
  if (d->whole) return 0;
  const off_t at = nameoffset(name);
  const auto place = std::lower_bound(d->names.begin(), d->names.end(), at);
  if (place != d->names.end() && *place == at) return 0;
  const bool whole = d->names.size() >= namedlocks;
  int err = lockin(*d, whole ? 0 : at, whole ? 0 : 1, false);
  if (err == 0 && whole) {
    d->whole = true;
    d->names.clear();
  }
  if (err == 0 && !whole) d->names.insert(place, at);
  if (err != EBUSY) return err;
  if (!wait) {
    if (d->names.empty() && !d->whole) {
      closelockfile(*d);
      dirs.erase(d);
    }
    return EBUSY;
  }
  if (isatty(STDERR_FILENO) != 0)
    tell("waiting for another run that writes %s to end", target.c_str());
  // Every lock let go and taken again in the one order: no run ever waits while holding a lock
  // that comes after the one it waits for.
  if (whole) {
    d->whole = true;
    d->names.clear();
  } else {
    d->names.insert(place, at);
  }
  for (heldtargets::directory& x : dirs)
    closelockfile(x);
  std::sort(dirs.begin(), dirs.end(),
            [](const heldtargets::directory& a, const heldtargets::directory& b) {
              return a.device != b.device ? a.device < b.device : a.inode < b.inode;
            });
  for (heldtargets::directory& x : dirs) {
    err = lockall(x);
    if (err != 0) return err;
  }
  return 0;
#else
  // The WebAssembly edition runs one engine in its own file system: there is no other writer.
  static_cast<void>(hold);
  static_cast<void>(dir);
  static_cast<void>(name);
  static_cast<void>(wait);
  static_cast<void>(target);
  return 0;
#endif
}

void unlocktargets(heldtargets& hold, bool tidy) {
#ifndef __EMSCRIPTEN__
  for (heldtargets::directory& d : hold.directories) {
    if (d.fd < 0) continue;
    // The whole file, where no other run holds any of it: then no one else is using it.
    if (tidy && setlock(d.fd, 0, 0, false) == 0 && stillthere(d.fd, d.lockpath))
      unlink(d.lockpath.c_str());
    closelockfile(d);
  }
#else
  static_cast<void>(tidy);
#endif
  hold.directories.clear();
}

}  // namespace quelmar
