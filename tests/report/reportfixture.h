// A scratch working directory for report tests, a run holding a solar model as the processing
// pass leaves it, and helpers that read the report back as lines.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "physics/physics.h"
#include "report/report.h"
#include "state/state.h"
#include "support/support.h"

namespace quelmar {

// Fills m with a Sun-like model as the pass leaves it before its assessment (n = 3,
// Schwarzschild chemistry, at 1 AU), so that each test changes only what it is about.
inline void setsunlike(model& m, const char* name = "Sun") {
  m = {};
  description& in = m.in;
  in.lightyears = 1.581395e-05;
  in.visualmag = -26.74;
  in.surfacetemp = 5780;
  in.starform = 0;
  in.abuncode = 1;
  in.chem = {0.75, 0.23, 0.02, 0.594354, 0.0089087};
  in.sp.spectcode = 'G', in.sp.spectnumber = 2.0, in.sp.classification = 2;
  in.sp.surftemp = 5780;
  std::strncpy(in.sp.starname, name, namesize - 1);
  luminositymassradius& r = m.lmr;
  r.rawabsmag = 4.830886, r.bcabsmag = 4.762814, r.bolo = -0.068072;
  r.rawlratio = 0.937813, r.rawmratiobest = 0.981342, r.rawrratio = 0.965059;
  r.bclratio = 0.998493, r.bcmratiobest = 0.999558, r.bcrratio = 0.995792;
  r.xrstar = 6.930709e8, r.xmstar = 1.988320e30;
  centralconditions& cc = m.central;
  cc.avgdensity = 1.425821e3, cc.densitycentral = 7.725455e4, cc.pressurecentral = 1.270083e16;
  cc.fbeta = 3.920738e-4, cc.beta = 0.9996, cc.pgas = 1.269575e16;
  cc.pradiation = 5.080333e12, cc.pratio = 4.001601e-4, cc.tcasentered = 1.184966e7;
  cc.omega = 5.707055e41;
  m.chem = in.chem;
  m.tcfinal = cc.tcasentered, m.fbeta = cc.fbeta, m.beta = cc.beta;
  fusionluminosities& f = m.fusion;
  f.clayton = 0.4500009, f.chiu = 1.959644, f.unchiu = 0.7248533;
  f.schwarz = 0.4408043, f.phillips = 0.5099645;
  f.cno = 1.363530e-4, f.helium = 3.214068e-149;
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

// Every test runs in a fresh scratch directory with a run holding one Sun-like model.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.enter());
    current = {};
    current.count = 1;
    setsunlike(current.models[0]);
  }
  void TearDown() override { ASSERT_TRUE(scratch.remove()); }

  // The models of the run: test i changes what its case is about here.
  model& m(int i = 0) { return current.models[i]; }

  // Completes the pass of every model from what the test set (table rows, cores, diagnosis,
  // lifetimes, supernova and nova), as the processing does before any report.
  void assess() {
    for (int i = 0; i < current.count; ++i)
      assessmodel(current.models[i]);
  }

  // Assesses the run and writes quelmar.txt through the file layer with the given fault;
  // returns the report's status.
  int writereportfile(const reportfault& fault = nofault) {
    assess();
    return reportms(current, fault);
  }

  // Writes the report and returns its lines; the report must succeed.
  std::vector<std::string> report() {
    const int status = writereportfile();
    EXPECT_EQ(status, 0) << std::strerror(status);
    return linesof("quelmar.txt");
  }

  run current;
  scratchdir scratch{"quelmar-report"};
};

}  // namespace quelmar
