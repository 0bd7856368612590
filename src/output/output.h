// The one file layer of every output (the report, -o, --report-dir, --json, --csv, the page's
// files): each file is written to a temporary NAME.XXXXXX.tmp beside its target, locked by its
// writer, and replaces the target only once it is complete and on disk, keeping the mode (and
// owner and group where allowed) of the file it replaces; a set of files replaces its targets
// all at once, one writer at a time. Other folders call only this header.
#pragma once

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quelmar {

// A fault planted in the file layer by tests (the program never plants one): once limit bytes
// have reached a temporary file, its writes fail with errno errnum (the bytes before that are
// written, the rest refused), or, when raised is a signal number, the process sends itself
// that signal there instead, as if it had arrived in the middle of the file. A negative limit
// plants none. An output set's commit stops before its step commitstep (counted from 0: each
// record, each old file moved aside, each file renamed, each directory synced, each old file
// and record removed): it sends itself the signal raised there, or without one returns false
// leaving everything as a run killed at that step would (its locks let go, nothing removed).
struct writefault {
  long limit;
  int errnum;
  int raised = 0;
  int commitstep = -1;
};
constexpr writefault nofault = {-1, 0};

// Ignores SIGXFSZ and SIGPIPE, so that writing past a file-size limit or into a closed pipe
// fails with EFBIG or EPIPE instead of ending the process; and makes SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove every temporary being written, then end the process as the signal itself
// would. A signal that was ignored when the program started stays ignored. Called once, by the
// program's entry point, before any file is written.
void handlesignals();

// The threads that sync a large output file's data to disk and make its writes while the rest
// is being written.
struct backgroundsync;
struct backgroundwrite;

// One output file being written: open with openoutput, write through fp, then commitoutput or
// abandonoutput. Keeps no heap memory of its own, but for a file that grows past a slice of
// writing its background sync and writer (ended by the commit or the abandon); it may live on
// the stack.
struct outputfile {
  std::FILE* fp = nullptr;  // the stream onto the temporary; nullptr once closed
  int lockfd = -1;          // holds the writer's lock until the temporary is renamed or removed
  int ticket = -1;          // the signal handler's record of the temporary
  bool replacing = false;   // a regular file is there already
  struct stat old = {};     // that file's owner, group and mode
  char temp[PATH_MAX] = {};
  char target[PATH_MAX] = {};
  struct faultplan {  // the stream's file: its descriptor and what was written
    int fd;
    long written;
    writefault plan;
    int err;                  // errno of the first write that failed, 0 while all succeeded
    long flushed;             // the bytes handed to the background sync so far
    backgroundsync* syncer;   // a large file's background sync, started with its first slice
    backgroundwrite* writer;  // a large file's writer, started with its first write past it
    bool closing;             // the writer was ended: every write is made here again
  } faulty = {};
};

// Starts writing target (a path): refuses a target that this user may not write (EACCES) or
// that is a directory, finishes or undoes the commits that killed runs left in its directory,
// removes the temporaries of target's name that killed runs left beside it (those no writer
// holds), and creates the temporary, exclusively and locked; a new file is
// created with 0666 less the umask, a replacement privately until it is complete. Returns 0 with
// f.fp open, or the errno of the failure (never 0 then) with nothing created.
int openoutput(outputfile& f, const char* target, const writefault& fault = nofault);

// Completes f: flushes the stream (the errno of a failed write, flush, sync or close is kept),
// syncs the file to disk, gives it the replaced file's owner, group and mode, and renames it
// onto the target. Returns 0, or the errno of the failure, the target then untouched and the
// temporary removed.
int commitoutput(outputfile& f);

// Removes f's temporary, leaving the target as it was.
void abandonoutput(outputfile& f);

// Creates directory dir, and those above it, unless it exists. Returns 0 or the errno.
int makedirectory(const std::string& dir);

// Where a path leads: the file's device and inode where it exists (links followed), and the
// path made absolute and normalised (its directory resolved where that exists, else '.', '..'
// and repeated slashes taken out by their names alone).
struct fileplace {
  bool exists;
  dev_t device;
  ino_t inode;
  std::string path;
};
fileplace placeof(const std::string& path);

// Whether two places are one file: the same device and inode, or the same normalised path.
bool sameplace(const fileplace& a, const fileplace& b);

struct heldtargets;

// Files written in full and then put in place together, any number of them: all temporaries of
// the set in one directory carry one six-letter token, and a lock file of the set,
// DIR/.quelmar.TOKEN.tmp, stands for all of them until the set ends, so that the next run
// removes what a killed set left however many files it had. Nothing replaces a target before
// commit, and commit replaces all or none, whatever signal or crash comes (docs/outputs.md);
// a failure replaces nothing and removes every temporary; the destructor abandons what was not
// committed. Each target is held from its open to the set's end, so that two runs never write
// one file at once: with wait, a set waits for another run that holds one of its targets;
// without, that open fails and busy() tells why. Before writing in a directory the set finishes
// or undoes a commit that a killed run left there. open and writefile may be called from
// several threads at once.
class outputset {
 public:
  explicit outputset(const writefault& fault = nofault, bool wait = true);
  outputset(const outputset&) = delete;
  outputset& operator=(const outputset&) = delete;
  ~outputset();

  // Opens a temporary for target; returns its stream (owned by the set until commit), or
  // nullptr with the reason in error ("TARGET: reason").
  std::FILE* open(const std::string& target, std::string& error);

  // Writes the whole file for target at once through write (which returns 0 or an errno), and
  // closes it; it is renamed onto target at commit. Returns 0 or the errno of the failure.
  template <class Writer>
  int writefile(const std::string& target, Writer write) {
    std::FILE* fp = nullptr;
    std::size_t index = 0;
    const int err = start(target, false, fp, index);
    if (err != 0) return err;
    return finish(index, write(fp));
  }

  // Closes every stream, syncs every file to disk and puts every file in place as one commit.
  // False with error ("TARGET: reason") when anything failed, every target then as it was. Every
  // temporary file left is removed.
  bool commit(std::string& error);

  // Removes every temporary file not yet renamed.
  void abandon();

  // Whether an open failed because another run holds its target (only without wait).
  bool busy() const { return busy_; }

 private:
  struct directory;
  struct entry;
  // Begins target's temporary; a streamed one (open's) gets a buffer of its own.
  int start(const std::string& target, bool streamed, std::FILE*& fp, std::size_t& index);
  int finish(std::size_t index, int err);
  directory* directoryfor(const std::string& dir, int& err);
  struct commitstate;
  bool putinplace(std::string& error);
  bool recorddirectories(commitstate& c, std::string& error);
  void writerecords(commitstate& c);
  void moveaside(commitstate& c);
  void renameinto(commitstate& c);
  void syncdirectories(commitstate& c);
  void putback(commitstate& c);
  void removeaside(commitstate& c);
  void removerecords(commitstate& c);
  bool stopsat(int& step);
  void abandonheld();  // abandon, lock_ taken

  std::mutex lock_;
  writefault fault_;
  bool wait_;
  bool busy_ = false;
  bool stopped_ = false;  // the planted commit step was met: the set is left as a killed one
  std::unique_ptr<heldtargets> targets_;
  std::vector<std::unique_ptr<directory>> directories_;
  std::vector<std::unique_ptr<entry>> files_;
};

// One line on standard error in the program's own form: "quelmar: ", format with its arguments
// (a constant format; text from outside only through "%s"), and a line end, written at once so
// that the lines of several threads never interleave.
void tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quelmar
