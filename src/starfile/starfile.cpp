// The walk over a star file: the file read whole, cut into one part per [[star]] table, each
// part guarded and parsed by toml++ (again after blanking each line at fault, so that its
// syntax errors are all told), and its tables read into stars.
#include "starfile/starfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "numbers/numbers.h"
#include "starfile/reading.h"

namespace quelmar {

namespace {

// The most syntax errors told of one part: each costs a parse of the whole part, so a part of
// many broken lines would otherwise cost their square.
constexpr int syntaxerrorlimit = 100;

// Blanks line (from 1) of work in place (its bytes become spaces), so every position stays the
// same.
void blankline(std::string& work, const std::vector<std::string_view>& lines, int line) {
  std::size_t offset = 0;
  for (int l = 1; l < line; ++l)
    offset += lines[l - 1].size() + 1;
  for (std::size_t i = 0; i < lines[line - 1].size(); ++i)
    work[offset + i] = ' ';
}

// The values of work written without quotes; each that is a decimal number by the one number
// rule is read by that rule and replaced in work by a 0 and blanks, so that TOML's rules for
// numbers (no ".5", "5." or leading zeros, integers within 64 bits) never judge it and every
// position stays the same.
std::vector<writtenvalue> decimalsreplaced(std::string& work) {
  std::vector<writtenvalue> written;
  for (const barevalue& b : barevaluesin(work)) {
    writtenvalue w = {b.line, b.column, work.substr(b.offset, b.length), false, 0};
    w.decimal = plainnumber(w.text);
    if (w.decimal) {
      w.value = decimalvalue(w.text);
      work[b.offset] = '0';
      for (std::size_t i = 1; i < b.length; ++i)
        work[b.offset + i] = ' ';
    }
    written.push_back(std::move(w));
  }
  return written;
}

// One part of a star file: the lines before its first [[star]] header, or one star's lines
// from its header to the next one's; firstline is the file's line number of its first line.
// Appends its errors and its stars; counts its [[star]] tables in tables.
void readpart(const std::vector<std::string_view>& lines, int firstline, const std::string& file,
              std::vector<starerror>& errors, std::vector<star>& stars, int& tables) {
  std::string work;
  for (const std::string_view line : lines) {
    work.append(line);
    work += '\n';
  }
  const std::vector<writtenvalue> written = decimalsreplaced(work);
  // toml++ stops at the first syntax error. So that every error is told, the line at fault is
  // blanked and the text parsed again, until it parses; a key whose line was blanked is then
  // not told as missing from its star.
  std::vector<int> blanked;
  toml::table root;
  bool parsed = false;
  while (!parsed) {
    int line = 0;
    int column = 0;
    std::string description;
    const parserfault fault = parserfaultin(work);
    if (fault.found) {
      line = fault.line;
      column = fault.column;
      description = fault.description;
    } else {
      try {
        root = toml::parse(std::string_view(work), std::string_view(file));
        parsed = true;
        break;
      } catch (const toml::parse_error& e) {
        line = static_cast<int>(e.source().begin.line);
        column = static_cast<int>(e.source().begin.column);
        description = std::string(e.description());
      }
    }
    // An error on a line already blanked was told already: the text cannot be mended further.
    if (std::find(blanked.begin(), blanked.end(), line) != blanked.end()) break;
    if (static_cast<int>(blanked.size()) == syntaxerrorlimit) {
      errors.push_back({file, firstline, 1,
                        "this star has more than " + std::to_string(syntaxerrorlimit) +
                            " syntax errors; those after the first " +
                            std::to_string(syntaxerrorlimit) + " are not told"});
      break;
    }
    starerror err = syntaxerror(file, lines, line, column, description);
    err.line += firstline - 1;
    errors.push_back(std::move(err));
    if (line < 1 || static_cast<std::size_t>(line) > lines.size()) break;
    blanked.push_back(line);
    blankline(work, lines, line);
  }
  if (!parsed) return;

  std::vector<std::string> lost;
  for (const int line : blanked)
    lost.emplace_back(assignedkey(lines[line - 1]));
  readtables(root, file, firstline - 1, lost, written, errors, stars, tables);
}

// For each line, whether it begins inside a multi-line string (""" or '''), where a line that
// reads [[star]] is text, not a header.
std::vector<bool> insidestrings(const std::vector<std::string_view>& lines) {
  std::vector<bool> inside;
  inside.reserve(lines.size());
  std::string_view open;  // the delimiter of the string the line is in, if any
  for (const std::string_view line : lines) {
    inside.push_back(!open.empty());
    std::size_t at = 0;
    for (;;) {
      if (open.empty()) {
        const std::size_t basic = line.find("\"\"\"", at);
        const std::size_t literal = line.find("'''", at);
        const std::size_t comment = line.find('#', at);
        const std::size_t first = std::min(basic, literal);
        if (first == std::string_view::npos || comment < first) break;
        open = first == basic ? "\"\"\"" : "'''";
        at = first + 3;
      } else {
        const std::size_t close = line.find(open, at);
        if (close == std::string_view::npos) break;
        open = {};
        at = close + 3;
      }
    }
  }
  return inside;
}

// A line that begins a star: "[[star]]", blanks allowed around the name and before a comment.
bool starheader(std::string_view line) {
  std::string compact;
  for (const char ch : line) {
    if (ch == '#') break;
    if (ch != ' ' && ch != '\t' && ch != '\r') compact += ch;
    if (compact.size() > 8) return false;
  }
  return compact == "[[star]]";
}

void readstarsof(std::string_view text, const std::string& file, starlist& into,
                 const readprogress& progress) {
  const std::vector<std::string_view> lines = splitlines(text);
  std::vector<starerror> errors;
  std::vector<star> stars;
  int tables = 0;
  // Each star is parsed on its own, so that memory holds one star's document at a time however
  // many stars the file has.
  const std::vector<bool> instring = insidestrings(lines);
  std::size_t begin = 0;
  while (begin < lines.size()) {
    std::size_t end = begin + 1;
    while (end < lines.size() && (instring[end] || !starheader(lines[end])))
      ++end;
    const std::vector<std::string_view> part(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                                             lines.begin() + static_cast<std::ptrdiff_t>(end));
    readpart(part, static_cast<int>(begin) + 1, file, errors, stars, tables);
    begin = end;
    if (progress) {
      const std::size_t done = end < lines.size()
                                   ? static_cast<std::size_t>(lines[end].data() - text.data())
                                   : text.size();
      progress(done, text.size());
    }
  }
  if (tables == 0 && errors.empty())
    errors.push_back({file, 1, 1, "the file holds no [[star]] table"});
  // In order of place; two errors at one place (never the same text) by their text.
  std::sort(errors.begin(), errors.end(), [](const starerror& a, const starerror& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    return a.message < b.message;
  });
  into.errors.insert(into.errors.end(), errors.begin(), errors.end());
  std::vector<star>& kept = errors.empty() ? into.stars : into.sound;
  kept.insert(kept.end(), stars.begin(), stars.end());
}

// Tells that file could not be read for want of memory.
void outofmemory(const std::string& file, starlist& into) {
  into.outofmemory = true;
  into.errors.push_back({file, 0, 0, "cannot be read: not enough memory for it"});
}

}  // namespace

std::string errortext(const starerror& e) {
  // One line per error: control characters of quoted values are written as escapes.
  std::string message;
  for (const char ch : e.message) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      message += "\\n";
    } else if (ch == '\t') {
      message += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      message += escape;
    } else {
      message += ch;
    }
  }
  if (e.line <= 0) return e.file + ": " + message;
  return e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + message;
}

