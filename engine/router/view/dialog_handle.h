#pragma once

// DialogHandle: what a dialog's content is given to close its dialog with a result. A small value; closing a
// dialog that is already closed does nothing.

#include <any>
#include <cstdint>

#include "engine/router/root_navigator.h"

namespace velmora::engine {

class DialogHandle {
 public:
  DialogHandle(RootNavigator& navigator, std::uint64_t id) : navigator_(&navigator), id_(id) {}
  void close(std::any result = {}) const { navigator_->close(id_, std::move(result)); }
  std::uint64_t id() const { return id_; }

 private:
  RootNavigator* navigator_;
  std::uint64_t id_;
};

}  // namespace velmora::engine
