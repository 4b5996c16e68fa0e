#pragma once

// The specimens of the window chrome: the desktop title bar over a page with the glass surfaces (frosted
// container, capsule with the search field, plain and tinted containers, the floating button), wide (with
// the bar) and compact (without it).

#include <vector>

#include "tools/gallery/specimens.h"

namespace velmora::gallery {

void addGlassSpecimens(std::vector<Specimen>& out);

}  // namespace velmora::gallery
