#pragma once

// The desktop clipboard (the one that Ctrl+C and Ctrl+V use). Whatever the application puts there stays
// offered while the application runs.

#include <optional>
#include <string>

#include "engine/async/task.h"

namespace velmora::engine::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text, or nullopt when it holds none. Asynchronous: another program may own the clipboard.
  virtual Task<std::optional<std::string>> readText() = 0;
  virtual void setText(std::string text) = 0;
  // One item offered both as HTML (for rich editors) and as plain text (for everything else).
  virtual void setHtml(std::string html, std::string plainText) = 0;
  virtual void clear() = 0;
};

}  // namespace velmora::engine::platform