void readstars(std::string_view text, const std::string& file, starlist& into,
               const readprogress& progress) {
  const std::size_t errors = into.errors.size();
  const std::size_t stars = into.stars.size();
  const std::size_t sound = into.sound.size();
  try {
    readstarsof(text, file, into, progress);
  } catch (const std::bad_alloc&) {
    into.errors.resize(errors);
    into.stars.resize(stars);
    into.sound.resize(sound);
    outofmemory(file, into);
  }
}

void readstarfile(const std::string& path, starlist& into) {
  errno = 0;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) {
    into.errors.push_back({path, 0, 0, std::string("cannot be read: ") + std::strerror(errno)});
    return;
  }
  std::string text;
  int err = 0;
  try {
    // A regular file's size is known: its room is taken at once, so a file larger than memory
    // is found before it is read.
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
      text.append(buf, n);
    err = std::ferror(fp) != 0 ? (errno != 0 ? errno : EIO) : 0;
  } catch (const std::bad_alloc&) {
    std::fclose(fp);
    std::string().swap(text);
    outofmemory(path, into);
    return;
  }
  std::fclose(fp);
  if (err != 0) {
    into.errors.push_back({path, 0, 0, std::string("cannot be read: ") + std::strerror(err)});
    return;
  }
  readstars(text, path, into);
}

}  // namespace quelmar
