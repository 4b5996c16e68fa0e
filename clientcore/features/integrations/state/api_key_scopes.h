#pragma once

// The permissions an API key can hold, in the fixed order the service knows them, with their texts: the
// full label where scopes are chosen, the shorter list label where they are listed, and the groups the new
// key screen shows them in. The SMS scopes belong to no group: only the SMS preset of a new key grants them.
//
//   std::string line = apiKeyScopeList(key.scopes, texts);        // "MCP Full, Send SMS"
//   for (const APIKeyScopeGroup& group : apiKeyScopeGroups(texts)) ...

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::integrations {

enum class APIKeyScope {
  mcpBasic,
  mcpFull,
  readConversations,
  readActions,
  writeActions,
  readEvents,
  writeEvents,
  readContacts,
  writeContacts,
  readJobs,
  writeJobs,
  readInboundAgents,
  readSms,
  writeSms,
  readProfile,
  writeProfile,
  readCredits,
  aiChat,
  writeCalls,
};

inline constexpr std::string_view kSmsReadScope = "read:sms";
inline constexpr std::string_view kSmsWriteScope = "write:sms";

std::string_view apiKeyScopeWire(APIKeyScope scope);
std::optional<APIKeyScope> apiKeyScopeOfWire(std::string_view wire);
std::string apiKeyScopeLabel(APIKeyScope scope, const AppLocalizations& texts);
std::string apiKeyScopeListLabel(APIKeyScope scope, const AppLocalizations& texts);

// Each wire string as its list label (one outside the catalogue as it stands), joined by the catalog's
// separator, in the given order.
std::string apiKeyScopeList(const std::vector<std::string>& wires, const AppLocalizations& texts);

struct APIKeyScopeGroup {
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<APIKeyScope> scopes;
};

// The ten groups of the new key screen, in order.
std::vector<APIKeyScopeGroup> apiKeyScopeGroups(const AppLocalizations& texts);
// Whether a wire string is shown in one of the groups.
bool isGroupedScope(std::string_view wire);

}  // namespace velmora::integrations
