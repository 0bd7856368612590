// The format libraries are loaded when a table of theirs is read, and only then: the built
// program run with the dynamic loader's log of the libraries it opens (LD_DEBUG=files) loads
// none of cfitsio (with the curl it brings), expat and zlib for the dialogue or a CSV table, and
// each for its own format alone; and with a library that cannot be loaded first on the library
// path, the dialogue and other tables run as before while a table of its format is refused in
// one line that names the file and says what to install, status 3, nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/support.h"
#include "support/tablefiles.h"

namespace {

using quelmar::programoutcome;
using quelmar::slurp;

// A scratch directory holding one small table as CSV and as FITS, with the dialogue's answers
// that show the menu and end.
struct Scratch : quelmar::programscratch {
  Scratch() : programscratch("quelmar_fitsloading") {
    write("stars.csv", "HIP,Plx,Vmag,SpType\n91262,130.23,0.03,A0V\n32349,379.21,-1.46,A1V\n");
    const quelmar::tablecells rows = {{"91262", "130.23", "0.03", "A0V"},
                                      {"32349", "379.21", "-1.46", "A1V"}};
    written = quelmar::writefitstable(
        path("stars.fits"),
        {{"HIP", "J", ""}, {"Plx", "D", "mas"}, {"Vmag", "D", "mag"}, {"SpType", "8A", ""}}, rows);
    const std::vector<quelmar::votablefield> fields = {{"HIP", "int", "", ""},
                                                       {"Plx", "double", "unit=\"mas\"", ""},
                                                       {"Vmag", "double", "unit=\"mag\"", ""},
                                                       {"SpType", "char", "arraysize=\"*\"", ""}};
    write("stars.vot", quelmar::votabletext(fields, rows, quelmar::votabledata::tabledata));
    write("stars.csv.gz",
          quelmar::gzipped("HIP,Plx,Vmag,SpType\n91262,130.23,0.03,A0V\n32349,379.21,-1.46,A1V\n"));
    write("menu.txt", "3\n");
  }
  // Runs the program in the directory as `ENV quelmar ARGS < INPUT` (shell words; /dev/null
  // when input is empty), standard output into .out and standard error into .err.
  programoutcome run(const std::string& env, const std::string& args,
                     const std::string& input) const {
    const std::string command = "cd '" + path() + "' && " + env + " '" + QUELMAR_BINARY + "' " +
                                args + " < " + (input.empty() ? "/dev/null" : input) +
                                " > .out 2> .err";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(path(".err"))};
  }
  bool written = false;
};

// A run of the program: what it is, its arguments and answers, and the status it ends with.
struct Session {
  const char* what;
  const char* args;
  const char* input;
  int status;
  const char* says;  // what standard error begins with (empty: it is empty)
};
const Session dialogue = {"the dialogue at its menu", "", "menu.txt", 0, ""};
const Session csvtable = {"a CSV table", "--csv out stars.csv", "", 0,
                          "quelmar: 2 rows modelled, 0 refused"};
const Session fitstable = {"a FITS table", "--csv out stars.fits", "", 0,
                           "quelmar: 2 rows modelled, 0 refused"};
const Session votable = {"a VOTable", "--csv out stars.vot", "", 0,
                         "quelmar: 2 rows modelled, 0 refused"};
const Session gziptable = {"a gzip table", "--csv out stars.csv.gz", "", 0,
                           "quelmar: 2 rows modelled, 0 refused"};

TEST(FormatLibraries, EachIsLoadedByARunThatReadsItsFormatAndNoOther) {
  Scratch s;
  ASSERT_TRUE(s.written);
  struct Case {
    Session run;
    // The libraries it loads: cfitsio with the curl it brings, and zlib, which cfitsio
    // needs too.
    bool cfitsio, expat, zlib;
  };
  for (const Case& c : {Case{dialogue, false, false, false}, Case{csvtable, false, false, false},
                        Case{fitstable, true, false, true}, Case{votable, false, true, false},
                        Case{gziptable, false, false, true}}) {
    const programoutcome o = s.run("LD_DEBUG=files", c.run.args, c.run.input);
    EXPECT_EQ(o.status, c.run.status) << c.run.what << ": " << o.err;
    // The log names every library opened, the C library's among them, as "file=NAME".
    ASSERT_NE(o.err.find("file=libc.so"), std::string::npos) << c.run.what << ": " << o.err;
    EXPECT_EQ(o.err.find("file=libcfitsio") != std::string::npos, c.cfitsio) << c.run.what;
    EXPECT_EQ(o.err.find("file=libcurl") != std::string::npos, c.cfitsio) << c.run.what;
    EXPECT_EQ(o.err.find("file=libexpat") != std::string::npos, c.expat) << c.run.what;
    EXPECT_EQ(o.err.find("file=libz.so") != std::string::npos, c.zlib) << c.run.what;
  }
}

