// One output file: a fresh locked temporary beside the target, every write's errno kept, and
// the rename that replaces the target only once the whole file is safely written.
#include "output/outputfile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "output/background.h"
#include "output/journal.h"
#include "output/output.h"
#include "output/temporaries.h"

namespace quelmar {

namespace {

// The file behind every output stream (fopencookie): passes writes through to the descriptor
// (a large file's to its background writer), keeping the errno of the first that fails, so
// that the error told is the write's own (ENOSPC, EFBIG), whatever the stream's later calls
// leave in errno. A planted fault refuses the bytes past its limit with its errno, or raises
// its signal there.
ssize_t writethrough(void* cookie, const char* buf, size_t size) {
  outputfile::faultplan& f = *static_cast<outputfile::faultplan*>(cookie);
  if (writesbehind(f)) {
    if (writebehind(f, buf, size)) return static_cast<ssize_t>(size);
    if (f.err == 0) f.err = errno;
    return -1;
  }
  size_t allowed = size;
  const bool planned = f.plan.limit >= 0;
  if (planned && f.written + static_cast<long>(size) > f.plan.limit)
    allowed = static_cast<size_t>(f.plan.limit - f.written);
  int err = 0;
  const size_t done = writeall(f, buf, allowed, err);
  if (err == 0) syncslices(f);
  if (err == 0 && done < size) {
    if (f.plan.raised != 0) raise(f.plan.raised);
    err = f.plan.errnum != 0 ? f.plan.errnum : EIO;
  }
  if (err != 0) {
    if (f.err == 0) f.err = err;
    errno = err;
    // A short count marks the stream as failed.
    return done > 0 ? static_cast<ssize_t>(done) : -1;
  }
  return static_cast<ssize_t>(done);
}

int closethrough(void* cookie) {
  outputfile::faultplan& f = *static_cast<outputfile::faultplan*>(cookie);
  endwrites(f);  // ended before the stream closes (closeoutput, abandonoutput): never left
  return close(f.fd);
}

// Gives the replacement the owner and group of the file it replaces, as far as this user may
// (root may give both, others at most a group of their own), so that a file that root rewrote
// stays its owner's to rewrite. Where it may not, the file stays this user's, as any file it
// creates. Done before the mode is set, since a change of owner may clear mode bits.
void keepowner(int fd, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
  const int keptgroup = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  static_cast<void>(keptgroup);
}

// Writes the temporary's name for target into f.temp, with XXXXXX or token where its six
// letters go; returns where they start, or nullptr when the name is too long.
char* nametemporary(outputfile& f, const char* target, const char* token) {
  const std::size_t length = std::strlen(target);
  if (length == 0 || length + 1 + tokenlength + sizeof temporarysuffix > sizeof f.temp)
    return nullptr;
  std::memcpy(f.target, target, length + 1);
  std::memcpy(f.temp, target, length);
  f.temp[length] = '.';
  char* letterspot = f.temp + length + 1;
  if (token != nullptr) {
    std::memcpy(letterspot, token, tokenlength);
  } else {
    std::memset(letterspot, 'X', tokenlength);
  }
  std::memcpy(letterspot + tokenlength, temporarysuffix, sizeof temporarysuffix);
  return letterspot;
}

// The directory of path, written into dir.
void directoryof(const char* path, char (&dir)[PATH_MAX]) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(dir, ".");
    return;
  }
  const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
  std::memcpy(dir, path, length);
  dir[length] = '\0';
}

}  // namespace

namespace {

// A file that is there already keeps its permission bits, and one that this user may not write
// is left alone, as opening it for writing would refuse (and, for root, allow) it. 0, or why
// target cannot be replaced.
int checkreplaced(outputfile& f, const char* target) {
  errno = 0;
  struct stat old;
  if (stat(target, &old) == 0) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    f.replacing = S_ISREG(old.st_mode);
    if (f.replacing) f.old = old;
  }
#ifdef __EMSCRIPTEN__
  // The WebAssembly edition's faccessat knows no AT_EACCESS; its real and effective ids agree.
  if (f.replacing && access(target, W_OK) != 0) return failure();
#else
  if (f.replacing && faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) return failure();
#endif
  return 0;
}

// The temporary of a file written alone, created locked under a name of its own after what
// killed runs left beside target is settled. Its descriptor in fd, or -1 with the errno returned.
int createalone(outputfile& f, const char* target, char* letterspot, mode_t mode, int& fd) {
  char dir[PATH_MAX];
  directoryof(target, dir);
  const char* slash = std::strrchr(target, '/');
  recovercommits(dir);
  removeabandoned(dir, slash != nullptr ? slash + 1 : target);
  sigset_t saved;
  errno = EINTR;
  fd = opencreating(saved) ? createlocked(f.temp, letterspot, mode) : -1;
  const int err = fd < 0 ? failure() : 0;
  if (fd >= 0) f.ticket = guardtemporary(f.temp);
  if (closecreating(saved) && fd >= 0) {
    // A terminating signal is being handled: this temporary goes too.
    unlink(f.temp);
    close(fd);
    forgettemporary(f.ticket);
    fd = -1;
    return EINTR;
  }
  return err;
}

