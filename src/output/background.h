// Private to the file layer: what a large output file does on threads of its own while the
// rest is being written, once it has passed a slice of writing (smaller files, as reports are,
// start no thread): its data synced to disk a slice at a time, and its writes made by a thread
// of their own, so that the thread writing the rows only copies them.
#pragma once

#include <cstddef>

#include "output/output.h"

namespace quelmar {

// Writes n bytes at buf to f's descriptor, retrying a write that a signal interrupted, and
// counts them in f.written; returns the bytes written, with err the errno of a write that
// failed (0 when all were written).
std::size_t writeall(outputfile::faultplan& f, const char* buf, std::size_t n, int& err);

// Hands the part of f's file written since the last slice to its background sync once a slice
// is complete, starting the sync's thread with the first. Where no thread can be started, the
// sync before the rename does it all.
void syncslices(outputfile::faultplan& f);

// Ends f's background sync, if it has one: 0, or the errno of a sync that failed.
int endsyncs(outputfile::faultplan& f);

// Whether f's writes go to its background writer, which this starts with the first: those of a
// file without a planted fault (whose refusals and signals take place where the stream
// writes) once it has passed a slice, until endwrites. Where no thread can start, every write
// is made by the stream's own thread.
bool writesbehind(outputfile::faultplan& f);

// Copies n bytes at buf to f's background writer (writesbehind(f) was true); false, with errno
// set, when a write of the writer's failed.
bool writebehind(outputfile::faultplan& f, const char* buf, std::size_t n);

// Waits for every write handed to f's background writer and ends it, if it has one: 0, or the
// errno of the write that failed (kept in f.err too). No write goes behind afterwards.
int endwrites(outputfile::faultplan& f);

}  // namespace quelmar
