#pragma once

// Which in-app location a link from outside opens: a deep link of the application's schemes ("velmora",
// "velmora-dev", any host) or an https link to the web application (its host or its development
// deployment's, Env::webAppHost and Env::webAppDevHost). Links are read strictly, so a link can only ever
// open one of the known screens with a well-formed identifier: the 11 locations a link may name directly, the
// profile and its tabs (with a number purchase), the sign-in and sign-up while signed out, one conversation,
// one job, or one SMS thread.
//
//   externalLinkRoute("velmora://app/conversation/abc_123", true)    // "/conversation/abc_123"
//   externalLinkRoute("https://" + Env::webAppHost() + "/#/job/J-42", true)   // "/job/J-42"
//   externalLinkRoute("https://elsewhere.example/dashboard", true)   // nothing: not a link of this app
//
// A link of another scheme or host gives nothing (it is ignored). A link of the app that is malformed,
// hostile (encoded slashes in a segment, dot segments, NUL or other control bytes, bytes outside ASCII, more
// than kMaxLinkLength bytes) or unknown gives the fallback: the Build tab once the session state is known,
// nothing before. The function never throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kMaxLinkLength = 4096;

// signedIn: the session flag, true signed in, false signed out, nothing while not yet known.
std::optional<std::string> externalLinkRoute(std::string_view uri, std::optional<bool> signedIn);

// 1 to 128 ASCII letters, digits, "_", ":", "~", "-" and ".", not starting with a dot.
bool isLinkIdentifier(std::string_view text);
// An optional "+", then a letter or digit and up to 31 more letters, digits, spaces, ".", "_" or "-".
bool isLinkSmsSender(std::string_view text);

}  // namespace velmora
