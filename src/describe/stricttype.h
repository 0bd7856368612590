// The strict reading of a spectral type that star files have had: letter, subtype, class.
// Private to the description builder.
#pragma once

#include <string_view>

#include "spectral/spectral.h"

namespace quelmar {

// Reads text as a capital letter O B A F G K M, a subtype 0 through 10 and an optional class.
mktype readstricttype(std::string_view text);

}  // namespace quelmar
