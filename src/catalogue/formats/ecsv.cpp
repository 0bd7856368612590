// ECSV tables: the "# %ECSV" header's YAML read for the columns' names, types and units and
// the delimiter (only the YAML an ECSV header uses: block and flow mappings, block lists,
// plain and quoted scalars; everything else, such as meta, is passed over), then the rows as
// CSV or blank-separated text, a float column's "nan" an empty cell as in CSV.
// Compiled only where the build links the format libraries (QUELMAR_FORMATS); elsewhere
// (a build that compiles the sources without those libraries, as the Python module does) it is
// empty.
#ifdef QUELMAR_FORMATS
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/formats/formats.h"

namespace quelmar {

namespace {

// One line of the header, without its "#" and the blank after it.
struct headerline {
  long line;
  std::size_t indent;
  std::string text;  // from the first non-blank
};

// The value of a YAML scalar as written: quotes taken off, a single-quoted '' and a
// double-quoted backslash escape read.
std::string scalar(std::string v) {
  const std::size_t from = v.find_first_not_of(' ');
  const std::size_t to = v.find_last_not_of(' ');
  if (from == std::string::npos) return std::string();
  v = v.substr(from, to + 1 - from);
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      out += v[i];
      if (v[i] == '\'' && v[i + 1] == '\'') ++i;
    }
    return out;
  }
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
      if (v[i] == '\\' && i + 2 < v.size()) {
        const char e = v[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        out += v[i];
      }
    }
    return out;
  }
  // A plain scalar ends at a comment.
  const std::size_t comment = v.find(" #");
  if (comment != std::string::npos) v.erase(v.find_last_not_of(' ', comment) + 1);
  return v;
}

// Splits "key: value" at its first ": " (or a final ':'); false for a line that is no entry.
bool entry(const std::string& text, std::string& key, std::string& value) {
  std::size_t colon = std::string::npos;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      if (i == 0) quote = ch;
    } else if (ch == ':' && (i + 1 == text.size() || text[i + 1] == ' ')) {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return false;
  key = scalar(text.substr(0, colon));
  value = text.substr(colon + 1);
  return true;
}

// The entries of a flow mapping "{a: 1, b: 'x, y'}", nested mappings and lists passed over.
std::vector<std::pair<std::string, std::string>> flowentries(const std::string& flow) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string part;
  int depth = 0;
  char quote = 0;
  const auto take = [&]() {
    std::string key, value;
    if (entry(part.substr(part.find_first_not_of(' ') == std::string::npos
                              ? 0
                              : part.find_first_not_of(' ')),
              key, value))
      out.emplace_back(key, scalar(value));
    part.clear();
  };
  for (std::size_t i = 1; i < flow.size(); ++i) {
    const char ch = flow[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '{' || ch == '[') {
      ++depth;
    } else if (ch == '}' || ch == ']') {
      if (depth == 0) {
        take();
        break;
      }
      --depth;
    } else if (ch == ',' && depth == 0) {
      take();
      continue;
    }
    part += ch;
  }
  return out;
}

// Whether a flow mapping's braces (outside quotes) are all closed.
bool flowclosed(const std::string& flow) {
  int depth = 0;
  char quote = 0;
  for (const char ch : flow) {
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '{' || ch == '[') {
      ++depth;
    } else if (ch == '}' || ch == ']') {
      --depth;
    }
  }
  return depth <= 0;
}

struct ecsvcolumn {
  long line = 0;
  std::string name, datatype, unit, subtype;
  bool named = false;
};

void setfield(ecsvcolumn& c, const std::string& key, const std::string& value) {
  if (key == "name") {
    c.name = value;
    c.named = true;
  } else if (key == "datatype") {
    c.datatype = value;
  } else if (key == "unit") {
    c.unit = value;
  } else if (key == "subtype") {
    c.subtype = value;
  }
}

columnkind kindof(const std::string& datatype) {
  if (datatype == "string") return columnkind::text;
  if (datatype == "bool") return columnkind::boolean;
  if (datatype.compare(0, 3, "int") == 0 || datatype.compare(0, 4, "uint") == 0)
    return columnkind::integer;
  if (datatype.compare(0, 5, "float") == 0) return columnkind::real;
  return columnkind::other;
}

