/*
 * Filters the catalog, checks and packs the connect sheet's input, and computes scope choices, all
 * without shared state. The check and the payload walk the same entry inputs with the same
 * trimming, so a sheet that passes the check yields a payload with every required input in it.
 */
#include "clientcore/features/integrations/state/mcp_marketplace_rules.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::integrations {
namespace {

// Lower case by Unicode rules, so that a search for "ü" finds "Ü".
std::string folded(std::string_view text) {
  const std::string copy(text);
  // g_utf8_strdown needs valid UTF-8; other text is returned unchanged and so compared byte for
  // byte.
  if (!g_utf8_validate(copy.c_str(), static_cast<gssize>(copy.size()), nullptr)) return copy;
  gchar* down = g_utf8_strdown(copy.c_str(), static_cast<gssize>(copy.size()));
  std::string out(down);
  g_free(down);
  return out;
}

// The query must already be folded, as only the fields are folded here. It has to lie within a
// single field; a match cannot span two.
bool matches(const McpCatalogProvider& entry, const std::string& query) {
  if (query.empty()) return true;
  for (const std::string* field :
       {&entry.name, &entry.tagline, &entry.description, &entry.category, &entry.vendor}) {
    if (folded(*field).find(query) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// The result points into `entries`, so it is valid only while that vector lives and is not
// changed.
std::vector<const McpCatalogProvider*> filterCatalog(const std::vector<McpCatalogProvider>& entries,
                                                     std::string_view query, std::string_view category) {
  // A query of blanks alone becomes empty and matches every entry.
  const std::string needle = folded(utils::trimmedCopy(query));
  std::vector<const McpCatalogProvider*> available;
  std::vector<const McpCatalogProvider*> unavailable;
  for (const McpCatalogProvider& entry : entries) {
    if (!category.empty() && entry.category != category) continue;
    if (!matches(entry, needle)) continue;
    (entry.available ? available : unavailable).push_back(&entry);
  }
  // With A and C unavailable, the catalog A, B, C, D comes out as B, D, A, C.
  available.insert(available.end(), unavailable.begin(), unavailable.end());
  return available;
}

McpConnectCheck checkConnectSheet(const McpCatalogProvider& entry,
                                  const std::map<std::string, std::string>& inputs,
                                  const std::string& token) {
  McpConnectCheck check;
  for (const McpCatalogInput& input : entry.inputs) {
    if (!input.required) continue;
    const auto found = inputs.find(input.key);
    // An input that was never touched has no key in the map and counts as empty.
    if (found == inputs.end() || utils::trimmedCopy(found->second).empty())
      check.missingInputs.insert(input.key);
  }
  check.tokenMissing = entry.needsToken() && utils::trimmedCopy(token).empty();
  return check;
}

McpConnectPayload connectPayload(const McpCatalogProvider& entry,
                                 const std::map<std::string, std::string>& inputs, const std::string& token,
                                 const std::vector<std::string>& scopes) {
  McpConnectPayload payload;
  std::map<std::string, std::string> given;
  // Walks the entry's inputs and not the typed ones, so typed keys that the entry does not list
  // are dropped.
  for (const McpCatalogInput& input : entry.inputs) {
    const auto found = inputs.find(input.key);
    if (found == inputs.end()) continue;
    std::string value = utils::trimmedCopy(found->second);
    if (!value.empty()) given[input.key] = std::move(value);
  }
  if (!given.empty()) payload.inputs = std::move(given);
  // Set even when the trimmed text is empty, so a present token is not necessarily a usable one.
  if (entry.needsToken()) payload.token = utils::trimmedCopy(token);
  if (!entry.availableScopes.empty()) payload.scopes = scopes;
  return payload;
}

std::vector<std::string> toggleScope(const std::vector<std::string>& selected, const std::string& value,
                                     bool on) {
  std::vector<std::string> out;
  // Drops every occurrence first, so switching on cannot leave duplicates but moves the value to
  // the end: a, b with a switched on gives b, a.
  for (const std::string& one : selected) {
    if (one != value) out.push_back(one);
  }
  if (on) out.push_back(value);
  return out;
}

std::vector<std::string> scopePreset(const std::vector<McpScopeOption>& options, ScopePreset preset) {
  std::vector<std::string> out;
  for (const McpScopeOption& option : options) {
    if (preset == ScopePreset::readOnly && option.isWrite()) continue;
    // Options that share a value add it once, at the place of the first one taken.
    if (std::find(out.begin(), out.end(), option.value) == out.end()) out.push_back(option.value);
  }
  return out;
}

}  // namespace velmora::integrations
