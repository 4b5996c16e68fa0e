#include "clientcore/core/apm/apm_service.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "clientcore/core/utils/sodium_init.h"

namespace velmora {

namespace {

// `size` random bytes in lower-case hexadecimal. W3C trace context forbids an id of only zeros, so such a
// draw is drawn again.
std::string randomHexId(std::size_t size) {
  utils::ensureSodium();
  std::vector<std::uint8_t> bytes(size);
  do {
    randombytes_buf(bytes.data(), bytes.size());
  } while (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  hex.resize(size * 2);
  return hex;
}

}  // namespace

APMService::APMService() : propagationContext_{randomHexId(16), randomHexId(8)} {}

APMService& APMService::instance() {
  // Never destroyed: telemetry may still be read while the process winds down.
  static APMService* service = new APMService();
  return *service;
}

}  // namespace velmora
