// The built program's command line and its exit status, run as a user's shell runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the built program through the shell and checks its exit status, standard output and
// standard error together. runbinary prepares a scratch directory, feeds the input from a file,
// captures both streams in files and returns them in this record. The tests cover the two options,
// rejected arguments, the interactive dialogue and an output device that refuses writes.
// QUELMAR_BINARY and QUELMAR_VERSION must be supplied by the build as string literals.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string and no error.
  s << f.rdbuf();
  return s.str();
}

// Runs the program with the given arguments and standard input text; stdout goes to outpath
// (a scratch file unless a test names one such as /dev/full).
Outcome runbinary(const std::string& args, const std::string& input,
                  const std::string& outpath = "") {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/quelmar_options_XXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  const std::string scratch = dir;
  const std::string in = scratch + "/in", out = outpath.empty() ? scratch + "/out" : outpath,
                    err = scratch + "/err";
  // The temporary stream closes at the end of this statement, so the input is on disk before the
  // shell opens it.
  std::ofstream(in, std::ios::binary) << input;
  // The arguments are left unquoted so that the shell splits them into words. Because of the cd, a
  // relative program path would not resolve.
  const std::string command = "cd " + scratch + " && '" + QUELMAR_BINARY + "' " + args + " < " +
                              in + " > " + out + " 2> " + err;
  const int raw = std::system(command.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // A named device is not read back; reading /dev/full would deliver zeros without end.
  o.out = outpath.empty() ? slurp(out) : "";
  o.err = slurp(err);
  std::system(("rm -rf " + scratch).c_str());
  return o;
}

const std::string usage = "Usage: quelmar [--help | --version]\n";

TEST(CommandLine, OptionsPrintTheirTextAndStatus) {
  const Outcome help = runbinary("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--version  show the version and exit\n"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = runbinary("--version", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quelmar ") + QUELMAR_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, AnyOtherArgumentsAreAnErrorWithStatusTwo) {
  // The first argument is the one named, even when it would be valid alone.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"bogus", "quelmar: unknown argument 'bogus'\n"},
      {"-h", "quelmar: unknown argument '-h'\n"},
      {"--help --version", "quelmar: unknown argument '--help'\n"},
      {"--version x", "quelmar: unknown argument '--version'\n"},
  };
  for (const auto& c : cases) {
    // The dialogue must not start: its input would otherwise be read and answered.
    const Outcome o = runbinary(c.args, "3\n");
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    // The message, then the usage.
    EXPECT_EQ(o.err.rfind(c.message + usage, 0), 0u) << c.args;
  }
}

TEST(CommandLine, WithoutArgumentsTheDialogueRuns) {
  const Outcome o = runbinary("", "4 3\n3\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("temp.: Entered 4\nSpectral Type and Tsurface"), std::string::npos);
  const std::string tail = "temp.: Entered 3\nExit QUELMAR.\n";
  // Without this check the unsigned subtraction below would wrap for short output.
  ASSERT_GE(o.out.size(), tail.size());
  EXPECT_EQ(o.out.substr(o.out.size() - tail.size()), tail);
  EXPECT_EQ(o.err, "");
}

TEST(CommandLine, FullStandardOutputIsNoticed) {
  // Writes to /dev/full fail as on a full disk, so success would mean the lost output went
  // unreported.
  const Outcome o = runbinary("", "1 2 2 3 3\n", "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "quelmar: error writing standard output\n");

  for (const char* option : {"--help", "--version"}) {
    const Outcome info = runbinary(option, "", "/dev/full");
    EXPECT_EQ(info.status, 1) << option;
    EXPECT_EQ(info.err, std::string("quelmar: error writing ") + option + " to standard output\n");
  }
}

}  // namespace
