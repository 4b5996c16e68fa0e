#pragma once

// The rules of the MCP marketplace, its connect sheet and the scope selector, apart from their widgets.
//
//   std::vector<const McpCatalogProvider*> rows = filterCatalog(catalog.providers, query, category);
//   McpConnectCheck check = checkConnectSheet(entry, typedInputs, typedToken);
//   if (check.valid()) connect(entry.id, connectPayload(entry, typedInputs, typedToken, chosenScopes));
//   chosen = scopePreset(options, ScopePreset::readOnly);

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/features/integrations/records/mcp_catalog.h"

namespace velmora::integrations {

// The entries that match the query (trimmed, any case; in the name, tagline, description, category or
// vendor) and the category (empty: every one; else exactly), the available ones first, each part in
// catalog order.
std::vector<const McpCatalogProvider*> filterCatalog(const std::vector<McpCatalogProvider>& entries,
                                                     std::string_view query, std::string_view category);

struct McpConnectCheck {
  // The required inputs whose trimmed text is empty.
  std::set<std::string> missingInputs;
  bool tokenMissing = false;
  bool valid() const { return missingInputs.empty() && !tokenMissing; }
};
McpConnectCheck checkConnectSheet(const McpCatalogProvider& entry,
                                  const std::map<std::string, std::string>& inputs, const std::string& token);

// What a connect sends: the non-empty trimmed inputs (none when all are empty), the trimmed token for an
// entry that needs one, and the chosen scopes (also when empty) for an entry that lists scopes.
struct McpConnectPayload {
  std::optional<std::map<std::string, std::string>> inputs;
  std::optional<std::string> token;
  std::optional<std::vector<std::string>> scopes;
};
McpConnectPayload connectPayload(const McpCatalogProvider& entry,
                                 const std::map<std::string, std::string>& inputs, const std::string& token,
                                 const std::vector<std::string>& scopes);

// The scope selector's changes. A switch keeps values that belong to no option; a preset replaces the
// whole choice (read-only: every option that is not a write scope; full: every option).
enum class ScopePreset { readOnly, fullAccess };
std::vector<std::string> toggleScope(const std::vector<std::string>& selected, const std::string& value,
                                     bool on);
std::vector<std::string> scopePreset(const std::vector<McpScopeOption>& options, ScopePreset preset);

}  // namespace velmora::integrations
