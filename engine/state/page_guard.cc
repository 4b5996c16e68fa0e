/*
 * Turns the reason a paged load stopped early into a GLib warning. It keeps no state, so logging
 * once per load rests with the caller, PageGuard::stopAt().
 */
#include "engine/state/page_guard.h"

#include <glib.h>

namespace velmora::engine::detail {

void reportPagingStop(const std::string& load, PageStop why, std::size_t pages, std::size_t items) {
  const char* name = load.c_str();
  // Without a default, a compiler with switch warnings on can point out a PageStop value that has
  // no case here.
  switch (why) {
    case PageStop::repeatedCursor:
      g_log(
          "velmora-engine", G_LOG_LEVEL_WARNING,
          "paged list '%s': the service handed out a page cursor again after %zu pages; the list ends there",
          name, pages);
      break;
    case PageStop::emptyPage:
      g_log("velmora-engine", G_LOG_LEVEL_WARNING,
            "paged list '%s': the service handed out an empty page with a next cursor after %zu pages; the "
            "list "
            "ends there",
            name, pages);
      break;
    case PageStop::pageCap:
      g_log("velmora-engine", G_LOG_LEVEL_WARNING,
            "paged list '%s': %zu pages are the most one load asks for; the list ends there with %zu items",
            name, pages, items);
      break;
    case PageStop::itemCap:
      // Items come before pages here, the reverse of the page cap's message; both are %zu, so
      // swapped arguments would compile and log wrong numbers.
      g_log("velmora-engine", G_LOG_LEVEL_WARNING,
            "paged list '%s': %zu items are the most one load holds; the list ends there after %zu pages",
            name, items, pages);
      break;
    case PageStop::none:
    case PageStop::end:
      break;
  }
}

}  // namespace velmora::engine::detail
