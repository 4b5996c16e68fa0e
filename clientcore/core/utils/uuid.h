#pragma once

// Random (version 4) UUIDs in canonical lower-case text form, from libsodium's random source.

#include <string>
#include <string_view>

namespace velmora::utils {

std::string uuidV4();
// True for exactly 36 characters of lower-case hexadecimal in groups of 8-4-4-4-12 with version 4 and the
// RFC 4122 variant.
bool isCanonicalUuidV4(std::string_view text);

}  // namespace velmora::utils
