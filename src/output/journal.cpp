// A set's commit record and the recovery of a commit that a killed run left half done: all old or
// all new, whichever step it was killed at.
//
// A set commits in four steps: (1) a record in each of its directories naming all of them, each
// whole and on disk before (2) the replaced files are moved aside (NAME.TOKEN.old) and its files
// renamed into place, then each directory synced; (3) the old files removed, (4) the records.
// So where every directory of a set still holds its record, all its new files are on disk, as a
// temporary or in place, and the next run finishes the commit; where one has lost its record
// (or never had it), either nothing was put in place yet or everything was, and removing the
// set's temporaries and old files leaves it all old or all new as it is.
#include "output/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/output.h"

namespace quelmar {

namespace {

constexpr char recordheader[] = "quelmar commit record\n";

// A record is a few lines; anything much larger is no record of this program's.
constexpr long recordlimit = 1L << 16;

std::string joined(const std::string& dir, const char* name) {
  return (dir == "/" ? "" : dir) + "/" + name;
}

int syncdirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure();
  const int err = fsync(fd) == 0 ? 0 : failure();
  close(fd);
  return err;
}

// The record read from fd, parsed into directories; false when it is not a whole record.
bool readrecord(int fd, std::vector<recordeddirectory>& directories) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > recordlimit) return false;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, &text[got], text.size() - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  const std::size_t header = sizeof recordheader - 1;
  if (text.compare(0, header, recordheader) != 0) return false;
  // Then, for each directory: its token, a space, its absolute path and a NUL.
  for (std::size_t at = header; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    if (end == std::string::npos || end < at + tokenlength + 2) return false;
    recordeddirectory d;
    std::memcpy(d.token, text.data() + at, tokenlength);
    d.token[tokenlength] = '\0';
    std::size_t baselength = 0;
    char token[tokenlength + 1];
    const std::string probe = std::string("x.") + d.token + temporarysuffix;
    if (!parsetemporary(probe.c_str(), baselength, token) || text[at + tokenlength] != ' ' ||
        text[at + tokenlength + 1] != '/')
      return false;
    d.path = text.substr(at + tokenlength + 1, end - at - tokenlength - 1);
    directories.push_back(d);
    at = end + 1;
  }
  return !directories.empty();
}

// What one directory of a killed set held and what became of it.
struct recovered {
  std::size_t placed = 0;    // new files renamed into place
  std::size_t removed = 0;   // new files removed, never put in place
  std::size_t restored = 0;  // old files put back where no new one had replaced them
};

