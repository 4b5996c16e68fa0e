#include "clientcore/app/unbuilt_screens.h"

#include <algorithm>
#include <array>

#include "clientcore/core/navigation/screens.h"

namespace velmora {
namespace {

// Each screen with the catalog text its page is titled with, as the screen itself will title it.
constexpr std::array<UnbuiltScreen, 36> kUnbuilt = {{
    {screens::about, &AppLocalizations::settingsRowAbout},
    {screens::actions, &AppLocalizations::activityViewOutcomes, true},
    {screens::aiChat, &AppLocalizations::profileBundleAiChatIncluded},
    {screens::aiVoiceSettings, &AppLocalizations::settingsRowAiVoice},
    {screens::assistantConnectedTools, &AppLocalizations::integrationToolsAssistantRow},
    {screens::blockedNumbers, &AppLocalizations::blockedNumbersTitle},
    {screens::build, &AppLocalizations::navigationBuild, true},
    {screens::calendar, &AppLocalizations::glassNavigationRailCalendar, true},
    {screens::calendarSelection, &AppLocalizations::settingsCalendarselectionscreenSelectCalendars},
    {screens::conversationDetail, &AppLocalizations::conversationDetailTitleFallback},
    {screens::createJob, &AppLocalizations::actionsFabNewCampaign},
    {screens::dashboard, &AppLocalizations::dashboardScreenConversationsTitle, true},
    {screens::dataExport, &AppLocalizations::dataExportTitle},
    {screens::developer, &AppLocalizations::settingsRowDeveloper},
    {screens::deviceNotificationSettings,
     &AppLocalizations::settingsDevicenotificationsettingsscreenDeviceNotifications},
    {screens::editCategories, &AppLocalizations::dashboardEditcategoriesscreenEditCategories},
    {screens::editJobTemplate, &AppLocalizations::jobsEditTemplate},
    {screens::firstRunStart, &AppLocalizations::firstRunPrimaryHeading},
    {screens::inboundAgentTemplates, &AppLocalizations::inboundAgentTemplatesTitle},
    {screens::integrations, &AppLocalizations::mcpServersTitle},
    {screens::jobDetail, &AppLocalizations::jobDetailScreenJobDefaultTitle},
    {screens::jobTemplates, &AppLocalizations::jobsTemplatesTitle},
    {screens::jobsHome, &AppLocalizations::jobsHomeTitle},
    {screens::languageSettings, &AppLocalizations::settingsLanguageTitle},
    {screens::manageConsents, &AppLocalizations::settingsRowPrivacy},
    {screens::mcpMarketplace, &AppLocalizations::integrationsAddIntegration},
    {screens::newApiKey, &AppLocalizations::developerNewKeyTitle},
    {screens::notificationSettings, &AppLocalizations::settingsRowNotifications},
    {screens::outlookCalendarSelection,
     &AppLocalizations::settingsOutlookcalendarselectionscreenSelectOutlookCalendars},
    {screens::recordingSettings, &AppLocalizations::settingsRowAutoRecording},
    {screens::reminders, &AppLocalizations::settingsRowAutoReminders},
    {screens::settings, &AppLocalizations::settingsTitle},
    {screens::voiceRecognitionOnboarding, &AppLocalizations::onboardingVoiceRecognitionTitle},
    {screens::voiceRecognitionSettings,
     &AppLocalizations::settingsVoicerecognitionsettingsscreenEnableVoiceRecognition},
    {screens::voicemailOnboarding, &AppLocalizations::onboardingVoicemailTitle},
    {screens::voicemailSettings, &AppLocalizations::settingsRowVoicemail},
}};

}  // namespace

std::span<const UnbuiltScreen> unbuiltScreens() { return kUnbuilt; }

const UnbuiltScreen* findUnbuiltScreen(ScreenKey key) {
  const auto found = std::find_if(kUnbuilt.begin(), kUnbuilt.end(),
                                  [key](const UnbuiltScreen& screen) { return screen.key == key; });
  return found == kUnbuilt.end() ? nullptr : &*found;
}

}  // namespace velmora
