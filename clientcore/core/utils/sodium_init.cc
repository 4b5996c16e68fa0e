/*
 * Runs sodium_init once and keeps its result, so after a failure every later call throws too.
 */
#include "clientcore/core/utils/sodium_init.h"

#include <sodium.h>

#include <stdexcept>

namespace velmora::utils {

void ensureSodium() {
  static const int result = sodium_init();
  if (result < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace velmora::utils
