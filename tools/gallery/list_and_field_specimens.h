#pragma once

// The specimens of the people, number, field, card, row, header, chip, tab, badge and search components.

#include <vector>

#include "tools/gallery/specimens.h"

namespace velmora::gallery {

void addListAndFieldSpecimens(std::vector<Specimen>& out);

}  // namespace velmora::gallery
