#pragma once

// The specimens of the kit's domain elements: the call quote preview and its details sheet, the billing
// reservation and receptionist result checks, the integration hand-off dialog, the transcript tool activity
// rows and lines, and the list sheet of the items a tool found.

#include <vector>

#include "tools/gallery/specimens.h"

namespace velmora::gallery {

void addDomainSpecimens(std::vector<Specimen>& out);

}  // namespace velmora::gallery