// In directory dir: with forward, renames each of token's temporaries onto its target; then
// (either way) removes those left and the old files moved aside (an old file with no file in its
// place goes back there), then the record's temporary, the record and the set's lock file.
void settle(const std::string& dir, const char* token, bool forward, recovered& r) {
  const int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  if (forward) {
    eachentry(dir.c_str(), [&](int fd, const char* name) {
      std::size_t baselength = 0;
      char found[tokenlength + 1];
      if (!parsetemporary(name, baselength, found) || std::strcmp(found, token) != 0) return;
      const std::string base(name, baselength);
      if (islockfile(name, baselength) || base == recordtempbase) return;
      if (renameat(fd, name, fd, base.c_str()) == 0) ++r.placed;
    });
    fsync(dirfd);
  }
  eachentry(dir.c_str(), [&](int fd, const char* name) {
    std::size_t baselength = 0;
    char found[tokenlength + 1];
    if (parseaside(name, baselength, found) && std::strcmp(found, token) == 0) {
      const std::string base(name, baselength);
      struct stat st;
      if (fstatat(fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        if (renameat(fd, name, fd, base.c_str()) == 0) ++r.restored;
      } else {
        unlinkat(fd, name, 0);
      }
      return;
    }
    if (!parsetemporary(name, baselength, found) || std::strcmp(found, token) != 0) return;
    const std::string base(name, baselength);
    if (islockfile(name, baselength) || base == recordtempbase) return;
    if (unlinkat(fd, name, 0) == 0) ++r.removed;
  });
  fsync(dirfd);
  char name[recordnamesize];
  const std::string recordtemp = std::string(recordtempbase) + "." + token + temporarysuffix;
  unlinkat(dirfd, recordtemp.c_str(), 0);
  recordnameof(token, name);
  unlinkat(dirfd, name, 0);
  locknameof(token, name);
  unlinkat(dirfd, name, 0);
  close(dirfd);
}

// Whether directory path holds the record of token (a regular file, not a link).
bool holdsrecord(const std::string& path, const char* token) {
  char name[recordnamesize];
  recordnameof(token, name);
  struct stat st;
  return lstat(joined(path, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finishes or undoes the killed set whose record of token lies in dir, and tells it.
void recoverset(const char* dir, const char* token) {
  char name[recordnamesize];
  recordnameof(token, name);
  const std::string path = joined(dir, name);
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // A record its set still holds is a commit under way; one that another run is settling now
  // leaves nothing to do either.
  struct stat st;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
    close(fd);
    return;
  }
  std::vector<recordeddirectory> directories;
  const bool whole = readrecord(fd, directories);
  // This directory is settled as the record's in any case, under the name it was reached by;
  // the others only where they hold a record of their own (a record names nothing else).
  struct stat here;
  const bool herefound = stat(dir, &here) == 0;
  std::vector<recordeddirectory> others;
  bool everyrecord = whole;
  for (const recordeddirectory& d : directories) {
    struct stat there;
    if (herefound && stat(d.path.c_str(), &there) == 0 && there.st_dev == here.st_dev &&
        there.st_ino == here.st_ino && std::strcmp(d.token, token) == 0)
      continue;
    if (holdsrecord(d.path, d.token)) {
      others.push_back(d);
    } else {
      everyrecord = false;
    }
  }
  recovered r;
  for (const recordeddirectory& d : others)
    settle(d.path, d.token, everyrecord, r);
  settle(dir, token, everyrecord, r);
  close(fd);
  if (everyrecord) {
    tell(
        "a run killed while replacing its files in %s left them half replaced: the commit "
        "is finished, %zu new file%s put in place",
        dir, r.placed, r.placed == 1 ? "" : "s");
  } else if (r.removed > 0 || r.restored > 0) {
    tell(
        "a run killed while replacing its files in %s left them unreplaced: the commit is "
        "undone, %zu new file%s removed and the old ones kept",
        dir, r.removed, r.removed == 1 ? "" : "s");
  } else {
    tell(
        "a run killed while replacing its files in %s had replaced them all: the commit is "
        "finished, its old files removed",
        dir);
  }
}

}  // namespace

int writerecord(const std::string& dir, const char* token,
                const std::vector<recordeddirectory>& directories) {
  std::string text = recordheader;
  for (const recordeddirectory& d : directories) {
    text.append(d.token, tokenlength);
    text += ' ';
    text += d.path;
    text += '\0';
  }
  const std::string temp =
      joined(dir, (std::string(recordtempbase) + "." + token + temporarysuffix).c_str());
  char name[recordnamesize];
  recordnameof(token, name);
  const std::string record = joined(dir, name);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  int err = flock(fd, LOCK_EX) == 0 ? 0 : failure();
  for (std::size_t at = 0; err == 0 && at < text.size();) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? failure() : EIO;
    if (n > 0) at += static_cast<std::size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = failure();
  const bool renamed = err == 0 && rename(temp.c_str(), record.c_str()) == 0;
  if (err == 0 && !renamed) err = failure();
  if (err == 0) err = syncdirectory(dir);
  if (err != 0) {
    unlink(renamed ? record.c_str() : temp.c_str());
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

void recovercommits(const char* dir) {
  std::vector<std::string> tokens;
  eachentry(dir, [&](int, const char* name) {
    char token[tokenlength + 1];
    if (parserecord(name, token)) tokens.emplace_back(token);
  });
  for (const std::string& token : tokens)
    recoverset(dir, token.c_str());
}

}  // namespace quelmar
