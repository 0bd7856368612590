// What tests of every subsystem share: a file read whole or written, a directory's names, a
// report without its date line, a scratch directory made fresh for a test and removed with
// everything in it afterwards, the built program run in one, and a CSV file's records.
#pragma once

#include <string>
#include <vector>

namespace quelmar {

struct tablerecord;

// Every byte of the file at path; empty when it cannot be read.
std::string slurp(const std::string& path);

// The report without its date line (line 2), the only line that differs between two runs of
// one session. As `sed 2d` does: a text of one line comes back as it is.
std::string undated(const std::string& report);

// Writes text as the whole file at path.
void spill(const std::string& path, const std::string& text);

// The names in directory dir, hidden ones too, sorted; empty when it does not exist.
std::vector<std::string> listing(const std::string& dir);

// Removes path and everything under it, directories a test left read-only too, without
// following symbolic links. True when nothing of it is left.
bool removetree(const std::string& path);

// A fresh directory /tmp/PREFIX-XXXXXX, removed with everything in it when this object goes.
// A test that cannot have one stops the test program (there is nowhere safe to work instead).
class scratchdir {
 public:
  explicit scratchdir(const std::string& prefix);
  ~scratchdir();
  scratchdir(const scratchdir&) = delete;
  scratchdir& operator=(const scratchdir&) = delete;

  const std::string& path() const { return dir; }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  const char* c_str() const { return dir.c_str(); }

  // Makes the directory the working directory; remove() goes back to the one it came from.
  bool enter();
  // Leaves the directory if it was entered, then removes it; true when both worked. Once is
  // enough: the destructor does it for a test that stopped early.
  bool remove();

 private:
  std::string dir;   // the directory's absolute path, empty once removed
  std::string home;  // the working directory enter() came from, empty when not entered
};

// The records of the CSV file at path as the table reader reads them, its header first (a
// record it could not read whole with its problem); false when the file cannot be opened.
bool csvrecords(const std::string& path, std::vector<tablerecord>& out);

// How a run of the built program ended: its exit status (-1 when it did not exit) and what it
// wrote on standard error.
struct programoutcome {
  int status;
  std::string err;
};

// A scratch directory that the built program (QUELMAR_BINARY) runs in, as a user's shell runs
// it there: files written into it, then the program with standard input from /dev/null,
// standard output into .out and standard error into .err, both left in the directory.
class programscratch {
 public:
  explicit programscratch(const std::string& prefix) : dir(prefix) {}

  const std::string& path() const { return dir.path(); }
  std::string path(const std::string& name) const { return dir.path(name); }
  // Writes text as the whole file name in the directory.
  void write(const std::string& name, const std::string& text) const;
  // Whether name exists in the directory.
  bool exists(const std::string& name) const;
  // Runs the program in the directory with args (shell words, quoted as the shell wants them).
  programoutcome run(const std::string& args) const;

 private:
  scratchdir dir;
};

}  // namespace quelmar
