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

// The columns of a star's table of draws: the drawn values, why each draw was or was not
// modelled, and each headline result and flag of the modelled ones.
struct drawcolumns {
  py::array_t<double> distance, magnitude, extinction, subtype;
  py::array_t<std::int64_t> classcode, reason;
  std::vector<py::array_t<double>> quantities;
  std::vector<py::array_t<bool>> flags;
  // Their cells, written without the interpreter lock.
  double *distancedata, *magnitudedata, *extinctiondata, *subtypedata;
  std::int64_t *classdata, *reasondata;
  std::vector<double*> quantitydata;
  std::vector<bool*> flagdata;

  explicit drawcolumns(std::size_t n)
      : distance(doubles(n)),
        magnitude(doubles(n)),
        extinction(doubles(n)),
        subtype(doubles(n)),
        classcode(static_cast<py::ssize_t>(n)),
        reason(static_cast<py::ssize_t>(n)) {
    for (int q = 0; q < drawquantitycount; ++q)
      quantities.push_back(doubles(n));
    for (int f = 0; f < drawflagcount; ++f)
      flags.push_back(py::array_t<bool>(static_cast<py::ssize_t>(n)));
    for (auto& column : quantities)
      quantitydata.push_back(column.mutable_data());
    for (auto& column : flags)
      flagdata.push_back(column.mutable_data());
    distancedata = distance.mutable_data();
    magnitudedata = magnitude.mutable_data();
    extinctiondata = extinction.mutable_data();
    subtypedata = subtype.mutable_data();
    classdata = classcode.mutable_data();
    reasondata = reason.mutable_data();
  }
};

// Each of n draws of p modelled on its own for its row of t (without the interpreter lock),
// then the summary as every face makes it. unit is the drawn distances' unit.
void drawall(const preparedstar& p, const drawsettings& s, std::size_t n, drawcolumns& t,
             distanceunit& unit, drawsummary& summary) {
  drawworkspace w;
  for (std::size_t i = 0; i < n; ++i) {
    const drawnvalues v = drawvalues(p, i);
    unit = v.unit;
    t.distancedata[i] = v.distance;
    t.magnitudedata[i] = v.magnitude;
    t.extinctiondata[i] = v.extinction;
    t.subtypedata[i] = v.subtype;
    t.classdata[i] = v.classcode;
    const drawreason why = modeldraw(p, i, w.fields, *w.r);
    t.reasondata[i] = static_cast<int>(why);
    const bool modelled = why == drawreason::modelled;
    for (int q = 0; q < drawquantitycount; ++q)
      t.quantitydata[static_cast<std::size_t>(q)][i] =
          modelled ? drawquantityvalue(q, w.r->models[0]) : std::nan("");
    for (int f = 0; f < drawflagcount; ++f)
      t.flagdata[static_cast<std::size_t>(f)][i] = modelled && drawflagvalue(f, w.r->models[0]);
  }
  drawstar(p, s, w, summary);
}

// The names of the quantities, flags, reasons and percentiles into out.
void putnames(py::dict& out, const drawsettings& s) {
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
  out["quantity_names"] = quantitynames;
  out["flag_names"] = flagnames;
  out["reason_names"] = reasonnames;
  out["percentile_names"] = percentilenames;
}

// The summary into out: its percentiles as a table, and its values under models.csv's columns,
// in their order (appenddrawcsvcells').
void putsummary(py::dict& out, const drawsettings& s, const drawsummary& summary) {
  const std::size_t count = s.percentiles.size();
  py::array_t<double> table(
      {static_cast<py::ssize_t>(drawquantitycount), static_cast<py::ssize_t>(count)});
  std::copy(summary.percentiles.begin(), summary.percentiles.end(), table.mutable_data());
  out["percentiles"] = table;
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
}

py::dict drawone(const py::dict& fields, double distanceerror, double magnitudeerror,
                 double extinctionerror, const py::object& spec) {
  drawsettings s;
  drawinput in;
  if (!drawsettingsof(spec, s, in.subtypeerror))
    throw py::value_error("drawing a star needs draws=N");
  in.star = fieldsof(fields);
  in.distanceerror = distanceerror;
  in.magnitudeerror = magnitudeerror;
  in.extinctionerror = extinctionerror;
  const std::string problem = drawinputproblem(in);
  if (!problem.empty()) throw py::value_error(problem);
  const std::size_t n = static_cast<std::size_t>(s.draws);
  drawcolumns t(n);
  preparedstar p;
  drawsummary summary;
  distanceunit unit = in.star.unit;
  bool prepared = false;
  {
    py::gil_scoped_release free;
    prepared = preparestar(in, s, p);
    if (prepared) drawall(p, s, n, t, unit, summary);
  }
  py::dict out;
  if (!prepared) {
    py::list refusals;
    for (const refusal& r : p.nominal.refusals)
      refusals.append(py::make_tuple(r.field, r.message));
    out["refusals"] = refusals;
    return out;
  }
  out["refusals"] = py::list();
  out["distance_column"] = unitcolumn(unit);
  out["distance"] = t.distance;
  out["magnitude"] = t.magnitude;
  // The drawn extinction, held at 0, of a star given one.
  if (in.star.hasextinction) out["extinction"] = t.extinction;
  out["subtype"] = t.subtype;
  out["class_code"] = t.classcode;
  out["reason"] = t.reason;
  out["quantities"] = t.quantities;
  out["flags"] = t.flags;
  putnames(out, s);
  putsummary(out, s, summary);
  return out;
}

py::array_t<double> percentilesofvalues(
    const py::array_t<double, py::array::c_style | py::array::forcecast>& values,
    const std::vector<double>& ps) {
  for (const double p : ps)
    if (!(p >= 0 && p <= 100)) throw py::value_error("a percentile must be a number from 0 to 100");
  std::vector<double> x(values.data(), values.data() + values.size());
  std::vector<double> out;
  {
    py::gil_scoped_release free;
    percentilesof(x.data(), x.size(), ps, out);
  }
  py::array_t<double> result(static_cast<py::ssize_t>(out.size()));
  std::copy(out.begin(), out.end(), result.mutable_data());
  return result;
}

}  // namespace quelmar::binding
