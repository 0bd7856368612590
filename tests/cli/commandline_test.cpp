// The built program's command line, run as a user's shell runs it: options and their mistakes,
// the dialogue with its report named, and star files modelled into reports, JSON and CSV.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "support/support.h"

namespace {

using quelmar::listing;
using quelmar::slurp;
using quelmar::spill;
using quelmar::undated;

const std::string examples = std::string(QUELMAR_TEST_DATA) + "/../examples";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A scratch working directory, removed with everything in it at the end of the test.
struct Scratch {
  quelmar::scratchdir dir{"quelmar_cli"};
  std::string path(const std::string& name) const { return dir.path(name); }

  // Runs the program in the scratch directory with the arguments (shell words) and input.
  Outcome run(const std::string& args, const std::string& input = "",
              const std::string& outpath = "") const {
    spill(path(".in"), input);
    const std::string out = outpath.empty() ? path(".out") : outpath;
    const std::string command = "cd '" + dir.path() + "' && '" + QUELMAR_BINARY + "' " + args +
                                " < .in > '" + out + "' 2> .err";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = outpath.empty() ? slurp(out) : "";
    o.err = slurp(path(".err"));
    std::remove(path(".in").c_str());
    std::remove(path(".out").c_str());
    std::remove(path(".err").c_str());
    return o;
  }
};

// The block of model i of a report: from its "MODEL = i INPUT VARIABLES" heading up to and
// including the form-feed line that ends it.
std::string block(const std::string& report, int i) {
  const std::string heading = "MODEL = " + std::to_string(i) + " INPUT VARIABLES";
  std::size_t from = report.find(heading);
  if (from == std::string::npos) return "";
  from = report.rfind('\n', from) + 1;
  const std::size_t feed = report.find("\n\f\n", from);
  return report.substr(from, feed == std::string::npos ? std::string::npos : feed + 3 - from);
}

std::string replaceall(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Where two texts first differ, as "line N: <a> | <b>"; empty when they are equal.
std::string firstdifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::istringstream x(a), y(b);
  std::string p, q;
  for (int line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(x, p));
    const bool other = static_cast<bool>(std::getline(y, q));
    if (!more && !other) return "differ in the last line's end";
    if (p != q || more != other) return "line " + std::to_string(line) + ": " + p + " | " + q;
  }
}

const std::string usage = "Usage: quelmar [OPTIONS] [FILE...]\n";

const std::string onestar =
    "[[star]]\n"
    "name = \"Sirius\"\n"
    "distance = { parsecs = 2.64 }\n"
    "magnitude = -1.46\n"
    "type = \"A1 V\"\n"
    "structure = 3\n"
    "chemistry = \"population I\"\n";

TEST(CommandLine, HelpAndVersionPrintTheirText) {
  Scratch s;
  for (const char* option : {"--help", "-h", "--version --help"}) {
    const Outcome help = s.run(option);
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    // Every option is listed.
    for (const char* listed : {"-o, --report=FILE", "--report-dir=DIR", "--json=FILE", "--csv=DIR",
                               "-j, --jobs=N", "-v, --verbose", "--version"})
      EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
    EXPECT_EQ(help.err, "");
  }
  const Outcome version = s.run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quelmar ") + QUELMAR_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, MistakesNameTheOptionThenTheUsageWithStatusTwo) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"-x", "unknown option '-x'"},
      {"--json", "option '--json' needs an argument"},
      {"-o", "option '-o' needs an argument"},
      {"--csv=", "option '--csv' needs a name, not ''"},
      {"--help=yes", "option '--help' takes no argument"},
      {"--rep=x stars.toml", "option '--rep' is ambiguous: it begins more than one option"},
      {"-j 0 --json x stars.toml",
       "option '-j' needs a whole number of threads from 1 to 1024, not '0'"},
      {"--jobs=2x --json x stars.toml",
       "option '--jobs' needs a whole number of threads from 1 to 1024, not '2x'"},
      {"--report-dir r", "option '--report-dir' applies to star files, and none is given"},
      {"-j 2", "option '--jobs' applies to star files, and none is given"},
      {"stars.toml", "star files but no output: give --report-dir, --json, --csv, -o or --verbose"},
      {"-o x.txt --report-dir r stars.toml",
       "options '-o' and '--report-dir' both name where reports go: give one of them"},
      {"--rv=0 --csv out t.csv",
       "option '--rv' needs R_V = A_V / E(B-V), a positive number, "
       "not '0'"},
      {"--rv=3.1 --json x stars.toml", "option '--rv' applies to a table, and none is given"},
      {"--temperature-from=teff --csv out t.csv",
       "option '--temperature-from' needs type or column, not 'teff'"},
      {"--temperature-from=column --json x stars.toml",
       "option '--temperature-from' applies to a table, and none is given"},
  };
  Scratch s;
  spill(s.path("stars.toml"), onestar);
  for (const auto& c : cases) {
    // The dialogue must not start: its input would otherwise be read and answered.
    const Outcome o = s.run(c.args, "3\n");
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_EQ(o.err, "quelmar: " + std::string(c.message) + "\n" + usage +
                         "Try 'quelmar --help' for more information.\n")
        << c.args;
    // Nothing was written.
    EXPECT_EQ(listing(s.dir.path()), std::vector<std::string>{"stars.toml"}) << c.args;
  }
}

