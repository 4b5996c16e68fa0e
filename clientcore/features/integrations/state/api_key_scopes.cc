/*
 * Links each API key scope to its wire name and its localized labels, and sorts the scopes into
 * titled groups. One table serves both directions: a scope finds its row by position, a wire name
 * by search. The table holds pointers to the AppLocalizations getters and not texts, so a label
 * comes from the `texts` passed with each call. Wire names without a row are expected and are
 * handled by the functions that take them.
 */
#include "clientcore/features/integrations/state/api_key_scopes.h"

#include <array>

namespace velmora::integrations {
namespace {

using S = APIKeyScope;

struct ScopeRow {
  APIKeyScope scope;
  std::string_view wire;
  const std::string& (AppLocalizations::*label)() const;
  const std::string& (AppLocalizations::*listLabel)() const;  // none: the label
};

// Rows must stand in the order in which APIKeyScope declares its values, because rowOf() uses the
// value as the index: S::readActions must be 3 to find the fourth row. A new scope needs its row
// at the matching place and a larger array size. A size raised without a row leaves an empty last
// row whose label pointer is null and must not be called.
const std::array<ScopeRow, 19> kScopes = {{
    {S::mcpBasic, "mcp:basic", &AppLocalizations::developerScopeMcpBasic, nullptr},
    {S::mcpFull, "mcp:full", &AppLocalizations::developerScopeMcpFull,
     &AppLocalizations::developerScopeMcpFullShort},
    {S::readConversations, "read:conversations", &AppLocalizations::developerScopeReadConversations, nullptr},
    {S::readActions, "read:actions", &AppLocalizations::developerScopeReadActions, nullptr},
    {S::writeActions, "write:actions", &AppLocalizations::developerScopeWriteActions, nullptr},
    {S::readEvents, "read:events", &AppLocalizations::developerScopeReadEvents, nullptr},
    {S::writeEvents, "write:events", &AppLocalizations::developerScopeWriteEvents, nullptr},
    {S::readContacts, "read:contacts", &AppLocalizations::developerScopeReadContacts, nullptr},
    {S::writeContacts, "write:contacts", &AppLocalizations::developerScopeWriteContacts, nullptr},
    {S::readJobs, "read:jobs", &AppLocalizations::developerScopeReadJobs, nullptr},
    {S::writeJobs, "write:jobs", &AppLocalizations::developerScopeWriteJobs,
     &AppLocalizations::developerScopeWriteJobsShort},
    {S::readInboundAgents, "read:inbound_agents", &AppLocalizations::developerScopeReadInboundAgents,
     nullptr},
    {S::readSms, "read:sms", &AppLocalizations::developerScopeReadSms, nullptr},
    {S::writeSms, "write:sms", &AppLocalizations::developerScopeWriteSms,
     &AppLocalizations::developerScopeWriteSmsShort},
    {S::readProfile, "read:profile", &AppLocalizations::developerScopeReadProfile, nullptr},
    {S::writeProfile, "write:profile", &AppLocalizations::developerScopeWriteProfile, nullptr},
    {S::readCredits, "read:credits", &AppLocalizations::developerScopeReadCredits,
     &AppLocalizations::developerScopeReadCreditsShort},
    {S::aiChat, "ai:chat", &AppLocalizations::developerScopeAiChat,
     &AppLocalizations::profileBundleAiChatIncluded},
    {S::writeCalls, "write:calls", &AppLocalizations::developerScopeWriteCalls,
     &AppLocalizations::developerScopeWriteCallsShort},
}};

// Takes the position on trust and does not compare row.scope, so `scope` must be within 0 to 18.
const ScopeRow& rowOf(APIKeyScope scope) { return kScopes[static_cast<std::size_t>(scope)]; }

}  // namespace

std::string_view apiKeyScopeWire(APIKeyScope scope) { return rowOf(scope).wire; }

std::optional<APIKeyScope> apiKeyScopeOfWire(std::string_view wire) {
  for (const ScopeRow& row : kScopes) {
    // The match is exact, including case: "read:sms" is found, "Read:SMS" is not.
    if (row.wire == wire) return row.scope;
  }
  return std::nullopt;
}

std::string apiKeyScopeLabel(APIKeyScope scope, const AppLocalizations& texts) {
  return (texts.*rowOf(scope).label)();
}

std::string apiKeyScopeListLabel(APIKeyScope scope, const AppLocalizations& texts) {
  const ScopeRow& row = rowOf(scope);
  // The short label is optional; a null pointer falls back to the full label, so S::readSms uses
  // the same text in both places while S::writeSms has its own for lists.
  return (texts.*(row.listLabel ? row.listLabel : row.label))();
}

std::string apiKeyScopeList(const std::vector<std::string>& wires, const AppLocalizations& texts) {
  std::string out;
  for (const std::string& wire : wires) {
    if (!out.empty()) out += texts.developerPermissionSeparator();
    const std::optional<APIKeyScope> scope = apiKeyScopeOfWire(wire);
    // An unknown scope appears under its wire name, so a key's list never silently loses a
    // permission.
    out += scope ? apiKeyScopeListLabel(*scope, texts) : wire;
  }
  return out;
}

// The second member of each group is its optional subtitle, which only the paid group has. The two
// SMS scopes are in no group, and isGroupedScope() repeats that exception by hand, so a change to
// the groups here must be matched there.
std::vector<APIKeyScopeGroup> apiKeyScopeGroups(const AppLocalizations& texts) {
  return {
      {texts.developerScopeGroupBundles(), std::nullopt, {S::mcpBasic, S::mcpFull}},
      {texts.dashboardScreenConversationsTitle(), std::nullopt, {S::readConversations}},
      {texts.dashboardConversationdetailscreenActionItems(), std::nullopt, {S::readActions, S::writeActions}},
      {texts.developerScopeGroupCalendarEvents(), std::nullopt, {S::readEvents, S::writeEvents}},
      {texts.phoneScreenTabContacts(), std::nullopt, {S::readContacts, S::writeContacts}},
      {texts.developerScopeGroupJobs(), std::nullopt, {S::readJobs, S::writeJobs}},
      {texts.inboundAgentsTitle(), std::nullopt, {S::readInboundAgents}},
      {texts.glassNavigationRailProfile(), std::nullopt, {S::readProfile, S::writeProfile}},
      {texts.developerScopeGroupBilling(), std::nullopt, {S::readCredits}},
      {texts.developerScopeGroupPaid(), texts.developerScopeGroupPaidSubtitle(), {S::aiChat, S::writeCalls}},
  };
}

bool isGroupedScope(std::string_view wire) {
  const std::optional<APIKeyScope> scope = apiKeyScopeOfWire(wire);
  // Every known scope except the two SMS ones counts as grouped, without a look at the groups:
  // "ai:chat" gives true, "read:sms" and an unknown name give false.
  return scope && *scope != S::readSms && *scope != S::writeSms;
}

}  // namespace velmora::integrations
