#pragma once

// Text and files that the user drops onto the application's window.

#include <string>
#include <vector>

#include "engine/async/broadcast.h"

namespace velmora::engine::platform {

struct DropEvent {
  enum class Kind { text, files };
  Kind kind = Kind::text;
  std::string text;                // Kind::text
  std::vector<std::string> uris;   // Kind::files: the dropped URIs ("file:///home/a/b.png")
  std::vector<std::string> paths;  // Kind::files: local paths of those URIs that have one
  int x = 0;                       // where it was dropped, in the window's logical pixels
  int y = 0;
};

class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual Broadcast<DropEvent>& drops() = 0;
};

}  // namespace velmora::engine::platform
