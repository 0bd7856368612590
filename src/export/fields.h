// Private to the exports: the fields of one model, in the order and under the keys that
// docs/json.md lists, handed to a sink (sinks.h) that builds JSON or writes CSV rows.
#pragma once

#include "export/sinks.h"
#include "state/state.h"

namespace quelmar {

// Hands every field of model `index` of a run to sink: what was entered, every result with its
// unit at the end of its key, the profile rows and, for a progenitor, the supernova with its
// light curve (absent for any other star).
template <typename Sink>
void writemodel(Sink& sink, int index, const model& m);

extern template void writemodel<jsonsink>(jsonsink&, int, const model&);
extern template void writemodel<csvsink>(csvsink&, int, const model&);
extern template void writemodel<cellsink>(cellsink&, int, const model&);
extern template void writemodel<recordsink>(recordsink&, int, const model&);

}  // namespace quelmar
