#pragma once

// The in-app destinations that the Build tab's destination search offers: the tab roots and their views, the
// workflows of the Build tab, and the pages a user looks for by name (settings, security, integrations, ...),
// each with its localised name, a localised breadcrumb and the location it opens. Which router operation
// opens a location follows the tabs' rule: tab roots and tab sub-views replace the location ("go"), every
// other page is pushed so that Back returns to where the user was.
//
//   std::vector<AppDestination> rows = matchAppDestinations(texts, "  security ");   // "Security" only
//   openAppDestination(router, rows.front().path);                                  // pushed

#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"

namespace velmora {

struct AppDestination {
  std::string label;     // the row's title; the only text a query is matched against
  std::string location;  // the breadcrumb under it
  std::string path;      // the location the row opens

  bool operator==(const AppDestination&) const = default;
};

// The destinations in their fixed order (6 tab rows, 6 workflow rows, 27 pages), built anew from `texts`.
std::vector<AppDestination> appDestinations(const AppLocalizations& texts);

// The query as it is matched: trimmed of white space at both ends, then lower-cased.
std::string normalizeDestinationQuery(std::string_view query);

// The destinations whose label contains the normalised query (lower-cased on both sides), in table order;
// every destination for a blank query.
std::vector<AppDestination> matchAppDestinations(const AppLocalizations& texts, std::string_view query);

enum class DestinationOpen { go, push };

// go for "/build" and every path under it, the activity views, "/phone", "/profile" and "/profile?..."; push
// for everything else.
DestinationOpen destinationOpenFor(std::string_view path);

// Opens `path` with the operation above; an empty path opens nothing (a dismissed search).
void openAppDestination(engine::Router& router, std::string_view path);

}  // namespace velmora
