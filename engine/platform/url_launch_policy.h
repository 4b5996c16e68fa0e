#pragma once

// Which URLs the application may hand to the desktop to open: web pages (http, https) and mail (mailto, to
// an address or a message whose composer asks for one). A URL from the service or from a message must never
// start a program or open a local file, so every other scheme (file, javascript, data, ftp, the
// application's own scheme, ...) is refused, and so is a URL that does not parse. Schemes are compared
// without regard to case.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine::platform {

// nullopt when the URL may be opened; otherwise why it may not, in a sentence for a log line.
std::optional<std::string> urlLaunchRefusal(std::string_view url);

inline bool isLaunchableUrl(std::string_view url) { return !urlLaunchRefusal(url).has_value(); }

}  // namespace velmora::engine::platform
