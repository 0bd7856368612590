// A set of output files put in place together: one token and one lock file per directory for
// all of them, one sync per file system for the files closed early, then the renames.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/output.h"
#include "output/outputfile.h"
#include "output/temporaries.h"

namespace quelmar {

// A directory the set writes into: its token and the lock file that stands for every
// temporary of the set there.
struct outputset::directory {
  std::string path;
  char token[tokenlength + 1];
  std::string lockpath;
  int lockfd;
  int ticket;  // the signal handler's record of the directory's temporaries
};

// A file of the set: open (file holds it) or written and closed, waiting for commit.
struct outputset::entry {
  std::string target;
  std::string temp;  // empty once removed or renamed
  std::unique_ptr<outputfile> file;
  dev_t device = 0;  // the file system of a file closed early
};

namespace {

std::string reason(const std::string& target, int err) {
  return target + ": " + std::strerror(err != 0 ? err : EIO);
}

std::string directoryof(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int makedirectory(const std::string& dir) {
  // The directories above it first, as mkdir -p makes them.
  const std::size_t slash = dir.find_last_not_of('/') == std::string::npos
                                ? std::string::npos
                                : dir.rfind('/', dir.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0) {
    struct stat parent;
    const std::string up = dir.substr(0, slash);
    if (stat(up.c_str(), &parent) != 0) {
      const int err = makedirectory(up);
      if (err != 0) return err;
    }
  }
  if (mkdir(dir.c_str(), 0777) == 0) return 0;
  const int err = errno;
  struct stat st;
  if (err == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return err == EEXIST ? ENOTDIR : err;
}

outputset::outputset(const writefault& fault) : fault_(fault) {}

outputset::~outputset() {
  abandon();
}

outputset::directory* outputset::directoryfor(const std::string& path, int& err) {
  for (const std::unique_ptr<directory>& d : directories_)
    if (d->path == path) return d.get();
  removeabandoned(path.c_str(), nullptr);
  std::unique_ptr<directory> d(new directory());
  d->path = path;
  std::string lockpath = path + "/" + setlockbase + ".XXXXXX" + temporarysuffix;
  char* letterspot = &lockpath[path.size() + 1 + sizeof setlockbase];
  sigset_t saved;
  errno = EINTR;
  d->lockfd = opencreating(saved) ? createlocked(&lockpath[0], letterspot, 0600) : -1;
  err = d->lockfd < 0 ? failure() : 0;
  if (d->lockfd >= 0) {
    std::memcpy(d->token, letterspot, tokenlength);
    d->token[tokenlength] = '\0';
    d->ticket = guardtemporary(path.c_str(), d->token);
  }
  if (closecreating(saved) && d->lockfd >= 0) {
    unlink(lockpath.c_str());
    close(d->lockfd);
    forgettemporary(d->ticket);
    err = EINTR;
    return nullptr;
  }
  if (d->lockfd < 0) return nullptr;
  d->lockpath = lockpath;
  directories_.push_back(std::move(d));
  return directories_.back().get();
}

int outputset::start(const std::string& target, std::FILE*& fp, std::size_t& index) {
  char token[tokenlength + 1];
  entry* e = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    int err = 0;
    const directory* d = directoryfor(directoryof(target), err);
    if (d == nullptr) return err;
    std::memcpy(token, d->token, sizeof token);
    files_.emplace_back(new entry());
    index = files_.size() - 1;
    e = files_.back().get();
    e->target = target;
    e->file.reset(new outputfile());
  }
  const int err = beginoutput(*e->file, target.c_str(), token, fault_);
  if (err != 0) {
    e->file.reset();
    return err;
  }
  e->temp = e->file->temp;
  fp = e->file->fp;
  return 0;
}

int outputset::finish(std::size_t index, int err) {
  entry* e = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    e = files_[index].get();
  }
  if (e->file == nullptr) return err;
  err = closeoutput(*e->file, err, false);
  struct stat st;
  if (err == 0 && fstat(e->file->lockfd, &st) != 0) err = failure();
  if (err == 0) e->device = st.st_dev;
  if (err != 0) {
    unlink(e->temp.c_str());
    e->temp.clear();
  }
  releaseoutput(*e->file);
  e->file.reset();
  return err;
}

std::FILE* outputset::open(const std::string& target, std::string& error) {
  std::FILE* fp = nullptr;
  std::size_t index = 0;
  const int err = start(target, fp, index);
  if (err != 0) {
    error = reason(target, err);
    return nullptr;
  }
  return fp;
}

bool outputset::commit(std::string& error) {
  std::lock_guard<std::mutex> hold(lock_);
  bool ok = true;
  // The files still open are flushed, synced and closed each; a write that failed on the way
  // is told by its own errno.
  for (const std::unique_ptr<entry>& e : files_) {
    if (e->file == nullptr) continue;
    const int err = closeoutput(*e->file, 0, true);
    if (err != 0 && ok) {
      error = reason(e->target, err);
      ok = false;
    }
  }
  // Those closed early must be on disk before any rename makes them targets: one syncfs for
  // each file system they are on, instead of an fsync for each file.
  std::vector<dev_t> synced;
  for (const std::unique_ptr<entry>& e : files_) {
    if (!ok) break;
    // A file whose writing failed was told to its writer and is no longer there.
    if (e->file != nullptr || e->temp.empty()) continue;
    bool seen = false;
    for (const dev_t d : synced)
      seen = seen || d == e->device;
    if (seen) continue;
    const int fd = ::open(directoryof(e->temp).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef __EMSCRIPTEN__
    // The WebAssembly edition's file systems live in memory and have no syncfs: an fsync of the
    // directory stands in (it syncs nothing there either).
    if (fd < 0 || fsync(fd) != 0) {
#else
    if (fd < 0 || syncfs(fd) != 0) {
#endif
      error = reason(e->target, failure());
      ok = false;
    }
    if (fd >= 0) close(fd);
    synced.push_back(e->device);
  }
  for (const std::unique_ptr<entry>& e : files_) {
    if (!ok) break;
    if (e->temp.empty()) continue;
    if (std::rename(e->temp.c_str(), e->target.c_str()) != 0) {
      error = reason(e->target, failure());
      ok = false;
      break;
    }
    e->temp.clear();
  }
  abandonheld();
  return ok;
}

void outputset::abandon() {
  std::lock_guard<std::mutex> hold(lock_);
  abandonheld();
}

void outputset::abandonheld() {
  for (const std::unique_ptr<entry>& e : files_) {
    if (e->file != nullptr) {
      if (e->temp.empty()) releaseoutput(*e->file);
      if (!e->temp.empty()) abandonoutput(*e->file);
    } else if (!e->temp.empty()) {
      unlink(e->temp.c_str());
    }
  }
  files_.clear();
  // The lock files last: until they go, what the set left is recognisably its own.
  for (const std::unique_ptr<directory>& d : directories_) {
    unlink(d->lockpath.c_str());
    close(d->lockfd);
    forgettemporary(d->ticket);
  }
  directories_.clear();
}

}  // namespace quelmar
