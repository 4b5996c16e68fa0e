/*
 * Turns a provider and the user's profile into what the integrations page shows: ids, names, a
 * connection status, setting rows and messages. The functions keep no state, so their results are
 * snapshots and have to be built again after the profile reloads. Setting rows are put together by
 * one helper per provider, in the order they are appended. The provider switches that return a
 * value let Notion fall out to the final return, which gives every path a result.
 */
#include "clientcore/features/integrations/state/integration_accounts.h"

#include "clientcore/core/navigation/routes.h"

namespace velmora::integrations {

using Setting = IntegrationSetting;

// Microsoft is called outlook in the enum the requests take, so the two enums can't be cast into
// each other; the mapping has to be spelled out.
AccountIntegration accountIntegrationOf(IntegrationProvider provider) {
  switch (provider) {
    case IntegrationProvider::google:
      return AccountIntegration::google;
    case IntegrationProvider::microsoft:
      return AccountIntegration::outlook;
    case IntegrationProvider::notion:
      break;
  }
  return AccountIntegration::notion;
}

// Returns string literals, which live as long as the program, so the caller may keep the pointer
// and must not free it.
const char* integrationProviderId(IntegrationProvider provider) {
  switch (provider) {
    case IntegrationProvider::google:
      return "google";
    case IntegrationProvider::microsoft:
      return "microsoft";
    case IntegrationProvider::notion:
      break;
  }
  return "notion";
}

std::string integrationProviderName(IntegrationProvider provider, const AppLocalizations& texts) {
  switch (provider) {
    case IntegrationProvider::google:
      return texts.integrationsScreenGoogleBrand();
    case IntegrationProvider::microsoft:
      return texts.integrationsScreenMicrosoftBrand();
    case IntegrationProvider::notion:
      break;
  }
  return texts.integrationsScreenNotionBrand();
}

// The order of the checks sets the priority. A lost connection hides the identity, and lost counts
// only while connected is true. A connected account with an empty identity falls back to the plain
// connected text, so the status line isn't blank because of it.
std::string IntegrationAccount::status(const AppLocalizations& texts) const {
  if (connected && lost) return texts.integrationsStatusConnectionLost();
  if (!connected) return texts.integrationsStatusNotConnected();
  if (identity.empty()) return texts.integrationsStatusConnected();
  return identity;
}

// An invalid sign-in counts as lost only while the account is connected: connected false with the
// invalid flag still true gives lost false, and status() then says not connected. The values are
// filled in by position, so they must follow the field order of IntegrationAccount. For Notion the
// identity is the workspace name, where the other two use an email.
IntegrationAccount integrationAccount(IntegrationProvider provider, const BasicProfile& p) {
  switch (provider) {
    case IntegrationProvider::google:
      return {provider, p.googleConnected, p.googleConnected && p.googleAuthInvalid, p.googleEmail};
    case IntegrationProvider::microsoft:
      return {provider, p.outlookConnected, p.outlookConnected && p.outlookAuthInvalid, p.outlookEmail};
    case IntegrationProvider::notion:
      break;
  }
  return {provider, p.notionConnected, p.notionConnected && p.notionAuthInvalid, p.notionWorkspaceName};
}

namespace {

// The calendar, mail and task rows of Google.
void addGoogleRows(std::vector<IntegrationSettingRow>& rows, const BasicProfile& p,
                   const AppLocalizations& t) {
  using Row = IntegrationSettingRow;
  // A switch row carries the setting to change together with its current value from the profile.
  // Five rows always appear for Google; the calendar link and the mail reading row can bring them
  // to seven.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenImportGoogleEvents(),
                     .setting = Setting::syncCalendarFromGoogle,
                     .value = p.syncGoogleCalendarToVelmora});
  // This row leads to another page, so it has a location and no setting. It appears only while
  // events are imported, directly below the switch that controls it.
  if (p.syncGoogleCalendarToVelmora)
    rows.push_back(Row{.title = t.settingsIntegrationsscreenManageSyncedCalendars(),
                       .location = routes::settingsCalendars.str()});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenPushVelmoraEventsToGoogleCale(),
                     .setting = Setting::syncCalendarToGoogle,
                     .value = p.syncVelmoraCalendarToGoogle});
  // Depends on availability, not on whether reading is enabled: an available but disabled setting
  // must still be shown, or it couldn't be switched on.
  if (p.gmailReadAvailable)
    rows.push_back(Row{.title = t.settingsIntegrationsscreenReadEmails(),
                       .subtitle = t.settingsIntegrationsscreenAllowAiToReadYourUnreadEmail(),
                       .setting = Setting::gmailRead,
                       .value = p.gmailReadEnabled,
                       .dividerAbove = true});
  // The first mail row carries the divider. With reading available that is the row above and this
  // one has none; without it this row comes first and takes the divider, so the mail group gets
  // exactly one either way.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenSendEmails(),
                     .subtitle = t.settingsIntegrationsscreenAllowAiToDraftAndSendEmails(),
                     .setting = Setting::gmailSend,
                     .value = p.gmailSendEnabled,
                     .dividerAbove = !p.gmailReadAvailable});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenImportGoogleTasks(),
                     .setting = Setting::syncGoogleTasksToVelmora,
                     .value = p.syncGoogleTasksToVelmora,
                     .dividerAbove = true});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenExportActionItemsToGoogleTas(),
                     .setting = Setting::syncVelmoraToGoogleTasks,
                     .value = p.syncVelmoraToGoogleTasks});
}