TEST(CommandLine, WithoutArgumentsTheDialogueRuns) {
  Scratch s;
  const Outcome o = s.run("", "4 3\n3\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("temp.: Entered 4\nSpectral Type and Tsurface"), std::string::npos);
  const std::string tail = "temp.: Entered 3\nExit QUELMAR.\n";
  ASSERT_GE(o.out.size(), tail.size());
  EXPECT_EQ(o.out.substr(o.out.size() - tail.size()), tail);
  EXPECT_EQ(o.err, "");
}

TEST(CommandLine, FullStandardOutputIsNoticed) {
  Scratch s;
  const Outcome o = s.run("", "1 2 2 3 3\n", "/dev/full");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "quelmar: error writing standard output\n");
  for (const char* option : {"--help", "--version"}) {
    const Outcome info = s.run(option, "", "/dev/full");
    EXPECT_EQ(info.status, 1) << option;
    EXPECT_EQ(info.err, std::string("quelmar: error writing ") + option + " to standard output\n");
  }
  spill(s.path("stars.toml"), onestar);
  const Outcome verbose = s.run("--verbose stars.toml", "", "/dev/full");
  EXPECT_EQ(verbose.status, 1);
  EXPECT_NE(verbose.err.find("quelmar: error writing standard output\n"), std::string::npos);
}

// The dialogue with -o: the console and the report name the file, quelmar.txt is not written;
// --json and --csv add the run's exports. The bytes are otherwise those of the plain dialogue.
TEST(CommandLine, TheDialogueWritesTheReportAndExportsItIsTold) {
  const std::string sirius = slurp(examples + "/sirius.txt");
  Scratch plain, named;
  const Outcome a = plain.run("", sirius);
  ASSERT_EQ(a.status, 0) << a.err;
  const Outcome b = named.run("-o my-sirius.txt --json sirius.json --csv tables", sirius);
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(replaceall(b.out, "my-sirius.txt", "quelmar.txt"), a.out);
  EXPECT_NE(b.out.find("Report file=my-sirius.txt in QUELMAR's directory. "), std::string::npos);
  EXPECT_EQ(listing(named.dir.path()),
            (std::vector<std::string>{"my-sirius.txt", "sirius.json", "tables"}));
  EXPECT_EQ(listing(named.path("tables")),
            (std::vector<std::string>{"lightcurve.csv", "models.csv", "profiles.csv"}));
  const std::string report = slurp(named.path("my-sirius.txt"));
  EXPECT_EQ(report.rfind("QUELMAR : Main Sequence Modeling. Report_File = my-sirius.txt.\n", 0),
            0u);
  EXPECT_EQ(undated(replaceall(report, "my-sirius.txt", "quelmar.txt")),
            undated(slurp(plain.path("quelmar.txt"))));
  EXPECT_NE(slurp(named.path("sirius.json")).find("\"Sirius_A_Alpha_CMa\""), std::string::npos);

  // An export that cannot be written makes the status 1 and is told; the report is written.
  Scratch failing;
  const Outcome c = failing.run("--json missing/dir/x.json", sirius);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "quelmar: cannot write missing/dir/x.json: No such file or directory\n");
  EXPECT_EQ(listing(failing.dir.path()), std::vector<std::string>{"quelmar.txt"});
}

