#pragma once

namespace velmora::utils {

// Initialises libsodium once for the process (idempotent). Every user of its primitives calls it first; a
// library that cannot initialise its random source cannot be used safely, so failing here throws.
void ensureSodium();

}  // namespace velmora::utils
