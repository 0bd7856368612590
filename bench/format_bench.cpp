// The same catalogue table in every format the reader takes (CSV, CSV.gz, FITS, VOTable as
// TABLEDATA and as BINARY2, ECSV), modelled into models.csv by the built program on one
// thread, side by side in one run: for each format and table size the seconds and peak
// resident memory (the median of five runs by CPU time), the time as a ratio to CSV's, and whether
// its models.csv is CSV's byte for byte.
//
// Usage: quelmar_format_bench [ROWS...] (20000 and 100000 by default); QUELMAR_PROGRAM and
// QUELMAR_BENCH_DIR choose the program and the scratch directory's parent (/tmp).
#include <fitsio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const types[] = {"K0III",  "G8III",  "A0V", "B9V",    "F5V",      "K1III",
                             "G5",     "K2III",  "F8V", "A2V",    "K5III",    "B8V",
                             "G0V",    "M0III",  "F0",  "A7Vn",   "G8/K0III", "K0III-IV",
                             "B2IV-V", "M2IIIe", "DA2", "F2IV/V", "B8IVp",    "G9III:"};

struct Row {
  long hip;
  double ra, dec, plx, vmag;
  const char* type;
};

Row rowof(long i) {
  const long ntypes = static_cast<long>(sizeof types / sizeof types[0]);
  return {i + 1,
          (i * 7919 % 360000) / 1000.0,
          (i * 104729 % 180000) / 1000.0 - 90,
          2 + (i * 37 % 1980) / 10.0,
          -1 + (i * 53 % 1000) / 100.0,
          types[(i * 31 + i / 7) % ntypes]};
}

