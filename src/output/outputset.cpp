// A set of output files put in place together: its targets held against other runs, one token
// and one lock file per directory for all of them, one sync per file system for the files closed
// early, then the one commit that replaces all or none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/journal.h"
#include "output/output.h"
#include "output/outputfile.h"
#include "output/temporaries.h"
#include "output/writerlocks.h"

namespace quelmar {

// A directory the set writes into: its token and the lock file that stands for every
// temporary of the set there.
struct outputset::directory {
  std::string path;
  char token[tokenlength + 1];
  std::string lockpath;
  int lockfd;
  int ticket;          // the signal handler's record of the directory's temporaries
  int recordfd = -1;   // the commit record, while the set puts its files in place
  std::string record;  // its path
};

// A file of the set: open (file holds it) or written and closed, waiting for commit.
struct outputset::entry {
  std::string target;
  std::string temp;  // empty once removed or renamed
  std::unique_ptr<outputfile> file;
  struct freed {  // the buffer is the C library's memory, as the stream's own would be
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, freed> buffer;  // the stream's buffer, for a file written a piece at a time
  dev_t device = 0;                     // the file system of a file closed early
  std::string aside;  // where the commit moved the file it replaces (NAME.TOKEN.old)
  bool placed = false;
};

namespace {

// The buffer of a stream that open hands out (a table's models, a batch's JSON), which takes
// many writes of rows: every flush is one write of this size. On this machine's ext4 the
// kernel's cost of filling the page cache falls by half or more from the C library's 8 KB
// writes to 64 KB (1.3 GB of JSON lines: 1.3-1.9 s of system time at 8 KB, 0.5-1.0 s at 64 KB);
// larger writes did not pay (at 1 MB it rose to 3.5-4.5 s, the kernel allocating and clearing
// large folios). A file written at once (writefile: a report) keeps the library's buffer.
constexpr std::size_t streambuffersize = 64 * 1024;

std::string reason(const std::string& target, int err) {
  return target + ": " + std::strerror(err != 0 ? err : EIO);
}

std::string directoryof(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameof(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int syncdirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure();
  const int err = fsync(fd) == 0 ? 0 : failure();
  close(fd);
  return err;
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

outputset::outputset(const writefault& fault, bool wait)
    : fault_(fault), wait_(wait), targets_(new heldtargets()) {}

outputset::~outputset() {
  abandon();
}

outputset::directory* outputset::directoryfor(const std::string& path, int& err) {
  for (const std::unique_ptr<directory>& d : directories_)
    if (d->path == path) return d.get();
  recovercommits(path.c_str());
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

int outputset::start(const std::string& target, bool streamed, std::FILE*& fp, std::size_t& index) {
  char token[tokenlength + 1];
  entry* e = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    int err = locktarget(*targets_, directoryof(target), nameof(target), wait_, target);
    if (err == EBUSY && !wait_) busy_ = true;
    if (err != 0) return err;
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
  if (streamed) {
    // The buffer outlives the stream: the entry stays until the set ends.
    e->buffer.reset(static_cast<char*>(std::malloc(streambuffersize)));
    if (e->buffer != nullptr) std::setvbuf(fp, e->buffer.get(), _IOFBF, streambuffersize);
  }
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
  const int err = start(target, true, fp, index);
  if (err != 0) {
    error = busy_ && err == EBUSY ? target + ": another run is writing it (--no-wait)"
                                  : reason(target, err);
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
  if (ok) ok = putinplace(error);
  abandonheld();
  return ok;
}

bool outputset::stopsat(int& step) {
  if (fault_.commitstep != step++) return false;
  if (fault_.raised != 0) {
    raise(fault_.raised);
    return false;
  }
  stopped_ = true;
  return true;
}

// The commit (journal.cpp tells its steps and what the next run makes of each): the records,
// the old files moved aside, so that no rename waits for the kernel to drop a replaced file, the
// files renamed, the directories synced, all with the terminating signals held off; then the old
// files and the records removed. A failure puts back what was moved.
// A commit in progress: the files it puts in place, the directories they lie in with their
// records, the step reached (for the planted stop) and the first failure.
struct outputset::commitstate {
  std::vector<entry*> files;
  std::vector<directory*> dirs;
  std::vector<recordeddirectory> named;
  int step = 0;
  int err = 0;
  std::string failed;  // the path the failure was met at
};

// The directories the files lie in, each named in the records by its real path; false, with the
// reason in error, when one cannot be resolved.
bool outputset::recorddirectories(commitstate& c, std::string& error) {
  for (const std::unique_ptr<directory>& d : directories_) {
    bool used = false;
    for (const entry* e : c.files)
      used = used || directoryof(e->target) == d->path;
    if (!used) continue;
    char* real = realpath(d->path.c_str(), nullptr);
    if (real == nullptr) {
      error = reason(d->path, failure());
      return false;
    }
    recordeddirectory r;
    std::memcpy(r.token, d->token, sizeof r.token);
    r.path = real;
    std::free(real);
    c.named.push_back(r);
    c.dirs.push_back(d.get());
  }
  return true;
}

// Step 1: the commit record in each directory, on disk before any file moves.
void outputset::writerecords(commitstate& c) {
  for (directory* d : c.dirs) {
    if (stopsat(c.step)) break;
    d->recordfd = writerecord(d->path, d->token, c.named);
    if (d->recordfd < 0) {
      c.err = failure();
      c.failed = d->path;
      break;
    }
    char name[recordnamesize];
    recordnameof(d->token, name);
    d->record = (d->path == "/" ? "" : d->path) + "/" + name;
  }
}

// Step 2a: each file the set replaces moved aside, so that no rename waits on its pages.
void outputset::moveaside(commitstate& c) {
  for (entry* e : c.files) {
    if (c.err != 0 || stopped_ || stopsat(c.step)) break;
    const std::string aside =
        e->temp.substr(0, e->temp.size() - (sizeof temporarysuffix - 1)) + asidesuffix;
    if (std::rename(e->target.c_str(), aside.c_str()) == 0) {
      e->aside = aside;
    } else if (errno != ENOENT) {
      c.err = failure();
      c.failed = e->target;
    }
  }
}

// Step 2b: each new file renamed onto its target.
void outputset::renameinto(commitstate& c) {
  for (entry* e : c.files) {
    if (c.err != 0 || stopped_ || stopsat(c.step)) break;
    if (std::rename(e->temp.c_str(), e->target.c_str()) != 0) {
      c.err = failure();
      c.failed = e->target;
      break;
    }
    e->placed = true;
  }
}

// Step 2c: each directory synced, so that the renames are on disk.
void outputset::syncdirectories(commitstate& c) {
  for (directory* d : c.dirs) {
    if (c.err != 0 || stopped_ || stopsat(c.step)) break;
    c.err = syncdirectory(d->path);
    if (c.err != 0) c.failed = d->path;
  }
}

// After a failure in step 2: back as it was, each new file to its temporary, each old one to its
// place; where that fails, the records stay for the next run, which finishes the commit.
void outputset::putback(commitstate& c) {
  for (entry* e : c.files) {
    if (e->placed && std::rename(e->target.c_str(), e->temp.c_str()) == 0) e->placed = false;
    if (!e->placed && !e->aside.empty() && std::rename(e->aside.c_str(), e->target.c_str()) == 0)
      e->aside.clear();
    if (e->placed || !e->aside.empty()) stopped_ = true;
  }
}

// Step 3: the old files removed.
void outputset::removeaside(commitstate& c) {
  for (entry* e : c.files) {
    e->temp.clear();
    if (e->aside.empty() || stopped_ || stopsat(c.step)) continue;
    unlink(e->aside.c_str());
    e->aside.clear();
  }
}

// Step 4: the records removed: the commit is over.
void outputset::removerecords(commitstate& c) {
  for (directory* d : c.dirs) {
    if (stopped_ || d->recordfd < 0 || stopsat(c.step)) continue;
    unlink(d->record.c_str());
    close(d->recordfd);
    d->recordfd = -1;
  }
}

bool outputset::putinplace(std::string& error) {
  commitstate c;
  for (const std::unique_ptr<entry>& e : files_)
    if (!e->temp.empty()) c.files.push_back(e.get());
  if (c.files.empty()) return true;
  if (!recorddirectories(c, error)) return false;
  sigset_t saved;
  if (!opencommitting(saved)) {
    error = reason(c.files[0]->target, EINTR);
    return false;
  }
  writerecords(c);
  moveaside(c);
  renameinto(c);
  syncdirectories(c);
  if (c.err != 0) putback(c);
  closecommitting(saved);
  if (stopped_) {
    error = c.err != 0 ? reason(c.failed, c.err)
                       : "the commit stopped at step " + std::to_string(fault_.commitstep);
    return false;
  }
  if (c.err == 0) removeaside(c);
  removerecords(c);
  if (stopped_) {
    error = "the commit stopped at step " + std::to_string(fault_.commitstep);
    return false;
  }
  if (c.err != 0) error = reason(c.failed, c.err);
  return c.err == 0;
}

void outputset::abandon() {
  std::lock_guard<std::mutex> hold(lock_);
  abandonheld();
}

void outputset::abandonheld() {
  if (stopped_) {
    // As a killed run leaves it: every descriptor closed, every lock let go, nothing removed.
    for (const std::unique_ptr<entry>& e : files_)
      if (e->file != nullptr) releaseoutput(*e->file);
    files_.clear();
    for (const std::unique_ptr<directory>& d : directories_) {
      if (d->recordfd >= 0) close(d->recordfd);
      close(d->lockfd);
      forgettemporary(d->ticket);
    }
    directories_.clear();
    unlocktargets(*targets_, false);
    return;
  }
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
    if (d->recordfd >= 0) {
      unlink(d->record.c_str());
      close(d->recordfd);
    }
    unlink(d->lockpath.c_str());
    close(d->lockfd);
    forgettemporary(d->ticket);
  }
  directories_.clear();
  unlocktargets(*targets_, true);
}

}  // namespace quelmar
