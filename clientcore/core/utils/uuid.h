#pragma once

// UUIDs in canonical lower-case text form, from libsodium's random source: random ones (version 4) and
// time-ordered ones (version 7: 48 bits of Unix milliseconds, then random bits).

#include <string>
#include <string_view>

namespace velmora::utils {

std::string uuidV4();
// True for exactly 36 characters of lower-case hexadecimal in groups of 8-4-4-4-12 with version 4 and the
// RFC 4122 variant.
bool isCanonicalUuidV4(std::string_view text);

std::string uuidV7();
// The same for version 7.
bool isCanonicalUuidV7(std::string_view text);

}  // namespace velmora::utils
