#pragma once

// DialogFactory: what a dialog shows. The view layer derives from it (a gtkmm builder) and presents it as a
// modal window; the root navigator treats it as opaque.

namespace velmora::engine {

class DialogFactory {
 public:
  virtual ~DialogFactory() = default;
};

}  // namespace velmora::engine
