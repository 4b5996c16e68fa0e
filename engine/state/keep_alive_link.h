#pragma once

// KeepAliveLink: keeps an auto-dispose provider's current computation from being released while nothing
// listens to it (Ref::keepAlive). close() lets it go; destroying the link does not, so a body may simply call
// ref.keepAlive() to keep its value until it is invalidated. A new computation starts without links.

#include <memory>
#include <utility>

#include "engine/state/detail/computation.h"

namespace velmora::engine {

class KeepAliveLink {
 public:
  KeepAliveLink() = default;
  explicit KeepAliveLink(std::shared_ptr<detail::Computation> computation);
  KeepAliveLink(KeepAliveLink&&) noexcept = default;
  KeepAliveLink& operator=(KeepAliveLink&&) noexcept = default;
  KeepAliveLink(const KeepAliveLink&) = delete;
  KeepAliveLink& operator=(const KeepAliveLink&) = delete;

  // Ends this link; the provider is released at the end of the turn when nothing else uses it.
  void close();

 private:
  std::shared_ptr<detail::Computation> computation_;
};

}  // namespace velmora::engine
