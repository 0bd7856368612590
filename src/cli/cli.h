// The program's ways to run, chosen by main: the classic dialogue when started without
// arguments, and otherwise what the command line asks for; and the worker threads that model
// many stars at once for every face that has many.
#pragma once

#include <cstddef>
#include <functional>

namespace quelmar {

// The dialogue on standard input and output, exactly as always; at a terminal (standard input
// and output both), its answers are read with line editing and history.
int runclassic();

// Runs what the command line (argc > 1) asks for and returns the exit status: 0, 1 (an output
// or standard output that could not be written, or end of input in the dialogue), 2 (a mistake
// in the command line), 3 (errors in a star file), 4 (a table of which some rows were refused,
// or star files some of whose stars were skipped under --on-error=skip).
int runcommandline(int argc, char** argv);

// The number of cores this process may run on (at least 1).
unsigned usablecores();

// A stream of items worked on several threads and handed on in their order. Each item lives in
// a slot 0 .. window - 1 (item k in slot k % window) from its claim until it has been handed on,
// so the caller keeps window inputs and results and nothing more, however many items there are.
struct orderedwork {
  // On one thread at a time (under the pool's lock): fills slot with the next item's input;
  // false when there is no further item.
  std::function<bool(std::size_t slot)> next;
  // On a worker: computes the result of the item in slot; worker is 0 .. threads - 1, so each
  // worker can keep buffers of its own.
  std::function<void(std::size_t slot, unsigned worker)> work;
  // On the calling thread, in item order: hands the result on; false stops the stream (the
  // workers finish the items they hold, and no further one is claimed).
  std::function<bool(std::size_t slot)> deliver;
};

// Runs w on `threads` workers (capped at usablecores(); 1 runs everything on the calling thread,
// with no thread started) and at most window items in flight. Returns the number of items
// handed on.
std::size_t runinorder(const orderedwork& w, unsigned threads, std::size_t window);

// The window runinorder needs to keep `threads` workers busy while the output catches up.
std::size_t orderedwindow(unsigned threads);

}  // namespace quelmar
