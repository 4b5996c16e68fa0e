/*
 * Ties each account integration setting to the integration that owns it and to the key it is sent
 * under. One constant table holds both facts, and both public lookups go through the same search,
 * so they cannot disagree about a setting.
 */
#include "clientcore/features/integrations/records/integration_setting.h"

#include <stdexcept>

namespace velmora::integrations {

namespace {

using Setting = IntegrationSetting;
using Integration = AccountIntegration;

struct SettingRow {
  Setting setting;
  Integration integration;
  // Views a string literal, so what settingKey() returns stays valid for the whole run.
  std::string_view key;
};

// A new setting needs a row here: the compiler does not ask for one, and without it both lookups
// throw at run time. Row order is free, because the search compares the setting itself and not its
// position.
constexpr SettingRow kSettings[] = {
    {Setting::syncCalendarFromGoogle, Integration::google, "sync_google_calendar_to_velmora"},
    {Setting::syncCalendarToGoogle, Integration::google, "sync_velmora_calendar_to_google"},
    {Setting::gmailRead, Integration::google, "gmail_read_enabled"},
    {Setting::gmailSend, Integration::google, "gmail_send_enabled"},
    {Setting::syncGoogleTasksToVelmora, Integration::google, "sync_google_tasks_to_velmora"},
    {Setting::syncVelmoraToGoogleTasks, Integration::google, "sync_velmora_to_google_tasks"},
    {Setting::syncCalendarFromOutlook, Integration::outlook, "sync_outlook_calendar_to_velmora"},
    {Setting::syncCalendarToOutlook, Integration::outlook, "sync_velmora_calendar_to_outlook"},
    {Setting::mailRead, Integration::outlook, "mail_read_enabled"},
    {Setting::mailSend, Integration::outlook, "mail_send_enabled"},
    {Setting::syncTodoToVelmora, Integration::outlook, "sync_todo_to_velmora"},
    {Setting::syncVelmoraToTodo, Integration::outlook, "sync_velmora_to_todo"},
    {Setting::oneNoteSaveConversationsEnabled, Integration::outlook, "onenote_save_conversations_enabled"},
    {Setting::oneNoteReadEnabled, Integration::outlook, "onenote_read_enabled"},
    {Setting::saveConversationsEnabled, Integration::notion, "save_conversations_enabled"},
    {Setting::readEnabled, Integration::notion, "read_enabled"},
};

const SettingRow& rowOf(Setting setting) {
  for (const SettingRow& row : kSettings) {
    if (row.setting == setting) return row;
  }
  // Reached only by a value without a row, such as a new enumerator or a number cast to the enum.
  throw std::invalid_argument("unknown integration setting");
}

}  // namespace

AccountIntegration integrationOf(IntegrationSetting setting) { return rowOf(setting).integration; }

std::string_view settingKey(IntegrationSetting setting) { return rowOf(setting).key; }

}  // namespace velmora::integrations
