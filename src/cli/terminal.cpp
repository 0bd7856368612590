// Line editing for the dialogue at a terminal. The console reads its tokens from a FILE*; here
// that stream is made with fopencookie, and each time it needs bytes it asks libedit (el_gets)
// for one edited line. The console's output goes through a second cookie stream that passes
// every complete line to standard output and holds back the text after the last line feed: that
// is the prompt the dialogue has just printed, and el_gets prints it itself, so that it can
// redraw it while the line is edited. Whatever is held back when the dialogue ends is written.
//
// libedit is loaded with dlopen only when the dialogue runs at a terminal, so that a program
// reading a pipe or a file loads no library for it; without libedit the terminal is read as
// it is.
#include "cli/terminal.h"

#include <dlfcn.h>
#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "shell/shell.h"

namespace quelmar {

namespace {

const char libeditname[] = "libedit.so.2";

// The functions of libedit that the line editor calls.
struct libedit {
  void* handle;
  EditLine* (*init)(const char*, FILE*, FILE*, FILE*);
  void (*end)(EditLine*);
  int (*set)(EditLine*, int, ...);
  const char* (*gets)(EditLine*, int*);
  int (*source)(EditLine*, const char*);
  History* (*historyinit)();
  void (*historyend)(History*);
  int (*history)(History*, HistEvent*, int, ...);
};

template <class F>
bool symbol(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// Loads libedit; false (nothing loaded) when it is not installed.
bool loadlibedit(libedit& lib) {
  lib.handle = dlopen(libeditname, RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) return false;
  if (symbol(lib.handle, "el_init", lib.init) && symbol(lib.handle, "el_end", lib.end) &&
      symbol(lib.handle, "el_set", lib.set) && symbol(lib.handle, "el_gets", lib.gets) &&
      symbol(lib.handle, "el_source", lib.source) &&
      symbol(lib.handle, "history_init", lib.historyinit) &&
      symbol(lib.handle, "history_end", lib.historyend) &&
      symbol(lib.handle, "history", lib.history))
    return true;
  dlclose(lib.handle);
  lib.handle = nullptr;
  return false;
}

struct lineeditor {
  libedit lib;
  EditLine* el;
  History* history;
  std::string prompt;   // what the console printed since its last line feed, not yet shown
  std::string pending;  // the edited line not yet read by the console, its line feed included
  std::size_t read;     // bytes of pending already read
  bool ended;           // the user ended the input (Ctrl-D)
  bool failed;          // standard output could not be written
};

bool writeall(const char* buf, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The prompt function libedit calls, given only the EditLine: the editor is its client data,
// read with el_get of the library already loaded.
char* promptof(EditLine* el) {
  void* handle = dlopen(libeditname, RTLD_NOW | RTLD_NOLOAD);
  int (*get)(EditLine*, int, ...) = nullptr;
  void* data = nullptr;
  if (handle != nullptr && symbol(handle, "el_get", get)) get(el, EL_CLIENTDATA, &data);
  if (handle != nullptr) dlclose(handle);
  if (data == nullptr) return const_cast<char*>("");
  return &static_cast<lineeditor*>(data)->prompt[0];
}

ssize_t editedread(void* cookie, char* buf, size_t size) {
  lineeditor& e = *static_cast<lineeditor*>(cookie);
  if (e.read == e.pending.size()) {
    if (e.ended) return 0;
    int count = 0;
    const char* line = e.lib.gets(e.el, &count);
    // el_gets has shown the prompt; the user's Enter moved the terminal to a new line.
    e.prompt.clear();
    if (line == nullptr || count <= 0) {
      e.ended = true;
      return 0;
    }
    e.pending.assign(line, static_cast<std::size_t>(count));
    if (e.pending.back() != '\n') e.pending += '\n';
    if (e.pending.size() > 1) {
      HistEvent ev;
      e.lib.history(e.history, &ev, H_ENTER, e.pending.c_str());
    }
    e.read = 0;
  }
  const std::size_t n = std::min(size, e.pending.size() - e.read);
  std::memcpy(buf, e.pending.data() + e.read, n);
  e.read += n;
  return static_cast<ssize_t>(n);
}

ssize_t echoedwrite(void* cookie, const char* buf, size_t size) {
  lineeditor& e = *static_cast<lineeditor*>(cookie);
  e.prompt.append(buf, size);
  const std::size_t newline = e.prompt.rfind('\n');
  if (newline != std::string::npos) {
    if (!writeall(e.prompt.data(), newline + 1)) {
      e.failed = true;
      return -1;
    }
    e.prompt.erase(0, newline + 1);
  }
  return static_cast<ssize_t>(size);
}

int echoedclose(void* cookie) {
  lineeditor& e = *static_cast<lineeditor*>(cookie);
  const bool ok = writeall(e.prompt.data(), e.prompt.size());
  e.prompt.clear();
  return ok ? 0 : -1;
}

}  // namespace

int rundialogue(const char* reportname, runwriter afterreport, void* context) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
    return runquelmar(stdin, stdout, reportname, afterreport, context);

  lineeditor editor = {{}, nullptr, nullptr, {}, {}, 0, false, false};
  if (!loadlibedit(editor.lib)) return runquelmar(stdin, stdout, reportname, afterreport, context);
  libedit& lib = editor.lib;
  editor.el = lib.init("quelmar", stdin, stdout, stderr);
  editor.history = lib.historyinit();
  if (editor.el == nullptr || editor.history == nullptr) {
    if (editor.el != nullptr) lib.end(editor.el);
    if (editor.history != nullptr) lib.historyend(editor.history);
    return runquelmar(stdin, stdout, reportname, afterreport, context);
  }
  HistEvent ev;
  lib.history(editor.history, &ev, H_SETSIZE, 1000);
  lib.set(editor.el, EL_CLIENTDATA, &editor);
  lib.set(editor.el, EL_PROMPT, promptof);
  lib.set(editor.el, EL_EDITOR, "emacs");
  lib.set(editor.el, EL_SIGNAL, 1);
  lib.set(editor.el, EL_HIST, lib.history, editor.history);
  lib.source(editor.el, nullptr);

  const cookie_io_functions_t input = {editedread, nullptr, nullptr, nullptr};
  const cookie_io_functions_t output = {nullptr, echoedwrite, nullptr, echoedclose};
  std::FILE* in = fopencookie(&editor, "r", input);
  std::FILE* out = fopencookie(&editor, "w", output);
  int status = 0;
  if (in == nullptr || out == nullptr) {
    status = runquelmar(stdin, stdout, reportname, afterreport, context);
  } else {
    status = runquelmar(in, out, reportname, afterreport, context);
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) status = 1;
  lib.end(editor.el);
  lib.historyend(editor.history);
  // libedit stays loaded: the terminal description it read (the curses library's) is kept by
  // that library for the life of the process.
  return status;
}

int runclassic() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return runquelmar(stdin, stdout);
  return rundialogue(defaultreportname, nullptr, nullptr);
}

}  // namespace quelmar
