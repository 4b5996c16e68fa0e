#pragma once

// The account integrations the service links (Google, Outlook, Notion), the settings of each that the user
// may change, and the key each setting is sent under in PUT "/me/<integration>/settings".
//
//   body[std::string(settingKey(IntegrationSetting::gmailRead))] = true;

#include <string_view>
#include <utility>
#include <vector>

namespace velmora::integrations {

enum class AccountIntegration { google, outlook, notion };

enum class IntegrationSetting {
  // Google
  syncCalendarFromGoogle,
  syncCalendarToGoogle,
  gmailRead,
  gmailSend,
  syncGoogleTasksToVelmora,
  syncVelmoraToGoogleTasks,
  // Outlook
  syncCalendarFromOutlook,
  syncCalendarToOutlook,
  mailRead,
  mailSend,
  syncTodoToVelmora,
  syncVelmoraToTodo,
  oneNoteSaveConversationsEnabled,
  oneNoteReadEnabled,
  // Notion
  saveConversationsEnabled,
  readEnabled,
};

// The settings to change, each with its new value; only these go into the body.
using IntegrationSettingsUpdate = std::vector<std::pair<IntegrationSetting, bool>>;

// Which integration a setting belongs to, and the key it is sent under.
AccountIntegration integrationOf(IntegrationSetting setting);
std::string_view settingKey(IntegrationSetting setting);

}  // namespace velmora::integrations