// The calendar, mail, task and OneNote rows of Microsoft.
void addMicrosoftRows(std::vector<IntegrationSettingRow>& rows, const BasicProfile& p,
                      const AppLocalizations& t) {
  using Row = IntegrationSettingRow;
  // Eight rows always appear for Microsoft, and the calendar link makes nine while Outlook events
  // are imported.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenImportOutlookEvents(),
                     .setting = Setting::syncCalendarFromOutlook,
                     .value = p.syncOutlookCalendarToVelmora});
  // Has the same condition as Google's link but its own route, since each provider's calendars are
  // managed on a separate page.
  if (p.syncOutlookCalendarToVelmora)
    rows.push_back(Row{.title = t.settingsIntegrationsscreenManageSyncedCalendars(),
                       .location = routes::settingsOutlookCalendars.str()});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenPushVelmoraEventsToOutlookCal(),
                     .setting = Setting::syncCalendarToOutlook,
                     .value = p.syncVelmoraCalendarToOutlook});
  // Shown without an availability check, unlike Google's. It is therefore always the first mail
  // row, and its divider can be fixed here while the send row needs none.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenReadEmails(),
                     .subtitle = t.settingsIntegrationsscreenAllowAiToReadYourOutlookEmai(),
                     .setting = Setting::mailRead,
                     .value = p.outlookMailReadEnabled,
                     .dividerAbove = true});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenSendEmails(),
                     .subtitle = t.settingsIntegrationsscreenAllowAiToDraftAndSendEmails(),
                     .setting = Setting::mailSend,
                     .value = p.outlookMailSendEnabled});
  // Opens the task group, so the divider sits on this row and the export row below goes without.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenImportMicrosoftToDoTasks(),
                     .setting = Setting::syncTodoToVelmora,
                     .value = p.syncTodoToVelmora,
                     .dividerAbove = true});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenExportActionItemsToToDo(),
                     .setting = Setting::syncVelmoraToTodo,
                     .value = p.syncVelmoraToTodo});
  // Opens the OneNote group. Saving and reading are separate settings, so either can be on without
  // the other.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenSaveConversationsToOnenote(),
                     .subtitle = t.settingsIntegrationsscreenAutomaticallySaveConversatio(),
                     .setting = Setting::oneNoteSaveConversationsEnabled,
                     .value = p.onenoteSaveConversationsEnabled,
                     .dividerAbove = true});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenAiReadOnenoteNotes(),
                     .subtitle = t.settingsIntegrationsscreenAllowAiToSearchAndReadYourOn(),
                     .setting = Setting::oneNoteReadEnabled,
                     .value = p.onenoteReadEnabled});
}

// The page rows of Notion.
void addNotionRows(std::vector<IntegrationSettingRow>& rows, const BasicProfile& p,
                   const AppLocalizations& t) {
  using Row = IntegrationSettingRow;
  // Both rows are unconditional and form a single group, which is why neither asks for a divider.
  rows.push_back(Row{.title = t.settingsIntegrationsscreenSaveConversationsToNotion(),
                     .subtitle = t.settingsIntegrationsscreenAutomaticallySaveConversatio(),
                     .setting = Setting::saveConversationsEnabled,
                     .value = p.notionSaveConversationsEnabled});
  rows.push_back(Row{.title = t.settingsIntegrationsscreenAiReadNotionPages(),
                     .subtitle = t.settingsIntegrationsscreenAllowAiToSearchAndReadYourNo(),
                     .setting = Setting::readEnabled,
                     .value = p.notionReadEnabled});
}

}  // namespace

// Gives rows whether or not the account is connected, as only the setting fields of the profile
// are read here; a caller that wants them just for connected accounts has to check that first. The
// switch covers the three providers, and another one would need its own case, or it would get an
// empty list.
std::vector<IntegrationSettingRow> integrationSettingRows(IntegrationProvider provider, const BasicProfile& p,
                                                          const AppLocalizations& t) {
  std::vector<IntegrationSettingRow> rows;
  switch (provider) {
    case IntegrationProvider::google:
      addGoogleRows(rows, p, t);
      break;
    case IntegrationProvider::microsoft:
      addMicrosoftRows(rows, p, t);
      break;
    case IntegrationProvider::notion:
      addNotionRows(rows, p, t);
      break;
  }
  return rows;
}

// The text thrown when a sign-in start comes back without an address. Google's speaks of the
// address itself, while the other two say that the integration isn't configured.
std::string integrationAuthUrlMissing(IntegrationProvider provider, const AppLocalizations& texts) {
  switch (provider) {
    case IntegrationProvider::google:
      return texts.integrationsScreenAuthUrlError();
    case IntegrationProvider::microsoft:
      return texts.integrationsScreenOutlookNotConfigured();
    case IntegrationProvider::notion:
      break;
  }
  return texts.integrationsScreenNotionNotConfigured();
}

// Only picks the message; it doesn't check the account, so it belongs after a disconnect that
// succeeded.
std::string integrationDisconnected(IntegrationProvider provider, const AppLocalizations& texts) {
  switch (provider) {
    case IntegrationProvider::google:
      return texts.settingsIntegrationsscreenGoogleAccountDisconnected();
    case IntegrationProvider::microsoft:
      return texts.settingsIntegrationsscreenOutlookAccountDisconnected();
    case IntegrationProvider::notion:
      break;
  }
  return texts.settingsIntegrationsscreenNotionAccountDisconnected();
}

}  // namespace velmora::integrations
