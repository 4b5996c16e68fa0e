#pragma once

// The screens of the app's route table, once each, named as their screen classes are. The route table names
// the screen of each route with them, and each feature registers the screens it builds under them
// (ScreenRegistry), so a misspelt screen does not compile. The screens not built yet are listed in
// clientcore/app/unbuilt_screens.cc; each shows its placeholder page, titled with the screen's catalog title.

#include "clientcore/core/navigation/screen_key.h"

namespace velmora::screens {

inline constexpr ScreenKey about{"AboutScreen"};
inline constexpr ScreenKey accountDeletion{"AccountDeletionScreen"};
inline constexpr ScreenKey actions{"ActionsScreen"};
inline constexpr ScreenKey addContact{"AddContactScreen"};
inline constexpr ScreenKey aiChat{"AiChatScreen"};
// The AI numbers section of the profile screen (its dial-in tab and its wide overview).
inline constexpr ScreenKey aiNumbersSection{"AINumbersSectionScreen"};
inline constexpr ScreenKey aiVoiceSettings{"AIVoiceSettingsScreen"};
inline constexpr ScreenKey assistantConnectedTools{"AssistantConnectedToolsScreen"};
inline constexpr ScreenKey billing{"BillingScreen"};
inline constexpr ScreenKey biometricConsent{"BiometricConsentScreen"};
inline constexpr ScreenKey blockedNumbers{"BlockedNumbersScreen"};
inline constexpr ScreenKey build{"BuildScreen"};
inline constexpr ScreenKey calendar{"CalendarScreen"};
inline constexpr ScreenKey calendarSelection{"CalendarSelectionScreen"};
inline constexpr ScreenKey changeEmail{"ChangeEmailScreen"};
inline constexpr ScreenKey changePassword{"ChangePasswordScreen"};
inline constexpr ScreenKey confirmEmailChange{"ConfirmEmailChangeScreen"};
inline constexpr ScreenKey conversationDetail{"ConversationDetailScreen"};
inline constexpr ScreenKey createJob{"CreateJobScreen"};
inline constexpr ScreenKey dashboard{"DashboardScreen"};
inline constexpr ScreenKey dataExport{"DataExportScreen"};
inline constexpr ScreenKey developer{"DeveloperScreen"};
inline constexpr ScreenKey deviceChallenge{"DeviceChallengeScreen"};
inline constexpr ScreenKey deviceManagement{"DeviceManagementScreen"};
inline constexpr ScreenKey deviceNotificationSettings{"DeviceNotificationSettingsScreen"};
inline constexpr ScreenKey devices{"DevicesScreen"};
inline constexpr ScreenKey editCategories{"EditCategoriesScreen"};
inline constexpr ScreenKey editJobTemplate{"EditJobTemplateScreen"};
inline constexpr ScreenKey firstRunOutcome{"FirstRunOutcomeScreen"};
inline constexpr ScreenKey firstRunStart{"FirstRunStartScreen"};
inline constexpr ScreenKey forgotPassword{"ForgotPasswordScreen"};
inline constexpr ScreenKey inboundAgentDetail{"InboundAgentDetailScreen"};
inline constexpr ScreenKey inboundAgentTemplates{"InboundAgentTemplatesScreen"};
inline constexpr ScreenKey inboundAgentsList{"InboundAgentsListScreen"};
inline constexpr ScreenKey integrations{"IntegrationsScreen"};
inline constexpr ScreenKey jobCallingConsent{"JobCallingConsentScreen"};
inline constexpr ScreenKey jobDetail{"JobDetailScreen"};
inline constexpr ScreenKey jobTemplates{"JobTemplatesScreen"};
inline constexpr ScreenKey jobsHome{"JobsHomeScreen"};
inline constexpr ScreenKey languageSettings{"LanguageSettingsScreen"};
inline constexpr ScreenKey legalConsent{"LegalConsentScreen"};
inline constexpr ScreenKey login{"LoginScreen"};
inline constexpr ScreenKey manageConsents{"ManageConsentsScreen"};
inline constexpr ScreenKey mcpMarketplace{"MCPMarketplaceScreen"};
inline constexpr ScreenKey mfaSettings{"MFASettingsScreen"};
inline constexpr ScreenKey mfaSetup{"MFASetupScreen"};
inline constexpr ScreenKey mfaVerification{"MFAVerificationScreen"};
inline constexpr ScreenKey newApiKey{"NewAPIKeyScreen"};
inline constexpr ScreenKey notificationSettings{"NotificationSettingsScreen"};
inline constexpr ScreenKey notificationsPermission{"NotificationsPermissionScreen"};
inline constexpr ScreenKey numberRequirements{"NumberRequirementsScreen"};
inline constexpr ScreenKey outlookCalendarSelection{"OutlookCalendarSelectionScreen"};
inline constexpr ScreenKey passkeys{"PasskeysScreen"};
inline constexpr ScreenKey phone{"PhoneScreen"};
inline constexpr ScreenKey profile{"ProfileScreen"};
// The plan tab of the profile screen ("/profile?tab=1").
inline constexpr ScreenKey profilePlanTab{"ProfilePlanTabScreen"};
inline constexpr ScreenKey recordingOptOuts{"RecordingOptOutsScreen"};
inline constexpr ScreenKey recordingResponsibility{"RecordingResponsibilityScreen"};
inline constexpr ScreenKey recordingSettings{"RecordingSettingsScreen"};
// The registered numbers section of the profile screen (its numbers tab and its wide overview); the state's
// "purchase_id" puts that rented number first.
inline constexpr ScreenKey registeredNumbersSection{"RegisteredNumbersSectionScreen"};
inline constexpr ScreenKey reminders{"RemindersScreen"};
inline constexpr ScreenKey resetPassword{"ResetPasswordScreen"};
inline constexpr ScreenKey restoreAccount{"RestoreAccountScreen"};
inline constexpr ScreenKey securityActivity{"SecurityActivityScreen"};
inline constexpr ScreenKey securityHub{"SecurityHubScreen"};
inline constexpr ScreenKey selectNumber{"SelectNumberScreen"};
inline constexpr ScreenKey settings{"SettingsScreen"};
inline constexpr ScreenKey signup{"SignupScreen"};
inline constexpr ScreenKey smsConversation{"SmsConversationScreen"};
inline constexpr ScreenKey splash{"SplashScreen"};
inline constexpr ScreenKey verification{"VerificationScreen"};
inline constexpr ScreenKey voiceRecognitionOnboarding{"VoiceRecognitionOnboardingScreen"};
inline constexpr ScreenKey voiceRecognitionSettings{"VoiceRecognitionSettingsScreen"};
inline constexpr ScreenKey voicemailOnboarding{"VoicemailOnboardingScreen"};
inline constexpr ScreenKey voicemailSettings{"VoicemailSettingsScreen"};

}  // namespace velmora::screens