// A batch's JSON is one compact document: the dialogue's members, and each star's model object
// as the dialogue's JSON holds it for that star.
TEST(StarFiles, TheJsonOfABatchIsOneCompactDocumentOfEveryStarsModel) {
  Scratch dialogue, batch;
  ASSERT_EQ(dialogue.run("--json d.json", slurp(examples + "/sirius.txt")).status, 0);
  const Outcome o = batch.run("-j 4 --json b.json '" + examples + "/stars.toml'");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string text = slurp(batch.path("b.json"));
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  const nlohmann::ordered_json d = nlohmann::ordered_json::parse(slurp(dialogue.path("d.json")));
  const nlohmann::ordered_json b = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(b["models"].size(), 14u);
  EXPECT_EQ(b["models"][1], d["models"][0]);
  nlohmann::ordered_json benvelope = b, denvelope = d;
  benvelope.erase("models");
  denvelope.erase("models");
  EXPECT_EQ(benvelope.dump(), denvelope.dump());
  EXPECT_EQ(b.begin().key(), "schema");
  EXPECT_EQ((--b.end()).key(), "models");
  for (std::size_t k = 0; k < b["models"].size(); ++k)
    EXPECT_EQ(b["models"][k]["model"], 0) << k;
}

// Every example star of examples/stars.toml, modelled from the star file, gives the report
// block that its answer file gives in the dialogue.
TEST(StarFiles, EveryExampleStarGivesItsAnswerFilesReportBlock) {
  Scratch s;
  const Outcome o = s.run("--report-dir reports '" + examples + "/stars.toml'");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const struct {
    const char* answers;
    std::vector<const char*> reports;  // the stars of the answer file's run, in model order
  } cases[] = {
      {"sun", {"Sun"}},
      {"sirius", {"Sirius_A_Alpha_CMa"}},
      {"altair", {"Altair_Alpha_Aql"}},
      {"vega", {"Vega_Alpha_Lyr"}},
      {"arcturus", {"Arcturus_Alpha_Boo"}},
      {"rigel", {"Rigel_Beta_Ori"}},
      {"deneb", {"Deneb_Alpha_Cyg"}},
      {"antares", {"Antares_Alpha_Sco"}},
      {"betelgeuse", {"Betelgeuse_Alpha_Ori"}},
      {"proxima-centauri", {"Proxima_Centauri_V645_Cen"}},
      {"61-cygni-a", {"61_Cygni_A"}},
      {"sun-three-structures", {"Sun_n3", "Sun_n1.5", "Sun_n3.5"}},
  };
  std::size_t stars = 0;
  for (const auto& c : cases) {
    Scratch dialogue;
    const Outcome d = dialogue.run("", slurp(examples + "/" + c.answers + ".txt"));
    ASSERT_EQ(d.status, 0) << c.answers;
    const std::string expected = slurp(dialogue.path("quelmar.txt"));
    for (std::size_t i = 0; i < c.reports.size(); ++i) {
      const std::string report = slurp(s.path("reports/") + c.reports[i] + ".txt");
      ASSERT_FALSE(report.empty()) << c.reports[i];
      EXPECT_NE(report.find("\n1 models processed in this run, 0-0.\n"), std::string::npos);
      // The star is model 0 of its own run; in a run of several it is model i.
      const std::string own = block(report, 0);
      const std::string want = block(expected, static_cast<int>(i));
      ASSERT_FALSE(want.empty()) << c.answers;
      const std::string n = std::to_string(i);
      const std::string renumbered =
          replaceall(replaceall(own, "MODEL = 0 ", "MODEL = " + n + " "), "\nModel 0 idealized",
                     "\nModel " + n + " idealized");
      EXPECT_EQ(firstdifference(renumbered, want), "") << c.reports[i];
      ++stars;
    }
  }
  EXPECT_EQ(listing(s.path("reports")).size(), stars);
}

