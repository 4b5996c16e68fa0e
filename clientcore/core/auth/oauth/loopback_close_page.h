#pragma once

// The small page the loopback server answers the browser's redirect with: it tells the user where to go
// next and closes its own tab. The page is the browser's, not the application's, so its texts are fixed
// English like the providers' own pages around it, and it loads nothing from outside.

#include <string>

namespace velmora::oauth {

enum class LoopbackClosePage {
  success,    // the redirect carried an answer: "You're signed in", the tab closes after 800 ms
  cancelled,  // the redirect carried an error: "Sign-in cancelled", the tab closes after 1200 ms
};

std::string loopbackClosePageHtml(LoopbackClosePage page);

}  // namespace velmora::oauth
