// quelmar._engine: the Python module's doors to the engine, all of them listed here. The package
// around this module only reshapes what they give.
#include "engine.h"

PYBIND11_MODULE(_engine, m) {
  using namespace quelmar::binding;
  m.doc() = "The engine's doors for the quelmar package (use quelmar, not this module)";
  m.attr("version") = QUELMAR_VERSION;
  m.attr("python_executable") = QUELMAR_PYTHON_EXECUTABLE;

  py::class_<computedstar>(m, "ComputedStar")
      .def("json", &starjson, "The JSON document of the star's run, as --json writes it")
      .def("report", &starreport, py::arg("name"),
           "The star's report as the star files' face writes it to file name")
      .def("csv", &starcsv, "The star's three CSV tables as --csv writes them")
      .def("reportname", &starreportname,
           "The name of the star's report file as --report-dir names it")
      .def("description", &descriptionbytes, "What was entered, as bytes for pickling");

  m.def("describe", &describe, py::arg("fields"));
  m.def("fromdescription", &fromdescriptionbytes, py::arg("description"));
  m.def("run", &runof, py::arg("stars"), py::arg("name"));
  m.def("readstarfile", &readfile, py::arg("path"), py::arg("threads") = 0);
  m.def("tablelayout", &tablecolumns, py::arg("names"), py::arg("draws") = py::none(),
        py::arg("extinction") = py::none());
  m.def("pythonfloats", &pythonfloats, py::arg("values"));
  m.def("modeltablefile", &tablefromfile, py::arg("path"), py::arg("structure"),
        py::arg("chemistry"), py::arg("threads"), py::arg("draws") = py::none(),
        py::arg("extinction") = py::none());
  m.def("modeltable", &modeltablecolumns, py::arg("names"), py::arg("columns"),
        py::arg("structure"), py::arg("chemistry"), py::arg("threads"), py::arg("firstline"),
        py::arg("draws") = py::none(), py::arg("extinction") = py::none());
  m.def("drawstar", &drawone, py::arg("fields"), py::arg("distance_error"),
        py::arg("magnitude_error"), py::arg("extinction_error"), py::arg("draws"));
  m.def("percentiles", &percentilesofvalues, py::arg("values"), py::arg("percentiles"));
  m.def("timecompute", &timecompute, py::arg("fields"), py::arg("repeats"));
  m.def("istablecontent", &quelmar::istablecontent, py::arg("path"));
}
