#pragma once

// The service's catalog of ready-made MCP integrations (GET "/me/mcp-catalog") and the answer of connecting
// one of its entries. Every key is snake case; a missing or null member takes its default and a member of
// the wrong JSON type fails the read of the record it stands in.
//
//   McpCatalog catalog = McpCatalog::fromJson(engine::JsonReader(body));
//   for (const McpCatalogProvider& entry : catalog.providers) if (entry.needsInput())
//   openConnectSheet(entry);
//
// A catalog entry that does not read is left out of its catalog with one log line (McpCatalog::fromJson), so
// one bad entry never hides the rest; the catalog's own members ("categories" and the "providers" list
// itself) still fail the read when their type is wrong.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora::integrations {

// One value the user must or may enter to connect an entry.
struct McpCatalogInput {
  std::string key;
  std::string label;
  std::string placeholder;
  std::string help;
  std::string suffix;
  // "url" asks for an address; any other kind is plain text.
  std::string kind = "text";
  bool required = false;

  bool operator==(const McpCatalogInput&) const = default;
  static McpCatalogInput fromJson(const engine::JsonReader& in);
};

// One OAuth scope the user may grant.
struct McpScopeOption {
  std::string value;
  std::string label;
  std::string description;
  std::string access = "read";
  bool isDefault = false;

  bool operator==(const McpScopeOption&) const = default;
  // Only "write" is a write scope; any other access reads.
  bool isWrite() const { return access == "write"; }
  static McpScopeOption fromJson(const engine::JsonReader& in);
};

struct McpCatalogProvider {
  std::string id;
  std::string name;
  std::string category;
  std::string tagline;
  std::string description;
  std::string vendor;
  std::string iconUrl;
  std::string docsUrl;
  std::string authMode = "none";
  std::vector<McpCatalogInput> inputs;
  std::string bearerHelp;
  std::vector<McpScopeOption> availableScopes;
  // False: the entry cannot be connected now.
  bool available = true;

  bool operator==(const McpCatalogProvider&) const = default;

  bool isStaticBearer() const { return authMode == "static_bearer"; }
  bool isCustomHeader() const { return authMode == "custom_header"; }
  bool needsToken() const { return isStaticBearer() || isCustomHeader(); }
  // Whether connecting asks the user for something first (the connect sheet).
  bool needsInput() const { return !inputs.empty() || needsToken() || !availableScopes.empty(); }

  static McpCatalogProvider fromJson(const engine::JsonReader& in);
};

struct McpCatalog {
  std::vector<std::string> categories;
  std::vector<McpCatalogProvider> providers;

  bool operator==(const McpCatalog&) const = default;
  // The entry with `id`, or none.
  const McpCatalogProvider* find(const std::string& id) const;

  static McpCatalog fromJson(const engine::JsonReader& in);
};

struct McpCatalogConnectResult {
  std::string serverId;
  bool requiresOauth = false;
  std::string authorizeUrl;
  std::string state;

  bool operator==(const McpCatalogConnectResult&) const = default;
  // OAuth is required and the service gave the address to sign in at.
  bool needsSignIn() const { return requiresOauth && !authorizeUrl.empty(); }
  static McpCatalogConnectResult fromJson(const engine::JsonReader& in);
};

// The values of the options marked as default, in option order: the starting choice when nothing was saved.
std::vector<std::string> defaultScopeSelection(const std::vector<McpScopeOption>& options);

}  // namespace velmora::integrations