// The temporary of a file of a set: its token is the set's, whose directory the signal handler
// clears, and the set's lock stands for it once closed. As createalone.
int createinset(outputfile& f, mode_t mode, int& fd) {
  sigset_t saved;
  errno = EINTR;
  fd = opencreating(saved)
           ? open(f.temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)
           : -1;
  int err = fd < 0 ? failure() : 0;
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = failure();
    close(fd);
    unlink(f.temp);
    fd = -1;
  }
  if (closecreating(saved) && fd >= 0) {
    unlink(f.temp);
    close(fd);
    fd = -1;
    return EINTR;
  }
  return err;
}

// The stream over the temporary's descriptor fd, through which planted faults act; 0, or the
// errno with the temporary removed.
int openstream(outputfile& f, int fd, const writefault& fault) {
  // The lock lives as long as one descriptor of the file is open; this one stays open until the
  // temporary has been renamed or removed, after the stream has closed its own.
#ifdef __EMSCRIPTEN__
  // The WebAssembly edition's node file system makes dup() open the path again with the first
  // open's flags, which O_EXCL then refuses: it opens the temporary a second time instead.
  f.lockfd = open(f.temp, O_WRONLY | O_CLOEXEC);
#else
  f.lockfd = dup(fd);
#endif
  if (f.lockfd >= 0) {
    f.faulty = {fd, 0, fault, 0, 0, nullptr, nullptr, false};
    const cookie_io_functions_t io = {nullptr, writethrough, nullptr, closethrough};
    errno = 0;
    f.fp = fopencookie(&f.faulty, "w", io);
  }
  if (f.fp == nullptr) {
    const int err = failure();
    close(fd);
    unlink(f.temp);
    releaseoutput(f);
    return err;
  }
  return 0;
}

}  // namespace

int beginoutput(outputfile& f, const char* target, const char* token, const writefault& fault) {
  f = outputfile{};
  char* letterspot = nametemporary(f, target, token);
  if (letterspot == nullptr) return ENAMETOOLONG;
  int err = checkreplaced(f, target);
  if (err != 0) return err;
  // A replacement is written private and gets the old owner and bits once it is complete, so
  // that a temporary a killed run leaves behind can always be opened and cleared away by its
  // owner; a new file gets the bits that creating it would give.
  const mode_t mode = f.replacing ? 0600 : 0666;
  int fd = -1;
  err = token == nullptr ? createalone(f, target, letterspot, mode, fd) : createinset(f, mode, fd);
  if (fd < 0) return err;
  return openstream(f, fd, fault);
}

int closeoutput(outputfile& f, int err, bool sync) {
  if (f.fp != nullptr) {
    errno = 0;
    const bool flushed = std::fflush(f.fp) == 0 && std::ferror(f.fp) == 0;
    const int behind = endwrites(f.faulty);
    if (err == 0 && !flushed) err = f.faulty.err != 0 ? f.faulty.err : failure();
    if (err == 0 && behind != 0) err = behind;
    const int background = endsyncs(f.faulty);
    if (err == 0 && background != 0) err = background;
    // The data must be on disk before the rename makes it the target.
    errno = 0;
    if (err == 0 && sync && fsync(f.lockfd) != 0) err = failure();
    errno = 0;
    if (std::fclose(f.fp) != 0 && err == 0) err = f.faulty.err != 0 ? f.faulty.err : failure();
    f.fp = nullptr;
  }
  if (err == 0 && f.replacing) keepowner(f.lockfd, f.old);
  errno = 0;
  if (err == 0 && f.replacing && fchmod(f.lockfd, f.old.st_mode & 0777) != 0) err = failure();
  return err;
}

void releaseoutput(outputfile& f) {
  if (f.lockfd >= 0) close(f.lockfd);
  f.lockfd = -1;
  forgettemporary(f.ticket);
  f.ticket = -1;
}

int openoutput(outputfile& f, const char* target, const writefault& fault) {
  return beginoutput(f, target, nullptr, fault);
}

int commitoutput(outputfile& f) {
  int err = closeoutput(f, 0, true);
  errno = 0;
  if (err == 0 && std::rename(f.temp, f.target) != 0) err = failure();
  if (err != 0) unlink(f.temp);
  releaseoutput(f);
  return err;
}

void abandonoutput(outputfile& f) {
  // What the stream holds is dropped unwritten, and nothing more is written behind.
  if (f.fp != nullptr) __fpurge(f.fp);
  endwrites(f.faulty);
  endsyncs(f.faulty);
  if (f.fp != nullptr) std::fclose(f.fp);
  f.fp = nullptr;
  // Only a temporary this writer created and still holds is removed.
  if (f.lockfd >= 0) unlink(f.temp);
  releaseoutput(f);
}

}  // namespace quelmar
