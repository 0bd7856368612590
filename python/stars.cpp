// One star and runs of stars from Python: a star given as data goes through the one description
// builder and is computed as a run of its own; its JSON, report and CSV tables are the engine's
// own writers' texts.
#include <cstring>
#include <stdexcept>

#include "engine.h"
#include "export/export.h"
#include "physics/physics.h"
#include "report/report.h"
#include "runs/runs.h"
#include "starfile/starfile.h"

namespace quelmar::binding {

namespace {

computedstar computedfrom(const description& in) {
  computedstar s{std::make_shared<run>()};
  computestar(*s.r, in);
  return s;
}

// The report of run r naming file name; a writer's failure is a RuntimeError.
std::string reporttext(const run& r, const std::string& name) {
  int error = 0;
  std::string text =
      captured([&](std::FILE* fp) { return writereport(fp, r, name.c_str()); }, error);
  if (error != 0) throw std::runtime_error(std::strerror(error));
  return text;
}

distanceunit unitnamed(const std::string& unit) {
  if (unit == "ly") return distanceunit::lightyears;
  if (unit == "pc") return distanceunit::parsecs;
  if (unit == "parallax_arcsec") return distanceunit::parallax;
  if (unit == "parallax_mas") return distanceunit::parallaxmas;
  if (unit == "au") return distanceunit::au;
  throw py::value_error(
      "distance_unit must be one of 'ly', 'pc', 'parallax_arcsec', "
      "'parallax_mas', 'au', not '" +
      unit + "'");
}

chemistrykind chemistrynamed(const std::string& kind) {
  if (kind == "preset") return chemistrykind::preset;
  if (kind == "custom") return chemistrykind::custom;
  if (kind == "fit") return chemistrykind::fit;
  throw py::value_error("unknown chemistry kind '" + kind + "'");
}

// How the builder read a spectral type: the type as given, the letter, subtype and class used,
// and the note of what the reading did (or why it could not read it).
py::dict typereadingof(const starfields& f, const mktype& t) {
  py::dict d;
  d["given"] = f.type;
  d["ok"] = t.ok;
  d["letter"] = t.ok ? std::string(1, t.letter) : std::string();
  d["subtype"] = t.subtype;
  d["class"] = t.classname;
  d["class_code"] = t.classcode;
  d["note"] = t.note;
  d["reason"] = t.reason;
  return d;
}

// The stars of a star file, each computed as a run of its own on the pool's workers.
std::vector<computedstar> computedall(const std::vector<star>& stars, int threads) {
  std::vector<computedstar> computed(stars.size());
  const unsigned workers = workerthreads(threads, stars.size());
  // A slot holds the index of its star; every star has its own place in computed.
  const std::size_t window = orderedwindow(workers);
  std::vector<std::size_t> items(window);
  std::size_t next = 0;
  orderedwork w;
  w.next = [&](std::size_t slot) {
    if (next >= stars.size()) return false;
    items[slot] = next++;
    return true;
  };
  w.work = [&](std::size_t slot, unsigned) {
    computed[items[slot]] = computedfrom(stars[items[slot]].in);
  };
  w.deliver = [](std::size_t) { return true; };
  runinorder(w, workers, window);
  return computed;
}

}  // namespace

// A missing member keeps its default, and a required one left out is refused by the builder as
// missing.
starfields fieldsof(const py::dict& d) {
  starfields f;
  // The member named key, or a null handle when the dict lacks it or holds None.
  auto item = [&](const char* key) {
    PyObject* v = PyDict_GetItemString(d.ptr(), key);
    return py::handle(v == Py_None ? nullptr : v);
  };
  // A name or type that is not UTF-8 reaches the builder, which refuses it as the faces do.
  if (py::handle v = item("name")) f.name = textof(v, "name");
  if (py::handle v = item("nameblanks")) f.nameblanks = v.cast<bool>();
  if (py::handle v = item("distance")) {
    f.hasdistance = true;
    f.distance = v.cast<double>();
  }
  if (py::handle v = item("unit")) f.unit = unitnamed(v.cast<std::string>());
  if (py::handle v = item("magnitude")) {
    f.hasmagnitude = true;
    f.magnitude = v.cast<double>();
  }
  if (py::handle v = item("type")) {
    f.hastype = true;
    f.type = textof(v, "type");
  }
  if (py::handle v = item("structure")) f.structure = v.cast<double>();
  if (py::handle v = item("chemistry")) f.chemistry = chemistrynamed(v.cast<std::string>());
  if (py::handle v = item("preset")) f.preset = v.cast<std::string>();
  if (py::handle v = item("x")) f.x = v.cast<double>();
  if (py::handle v = item("y")) f.y = v.cast<double>();
  if (py::handle v = item("cno")) f.cno = v.cast<double>();
  if (py::handle v = item("fit")) f.fit = v.cast<std::string>();
  if (py::handle v = item("z")) f.z = v.cast<double>();
  if (py::handle v = item("extinction")) {
    f.hasextinction = true;
    f.extinction = v.cast<double>();
    f.extinctionfrom = extinctionsource::av;
  }
  return f;
}

// The star computed when the builder accepts it, otherwise its refusals.
py::tuple describe(const py::dict& d) {
  const starfields f = fieldsof(d);
  starreading reading;
  computedstar s;
  {
    py::gil_scoped_release free;
    reading = describestar(f);
    if (reading.refusals.empty()) s = computedfrom(reading.in);
  }
  py::list refusals;
  for (const refusal& r : reading.refusals)
    refusals.append(py::make_tuple(r.field, r.message));
  py::object star = s.r ? py::cast(std::move(s)) : py::object(py::none());
  return py::make_tuple(star, refusals, typereadingof(f, reading.type));
}

// A star pickles as what was entered and is computed again where it is unpickled (the same
// build gives the same doubles).
py::bytes descriptionbytes(const computedstar& s) {
  const description& in = s.r->models[0].in;
  return py::bytes(reinterpret_cast<const char*>(&in), sizeof in);
}

computedstar fromdescriptionbytes(const py::bytes& b) {
  const std::string raw = b;
  if (raw.size() != sizeof(description))
    throw py::value_error("this pickled star comes from another build of the quelmar module");
  description in;
  std::memcpy(&in, raw.data(), sizeof in);
  // The name is read as a C string: it ends inside its array whatever the bytes said.
  in.sp.starname[namesize - 1] = '\0';
  py::gil_scoped_release free;
  return computedfrom(in);
}

// Each star is computed again as model i of the run, as the dialogue computes its models.
py::tuple runof(const std::vector<computedstar>& stars, const std::string& name) {
  if (stars.empty() || stars.size() > static_cast<std::size_t>(nmodels))
    throw py::value_error("a run holds one to three stars, not " + std::to_string(stars.size()));
  auto r = std::make_shared<run>();
  std::string report, json;
  {
    py::gil_scoped_release free;
    r->count = static_cast<int>(stars.size());
    for (std::size_t i = 0; i < stars.size(); ++i)
      r->models[i].in = stars[i].r->models[0].in;
    computerun(*r);
    report = reporttext(*r, name);
    json = runjson(*r);
  }
  return py::make_tuple(py::bytes(report), json);
}

// The stars computed on threads when the file has no error, else its errors and no star.
py::tuple readfile(const std::string& path, int threads) {
  starlist list;
  std::vector<computedstar> computed;
  {
    py::gil_scoped_release free;
    readstarfile(path, list);
    if (list.errors.empty()) computed = computedall(list.stars, threads);
  }
  py::list stars, errors;
  for (std::size_t i = 0; i < computed.size(); ++i)
    stars.append(py::make_tuple(computed[i], list.stars[i].file, list.stars[i].line));
  for (const starerror& e : list.errors)
    errors.append(py::make_tuple(e.file, e.line, e.column, e.message, errortext(e)));
  return py::make_tuple(stars, errors);
}

std::string starjson(const computedstar& s) {
  py::gil_scoped_release free;
  return runjson(*s.r);
}

py::bytes starreport(const computedstar& s, const std::string& name) {
  std::string text;
  {
    py::gil_scoped_release free;
    text = reporttext(*s.r, name);
  }
  return py::bytes(text);
}

py::tuple starcsv(const computedstar& s) {
  csvtables t;
  {
    py::gil_scoped_release free;
    t = runcsv(*s.r);
  }
  return py::make_tuple(py::bytes(t.models), py::bytes(t.profiles), py::bytes(t.lightcurve));
}

std::string starreportname(const computedstar& s) {
  const std::string path = reportnames({s.r->models[0].in.sp.starname}, ".")[0];
  return path.substr(2);  // without the "./" of the directory
}

}  // namespace quelmar::binding
