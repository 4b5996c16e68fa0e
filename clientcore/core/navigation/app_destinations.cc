#include "clientcore/core/navigation/app_destinations.h"

#include <glib.h>

#include <array>
#include <memory>

#include "clientcore/core/utils/text_trim.h"

namespace velmora {
namespace {

// Lower case as the catalogs' languages expect it, Unicode-aware ("Ü" matches "ü").
std::string lowerCased(std::string_view text) {
  std::unique_ptr<gchar, decltype(&g_free)> lowered(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
  return lowered ? std::string(lowered.get()) : std::string();
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<AppDestination> appDestinations(const AppLocalizations& t) {
  const std::string activity = t.navigationActivity();
  const std::string build = t.navigationBuild();
  const std::string you = t.navigationYou();
  const std::string settings = t.settingsTitle();
  const std::string outreach = t.navigationLocationBuildOutreach();
  const std::string receptionist = t.navigationLocationBuildReceptionist();
  const std::string security = t.navigationLocationSettingsSecurity();
  std::vector<AppDestination> rows = {
      {activity, activity, "/dashboard"},
      {t.activityViewOutcomes(), activity, "/actions"},
      {t.glassNavigationRailCalendar(), activity, "/calendar"},
      {t.glassNavigationRailPhone(), t.glassNavigationRailPhone(), "/phone"},
      {build, build, "/build"},
      {you, you, "/profile"},
  };
  // The workflows of the Build tab; live call notes is a mode of calling and has no row of its own.
  const std::array<std::pair<std::string, std::string_view>, 6> workflows = {{
      {t.firstRunCapabilityAiReceptionist(), "ai_receptionist"},
      {t.firstRunCapabilityAiAssistant(), "ai_assistant"},
      {t.firstRunCapabilityMeetingRecorder(), "meeting_recorder"},
      {t.firstRunCapabilityRecruitingOutreach(), "recruiting_outreach"},
      {t.firstRunCapabilityCalling(), "calling"},
      {t.firstRunCapabilitySms(), "sms"},
  }};
  for (const auto& [name, id] : workflows) rows.push_back({name, build, "/build/" + std::string(id)});
  const std::vector<AppDestination> pages = {
      {t.conversationTypeJobCalls(), outreach, "/jobs"},
      {t.actionsFabNewCampaign(), outreach, "/job/create"},
      {t.jobsManageTemplates(), outreach, "/job-templates"},
      {t.inboundAgentsTitle(), build, "/inbound-agents"},
      {t.inboundAgentTemplatesDestination(), receptionist, "/inbound-agent-templates"},
      {t.recordingOptOutsTitle(), receptionist, "/inbound-agents/recording-optouts"},
      {t.integrationsAddIntegration(), t.mcpServersTitle(), "/mcp-marketplace"},
      {t.profileBundleAiChatIncluded(), t.navigationLocationBuildAssistant(), "/chat"},
      {t.profileTabPlan(), you, "/profile?tab=1"},
      {t.profileGetDedicatedNumber(), you, "/profile/select-number"},
      {settings, you, "/settings"},
      {t.settingsRowFirstRunPreferences(), settings, "/onboarding/outcomes?edit=1"},
      {t.settingsRowNotifications(), settings, "/settings/notifications"},
      {t.settingsRowVoicemail(), settings, "/settings/voicemail"},
      {t.settingsRowAutoReminders(), settings, "/settings/reminders"},
      {t.settingsRowAutoRecording(), settings, "/settings/recording"},
      {t.settingsRowAiVoice(), settings, "/settings/ai-voice"},
      {t.integrationToolsAssistantRow(), settings, "/settings/assistant-tools"},
      {t.mcpServersTitle(), settings, "/settings/integrations"},
      {t.settingsSectionSecurity(), settings, "/settings/security"},
      {t.settingsRowDevices(), security, "/settings/devices"},
      {t.settingsRowPasskeys(), security, "/settings/passkeys"},
      {t.settingsRowMfa(), security, "/settings/mfa"},
      {t.settingsRowChangePassword(), security, "/settings/change-password"},
      {t.settingsRowChangeEmail(), security, "/settings/change-email"},
      {t.settingsLanguageTitle(), settings, "/settings/language"},
      {t.settingsRowAbout(), settings, "/settings/about"},
  };
  rows.insert(rows.end(), pages.begin(), pages.end());
  return rows;
}

std::string normalizeDestinationQuery(std::string_view query) { return lowerCased(utils::trimWhiteSpace(query)); }

std::vector<AppDestination> matchAppDestinations(const AppLocalizations& texts, std::string_view query) {
  const std::string needle = normalizeDestinationQuery(query);
  std::vector<AppDestination> kept;
  for (AppDestination& row : appDestinations(texts)) {
    if (needle.empty() || lowerCased(row.label).find(needle) != std::string::npos) kept.push_back(std::move(row));
  }
  return kept;
}

DestinationOpen destinationOpenFor(std::string_view path) {
  if (startsWith(path, "/build") || startsWith(path, "/profile?")) return DestinationOpen::go;
  for (std::string_view root : {"/dashboard", "/actions", "/calendar", "/phone", "/profile"}) {
    if (path == root) return DestinationOpen::go;
  }
  return DestinationOpen::push;
}

void openAppDestination(engine::Router& router, std::string_view path) {
  if (path.empty()) return;
  const std::string location(path);
  if (destinationOpenFor(path) == DestinationOpen::go) {
    router.go(location);
    // A tab's start location brings that tab back as it was left; the search opens exactly what was
    // chosen, so a second go, now on that tab, starts it there.
    if (router.location() != location && !router.state().error) router.go(location);
  } else {
    router.push(location);
  }
}

}  // namespace velmora
