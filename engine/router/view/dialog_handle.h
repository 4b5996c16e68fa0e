#pragma once

// DialogHandle: what a dialog's content is given to close its dialog with a result. A small value; closing a
// dialog that is already closed does nothing.

#include <any>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/router/root_navigator.h"

namespace velmora::engine {

class DialogHandle {
 public:
  DialogHandle(RootNavigator& navigator, std::uint64_t id) : navigator_(&navigator), id_(id) {}
  void close(std::any result = {}) const { navigator_->close(id_, std::move(result)); }
  // Closes without result when the dialog's dismiss guard allows (see RootNavigator): what Escape, the
  // barrier, a drag down and a close button do.
  void dismiss() const { navigator_->dismiss(id_); }
  // The guard that every dismissal of this dialog asks first.
  void setDismissGuard(std::function<bool()> mayDismiss) const {
    navigator_->setDismissGuard(id_, std::move(mayDismiss));
  }
  std::uint64_t id() const { return id_; }

 private:
  RootNavigator* navigator_;
  std::uint64_t id_;
};

}  // namespace velmora::engine
