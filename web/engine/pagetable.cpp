// The engine's door for the page's catalogue tables: the command line's reader and rules over a
// table the page hands over a range of bytes at a time (Module.quelmarTableRead). The page
// opens the table in each of its workers (the header read into the one layout), one worker
// scans the records for the boundaries of chunks of rows, and each worker models the chunks it
// is given, each row as the command line models it: models.csv and refused.csv rows, byte for
// byte, and each modelled star's place for the page's plots.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue/catalogue.h"
#include "pageexports.h"
#include "report/report.h"
#include "runs/runs.h"

// Copies up to size bytes of the table from byte offset `from` to buf (Module.quelmarTableRead
// answers with a Uint8Array, empty past the end of the table); returns their count.
EM_JS(int, quelmar_table_bytes, (double from, char* buf, int size), {
  const bytes = Module.quelmarTableRead(from, size);
  HEAPU8.set(bytes, buf);
  return bytes.length;
});

// Tells the page of a chunk of rows found by the scan: bytes [start, end), its first record on
// line, holding rows records (Module.quelmarTableChunk).
EM_JS(void, quelmar_table_chunk, (double start, double end, double line, int rows),
      { Module.quelmarTableChunk(start, end, line, rows); });

namespace quelmar {
namespace {

// A range of the table's bytes as a stream: read through the page, its offset kept so that the
// stream's position (ftello) is the offset in the table of the next byte the reader takes.
struct tablerange {
  double next = 0;  // the offset of the next byte to fetch
  double end = 0;   // the end of the range (exclusive)
};

ssize_t readrange(void* cookie, char* buf, size_t size) {
  tablerange& range = *static_cast<tablerange*>(cookie);
  const double left = range.end - range.next;
  if (left <= 0) return 0;
  const int asked = static_cast<int>(left < static_cast<double>(size) ? left : size);
  const int got = quelmar_table_bytes(range.next, buf, asked);
  range.next += got;
  return got;
}

int seekrange(void* cookie, off_t* offset, int whence) {
  // Only the position is asked for (ftello): the stream is read straight through.
  if (whence != SEEK_CUR || *offset != 0) return -1;
  *offset = static_cast<off_t>(static_cast<tablerange*>(cookie)->next);
  return 0;
}

// A stream over bytes [start, end) of the table, with a buffer large enough that the page is
// asked for its bytes a few times per chunk, not per kilobyte.
struct rangestream {
  tablerange range;
  std::FILE* fp = nullptr;
  char buffer[65536 + 8];
  rangestream(double start, double end) {
    range.next = start;
    range.end = end;
    const cookie_io_functions_t io = {readrange, nullptr, seekrange, nullptr};
    fp = fopencookie(&range, "r", io);
    if (fp != nullptr) setvbuf(fp, buffer, _IOFBF, sizeof buffer);
  }
  ~rangestream() {
    if (fp != nullptr) std::fclose(fp);
  }
  double offset() { return static_cast<double>(ftello(fp)); }
};

// The table being modelled in this engine instance: its layout, the settings of every row, a
// workspace, and the outputs of the latest call.
struct pagetable {
  std::string file;  // the table's name, as messages give it
  tablelayout layout;
  tablesettings settings;
  rowworkspaceptr work;
  double size = 0;         // the table's bytes
  double bodystart = 0;    // the offset just after the header record
  long bodyline = 0;       // the line the first row may start on
  std::string outputs[3];  // models.csv bytes, refused.csv bytes, JSON
  std::string reportname;  // the report of the latest row modelled with its report
};

pagetable& table() {
  static pagetable* t = new pagetable();
  return *t;
}

// Any text as JSON; bytes that are not UTF-8 become U+FFFD (the CSV keeps them as they are).
std::string jsontext(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace
}  // namespace quelmar

// Output k (0 models.csv bytes, 1 refused.csv bytes, 2 JSON) of the latest call, and its size.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quelmar_table_output(int k) {
  return quelmar::table().outputs[k].data();
}
extern "C" EMSCRIPTEN_KEEPALIVE double quelmar_table_output_size(int k) {
  return static_cast<double>(quelmar::table().outputs[k].size());
}

// Opens the table named file of size bytes: reads its header row as the command line does, with
// structure (0: the rows' own or 3) and chemistry ("": the rows' own or population I) for the
// rows without their own. Returns 0, or 3 for a table that cannot be read, as the command line's
// status. Outputs: the models.csv and refused.csv headers, and JSON {"message", "laws"} with the
// one line the command line would print for a table refused.
extern "C" EMSCRIPTEN_KEEPALIVE int quelmar_table_open(const char* file, double size,
                                                       double structure, const char* chemistry) {
  using namespace quelmar;
  pagetable& t = table();
  t = pagetable();
  t.file = file;
  t.size = size;
  if (structure != 0) t.settings.structure = structure;
  if (chemistry[0] != '\0') t.settings.chemistry = chemistry;
  t.settings.csv = true;
  t.work = makerowworkspace();
  rangestream in(0, size);
  tablestream s;
  s.fp = in.fp;
  s.format = tableformatof(file);
  tablerecord header;
  std::string message;
  if (in.fp == nullptr) {
    message = t.file + ": cannot be read";
  } else if (!readrecord(s, header)) {
    if (!s.fault.empty())
      message = t.file + ":" + std::to_string(s.faultline) + ": " + s.fault;
    else
      message = t.file + ": the table is empty: it needs a header row";
  } else {
    message = headerproblem(header);
    if (message.empty() && !readheader(header.cells, t.layout, message)) {
      // The command line's one line, control characters as '?'.
      for (char& ch : message)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    }
    if (!message.empty()) message = t.file + ":" + std::to_string(header.line) + ": " + message;
  }
  // The exponents of the mass-luminosity laws L = M**k that the model's masses come from, for
  // the page's mass-luminosity plot.
  t.outputs[2] = jsontext({{"message", message}, {"laws", {3, 4, masslawexponent}}});
  if (!message.empty()) return 3;
  t.bodystart = in.offset();
  t.bodyline = s.line;
  const tableheaders headers = tablecsvheaders(t.layout);
  t.outputs[0] = headers.models;
  t.outputs[1] = refusedheader(t.layout);
  return 0;
}

// Reads every record after the header, telling the page of each chunk of chunkrows rows as soon
// as it is read (the last may hold fewer). Output 2: JSON {"rows", "fault"} with the number of
// records and, for a record past the reader's limits, the command line's line for it.
extern "C" EMSCRIPTEN_KEEPALIVE int quelmar_table_scan(int chunkrows) {
  using namespace quelmar;
  pagetable& t = table();
  rangestream in(t.bodystart, t.size);
  tablestream s;
  s.fp = in.fp;
  s.format = tableformatof(t.file);
  s.started = true;
  s.line = t.bodyline;
  tablerecord r;
  double start = t.bodystart;
  long startline = s.line;
  long rows = 0, inchunk = 0;
  while (readrecord(s, r)) {
    if (inchunk == 0) startline = r.line;
    ++rows;
    if (++inchunk == chunkrows) {
      const double end = in.offset();
      quelmar_table_chunk(start, end, static_cast<double>(startline), static_cast<int>(inchunk));
      start = end;
      inchunk = 0;
    }
  }
  std::string fault;
  if (!s.fault.empty()) {
    fault = t.file + ":" + std::to_string(s.faultline) + ": " + s.fault + "; no file was replaced";
  } else if (inchunk > 0) {
    quelmar_table_chunk(start, in.offset(), static_cast<double>(startline),
                        static_cast<int>(inchunk));
  }
  t.outputs[2] = jsontext({{"rows", rows}, {"fault", fault}});
  return fault.empty() ? 0 : 3;
}

// Models the rows in bytes [start, end) of the table, the first on line line, each as the
// command line models it. Outputs: their models.csv rows, their refused.csv rows, and JSON
//   {"modelled": [[line, start, end, temperature K, luminosity Lsun, mass Msun, name]...],
//    "refused": [[line, reason]...]}
// where start and end are each row's bytes, so that the page can model it again alone. With
// report, the rows' reports and exports are left in /runs/table (the page asks so for one row).
extern "C" EMSCRIPTEN_KEEPALIVE int quelmar_table_model(double start, double end, double line,
                                                        int report) {
  using namespace quelmar;
  pagetable& t = table();
  rangestream in(start, end);
  tablestream s;
  s.fp = in.fp;
  s.format = tableformatof(t.file);
  s.started = true;
  s.line = static_cast<long>(line);
  tablesettings settings = t.settings;
  // With report, the row's report is named as the command line's --report-dir reports names
  // it: every record before it, modelled or refused, takes its name first, in the table's order.
  reportnamer namer;
  namer.dir = "reports";
  if (report != 0) {
    rangestream before(t.bodystart, start);
    tablestream b;
    b.fp = before.fp;
    b.format = s.format;
    b.started = true;
    b.line = t.bodyline;
    tablerecord r;
    std::vector<refusal> ignored;
    while (readrecord(b, r)) {
      ignored.clear();
      namer.next(rowfields(t.layout, settings, r, ignored).name);
    }
  }
  double temperature = 0, luminosity = 0, mass = 0;
  settings.modelledhook = [&](const run& r, rowresult& out) {
    temperature = r.models[0].in.surfacetemp;
    luminosity = r.models[0].lmr.bclratio;
    mass = r.models[0].lmr.bcmratiobest;
    if (report != 0) {
      usualumask();
      mkdir("/runs", 0777);
      mkdir("/runs/table", 0777);
      t.reportname = namer.next(out.name);
      writereportfile("/runs/table/report.txt", r, nofault, t.reportname.c_str());
      writepageexports("/runs/table", r);
    }
  };
  t.outputs[0].clear();
  t.outputs[1].clear();
  nlohmann::json modelled = nlohmann::json::array();
  nlohmann::json refused = nlohmann::json::array();
  tablerecord row;
  rowresult result;
  for (;;) {
    const double from = in.offset();
    if (!readrecord(s, row)) break;
    const double to = in.offset();
    modelrow(t.layout, settings, row, *t.work, result);
    if (result.modelled) {
      t.outputs[0] += result.csvrow;
      modelled.push_back({result.line, from, to, temperature, luminosity, mass, result.name});
    } else {
      t.outputs[1] += refusedrow(result);
      refused.push_back({result.line, result.reason});
    }
  }
  t.outputs[2] = jsontext({{"modelled", modelled}, {"refused", refused}, {"report", t.reportname}});
  return 0;
}
