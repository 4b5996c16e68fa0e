/*
 * Stores a slot's first result, then empties waiter_ before scheduling it, so it resumes only
 * once.
 */
#include "engine/router/result_slot.h"

#include <utility>

namespace velmora::engine {

void ResultSlot::complete(std::any value) {
  if (done_) return;
  done_ = true;
  value_ = std::move(value);
  ResumePoint waiter = std::exchange(waiter_, ResumePoint());
  if (waiter) waiter.resumeLater();
}

}  // namespace velmora::engine