// Many stars on 1, 3 and all threads: the same bytes in every output, in file order.
TEST(StarFiles, OutputsAreTheSameBytesOnAnyNumberOfThreads) {
  Scratch s;
  std::string text;
  const char* types[] = {"G2 V", "B8 Ia", "M5.5 V", "K2 III", "A0"};
  const char* chemistries[] = {
      "\"population I\"", "\"helium-rich\"", "{ fit = \"metals\", Z = 0.02 }",
      "{ X = 0.7, Y = 0.26, CNO = 0.01 }", "{ fit = \"U-238\", Z = 0.01 }"};
  const char* structures[] = {"3", "1.5", "3.5"};
  for (int i = 0; i < 40; ++i) {
    // Every fifth star repeats a name: its report is numbered.
    text += "[[star]]\nname = \"Star_" + std::to_string(i % 5 == 4 ? i - 1 : i) + "\"\n";
    text += "distance = { light-years = " + std::to_string(4 + 37 * i) + " }\n";
    text += "magnitude = " + std::to_string(-1.5 + 0.25 * i) + "\n";
    text += "type = \"" + std::string(types[i % 5]) + "\"\n";
    text += "structure = " + std::string(structures[i % 3]) + "\n";
    text += "chemistry = " + std::string(chemistries[(i / 3) % 5]) + "\n\n";
  }
  spill(s.path("many.toml"), text);
  std::string first[5];
  for (const char* jobs : {"1", "3", ""}) {
    const std::string j = *jobs != '\0' ? std::string("-j ") + jobs + " " : "";
    const std::string out = "out";
    ASSERT_TRUE(quelmar::removetree(s.path(out)));
    const Outcome o = s.run(j + "--verbose --report-dir " + out + "/r --json " + out +
                            "/all.json --csv " + out + "/csv many.toml");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> reports = listing(s.path(out + "/r"));
    ASSERT_EQ(reports.size(), 40u);
    EXPECT_TRUE(std::find(reports.begin(), reports.end(), "Star_3-2.txt") != reports.end());
    std::string all;
    for (const std::string& r : reports)
      all += undated(slurp(s.path(out + "/r/" + r)));
    const std::string got[5] = {o.out, all, slurp(s.path(out + "/all.json")),
                                slurp(s.path(out + "/csv/models.csv")),
                                slurp(s.path(out + "/csv/profiles.csv"))};
    for (int k = 0; k < 5; ++k) {
      EXPECT_FALSE(got[k].empty()) << k;
      if (*jobs == '1') {
        first[k] = got[k];
      } else {
        EXPECT_EQ(firstdifference(got[k], first[k]), "") << "output " << k << " with -j " << jobs;
      }
    }
    // The listing comes in file order.
    EXPECT_LT(o.out.find("Starname=Star_0."), o.out.find("Starname=Star_1."));
    EXPECT_LT(o.out.find("Starname=Star_38."), o.out.find("Starname=Star_39."));
    // One header line in each table, then a row per star.
    const std::string& models = got[3];
    EXPECT_EQ(std::count(models.begin(), models.end(), '\n'), 41);
  }
}

// A target that cannot be written: the message names it, the status is 1, and nothing is
// left half-written (no target replaced, no temporary file).
TEST(StarFiles, UnwritableTargetsReplaceNothing) {
  Scratch s;
  spill(s.path("stars.toml"), onestar + "\n" + replaceall(onestar, "Sirius", "Vega"));
  spill(s.path("old.json"), "old\n");
  mkdir(s.path("adir").c_str(), 0777);
  spill(s.path("afile"), "x");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--json old.json --csv afile", "quelmar: cannot make directory afile: Not a directory\n"},
      {"--json old.json --report-dir afile/r",
       "quelmar: cannot make directory afile/r: Not a directory\n"},
      {"--json old.json --csv tables --report-dir r --json no/such/x.json",
       "quelmar: cannot write no/such/x.json: No such file or directory\n"},
      {"--json adir", "quelmar: cannot write adir: Is a directory\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = s.run(c.args + std::string(" stars.toml"));
    EXPECT_EQ(o.status, 1) << c.args;
    EXPECT_EQ(o.err, c.message) << c.args;
    EXPECT_EQ(slurp(s.path("old.json")), "old\n") << c.args;
    EXPECT_EQ(listing(s.path("adir")), std::vector<std::string>{}) << c.args;
    // Nothing but what was there, and the directories --csv and --report-dir make.
    for (const std::string& name : listing(s.dir.path()))
      EXPECT_TRUE(name == "stars.toml" || name == "old.json" || name == "adir" || name == "afile" ||
                  name == "tables" || name == "r")
          << name << " after " << c.args;
    EXPECT_EQ(listing(s.path("tables")), std::vector<std::string>{}) << c.args;
  }
  // -o names one report: the star file's single star is written there, as a report of its own.
  spill(s.path("one.toml"), onestar);
  const Outcome single = s.run("-o sirius.txt one.toml");
  EXPECT_EQ(single.status, 0) << single.err;
  const std::string report = slurp(s.path("sirius.txt"));
  EXPECT_EQ(report.rfind("QUELMAR : Main Sequence Modeling. Report_File = sirius.txt.\n", 0), 0u);
  EXPECT_NE(block(report, 0).find("Starname = Sirius."), std::string::npos);
  std::remove(s.path("sirius.txt").c_str());
  std::remove(s.path("one.toml").c_str());

  // With two stars it is a mistake of the command line.
  const Outcome o = s.run("-o x.txt stars.toml");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err.rfind("quelmar: option '-o' names the report of one star, and the files hold "
                        "2; use --report-dir\n",
                        0),
            0u);
}

