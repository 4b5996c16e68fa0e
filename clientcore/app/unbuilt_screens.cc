#include "clientcore/app/unbuilt_screens.h"

#include <array>

#include "clientcore/core/navigation/screens.h"

namespace velmora {
namespace {

constexpr std::array kUnbuilt = {
    screens::about,
    screens::actions,
    screens::addContact,
    screens::aiChat,
    screens::aiVoiceSettings,
    screens::assistantConnectedTools,
    screens::billing,
    screens::biometricConsent,
    screens::blockedNumbers,
    screens::build,
    screens::calendar,
    screens::calendarSelection,
    screens::conversationDetail,
    screens::createJob,
    screens::dashboard,
    screens::dataExport,
    screens::developer,
    screens::deviceNotificationSettings,
    screens::editCategories,
    screens::editJobTemplate,
    screens::firstRunOutcome,
    screens::firstRunStart,
    screens::inboundAgentDetail,
    screens::inboundAgentTemplates,
    screens::inboundAgentsList,
    screens::integrations,
    screens::jobCallingConsent,
    screens::jobDetail,
    screens::jobTemplates,
    screens::jobsHome,
    screens::languageSettings,
    screens::legalConsent,
    screens::manageConsents,
    screens::mcpMarketplace,
    screens::newApiKey,
    screens::notificationSettings,
    screens::notificationsPermission,
    screens::numberRequirements,
    screens::outlookCalendarSelection,
    screens::phone,
    screens::profile,
    screens::recordingOptOuts,
    screens::recordingResponsibility,
    screens::recordingSettings,
    screens::reminders,
    screens::selectNumber,
    screens::settings,
    screens::smsConversation,
    screens::voiceRecognitionOnboarding,
    screens::voiceRecognitionSettings,
    screens::voicemailOnboarding,
    screens::voicemailSettings,
};

}  // namespace

std::span<const ScreenKey> unbuiltScreens() { return kUnbuilt; }

}  // namespace velmora
