// quelmar._engine: the Python module's doors to the engine. A star given as data goes through
// the one description builder, a run through the computation, and every text the module hands
// back (the JSON model, the report, the CSV tables) is written by the engine's own writers; the
// package around this module only reshapes what they give.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "describe/describe.h"
#include "export/export.h"
#include "physics/physics.h"
#include "report/report.h"
#include "starfile/starfile.h"
#include "state/state.h"

namespace py = pybind11;

namespace quelmar {

namespace {

// One computed star: its description and the run that holds it as model 0.
struct computedstar {
  std::shared_ptr<run> r;
};

computedstar computedfrom(const description& in) {
  computedstar s{std::make_shared<run>()};
  s.r->count = 1;
  s.r->models[0].in = in;
  computerun(*s.r);
  return s;
}

// The text a writer of a FILE* prints, caught in memory; the writer's errno becomes OSError.
template <class Writer>
std::string captured(Writer write) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* fp = open_memstream(&buf, &size);
  if (fp == nullptr) throw std::runtime_error(std::strerror(errno));
  const int err = write(fp);
  std::fclose(fp);
  std::string text(buf, size);
  std::free(buf);
  if (err != 0) throw std::runtime_error(std::strerror(err));
  return text;
}

std::string reporttext(const run& r, const std::string& name) {
  return captured([&](std::FILE* fp) { return writereport(fp, r, name.c_str()); });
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

// The star fields of a dict whose keys are starfields' members (the package builds it from a
// call's keyword arguments); a member missing from the dict keeps its default, and a required
// one left out is refused by the builder as missing.
starfields fieldsof(const py::dict& d) {
  starfields f;
  if (d.contains("name")) f.name = d["name"].cast<std::string>();
  if (d.contains("distance") && !d["distance"].is_none()) {
    f.hasdistance = true;
    f.distance = d["distance"].cast<double>();
  }
  if (d.contains("unit")) f.unit = unitnamed(d["unit"].cast<std::string>());
  if (d.contains("magnitude") && !d["magnitude"].is_none()) {
    f.hasmagnitude = true;
    f.magnitude = d["magnitude"].cast<double>();
  }
  if (d.contains("type") && !d["type"].is_none()) {
    f.hastype = true;
    f.type = d["type"].cast<std::string>();
  }
  if (d.contains("structure")) f.structure = d["structure"].cast<double>();
  if (d.contains("chemistry")) f.chemistry = chemistrynamed(d["chemistry"].cast<std::string>());
  if (d.contains("preset")) f.preset = d["preset"].cast<std::string>();
  if (d.contains("x")) f.x = d["x"].cast<double>();
  if (d.contains("y")) f.y = d["y"].cast<double>();
  if (d.contains("cno")) f.cno = d["cno"].cast<double>();
  if (d.contains("fit")) f.fit = d["fit"].cast<std::string>();
  if (d.contains("z")) f.z = d["z"].cast<double>();
  return f;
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

// describe(fields) -> (star or None, [(field, message), ...], type reading): the star computed
// when the builder accepts it, otherwise its refusals.
py::tuple describe(const py::dict& d) {
  const starfields f = fieldsof(d);
  starreading reading;
  {
    py::gil_scoped_release free;
    reading = describestar(f);
  }
  std::vector<std::pair<std::string, std::string>> refusals;
  for (const refusal& r : reading.refusals)
    refusals.emplace_back(r.field, r.message);
  py::object star = py::none();
  if (refusals.empty()) {
    computedstar s;
    {
      py::gil_scoped_release free;
      s = computedfrom(reading.in);
    }
    star = py::cast(std::move(s));
  }
  return py::make_tuple(star, refusals, typereadingof(f, reading.type));
}

// The description of a computed star as bytes, and back: a star pickles as what was entered and
// is computed again where it is unpickled (the same build gives the same doubles).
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
  py::gil_scoped_release free;
  return computedfrom(in);
}

// run(stars, name) -> (report text, JSON text) of one run of up to three computed stars, each
// computed again as model i of the run, as the dialogue computes its models.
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

// readstarfile(path) -> ([(star, file, line), ...], [(file, line, column, message, text), ...]):
// the stars computed on threads when the file has no error, else its errors and no star.
py::tuple readfile(const std::string& path, int threads) {
  starlist list;
  std::vector<computedstar> computed;
  {
    py::gil_scoped_release free;
    readstarfile(path, list);
    if (list.errors.empty()) {
      computed.resize(list.stars.size());
      std::size_t n = threads > 0 ? static_cast<std::size_t>(threads)
                                  : std::max(1u, std::thread::hardware_concurrency());
      n = std::min(n, std::max<std::size_t>(1, list.stars.size()));
      std::vector<std::thread> workers;
      for (std::size_t w = 0; w < n; ++w) {
        workers.emplace_back([&, w] {
          for (std::size_t i = w; i < list.stars.size(); i += n)
            computed[i] = computedfrom(list.stars[i].in);
        });
      }
      for (std::thread& t : workers)
        t.join();
    }
  }
  py::list stars, errors;
  for (std::size_t i = 0; i < computed.size(); ++i)
    stars.append(py::make_tuple(computed[i], list.stars[i].file, list.stars[i].line));
  for (const starerror& e : list.errors)
    errors.append(py::make_tuple(e.file, e.line, e.column, e.message, errortext(e)));
  return py::make_tuple(stars, errors);
}

// The seconds that describing and computing one star repeats times takes in C++, for the
// benchmark that compares a call from Python with the engine's own cost.
double timecompute(const py::dict& d, int repeats) {
  const starfields f = fieldsof(d);
  py::gil_scoped_release free;
  auto r = std::make_unique<run>();
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  for (int i = 0; i < repeats; ++i) {
    starreading reading = describestar(f);
    r->count = 1;
    r->models[0].in = reading.in;
    computerun(*r);
  }
  clock_gettime(CLOCK_MONOTONIC, &b);
  return static_cast<double>(b.tv_sec - a.tv_sec) +
         static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
}

}  // namespace

}  // namespace quelmar

PYBIND11_MODULE(_engine, m) {
  using namespace quelmar;
  m.doc() = "The engine's doors for the quelmar package (use quelmar, not this module)";
  m.attr("version") = QUELMAR_VERSION;

  py::class_<computedstar>(m, "ComputedStar")
      .def(
          "json",
          [](const computedstar& s) {
            py::gil_scoped_release free;
            return runjson(*s.r);
          },
          "The JSON document of the star's run, as --json writes it")
      .def(
          "report",
          [](const computedstar& s, const std::string& name) {
            std::string text;
            {
              py::gil_scoped_release free;
              text = reporttext(*s.r, name);
            }
            return py::bytes(text);
          },
          py::arg("name"), "The star's report as the star files' face writes it to file name")
      .def(
          "csv",
          [](const computedstar& s) {
            csvtables t;
            {
              py::gil_scoped_release free;
              t = runcsv(*s.r);
            }
            return py::make_tuple(py::bytes(t.models), py::bytes(t.profiles),
                                  py::bytes(t.lightcurve));
          },
          "The star's three CSV tables as --csv writes them")
      .def("description", &descriptionbytes, "What was entered, as bytes for pickling");

  m.def("describe", &describe, py::arg("fields"));
  m.def("fromdescription", &fromdescriptionbytes, py::arg("description"));
  m.def("run", &runof, py::arg("stars"), py::arg("name"));
  m.def("readstarfile", &readfile, py::arg("path"), py::arg("threads") = 0);
  m.def("timecompute", &timecompute, py::arg("fields"), py::arg("repeats"));
}
