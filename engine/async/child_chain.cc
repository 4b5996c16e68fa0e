#include "engine/async/child_chain.h"

#include <glib.h>

namespace velmora::engine::detail {

void logAbandonedFailure(const char* label, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CancelledError&) {
    // The expected end of a child that was told to stop.
  } catch (...) {
    g_log("velmora-engine", G_LOG_LEVEL_DEBUG, "%s: a task nobody waited for any more failed: %s", label,
          describeException(std::current_exception()).c_str());
  }
}

}  // namespace velmora::engine::detail
