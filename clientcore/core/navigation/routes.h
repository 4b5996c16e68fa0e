#pragma once

// The paths of the app's route table, once each: the route table declares its routes with them, and every
// navigation, redirect and rule names a page through them, so a misspelt path does not compile. Pages with
// parameters are patterns that build the location of one page, each value percent-encoded as one segment.
//
//   router.go(routes::login);
//   router.push(routes::conversation(id));                         // "/conversation/" + the id as one
//   segment router.go(routes::withQuery(routes::onboardingOutcomes, {{"edit", "1"}}));
//   router.go(routes::profileTab(2));                              // "/profile?tab=2"

#include <string>
#include <string_view>

#include "clientcore/core/navigation/route_path.h"
#include "clientcore/core/navigation/route_pattern.h"
#include "clientcore/core/navigation/route_section.h"
#include "engine/router/route_location.h"

namespace velmora::routes {

// The call placeholder; the in-call view is drawn over every route.
inline constexpr RoutePath call{"/call"};
inline constexpr RoutePath splash{"/splash"};

// Sign-in.
inline constexpr RoutePath login{"/login"};
inline constexpr RoutePath signup{"/signup"};
inline constexpr RoutePath verify{"/verify"};
inline constexpr RoutePath forgotPassword{"/forgot-password"};
inline constexpr RoutePath resetPassword{"/reset-password"};
inline constexpr RoutePath deviceChallenge{"/device-challenge"};
inline constexpr RoutePath mfaVerify{"/mfa-verify"};
inline constexpr RoutePath deviceManagement{"/device-management"};

// Onboarding and consents.
inline constexpr RouteSection onboardingPages{"/onboarding"};
inline constexpr RoutePath permissions{"/permissions"};
inline constexpr RoutePath onboardingOutcomes{"/onboarding/outcomes"};
inline constexpr RoutePath onboardingStart{"/onboarding/start"};
inline constexpr RoutePath onboardingNotifications{"/onboarding/notifications"};
inline constexpr RoutePath onboardingVoicemail{"/onboarding/voicemail"};
inline constexpr RoutePath onboardingVoiceRecognition{"/onboarding/voice-recognition"};
inline constexpr RouteSection legalPages{"/legal"};
inline constexpr RoutePath legalConsent{"/legal/consent"};
inline constexpr RoutePath legalRecordingResponsibility{"/legal/recording-responsibility"};
inline constexpr RoutePath legalJobCalling{"/legal/job-calling"};
inline constexpr RoutePath legalBiometricConsent{"/legal/biometric-consent"};
inline constexpr RoutePath legalDataExport{"/legal/data-export"};
inline constexpr RoutePath legalManageConsents{"/legal/manage-consents"};

// Settings.
inline constexpr RoutePath settings{"/settings"};
inline constexpr RoutePath settingsBlockedNumbers{"/settings/blocked-numbers"};
inline constexpr RoutePath accountDeletion{"/account-deletion"};
inline constexpr RoutePath settingsMfa{"/settings/mfa"};
inline constexpr RoutePath settingsMfaSetup{"/settings/mfa/setup"};
inline constexpr RoutePath settingsReminders{"/settings/reminders"};
inline constexpr RoutePath settingsVoicemail{"/settings/voicemail"};
inline constexpr RoutePath settingsVoiceRecognition{"/settings/voice-recognition"};
inline constexpr RoutePath settingsRecording{"/settings/recording"};
inline constexpr RoutePath settingsAiVoice{"/settings/ai-voice"};
inline constexpr RoutePath settingsAssistantTools{"/settings/assistant-tools"};
inline constexpr RoutePath settingsIntegrations{"/settings/integrations"};
inline constexpr RoutePath settingsCalendars{"/settings/calendars"};
inline constexpr RoutePath settingsOutlookCalendars{"/settings/outlook-calendars"};
inline constexpr RoutePath settingsChangePassword{"/settings/change-password"};
inline constexpr RoutePath settingsChangeEmail{"/settings/change-email"};
inline constexpr RoutePath settingsConfirmEmailChange{"/settings/confirm-email-change"};
inline constexpr RoutePath settingsPasskeys{"/settings/passkeys"};
inline constexpr RoutePath settingsDevices{"/settings/devices"};
inline constexpr RoutePath settingsDeveloper{"/settings/developer"};
inline constexpr RoutePath settingsDeveloperNewKey{"/settings/developer/new-key"};
inline constexpr RoutePath settingsSecurity{"/settings/security"};
inline constexpr RoutePath settingsSecurityActivity{"/settings/security/activity"};
inline constexpr RoutePath settingsBilling{"/settings/billing"};
inline constexpr RoutePath settingsRestore{"/settings/restore"};
inline constexpr RoutePath settingsNotifications{"/settings/notifications"};
inline constexpr RoutePath settingsDeviceNotifications{"/settings/device-notifications"};
inline constexpr RoutePath settingsLanguage{"/settings/language"};
inline constexpr RoutePath settingsAbout{"/settings/about"};

// The receptionist and the tool servers.
inline constexpr RoutePath inboundAgents{"/inbound-agents"};
inline constexpr RoutePath inboundAgentRecordingOptOuts{"/inbound-agents/recording-optouts"};
inline constexpr RoutePattern<1> inboundAgent{"/inbound-agents/:id"};
inline constexpr RoutePath inboundAgentTemplates{"/inbound-agent-templates"};
inline constexpr RoutePath mcpServers{"/mcp-servers"};
inline constexpr RoutePath mcpMarketplace{"/mcp-marketplace"};

// Numbers, contacts, jobs, threads.
inline constexpr RoutePath profileSelectNumber{"/profile/select-number"};
inline constexpr RoutePattern<1> numberRequirements{"/profile/select-number/requirements/:country"};
inline constexpr RouteSection contactPages{"/contacts"};
inline constexpr RoutePath contactsAdd{"/contacts/add"};
inline constexpr RoutePath contactsEdit{"/contacts/edit"};
inline constexpr RoutePath jobs{"/jobs"};
inline constexpr RoutePath jobCreate{"/job/create"};
inline constexpr RoutePattern<1> job{"/job/:id"};
inline constexpr RoutePath jobTemplates{"/job-templates"};
inline constexpr RoutePath jobTemplateNew{"/job-templates/new"};
inline constexpr RoutePattern<1> jobTemplateEdit{"/job-templates/edit/:id"};
inline constexpr RoutePattern<1> sms{"/sms/:phone"};
inline constexpr RoutePattern<1> conversation{"/conversation/:id"};
inline constexpr RoutePath actionsEditCategories{"/actions/edit-categories"};
inline constexpr RoutePath chat{"/chat"};

// The primary tabs: Build (with its capabilities), Activity (three views), Phone and You.
inline constexpr RoutePath build{"/build"};
inline constexpr RoutePattern<1> buildCapability{"/build/:capability"};
inline constexpr RoutePath dashboard{"/dashboard"};
inline constexpr RoutePath actions{"/actions"};
inline constexpr RoutePath calendar{"/calendar"};
inline constexpr RoutePath phone{"/phone"};
inline constexpr RoutePath profile{"/profile"};

// `location` with the query parameters after it, each name and value encoded as a query component the way
// the router reads them: withQuery(routes::phone, {{"sms", "+1 555"}}) is "/phone?sms=%2B1%20555".
inline std::string withQuery(std::string_view location, const engine::QueryParameters& query) {
  std::string result(location);
  for (std::size_t i = 0; i < query.size(); ++i) {
    result += i == 0 ? '?' : '&';
    result += engine::RouteLocation::encodeQueryComponent(query[i].first);
    result += '=';
    result += engine::RouteLocation::encodeQueryComponent(query[i].second);
  }
  return result;
}

// The You tab on one of its sub-tabs: "/profile?tab=" and the number.
inline std::string profileTab(int tab) { return withQuery(profile, {{"tab", std::to_string(tab)}}); }

}  // namespace velmora::routes
