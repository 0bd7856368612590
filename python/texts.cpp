// Text between Python and the engine: Python strings made from the engine's bytes (a cell that
// is not UTF-8 kept as surrogate escapes, a cell equal to another sharing its string) and the
// engine's bytes taken from str and bytes, with the interpreter's lock given up at turns.
#include <chrono>
#include <string_view>
#include <unordered_map>

#include "engine.h"
#include "runs/runs.h"

namespace quelmar::binding {

namespace {

// A new reference to the Python string of text (bytes that are not UTF-8 kept as surrogate
// escapes).
PyObject* pythontext(const std::string& text) {
  PyObject* s =
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "surrogateescape");
  if (s == nullptr) throw py::error_already_set();
  return s;
}

}  // namespace

// Many rows share a text (a class, a note, the diagnosis in words): a cell equal to the one
// above it shares that cell's string.
py::list textlist(const std::vector<std::string>& texts) {
  lockturns turns;
  const std::size_t n = texts.size();
  py::list cellsof(n);
  PyObject* previous = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& t = texts[i];
    PyObject* s = nullptr;
    if (previous != nullptr && i > 0 && t == texts[i - 1]) {
      Py_INCREF(previous);
      s = previous;
    } else {
      s = pythontext(t);
    }
    PyList_SET_ITEM(cellsof.ptr(), static_cast<py::ssize_t>(i), s);
    previous = s;
    turns.turn();
  }
  return cellsof;
}

std::vector<std::size_t> firstsame(const std::vector<std::string>& texts) {
  std::vector<std::size_t> first(texts.size());
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && texts[i] == texts[i - 1]) {
      first[i] = first[i - 1];
      continue;
    }
    first[i] = seen.emplace(texts[i], i).first->second;
  }
  return first;
}

std::vector<std::vector<std::size_t>> firstsames(
    const std::vector<const std::vector<std::string>*>& columns, int threads) {
  std::vector<std::vector<std::size_t>> firsts(columns.size());
  const unsigned workers = workerthreads(threads, columns.size());
  const std::size_t window = orderedwindow(workers);
  std::vector<std::size_t> items(window);
  std::size_t next = 0;
  orderedwork w;
  w.next = [&](std::size_t slot) {
    if (next >= columns.size()) return false;
    items[slot] = next++;
    return true;
  };
  w.work = [&](std::size_t slot, unsigned) {
    firsts[items[slot]] = firstsame(*columns[items[slot]]);
  };
  w.deliver = [](std::size_t) { return true; };
  runinorder(w, workers, window);
  return firsts;
}

py::array textarray(const std::vector<std::string>& texts, const std::vector<std::size_t>& first,
                    lockturns& turns) {
  py::array out(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(texts.size())});
  PyObject** cells = static_cast<PyObject**>(out.mutable_data());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyObject* s = nullptr;
    if (first[i] != i) {
      s = cells[first[i]];
      Py_INCREF(s);
    } else {
      s = pythontext(texts[i]);
    }
    Py_XDECREF(cells[i]);
    cells[i] = s;
    turns.turn();
  }
  return out;
}

void lockturns::turn() {
  // The clock is read every few hundred cells: a cell takes well under a microsecond.
  if (++cells < 256) return;
  cells = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - since < std::chrono::milliseconds(10)) return;
  { py::gil_scoped_release give; }
  since = std::chrono::steady_clock::now();
}

std::string textof(py::handle text, const char* what) {
  PyObject* o = text.ptr();
  char* bytes = nullptr;
  py::ssize_t size = 0;
  if (PyBytes_Check(o)) {
    if (PyBytes_AsStringAndSize(o, &bytes, &size) != 0) throw py::error_already_set();
    return std::string(bytes, static_cast<std::size_t>(size));
  }
  if (!PyUnicode_Check(o))
    throw py::type_error(std::string(what) + " is a str or bytes, not " + Py_TYPE(o)->tp_name);
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(o, &size))
    return std::string(utf8, static_cast<std::size_t>(size));
  // Not UTF-8 as it stands: a surrogate escape gives its byte back; a lone surrogate of another
  // kind its three bytes, which are no UTF-8 either.
  PyErr_Clear();
  PyObject* encoded = PyUnicode_AsEncodedString(o, "utf-8", "surrogateescape");
  if (encoded == nullptr) {
    PyErr_Clear();
    encoded = PyUnicode_AsEncodedString(o, "utf-8", "surrogatepass");
  }
  if (encoded == nullptr) throw py::error_already_set();
  const py::bytes held = py::reinterpret_steal<py::bytes>(encoded);
  if (PyBytes_AsStringAndSize(held.ptr(), &bytes, &size) != 0) throw py::error_already_set();
  return std::string(bytes, static_cast<std::size_t>(size));
}

std::vector<std::string> textsof(const py::handle& texts, const char* what, lockturns& turns) {
  if (!PyList_Check(texts.ptr())) throw py::type_error("the texts are given as a list");
  std::vector<std::string> out;
  // The list is read again at each cell: another thread may run at a turn of the lock.
  for (py::ssize_t i = 0; i < PyList_GET_SIZE(texts.ptr()); ++i) {
    out.push_back(textof(PyList_GET_ITEM(texts.ptr(), i), what));
    turns.turn();
  }
  return out;
}

}  // namespace quelmar::binding