// Reads the header's lines (those that begin with '#') from s.fp; false past the record limit.
bool headerlines(tablestream& s, std::vector<headerline>& out, long& line) {
  std::size_t bytes = 0;
  for (;;) {
    int ch = getc_unlocked(s.fp);
    if (ch != '#') {
      if (ch != EOF) ungetc(ch, s.fp);
      return true;
    }
    std::string text;
    while ((ch = getc_unlocked(s.fp)) != EOF && ch != '\n') {
      text += static_cast<char>(ch);
      if (++bytes > mostrecordbytes) return false;
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    const std::size_t indent = text.find_first_not_of(' ');
    out.push_back({line++, indent == std::string::npos ? 0 : indent,
                   indent == std::string::npos ? std::string() : text.substr(indent)});
  }
}

// What an ECSV header says of its table.
struct ecsvheader {
  std::vector<ecsvcolumn> columns;
  std::string delimiter = " ";
};

// The header's datatype list read into d from line i (its "---") on: each column's name,
// datatype, subtype and unit, and the delimiter; false, with the place and reason in message.
bool readdatatypes(const std::vector<headerline>& lines, std::size_t i, const std::string& file,
                   ecsvheader& d, std::string& message) {
  const auto at = [&](long l, const std::string& why) {
    message = file + ":" + std::to_string(l) + ": " + why;
    return false;
  };
  std::string topkey;
  std::size_t itemindent = 0;
  bool indatatype = false, sawdatatype = false;
  for (++i; i < lines.size(); ++i) {
    const headerline& h = lines[i];
    if (h.text.empty()) continue;
    if (h.indent == 0 && h.text.compare(0, 2, "- ") != 0 && h.text != "-") {
      std::string key, value;
      if (!entry(h.text, key, value)) return at(h.line, "the ECSV header's YAML cannot be read");
      topkey = key;
      indatatype = key == "datatype";
      sawdatatype = sawdatatype || indatatype;
      if (key == "delimiter") d.delimiter = scalar(value);
      continue;
    }
    if (!indatatype) continue;
    std::string text = h.text;
    if (text.compare(0, 2, "- ") == 0 || text == "-") {
      // A new column: a flow mapping (its lines joined until its braces close) or the first
      // entry of a block mapping.
      d.columns.emplace_back();
      d.columns.back().line = h.line;
      itemindent = h.indent;
      text = text.size() > 2 ? text.substr(2) : std::string();
      const std::size_t first = text.find_first_not_of(' ');
      text = first == std::string::npos ? std::string() : text.substr(first);
      if (!text.empty() && text[0] == '{') {
        while (!flowclosed(text) && i + 1 < lines.size())
          text += ' ' + lines[++i].text;
        for (const auto& kv : flowentries(text))
          setfield(d.columns.back(), kv.first, kv.second);
        continue;
      }
      if (text.empty()) continue;
    } else if (d.columns.empty() || h.indent != itemindent + 2) {
      continue;  // nested deeper (meta, a wrapped description)
    }
    std::string key, value;
    if (entry(text, key, value)) setfield(d.columns.back(), key, scalar(value));
  }
  if (!sawdatatype || d.columns.empty())
    return at(lines.back().line, "the ECSV header has no datatype list of the columns");
  if (d.delimiter != " " && d.delimiter != ",")
    return at(lines.back().line,
              "the ECSV delimiter is '" + shown(d.delimiter) + "': ECSV allows ' ' or ','");
  return true;
}

}  // namespace

bool openecsv(formatreader& f, tablestream& s, std::string& message) {
  std::vector<headerline> lines;
  long line = 1;
  if (!headerlines(s, lines, line)) {
    message = f.file + ": the ECSV header is longer than 16 MB: the file is no table";
    return false;
  }
  const auto at = [&](long l, const std::string& why) {
    message = f.file + ":" + std::to_string(l) + ": " + why;
    return false;
  };
  if (lines.empty() || lines[0].text.compare(0, 6, "%ECSV ") != 0)
    return at(1, "the first line is not '# %ECSV' and a version");
  std::size_t i = 1;
  while (i < lines.size() && lines[i].text.empty())
    ++i;
  if (i >= lines.size() || lines[i].text != "---")
    return at(i < lines.size() ? lines[i].line : line, "the ECSV header needs '# ---' here");

  ecsvheader d;
  if (!readdatatypes(lines, i, f.file, d, message)) return false;
  const std::vector<ecsvcolumn>& columns = d.columns;
  const std::string& delimiter = d.delimiter;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!columns[c].named) return at(columns[c].line, "a column of the header has no name");
    formatcolumn fc;
    fc.unit = columns[c].unit;
    fc.kind = kindof(columns[c].datatype);
    fc.array = !columns[c].subtype.empty();
    fc.type = columns[c].datatype + (fc.array ? " (" + columns[c].subtype + ")" : "");
    fc.place = f.file + ":" + std::to_string(columns[c].line) + ": column " + std::to_string(c + 1);
    f.columns.push_back(fc);
  }

  // The line of names: the table's first line, as in CSV (the header's lines are not the
  // table's); it must name the header's columns in their order.
  s.format = delimiter == "," ? tableformat::csv : tableformat::blanks;
  s.started = true;
  s.line = 1;
  auto names = std::make_shared<tablerecord>();
  if (!readtextrecord(s, *names))
    return at(line, "the ECSV header is not followed by the line of column names");
  for (std::size_t c = 0; c < columns.size() || c < names->cells.size(); ++c) {
    const std::string given = c < names->cells.size() ? names->cells[c] : "(none)";
    const std::string declared = c < columns.size() ? columns[c].name : "(none)";
    if (given != declared)
      return at(line, "column " + std::to_string(c + 1) + " is '" + shown(given) +
                          "' in the line of names and '" + shown(declared) +
                          "' in the header: they must agree");
  }
  std::vector<bool> real;
  for (const formatcolumn& c : f.columns)
    real.push_back(c.kind == columnkind::real && !c.array);
  f.next = [names, real](tablestream& st, tablerecord& r) {
    if (!names->cells.empty()) {
      r = std::move(*names);
      names->cells.clear();
      return true;
    }
    if (!readtextrecord(st, r)) return false;
    for (std::size_t c = 0; c < r.cells.size() && c < real.size(); ++c) {
      std::string& cell = r.cells[c];
      if (real[c] && cell.size() == 3 && (cell == "nan" || cell == "NaN" || cell == "NAN"))
        cell.clear();
    }
    return true;
  };
  return true;
}

}  // namespace quelmar

#endif  // QUELMAR_FORMATS
