#include "clientcore/core/navigation/route_context.h"

namespace velmora {

const engine::StackEntry* RouteContext::page() const {
  if (!state_ || state_->pageKey.empty()) return nullptr;
  for (const engine::StackEntry* entry : router_->pages()) {
    if (entry->pageKey() == state_->pageKey) return entry;
  }
  return nullptr;
}

bool RouteContext::mounted() const { return !state_ || state_->pageKey.empty() || page() != nullptr; }

}  // namespace velmora
