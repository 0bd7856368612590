// The report file quelmar.txt: header, inputs and outputs, profile tables, core dimensions,
// fusion diagnosis, supernova and nova section, for models 0 .. msmodels - 1.
#pragma once

namespace quelmar {

// Writes the whole report for the processed models. It goes to a new file quelmar.txt.XXXXXX
// (a unique name, created exclusively, mode 0666 less the umask) in the working directory, which
// replaces quelmar.txt only once it has been completely written, flushed to disk and closed; on
// any failure the previous quelmar.txt stays as it was and no partial file is left. Returns 0,
// or the errno of the failure (never 0 then). Prints nothing.
int reportms();

// Uniform-core radius, as a fraction of the stellar radius, that gives model i's observed
// luminosity by the screened Chiu rate at central conditions (0.001 .. 1.000).
double calaratio2(int i);

// Exponential-core scale a / R (at most 0.25) at which the Phillips rate gives model i's
// observed luminosity.
double calaratio(int i);

// Visual magnitude of a supernova below its maximum on day gd of its light curve.
double fsn(int gd);

// For tests of the file layer only (the program never calls it): from the next reportms() on,
// the report's writes fail with errno errnum once nbytes bytes have reached the temporary file
// (the bytes before that are written, the rest refused). nbytes < 0 removes the fault. The
// failure shows at the write, flush or close that hits the limit, as a full disk would.
void setreportfault(long nbytes, int errnum);

}  // namespace quelmar