// A VOTable and a gzip table with their library missing: what the program says and does. (For
// cfitsio, the test below, with the models compared too.)
TEST(FormatLibraries, WithoutExpatOrZlibTheirTablesAreOneLineSayingWhatToInstallStatus3) {
  struct Case {
    const char* soname;
    const char* table;
    const char* says;  // what the line says after the file's name
  };
  for (const Case& c : {Case{QUELMAR_EXPAT_SONAME, "stars.vot",
                             "VOTables are read with expat, which cannot be loaded ("},
                        Case{QUELMAR_ZLIB_SONAME, "stars.csv.gz",
                             "gzip data is read with zlib, which cannot be loaded ("}}) {
    const std::string library = c.soname;
    if (library.find('/') != std::string::npos) {
      ADD_FAILURE() << library << " is loaded by its path, not looked for by name";
      continue;
    }
    Scratch s;
    ASSERT_TRUE(s.written);
    ASSERT_EQ(mkdir(s.path("lib").c_str(), 0755), 0);
    s.write("lib/" + library, "");
    const std::string env = "LD_LIBRARY_PATH='" + s.path("lib") + "'";
    const programoutcome menu = s.run(env, dialogue.args, dialogue.input);
    EXPECT_EQ(menu.status, 0) << library << ": " << menu.err;
    EXPECT_EQ(menu.err, "") << library;
    const programoutcome csv = s.run(env, csvtable.args, csvtable.input);
    EXPECT_EQ(csv.status, 0) << library << ": " << csv.err;

    const programoutcome o = s.run(env, std::string("--csv refused ") + c.table, "");
    EXPECT_EQ(o.status, 3) << o.err;
    const std::string begins =
        std::string("quelmar: ") + c.table + ": " + c.says + s.path("lib/" + library) + ": ";
    EXPECT_EQ(o.err.compare(0, begins.size(), begins), 0) << o.err;
    EXPECT_NE(o.err.find("): install ", begins.size()), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("(Debian's package "), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(access(s.path("refused").c_str(), F_OK), 0) << c.table;
  }
}

TEST(FormatLibraries, WithoutCfitsioAFitsTableIsOneLineSayingWhatToInstallStatus3NothingWritten) {
  const std::string library = QUELMAR_CFITSIO_SONAME;
  if (library.find('/') != std::string::npos)
    GTEST_SKIP() << "cfitsio is loaded by its path " << library << ", not looked for by name";
  Scratch s;
  ASSERT_TRUE(s.written);
  // A file by cfitsio's name that is no library, where the dynamic loader looks first.
  ASSERT_EQ(mkdir(s.path("lib").c_str(), 0755), 0);
  s.write("lib/" + library, "");
  const std::string env = "LD_LIBRARY_PATH='" + s.path("lib") + "'";

  for (const Session* r : {&dialogue, &csvtable}) {
    const programoutcome o = s.run(env, r->args, r->input);
    EXPECT_EQ(o.status, r->status) << r->what << ": " << o.err;
    if (*r->says == '\0') {
      EXPECT_EQ(o.err, "") << r->what;
    } else {
      EXPECT_EQ(o.err.rfind(r->says, 0), 0u) << r->what << ": " << o.err;
    }
    if (r == &dialogue) {
      EXPECT_NE(slurp(s.path(".out")).find("Exit QUELMAR."), std::string::npos);
    }
  }
  const std::string models = slurp(s.path("out/models.csv"));
  EXPECT_NE(models, "");

  const programoutcome o = s.run(env, "--csv fits stars.fits", "");
  EXPECT_EQ(o.status, 3) << o.err;
  const std::string begins =
      "quelmar: stars.fits: FITS tables are read with cfitsio, which cannot be loaded (" +
      s.path("lib/" + library) + ": ";
  EXPECT_EQ(o.err.compare(0, begins.size(), begins), 0) << o.err;
  EXPECT_NE(o.err.find("): install cfitsio", begins.size()), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(access(s.path("fits").c_str(), F_OK), 0);

  // With the library where the loader finds it, the same file gives the CSV table's models.
  ASSERT_EQ(s.run("", "--csv fits stars.fits", "").status, 0);
  EXPECT_EQ(slurp(s.path("fits/models.csv")), models);
}

}  // namespace
