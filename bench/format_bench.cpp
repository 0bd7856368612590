// The same catalogue table in every format the reader takes (CSV, CSV.gz, FITS, VOTable as
// TABLEDATA and as BINARY2, ECSV), modelled into models.csv by the built program on one
// thread, side by side in one run: for each format and table size the seconds and peak
// resident memory (the median of five runs by CPU time), the time as a ratio to CSV's, and whether
// its models.csv is CSV's byte for byte.
//
// Usage: quelmar_format_bench [ROWS...] (20000 and 100000 by default); QUELMAR_PROGRAM and
// QUELMAR_BENCH_DIR choose the program and the scratch directory's parent (/tmp).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/tablefiles.h"
#include "timedrun.h"

namespace {

const char* const types[] = {"K0III",  "G8III",  "A0V", "B9V",    "F5V",      "K1III",
                             "G5",     "K2III",  "F8V", "A2V",    "K5III",    "B8V",
                             "G0V",    "M0III",  "F0",  "A7Vn",   "G8/K0III", "K0III-IV",
                             "B2IV-V", "M2IIIe", "DA2", "F2IV/V", "B8IVp",    "G9III:"};

std::string text(double v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The cells of row i of the table: HIP, RA, Dec, Plx, Vmag, SpType.
std::vector<std::string> rowof(long i) {
  const long ntypes = static_cast<long>(sizeof types / sizeof types[0]);
  return {std::to_string(i + 1),
          text((i * 7919 % 360000) / 1000.0),
          text((i * 104729 % 180000) / 1000.0 - 90),
          text(2 + (i * 37 % 1980) / 10.0),
          text(-1 + (i * 53 % 1000) / 100.0),
          types[(i * 31 + i / 7) % ntypes]};
}

quelmar::tablecells cellsof(long rows) {
  quelmar::tablecells cells;
  for (long i = 0; i < rows; ++i)
    cells.push_back(rowof(i));
  return cells;
}

// The rows as CSV text (separator ','), or as ECSV's rows.
std::string csv(const quelmar::tablecells& cells) {
  std::string out = "HIP,RA,Dec,Plx,Vmag,SpType\n";
  for (const std::vector<std::string>& row : cells) {
    for (std::size_t k = 0; k < row.size(); ++k)
      out += (k == 0 ? "" : ",") + row[k];
    out += "\n";
  }
  return out;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ecsv(const quelmar::tablecells& cells) {
  return "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: HIP, datatype: int64}\n"
         "# - {name: RA, unit: deg, datatype: float64}\n# - {name: Dec, unit: deg, datatype: "
         "float64}\n# - {name: Plx, unit: mas, datatype: float64}\n# - {name: Vmag, unit: mag, "
         "datatype: float64}\n# - {name: SpType, datatype: string}\n# delimiter: ','\n"
         "# schema: astropy-2.0\n" +
         csv(cells);
}

bool writefits(const std::string& path, const quelmar::tablecells& cells) {
  return quelmar::writefitstable(path,
                                 {{"HIP", "J", ""},
                                  {"RA", "D", "deg"},
                                  {"Dec", "D", "deg"},
                                  {"Plx", "D", "mas"},
                                  {"Vmag", "D", "mag"},
                                  {"SpType", "10A", ""}},
                                 cells);
}

std::string votable(const quelmar::tablecells& cells, quelmar::votabledata data) {
  return quelmar::votabletext({{"HIP", "int", "", ""},
                               {"RA", "double", "unit=\"deg\"", ""},
                               {"Dec", "double", "unit=\"deg\"", ""},
                               {"Plx", "double", "unit=\"mas\"", ""},
                               {"Vmag", "double", "unit=\"mag\"", ""},
                               {"SpType", "char", "arraysize=\"*\"", ""}},
                              cells, data);
}

// A file's FNV-1a hash and size, read a buffer at a time: the bench holds no models.csv, whose
// pages a forked child would count as its own resident memory.
std::pair<std::uint64_t, long long> digest(const std::string& path) {
  std::uint64_t h = 1469598103934665603ull;
  long long size = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {0, -1};
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    size += static_cast<long long>(n);
    for (std::size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
  }
  std::fclose(f);
  return {h, size};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {20000, 100000};
  const char* program = std::getenv("QUELMAR_PROGRAM");
  const char* parent = std::getenv("QUELMAR_BENCH_DIR");
  std::string dir =
      std::string(parent != nullptr ? parent : "/tmp") + "/quelmar_format_bench_XXXXXX";
  if (mkdtemp(&dir[0]) == nullptr) return 1;
  const std::string scratch = dir;
  const char* const files[] = {"table.csv", "table.csv.gz", "table.fits",
                               "table.vot", "binary2.vot",  "table.ecsv"};
  std::printf("one table in each format modelled into models.csv on one thread\n");
  std::printf("%-8s %-12s %9s %9s %10s %14s %10s\n", "rows", "format", "wall s", "CPU s",
              "CPU vs CSV", "peak RSS (MB)", "models.csv");
  int status = 0;
  for (long rows : sizes) {
    // The files are written by a child of their own, so that this process stays small: a
    // program it starts counts the pages it was forked with in its peak resident memory.
    const pid_t writer = fork();
    if (writer == 0) {
      const quelmar::tablecells cells = cellsof(rows);
      const std::string text = csv(cells);
      write(scratch + "/table.csv", text);
      write(scratch + "/table.csv.gz", quelmar::gzipped(text));
      if (!writefits(scratch + "/table.fits", cells)) _exit(1);
      write(scratch + "/table.vot", votable(cells, quelmar::votabledata::tabledata));
      write(scratch + "/binary2.vot", votable(cells, quelmar::votabledata::binary2));
      write(scratch + "/table.ecsv", ecsv(cells));
      _exit(0);
    }
    int written = 0;
    waitpid(writer, &written, 0);
    if (!WIFEXITED(written) || WEXITSTATUS(written) != 0) return 1;
    // Five rounds, each of every format in turn, so that a shared machine's drift falls on
    // all alike; each format's figure is its median run by CPU time.
    constexpr std::size_t nfiles = sizeof files / sizeof files[0];
    std::vector<benchrun::measured> runs[nfiles];
    std::pair<std::uint64_t, long long> models[nfiles];
    bool same[nfiles];
    for (std::size_t k = 0; k < nfiles; ++k)
      same[k] = true;
    for (int r = 0; r < 5 && status == 0; ++r) {
      for (std::size_t k = 0; k < nfiles && status == 0; ++k) {
        const std::string out = "out-" + std::to_string(k);
        const benchrun::measured m =
            benchrun::runprogram(program != nullptr ? program : QUELMAR_BINARY, scratch,
                                 {"-j", "1", "--csv", out, files[k]});
        if (m.status != 0 && m.status != 4) {
          std::fprintf(stderr, "quelmar on %s ended with status %d\n", files[k], m.status);
          status = 1;
        }
        const auto digested = digest(scratch + "/" + out + "/models.csv");
        if (r == 0) models[k] = digested;
        same[k] = same[k] && digested.second > 0 && digested == models[0];
        std::system(("rm -rf '" + scratch + "/" + out + "'").c_str());
        sync();
        runs[k].push_back(m);
      }
    }
    if (status != 0) break;
    double csvseconds = 0;
    for (std::size_t k = 0; k < nfiles; ++k) {
      std::sort(runs[k].begin(), runs[k].end(),
                [](const benchrun::measured& a, const benchrun::measured& b) {
                  return a.cpuseconds < b.cpuseconds;
                });
      const benchrun::measured& m = runs[k][2];
      if (k == 0) csvseconds = m.cpuseconds;
      std::printf("%-8ld %-12s %9.2f %9.2f %10.3f %14.1f %10s\n", rows, files[k], m.seconds,
                  m.cpuseconds, m.cpuseconds / csvseconds, static_cast<double>(m.maxrsskb) / 1024.0,
                  same[k] ? "same" : "DIFFERS");
      if (!same[k]) status = 1;
    }
    std::fflush(stdout);
    if (status != 0) break;
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  return status;
}
