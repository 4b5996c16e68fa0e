// The version of the engine's interface that a test application library says it was built for: this build's,
// or the one TEST_CLIENT_ABI_VERSION_SHIFT away from it, so that the library stands for one of another build
// (velmora_add_test_client in cmake/Testing.cmake chooses).

#include "engine/host/client_context.h"

extern "C" __attribute__((visibility("default"))) int velmora_client_abi_version() {
  return velmora::engine::kClientAbiVersion + (TEST_CLIENT_ABI_VERSION_SHIFT);
}
