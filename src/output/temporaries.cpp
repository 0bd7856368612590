// The temporaries' name pattern and locks: making a fresh one, and telling and removing those
// that runs killed (SIGKILL, power loss) left behind.
#include "output/temporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quelmar {

namespace {

const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isletter(char ch) {
  return ch != '\0' && std::strchr(letters, ch) != nullptr;
}

// Whether name ends in six letters, a dot and suffix, after at least one character and a dot;
// if so, as parsetemporary.
bool parsesuffixed(const char* name, const char* suffix, std::size_t& baselength,
                   char token[tokenlength + 1]) {
  const std::size_t length = std::strlen(name);
  const std::size_t suffixlength = std::strlen(suffix);
  if (length < 1 + 1 + tokenlength + suffixlength) return false;
  if (std::strcmp(name + length - suffixlength, suffix) != 0) return false;
  const std::size_t at = length - suffixlength - tokenlength;
  for (std::size_t k = 0; k < tokenlength; ++k)
    if (!isletter(name[at + k])) return false;
  if (name[at - 1] != '.') return false;
  baselength = at - 1;
  std::memcpy(token, name + at, tokenlength);
  token[tokenlength] = '\0';
  return true;
}

// Whether directory dirfd holds the commit record of token: that set is left to recovercommits.
bool hasrecord(int dirfd, const char* token) {
  char record[recordnamesize];
  recordnameof(token, record);
  struct stat st;
  return fstatat(dirfd, record, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes what the killed set of token left in directory dir: every temporary of the token
// that no writer holds and every old file it moved aside, then its lock file lockname (which the
// caller holds locked meanwhile, so that no other run takes it for its own).
void removedeadset(const char* dir, const char* lockname, const char* token) {
  eachentry(dir, [&](int dirfd, const char* name) {
    std::size_t baselength = 0;
    char found[tokenlength + 1];
    if (parseaside(name, baselength, found)) {
      if (std::strcmp(found, token) == 0) unlinkat(dirfd, name, 0);
      return;
    }
    if (!parsetemporary(name, baselength, found) || islockfile(name, baselength)) return;
    if (std::strcmp(found, token) != 0) return;
    int fd = -1;
    if (!held(dirfd, name, &fd) && fd >= 0) unlinkat(dirfd, name, 0);
    if (fd >= 0) close(fd);
  });
  const int dirfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  unlinkat(dirfd, lockname, 0);
  close(dirfd);
}

}  // namespace

int failure() {
  return errno != 0 ? errno : EIO;
}

bool parsetemporary(const char* name, std::size_t& baselength, char token[tokenlength + 1]) {
  return parsesuffixed(name, temporarysuffix, baselength, token);
}

bool parseaside(const char* name, std::size_t& baselength, char token[tokenlength + 1]) {
  return parsesuffixed(name, asidesuffix, baselength, token);
}

bool parserecord(const char* name, char token[tokenlength + 1]) {
  std::size_t baselength = 0;
  return parsesuffixed(name, recordsuffix, baselength, token) &&
         baselength == sizeof setlockbase - 1 && std::strncmp(name, setlockbase, baselength) == 0;
}

namespace {

void tokenname(const char* token, const char* suffix, std::size_t suffixsize,
               char name[recordnamesize]) {
  std::memcpy(name, setlockbase, sizeof setlockbase - 1);
  name[sizeof setlockbase - 1] = '.';
  std::memcpy(name + sizeof setlockbase, token, tokenlength);
  std::memcpy(name + sizeof setlockbase + tokenlength, suffix, suffixsize);
}

}  // namespace

void locknameof(const char* token, char name[recordnamesize]) {
  tokenname(token, temporarysuffix, sizeof temporarysuffix, name);
}

void recordnameof(const char* token, char name[recordnamesize]) {
  tokenname(token, recordsuffix, sizeof recordsuffix, name);
}

void randomtoken(char* letterspot, unsigned attempt) {
  unsigned char bytes[tokenlength];
#ifdef __GLIBC__
  const bool random =
      getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes);
#else
  const bool random = false;  // the clock and the process id below make the name unique enough
#endif
  if (!random) {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(getpid()) << 20) ^
                             (attempt * 2654435761ull);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      b ^= static_cast<unsigned char>(mix >> 33);
    }
  }
  for (std::size_t k = 0; k < tokenlength; ++k)
    letterspot[k] = letters[bytes[k] % (sizeof letters - 1)];
}

bool held(int dirfd, const char* name, int* lockfd) {
  const int fd = openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy;
  }
  if (lockfd != nullptr) {
    *lockfd = fd;
  } else {
    close(fd);
  }
  return false;
}

bool setalive(int dirfd, const char* token) {
  char lock[recordnamesize];
  locknameof(token, lock);
  return held(dirfd, lock);
}

void removeabandoned(const char* dir, const char* base) {
  eachentry(dir, [&](int dirfd, const char* name) {
    std::size_t baselength = 0;
    char token[tokenlength + 1];
    if (!parsetemporary(name, baselength, token)) return;
    int fd = -1;
    if (hasrecord(dirfd, token)) return;
    if (islockfile(name, baselength)) {
      if (!held(dirfd, name, &fd) && fd >= 0) removedeadset(dir, name, token);
    } else if (base != nullptr && baselength == std::strlen(base) &&
               std::strncmp(name, base, baselength) == 0) {
      if (!held(dirfd, name, &fd) && fd >= 0 && !setalive(dirfd, token)) unlinkat(dirfd, name, 0);
    }
    if (fd >= 0) close(fd);
  });
}

int createlocked(char* path, char* letterspot, mode_t mode) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    randomtoken(letterspot, attempt);
    // O_EXCL: no file or link already there is ever followed or truncated.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    int locked;
    do {
      locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat st;
    if (locked != 0 || fstat(fd, &st) != 0) {
      const int err = failure();
      close(fd);
      unlink(path);
      errno = err;
      return -1;
    }
    // Another run took the file for abandoned in the instant between creating and locking it,
    // and removed it: start again under a new name.
    if (st.st_nlink == 0) {
      close(fd);
      continue;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace quelmar
