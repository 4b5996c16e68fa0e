/*
 * Logs the overflow warning for the coalescer template, whose wait() passes the queue length from
 * before the drop.
 */
#include "engine/async/coalescing_refresh.h"

#include <glib.h>

namespace velmora::engine::detail {

void reportCoalescerOverflow(const std::string& name, std::size_t waiting) {
  g_log("velmora-engine", G_LOG_LEVEL_WARNING,
        "'%s': more than %zu keys waited for a run; the oldest waiting ones are dropped", name.c_str(),
        waiting);
}

}  // namespace velmora::engine::detail
