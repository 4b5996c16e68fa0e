#pragma once

// The specimen of the app's icon set: every glyph with its name and code point, the glyphs in the kit's
// tones and sizes, and the glyphs that mirror in a right-to-left layout.

#include <vector>

#include "tools/gallery/specimens.h"

namespace velmora::gallery {

void addIconSpecimens(std::vector<Specimen>& out);

}  // namespace velmora::gallery
