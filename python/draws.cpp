// The Monte Carlo mode from Python: a call's draw settings read into the engine's, and one star
// drawn draw by draw, each draw's values and headline results handed on beside the summary the
// tables give.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine.h"

namespace quelmar::binding {

namespace {

// The item key of d (None when d lacks it).
py::object itemof(const py::dict& d, const char* key) {
  PyObject* v = PyDict_GetItemString(d.ptr(), key);
  return v == nullptr ? py::object(py::none()) : py::reinterpret_borrow<py::object>(v);
}

// The distance prior as the command line's --distance-prior takes it: none, edsd or edsd:L.
void readprior(const std::string& text, drawsettings& s) {
  double length = 1.35;
  bool ok = text == "none" || text == "edsd";
  if (!ok && text.compare(0, 5, "edsd:") == 0)
    ok = cellnumber(text.substr(5), length) && length > 0;
  if (!ok)
    throw py::value_error(
        "distance_prior is 'none', 'edsd' or 'edsd:L' (L the length scale in kpc, a positive "
        "number), not '" +
        text.substr(0, 80) + "'");
  s.prior = text == "none" ? distanceprior::none : distanceprior::edsd;
  s.edsdlength = length;
}

// The percentile p as its column names it (p16, p2.5).
std::string percentiletext(double p) {
  drawsettings one;
  one.percentiles = {p};
  const std::string header = drawcsvheader(one);
  const std::size_t at = header.find("_p");
  return header.substr(at + 2, header.find(',') - at - 2);
}

// A column of n doubles.
py::array_t<double> doubles(std::size_t n) {
  return py::array_t<double>(static_cast<py::ssize_t>(n));
}

}  // namespace

bool drawsettingsof(const py::object& spec, drawsettings& s, double& subtypeerror) {
  if (spec.is_none()) return false;
  const py::dict d = spec.cast<py::dict>();
  s = drawsettings{};
  s.draws = itemof(d, "draws").cast<long long>();
  if (py::object seed = itemof(d, "seed"); !seed.is_none()) s.seed = seed.cast<std::uint64_t>();
  if (py::object ps = itemof(d, "percentiles"); !ps.is_none())
    s.percentiles = ps.cast<std::vector<double>>();
  if (py::object prior = itemof(d, "prior"); !prior.is_none())
    readprior(prior.cast<std::string>(), s);
  subtypeerror = 0;
  if (py::object w = itemof(d, "subtype_error"); !w.is_none()) subtypeerror = w.cast<double>();
  std::string problem = drawsettingsproblem(s);
  if (problem.empty() && !(subtypeerror >= 0 && subtypeerror <= 10))
    problem = "the subtype error must be a number of subtypes from 0 to 10";
  for (std::size_t i = 0; problem.empty() && i < s.percentiles.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (s.percentiles[j] == s.percentiles[i])
        problem = "the percentile " + percentiletext(s.percentiles[i]) + " is named twice";
  if (!problem.empty()) throw py::value_error(problem);
  return true;
}

py::dict drawone(const py::dict& fields, double distanceerror, double magnitudeerror,
                 const py::object& spec) {
  drawsettings s;
  drawinput in;
  if (!drawsettingsof(spec, s, in.subtypeerror))
    throw py::value_error("drawing a star needs draws=N");
  in.star = fieldsof(fields);
  in.distanceerror = distanceerror;
  in.magnitudeerror = magnitudeerror;
  const std::string problem = drawinputproblem(in);
  if (!problem.empty()) throw py::value_error(problem);
  const std::size_t n = static_cast<std::size_t>(s.draws);
  py::array_t<double> distance = doubles(n), magnitude = doubles(n), subtype = doubles(n);
  py::array_t<std::int64_t> classcode(static_cast<py::ssize_t>(n));
  py::array_t<std::int64_t> reason(static_cast<py::ssize_t>(n));
  std::vector<py::array_t<double>> quantities;
  std::vector<py::array_t<bool>> flags;
  for (int q = 0; q < drawquantitycount; ++q)
    quantities.push_back(doubles(n));
  for (int f = 0; f < drawflagcount; ++f)
    flags.push_back(py::array_t<bool>(static_cast<py::ssize_t>(n)));
  std::vector<double*> quantitydata;
  std::vector<bool*> flagdata;
  for (auto& a : quantities)
    quantitydata.push_back(a.mutable_data());
  for (auto& a : flags)
    flagdata.push_back(a.mutable_data());
  double* distancedata = distance.mutable_data();
  double* magnitudedata = magnitude.mutable_data();
  double* subtypedata = subtype.mutable_data();
  std::int64_t* classdata = classcode.mutable_data();
  std::int64_t* reasondata = reason.mutable_data();

  preparedstar p;
  drawsummary summary;
  distanceunit unit = in.star.unit;
  bool prepared = false;
  {
    py::gil_scoped_release free;
    prepared = preparestar(in, s, p);
    if (prepared) {
      // Each draw modelled on its own for its row, then the summary as every face makes it.
      drawworkspace w;
      for (std::size_t i = 0; i < n; ++i) {
        const drawnvalues v = drawvalues(p, i);
        unit = v.unit;
        distancedata[i] = v.distance;
        magnitudedata[i] = v.magnitude;
        subtypedata[i] = v.subtype;
        classdata[i] = v.classcode;
        const drawreason why = modeldraw(p, i, w.fields, *w.r);
        reasondata[i] = static_cast<int>(why);
        const bool modelled = why == drawreason::modelled;
        for (int q = 0; q < drawquantitycount; ++q)
          quantitydata[static_cast<std::size_t>(q)][i] =
              modelled ? drawquantityvalue(q, w.r->models[0]) : std::nan("");
        for (int f = 0; f < drawflagcount; ++f)
          flagdata[static_cast<std::size_t>(f)][i] = modelled && drawflagvalue(f, w.r->models[0]);
      }
      drawstar(p, s, w, summary);
    }
  }
  if (!prepared) {
    py::list refusals;
    for (const refusal& r : p.nominal.refusals)
      refusals.append(py::make_tuple(r.field, r.message));
    py::dict out;
    out["refusals"] = refusals;
    return out;
  }

  py::list quantitynames, flagnames, reasonnames, percentilenames;
  for (int q = 0; q < drawquantitycount; ++q)
    quantitynames.append(drawquantityat(q).name);
  // A draw's flag is named as its share without "share_": supernova_progenitor, degenerate, ...
  for (int f = 0; f < drawflagcount; ++f)
    flagnames.append(drawflagname(f) + std::strlen("share_"));
  for (int r = 0; r < drawreasoncount; ++r)
    reasonnames.append(drawreasonname(static_cast<drawreason>(r)));
  for (double ps : s.percentiles)
    percentilenames.append("p" + percentiletext(ps));
  const std::size_t count = s.percentiles.size();
  py::array_t<double> table(
      {static_cast<py::ssize_t>(drawquantitycount), static_cast<py::ssize_t>(count)});
  std::copy(summary.percentiles.begin(), summary.percentiles.end(), table.mutable_data());

  py::dict out;
  out["refusals"] = py::list();
  out["distance_column"] = unitcolumn(unit);
  out["distance"] = distance;
  out["magnitude"] = magnitude;
  out["subtype"] = subtype;
  out["class_code"] = classcode;
  out["reason"] = reason;
  out["quantities"] = quantities;
  out["flags"] = flags;
  out["quantity_names"] = quantitynames;
  out["flag_names"] = flagnames;
  out["reason_names"] = reasonnames;
  out["percentile_names"] = percentilenames;
  out["percentiles"] = table;
  // The same summary under models.csv's columns, in their order (appenddrawcsvcells').
  py::list columns, values;
  const std::string header = drawcsvheader(s);
  for (std::size_t start = 0;;) {
    const std::size_t comma = header.find(',', start);
    columns.append(header.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (double v : summary.percentiles)
    values.append(v);
  for (double share : summary.shares)
    values.append(share);
  values.append(summary.draws);
  values.append(summary.draws - summary.modelled);
  for (int r = 1; r < drawreasoncount; ++r)
    values.append(summary.notmodelled[r]);
  out["summary_columns"] = columns;
  out["summary_values"] = values;
  return out;
}

}  // namespace quelmar::binding
