// Private to the report writer: the output stream every section writes through, and the
// sections in the order they appear for a model.
#pragma once

#include <cstdio>

namespace quelmar {

// The report file being written. A write that fails records its errno in err; every later
// write is then skipped, so the sections still run to the end (their core searches set the
// same globals either way) and the file layer discards the file.
struct reportout {
  std::FILE* fp;
  int err;  // errno of the first failed write or flush, 0 while every write succeeded
};

// One formatted write of the report: one of the fixed format strings with its values.
void put(reportout& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The report's header and then, for models 0 .. msmodels - 1, every section in order.
void writewholereport(reportout& out);

// Input echo of model i: name, structure, distance, magnitude, spectrum and chemistry.
void writeinputs(reportout& out, int i);

// Output section of model i: magnitudes, L/M/R, central conditions, progenitor status,
// lifetimes.
void writeoutputs(reportout& out, int i);

// First profile table, luminosity partition table and nuclear reactions map of model i.
// Returns degenrelativistic: 1 when a row of the first table shows relativistic degeneracy,
// else 0.
double writeprofiles(reportout& out, int i);

// Idealized core dimensions, fusion luminosity measures, diagnosis and ratio block of model i;
// degenrelativistic as the first profile table left it.
void writecoreandfusion(reportout& out, int i, double degenrelativistic);

// Supernova progenitor report (only above 6.23 solar masses) and classical-nova lines of
// model i.
void writesupernova(reportout& out, int i);

// The winning trial (1 .. 1000) of the uniform-core search of model i, with the ratio r/R
// that calaratio2 returns for it in ratio. Sets the search globals as calaratio2 does.
int uniformcoresearch(int i, double& ratio);

}  // namespace quelmar
