/*
 * Writes a GLib warning with the list's name and the page count when a page cursor comes round
 * again.
 */
#include "engine/state/paged_list.h"

#include <glib.h>

namespace velmora::engine::detail {

void reportRepeatedCursor(const std::string& list, std::size_t pages) {
  g_log("velmora-engine", G_LOG_LEVEL_WARNING,
        "paged list '%s': the service handed out a page cursor again after %zu pages; the list ends there",
        list.c_str(), pages);
}

}  // namespace velmora::engine::detail
