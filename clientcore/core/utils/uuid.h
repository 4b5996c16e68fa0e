#pragma once

// UUIDs in canonical lower-case text form: random ones (version 4) and time-ordered ones (version 7: 48 bits
// of Unix milliseconds, then random bits) from libsodium's random source, and name-based ones (version 5: the
// same namespace and name always give the same UUID, so a key derived from stable inputs is stable across
// restarts and machines).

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

// The namespaces that RFC 4122 (appendix C) defines.
inline constexpr std::string_view kUuidNamespaceDns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
inline constexpr std::string_view kUuidNamespaceUrl = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";
inline constexpr std::string_view kUuidNamespaceOid = "6ba7b812-9dad-11d1-80b4-00c04fd430c8";
inline constexpr std::string_view kUuidNamespaceX500 = "6ba7b814-9dad-11d1-80b4-00c04fd430c8";

// The version-5 UUID of `name` (its bytes as they are, UTF-8 for text) in the namespace `namespaceUuid`
// (RFC 4122, section 4.3): the SHA-1 of the namespace's 16 bytes followed by the name, its first 16 bytes
// with the version and variant set. The namespace is any UUID in 8-4-4-4-12 hexadecimal form, in either case;
// another text throws ArgumentError ("namespaceUuid", "Invalid namespace UUID").
std::string uuidV5(std::string_view namespaceUuid, std::string_view name);
// The same check as above for version 5.
bool isCanonicalUuidV5(std::string_view text);

}  // namespace velmora::utils
