// A scratch working directory for report tests, a solar model set up in the globals, and
// helpers that read the report back as lines.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "report/report.h"
#include "state/state.h"
#include "structure/structure.h"

namespace quelmar {

// Fills model i with a Sun-like model as the processing pass leaves it (n = 3, Schwarzschild
// chemistry, at 1 AU), so that each test changes only what it is about.
inline void setsunlike(int i, const char* name = "Sun") {
  lightyears[i] = 1.581395e-05;
  visualmag[i] = -26.74;
  surfacetemp[i] = 5780;
  starform[i] = 0;
  abuncode[i] = 1;
  chemx[i] = 0.75, chemy[i] = 0.23, chemz[i] = 0.02, chemmu[i] = 0.594354;
  real_xcno[i] = 0.0089087;
  sp[i].spectcode = 'G', sp[i].spectnumber = 2.0, sp[i].classification = 2;
  sp[i].surftemp = 5780, sp[i].equiv = 0;
  std::strncpy(sp[i].starname, name, namesize - 1);
  rawabsmag[i] = 4.830886, bcabsmag[i] = 4.762814, bolo[i] = -0.068072;
  rawlratio[i] = 0.937813, rawmratiobest[i] = 0.981342, rawrratio[i] = 0.965059;
  bclratio[i] = 0.998493, bcmratiobest[i] = 0.999558, bcrratio[i] = 0.995792;
  xrstar[i] = 6.930709e8, xmstar[i] = 1.988320e30;
  xavgdensity[i] = 1.425821e3, xdensitycentral[i] = 7.725455e4, xpressurecentral[i] = 1.270083e16;
  xfbeta[i] = 3.920738e-4, xbeta[i] = 0.9996, xpgas[i] = 1.269575e16;
  xpradiation[i] = 5.080333e12, xpratio[i] = 4.001601e-4, xtc[i] = 1.184966e7;
  xomega[i] = 5.707055e41;
  claytonluminosity[i] = 0.4500009, chiuluminosity[i] = 1.959644, unchiuluminosity[i] = 0.7248533;
  schwarzluminosity[i] = 0.4408043, phillipsluminosity[i] = 0.5099645;
  cnoluminosity[i] = 1.363530e-4, heliumluminosity[i] = 3.214068e-149;
}

// The lines of a file, without their line feeds.
inline std::vector<std::string> linesof(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

inline std::string contentof(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names in the working directory other than . and ..
inline std::vector<std::string> entriesofcwd() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (dir == nullptr) return names;
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  closedir(dir);
  return names;
}

// Index of the first line equal to text at or after from, or -1.
inline int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int n = from; n < static_cast<int>(lines.size()); ++n)
    if (lines[n] == text) return n;
  return -1;
}

// Lines strictly between the first line equal to first (at or after from) and the next line
// equal to last.
inline std::vector<std::string> between(const std::vector<std::string>& lines,
                                        const std::string& first, const std::string& last,
                                        int from = 0) {
  const int start = find(lines, first, from);
  if (start < 0) return {};
  const int end = find(lines, last, start + 1);
  if (end < 0) return {};
  return std::vector<std::string>(lines.begin() + start + 1, lines.begin() + end);
}

inline int count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& line : lines)
    n += line == text;
  return n;
}

// Every test runs in a fresh scratch directory with a clean state holding one Sun-like model.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    std::strcpy(scratch, "/tmp/quelmar-report-XXXXXX");
    ASSERT_NE(mkdtemp(scratch), nullptr);
    ASSERT_EQ(chdir(scratch), 0);
    resetstate();
    initpolytrope();
    msmodels = 1;
    setsunlike(0);
  }
  void TearDown() override {
    setreportfault(-1, 0);
    ASSERT_EQ(chdir(home), 0);
    const std::string cleanup = std::string("rm -rf '") + scratch + "'";
    ASSERT_EQ(std::system(cleanup.c_str()), 0);
  }

  // Writes the report and returns its lines; the report must succeed.
  std::vector<std::string> report() {
    const int status = reportms();
    EXPECT_EQ(status, 0) << std::strerror(status);
    return linesof("quelmar.txt");
  }

  char home[4096];
  char scratch[64];
};

}  // namespace quelmar
