/*
 * Builds the searchable list of places in the application, filters it by what the user typed, and
 * opens the chosen one. The rows are made afresh from the given localizations on each call, so
 * labels and matching follow that language. Query and labels go through the same lower-casing,
 * which is what makes them comparable. Opening depends on the path alone: it either switches to a
 * location with go or stacks a page with push.
 */
#include "clientcore/core/navigation/app_destinations.h"

#include <glib.h>

#include <array>
#include <memory>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora {
namespace {

// Lower case as the catalogs' languages expect it, Unicode-aware ("Ü" matches "ü").
std::string lowerCased(std::string_view text) {
  // The length is passed because a string_view need not end in a null byte. GLib allocates the
  // result, and the unique_ptr returns it through g_free even if copying it into a std::string
  // throws.
  std::unique_ptr<gchar, decltype(&g_free)> lowered(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
  return lowered ? std::string(lowered.get()) : std::string();
}

// substr shortens the count to what is there, so a text shorter than the prefix compares unequal
// instead of failing.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// A row holds its label, the name of the place it sits under, and its route. The order here is the
// order of the results, since matching keeps it: main places first, then the workflows, then the
// deeper pages.
std::vector<AppDestination> appDestinations(const AppLocalizations& t) {
  const std::string activity = t.navigationActivity();
  const std::string build = t.navigationBuild();
  const std::string you = t.navigationYou();
  const std::string settings = t.settingsTitle();
  const std::string outreach = t.navigationLocationBuildOutreach();
  const std::string receptionist = t.navigationLocationBuildReceptionist();
  const std::string security = t.navigationLocationSettingsSecurity();
  std::vector<AppDestination> rows = {
      {activity, activity, routes::dashboard},
      {t.activityViewOutcomes(), activity, routes::actions},
      {t.glassNavigationRailCalendar(), activity, routes::calendar},
      {t.glassNavigationRailPhone(), t.glassNavigationRailPhone(), routes::phone},
      {build, build, routes::build},
      {you, you, routes::profile},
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
  // The ids go into the route and are not translated; the names are.
  for (const auto& [name, id] : workflows) rows.push_back({name, build, routes::buildCapability(id)});
  const std::vector<AppDestination> pages = {
      {t.conversationTypeJobCalls(), outreach, routes::jobs},
      {t.actionsFabNewCampaign(), outreach, routes::jobCreate},
      {t.jobsManageTemplates(), outreach, routes::jobTemplates},
      {t.inboundAgentsTitle(), build, routes::inboundAgents},
      {t.inboundAgentTemplatesDestination(), receptionist, routes::inboundAgentTemplates},
      {t.recordingOptOutsTitle(), receptionist, routes::inboundAgentRecordingOptOuts},
      {t.integrationsAddIntegration(), t.mcpServersTitle(), routes::mcpMarketplace},
      {t.profileBundleAiChatIncluded(), t.navigationLocationBuildAssistant(), routes::chat},
      {t.profileTabPlan(), you, routes::profileTab(1)},
      {t.profileGetDedicatedNumber(), you, routes::profileSelectNumber},
      {settings, you, routes::settings},
      {t.settingsRowFirstRunPreferences(), settings,
       routes::withQuery(routes::onboardingOutcomes, {{"edit", "1"}})},
      {t.settingsRowNotifications(), settings, routes::settingsNotifications},
      {t.settingsRowVoicemail(), settings, routes::settingsVoicemail},
      {t.settingsRowAutoReminders(), settings, routes::settingsReminders},
      {t.settingsRowAutoRecording(), settings, routes::settingsRecording},
      {t.settingsRowAiVoice(), settings, routes::settingsAiVoice},
      {t.integrationToolsAssistantRow(), settings, routes::settingsAssistantTools},
      {t.mcpServersTitle(), settings, routes::settingsIntegrations},
      {t.settingsSectionSecurity(), settings, routes::settingsSecurity},
      {t.settingsRowDevices(), security, routes::settingsDevices},
      {t.settingsRowPasskeys(), security, routes::settingsPasskeys},
      {t.settingsRowMfa(), security, routes::settingsMfa},
      {t.settingsRowChangePassword(), security, routes::settingsChangePassword},
      {t.settingsRowChangeEmail(), security, routes::settingsChangeEmail},
      {t.settingsLanguageTitle(), settings, routes::settingsLanguage},
      {t.settingsRowAbout(), settings, routes::settingsAbout},
  };
  rows.insert(rows.end(), pages.begin(), pages.end());
  return rows;
}

// Trimming comes before lower-casing, so "  Phone " becomes "phone" and a query of blanks alone
// becomes empty, which matches everything.
std::string normalizeDestinationQuery(std::string_view query) {
  return lowerCased(utils::trimWhiteSpace(query));
}

// Looks for the query anywhere inside the label, so "all" finds "Calling". The place a row sits
// under is not searched.
std::vector<AppDestination> matchAppDestinations(const AppLocalizations& texts, std::string_view query) {
  const std::string needle = normalizeDestinationQuery(query);
  std::vector<AppDestination> kept;
  // The loop keeps the returned vector alive until it ends, and nothing else refers to it, so
  // matching rows can be moved out.
  for (AppDestination& row : appDestinations(texts)) {
    if (needle.empty() || lowerCased(row.label).find(needle) != std::string::npos)
      kept.push_back(std::move(row));
  }
  return kept;
}

// Paths starting with the build route, and the profile route followed by a query, are opened with
// go; so are the listed roots, but only on an exact match. The profile path plus "?x=1" therefore
// goes, while the profile path plus "/x" is pushed.
DestinationOpen destinationOpenFor(std::string_view path) {
  if (startsWith(path, routes::build) || startsWith(path, routes::profile.str() + "?"))
    return DestinationOpen::go;
  for (RoutePath root :
       {routes::dashboard, routes::actions, routes::calendar, routes::phone, routes::profile}) {
    if (path == root) return DestinationOpen::go;
  }
  return DestinationOpen::push;
}

// An empty path is ignored. The second go is skipped when the router reports an error, so a failed
// navigation is not repeated.
void openAppDestination(engine::Router& router, std::string_view path) {
  if (path.empty()) return;
  // This copy is what gets compared after the first go, so the check does not depend on the
  // caller's storage behind path still being intact.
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
