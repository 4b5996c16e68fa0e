/*
 * Turns the JSON of the MCP catalog and of a connect answer into plain records. Reading goes from
 * the outside in: the catalog reads its provider rows, and each provider reads its own inputs and
 * OAuth scopes through the same small helpers. A failure is thrown up through these levels until
 * the catalog's row loop catches it and drops that one entry. The lookup and the default scope
 * choice then work on the finished records, without any JSON.
 */
#include "clientcore/features/integrations/records/mcp_catalog.h"

#include <algorithm>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::integrations {
namespace {

void requireObject(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

std::string text(const engine::JsonReader& in, std::string_view key, std::string fallback = "") {
  return in.optionalOr<std::string>(key, std::move(fallback));
}

// The object elements of the list under `key`: absent or null is empty; another value, or an element that
// is no object, fails the read.
std::vector<engine::JsonReader> objects(const engine::JsonReader& in, std::string_view key) {
  const std::optional<engine::JsonReader> list = in.optionalMember(key);
  if (!list) return {};
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  std::vector<engine::JsonReader> rows = list->elements();
  // Checks each row before returning any, so a caller never starts on a list that fails halfway.
  for (const engine::JsonReader& row : rows) requireObject(row);
  return rows;
}

}  // namespace

McpCatalogInput McpCatalogInput::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  return McpCatalogInput{.key = text(in, "key"),
                         .label = text(in, "label"),
                         .placeholder = text(in, "placeholder"),
                         .help = text(in, "help"),
                         .suffix = text(in, "suffix"),
                         .kind = text(in, "kind", "text"),
                         .required = in.optionalOr<bool>("required", false)};
}

McpScopeOption McpScopeOption::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  return McpScopeOption{.value = text(in, "value"),
                        .label = text(in, "label"),
                        .description = text(in, "description"),
                        .access = text(in, "access", "read"),
                        .isDefault = in.optionalOr<bool>("default", false)};
}

// The members read without being kept ("icon_emoji", "featured", "requires_setup") are type
// checks: a wrong type there fails the entry like a wrong type in a kept one.
McpCatalogProvider McpCatalogProvider::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  // The initializers must follow the order of the struct's fields, or this does not compile. The
  // two lists start empty and are filled below. An entry without "available" counts as available.
  McpCatalogProvider entry{.id = text(in, "id"),
                           .name = text(in, "name"),
                           .category = text(in, "category"),
                           .tagline = text(in, "tagline"),
                           .description = text(in, "description"),
                           .vendor = text(in, "vendor"),
                           .iconUrl = text(in, "icon_url"),
                           .docsUrl = text(in, "docs_url"),
                           .authMode = text(in, "auth_mode", "none"),
                           .inputs = {},
                           .bearerHelp = text(in, "bearer_help"),
                           .availableScopes = {},
                           .available = in.optionalOr<bool>("available", true)};
  (void)in.optional<std::string>("icon_emoji");
  (void)in.optional<bool>("featured");
  (void)in.optional<bool>("requires_setup");
  for (const engine::JsonReader& input : objects(in, "inputs"))
    entry.inputs.push_back(McpCatalogInput::fromJson(input));
  // Without an "oauth" object the scopes stay empty, so needsInput() then depends on the inputs
  // and the auth mode alone.
  if (const std::optional<engine::JsonReader> oauth = in.optionalMember("oauth")) {
    requireObject(*oauth);
    for (const engine::JsonReader& scope : objects(*oauth, "available_scopes"))
      entry.availableScopes.push_back(McpScopeOption::fromJson(scope));
  }
  return entry;
}

// The result points into this catalog's own list, so it must not be used after the catalog is
// destroyed or its providers change. With duplicate ids the first entry wins, and since a missing
// id reads as empty, an empty `id` can match such an entry.
const McpCatalogProvider* McpCatalog::find(const std::string& id) const {
  const auto found = std::find_if(providers.begin(), providers.end(),
                                  [&id](const McpCatalogProvider& entry) { return entry.id == id; });
  return found == providers.end() ? nullptr : &*found;
}

McpCatalog McpCatalog::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  McpCatalog catalog{.categories = in.optionalOr<std::vector<std::string>>("categories", {}),
                     .providers = {}};
  // The list is fetched outside the try, so a "providers" member that is no list fails the whole
  // catalog, while an error in the members of one entry costs only that entry.
  for (const engine::JsonReader& row : objects(in, "providers")) {
    try {
      // The entry is complete before it is appended, so a failed read leaves nothing half-filled
      // in the catalog.
      catalog.providers.push_back(McpCatalogProvider::fromJson(row));
    } catch (const std::exception& e) {
      devWarn(std::string("A catalog entry that does not read is left out: ") + e.what(), "mcp_catalog");
    }
  }
  return catalog;
}

McpCatalogConnectResult McpCatalogConnectResult::fromJson(const engine::JsonReader& in) {
  requireObject(in);
  (void)in.optional<std::string>("auth_mode");
  // An answer that requires OAuth but has no address still reads; needsSignIn() is then false, so
  // callers that must tell this case apart have to look at requiresOauth too.
  return McpCatalogConnectResult{.serverId = text(in, "server_id"),
                                 .requiresOauth = in.optionalOr<bool>("requires_oauth", false),
                                 .authorizeUrl = text(in, "authorize_url"),
                                 .state = text(in, "state")};
}

std::vector<std::string> defaultScopeSelection(const std::vector<McpScopeOption>& options) {
  std::vector<std::string> chosen;
  for (const McpScopeOption& option : options) {
    // A value marked as default twice is taken once, at its first place: defaults a, b, a give a,
    // b.
    if (option.isDefault && std::find(chosen.begin(), chosen.end(), option.value) == chosen.end())
      chosen.push_back(option.value);
  }
  return chosen;
}

}  // namespace velmora::integrations