std::string text(double v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The rows as CSV text (separator ','), or as ECSV's rows.
std::string csv(long rows) {
  std::string out = "HIP,RA,Dec,Plx,Vmag,SpType\n";
  for (long i = 0; i < rows; ++i) {
    const Row r = rowof(i);
    out += std::to_string(r.hip) + "," + text(r.ra) + "," + text(r.dec) + "," + text(r.plx) + "," +
           text(r.vmag) + "," + r.type + "\n";
  }
  return out;
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void writegzip(const std::string& path, const std::string& bytes) {
  gzFile gz = gzopen(path.c_str(), "wb6");
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
}

std::string ecsv(long rows) {
  return "# %ECSV 1.0\n# ---\n# datatype:\n# - {name: HIP, datatype: int64}\n"
         "# - {name: RA, unit: deg, datatype: float64}\n# - {name: Dec, unit: deg, datatype: "
         "float64}\n# - {name: Plx, unit: mas, datatype: float64}\n# - {name: Vmag, unit: mag, "
         "datatype: float64}\n# - {name: SpType, datatype: string}\n# delimiter: ','\n"
         "# schema: astropy-2.0\n" +
         csv(rows);
}

void writefits(const std::string& path, long rows) {
  fitsfile* fp = nullptr;
  int status = 0;
  fits_create_file(&fp, ("!" + path).c_str(), &status);
  const char* names[] = {"HIP", "RA", "Dec", "Plx", "Vmag", "SpType"};
  const char* forms[] = {"J", "D", "D", "D", "D", "10A"};
  const char* units[] = {"", "deg", "deg", "mas", "mag", ""};
  fits_create_tbl(fp, BINARY_TBL, 0, 6, const_cast<char**>(names), const_cast<char**>(forms),
                  const_cast<char**>(units), "stars", &status);
  for (long first = 0; first < rows && status == 0; first += 10000) {
    const long n = std::min(10000L, rows - first);
    std::vector<long> hip;
    std::vector<double> ra, dec, plx, vmag;
    std::vector<char*> type;
    for (long i = first; i < first + n; ++i) {
      const Row r = rowof(i);
      hip.push_back(r.hip);
      ra.push_back(r.ra);
      dec.push_back(r.dec);
      plx.push_back(r.plx);
      vmag.push_back(r.vmag);
      type.push_back(const_cast<char*>(r.type));
    }
    fits_write_col(fp, TLONG, 1, first + 1, 1, n, hip.data(), &status);
    fits_write_col(fp, TDOUBLE, 2, first + 1, 1, n, ra.data(), &status);
    fits_write_col(fp, TDOUBLE, 3, first + 1, 1, n, dec.data(), &status);
    fits_write_col(fp, TDOUBLE, 4, first + 1, 1, n, plx.data(), &status);
    fits_write_col(fp, TDOUBLE, 5, first + 1, 1, n, vmag.data(), &status);
    fits_write_col(fp, TSTRING, 6, first + 1, 1, n, type.data(), &status);
  }
  fits_close_file(fp, &status);
  if (status != 0) std::exit(1);
}

template <typename T>
void bigendian(std::string& out, T v) {
  unsigned char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  for (std::size_t i = sizeof v; i-- > 0;)
    out += static_cast<char>(b[i]);
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? digits[v >> (18 - 6 * k) & 63] : '=';
    if (i % 57 == 54) out += '\n';
  }
  return out;
}

std::string votable(long rows, bool binary) {
  std::string v =
      "<?xml version=\"1.0\"?>\n<VOTABLE version=\"1.4\"><RESOURCE><TABLE>\n"
      "<FIELD name=\"HIP\" datatype=\"int\"/><FIELD name=\"RA\" datatype=\"double\" "
      "unit=\"deg\"/>\n<FIELD name=\"Dec\" datatype=\"double\" unit=\"deg\"/><FIELD name=\"Plx\" "
      "datatype=\"double\" unit=\"mas\"/>\n<FIELD name=\"Vmag\" datatype=\"double\" "
      "unit=\"mag\"/><FIELD name=\"SpType\" datatype=\"char\" arraysize=\"*\"/>\n<DATA>";
  if (binary) {
    std::string bytes;
    for (long i = 0; i < rows; ++i) {
      const Row r = rowof(i);
      bytes += '\0';
      bigendian(bytes, static_cast<int>(r.hip));
      for (double x : {r.ra, r.dec, r.plx, r.vmag})
        bigendian(bytes, x);
      bigendian(bytes, static_cast<int>(std::strlen(r.type)));
      bytes += r.type;
    }
    v += "<BINARY2><STREAM encoding=\"base64\">\n" + base64(bytes) + "\n</STREAM></BINARY2>";
  } else {
    v += "<TABLEDATA>\n";
    for (long i = 0; i < rows; ++i) {
      const Row r = rowof(i);
      v += "<TR><TD>" + std::to_string(r.hip) + "</TD><TD>" + text(r.ra) + "</TD><TD>" +
           text(r.dec) + "</TD><TD>" + text(r.plx) + "</TD><TD>" + text(r.vmag) + "</TD><TD>" +
           r.type + "</TD></TR>\n";
    }
    v += "</TABLEDATA>";
  }
  return v + "</DATA></TABLE></RESOURCE></VOTABLE>\n";
}

struct Measured {
  int status;
  double seconds;     // wall-clock
  double cpuseconds;  // user and system: on a shared machine the steadier of the two
  long maxrsskb;
};

Measured runprogram(const std::string& program, const std::string& dir, const std::string& table,
                    const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    execl(program.c_str(), program.c_str(), "-j", "1", "--csv", out.c_str(), table.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  struct rusage usage = {};
  wait4(pid, &raw, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, seconds, cpu, usage.ru_maxrss};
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
      {
        const std::string text = csv(rows);
        write(scratch + "/table.csv", text);
        writegzip(scratch + "/table.csv.gz", text);
      }
      writefits(scratch + "/table.fits", rows);
      write(scratch + "/table.vot", votable(rows, false));
      write(scratch + "/binary2.vot", votable(rows, true));
      write(scratch + "/table.ecsv", ecsv(rows));
      _exit(0);
    }
    int written = 0;
    waitpid(writer, &written, 0);
    if (!WIFEXITED(written) || WEXITSTATUS(written) != 0) return 1;
    // Five rounds, each of every format in turn, so that a shared machine's drift falls on
    // all alike; each format's figure is its median run by CPU time.
    constexpr std::size_t nfiles = sizeof files / sizeof files[0];
    std::vector<Measured> runs[nfiles];
    std::pair<std::uint64_t, long long> models[nfiles];
    bool same[nfiles];
    for (std::size_t k = 0; k < nfiles; ++k)
      same[k] = true;
    for (int r = 0; r < 5 && status == 0; ++r) {
      for (std::size_t k = 0; k < nfiles && status == 0; ++k) {
        const std::string out = "out-" + std::to_string(k);
        const Measured m =
            runprogram(program != nullptr ? program : QUELMAR_BINARY, scratch, files[k], out);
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
                [](const Measured& a, const Measured& b) { return a.cpuseconds < b.cpuseconds; });
      const Measured& m = runs[k][2];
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