// A star file with errors: each is told as FILE:LINE:COLUMN, from every file, status 3, and
// nothing is modelled or written.
TEST(StarFiles, ErrorsOfEveryFileAreToldAndNothingIsWritten) {
  Scratch s;
  spill(s.path("good.toml"), onestar);
  spill(s.path("bad.toml"), replaceall(replaceall(onestar, "-1.46",
                                                  "\xE2\x88\x92"
                                                  "1.46"),
                                       "\"A1 V\"", "\"A1 Q\""));
  const Outcome o = s.run("--report-dir r --json all.json good.toml bad.toml missing.toml");
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "bad.toml:4:13: '\xE2\x88\x92"
            "1.46' has a Unicode minus sign (U+2212) where a "
            "number's minus belongs: write '-1.46' with the ASCII '-'\n"
            "bad.toml:5:8: spectral type \"A1 Q\": cannot read \"Q\" in \"A1 Q\"\n"
            "missing.toml: cannot be read: No such file or directory\n"
            "quelmar: 3 errors in star files; nothing was modelled\n");
  EXPECT_EQ(listing(s.dir.path()), (std::vector<std::string>{"bad.toml", "good.toml"}));
}

}  // namespace

namespace {

// Ctrl-C in the middle of a batch removes every temporary the batch has made (reports, JSON,
// CSV) and ends the program as the signal does: no TARGET.XXXXXX is left behind, and no target
// is half-written.
TEST(StarFiles, ATerminatingSignalLeavesNoTemporaryBehind) {
  for (const int signum : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signum);
    Scratch s;
    std::string text;
    for (int i = 0; i < 4000; ++i) {
      text += "[[star]]\nname = \"Star_" + std::to_string(i) + "\"\n";
      text += "distance = { light-years = " + std::to_string(10 + i) + " }\n";
      text += "magnitude = 1.5\ntype = \"B8 V\"\nstructure = 3\n";
      text += "chemistry = { fit = \"metals\", Z = 0.02 }\n\n";
    }
    spill(s.path("many.toml"), text);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(s.dir.c_str()) != 0) _exit(126);
      if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
      execl(QUELMAR_BINARY, QUELMAR_BINARY, "-j", "2", "--report-dir", "out", "--json", "all.json",
            "--csv", "csv", "many.toml", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The signal comes once the batch has reports on the way.
    bool started = false;
    for (int wait = 0; wait < 3000 && !started; ++wait) {
      started = listing(s.path("out")).size() >= 3;
      if (!started) usleep(2000);
    }
    kill(child, signum);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "no temporary appeared before the batch ended";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before the signal: status " << status;
    EXPECT_EQ(WTERMSIG(status), signum);
    EXPECT_EQ(listing(s.path("out")), std::vector<std::string>{});
    EXPECT_EQ(listing(s.path("csv")), std::vector<std::string>{});
    EXPECT_EQ(listing(s.dir.path()), (std::vector<std::string>{"csv", "many.toml", "out"}));
  }
}

}  // namespace
