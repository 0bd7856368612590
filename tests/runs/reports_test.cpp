// Report names in a directory: made safe for a file name, repeats numbered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runs/runs.h"

namespace quelmar {
namespace {

// Unsafe bytes become '_', and a name taken already (letter case aside) gets the first free
// number, also where an earlier star's own name looks like a numbered one.
TEST(ReportNames, RepeatsTakeTheFirstFreeNumber) {
  const std::vector<std::string> given = {"Sun", "sun",     "Sun-2", "Sun",  "Sun",
                                          "a/b", ".hidden", "",      "SUN-3"};
  const std::vector<std::string> expected = {"d/Sun.txt",      "d/sun-2.txt", "d/Sun-2-2.txt",
                                             "d/Sun-3.txt",    "d/Sun-4.txt", "d/a_b.txt",
                                             "d/_.hidden.txt", "d/star.txt",  "d/SUN-3-2.txt"};
  EXPECT_EQ(reportnames(given, "d"), expected);
}

// A namer given the stars one at a time names them as the whole list is named.
TEST(ReportNames, OneAtATimeAsAWholeList) {
  const std::vector<std::string> given = {"Vega", "VEGA", "Vega-2", "Rigel", "vega"};
  reportnamer namer;
  namer.dir = "out";
  std::vector<std::string> oneatatime;
  for (const std::string& name : given)
    oneatatime.push_back(namer.next(name));
  EXPECT_EQ(oneatatime, reportnames(given, "out"));
  EXPECT_EQ(oneatatime[4], "out/vega-3.txt");
}

}  // namespace
}  // namespace quelmar
