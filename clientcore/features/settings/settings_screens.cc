/*
 * Ties each settings screen key to a builder that makes its page as a managed widget. The pages
 * that take a provider container share one template, while the about page, which takes none, has
 * its own builder. A page's texts and route context are gathered inside the builder, so they
 * belong to the moment the page is made and not to registration.
 */
#include "clientcore/features/settings/settings_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/settings/about_screen.h"
#include "clientcore/features/settings/ai_voice_settings_screen.h"
#include "clientcore/features/settings/data_export_screen.h"
#include "clientcore/features/settings/device_notification_settings_screen.h"
#include "clientcore/features/settings/language_settings_screen.h"
#include "clientcore/features/settings/manage_consents_screen.h"
#include "clientcore/features/settings/notification_settings_screen.h"
#include "clientcore/features/settings/recording_settings_screen.h"
#include "clientcore/features/settings/settings_screen.h"
#include "clientcore/features/settings/voice_recognition_settings_screen.h"
#include "clientcore/features/settings/voicemail_settings_screen.h"

namespace velmora::settings {
namespace {

// A settings page at `screen`: each is made with the screen's texts, its route and the container.
template <typename Page>
void addPage(ScreenRegistry& registry, ScreenKey screen) {
  // The builder captures this reference, which names the registry's container and not a local
  // copy, so it stays good after the function returns. The container has to outlive every call of
  // the builder.
  engine::ProviderContainer& container = registry.container();
  registry.add(screen, [&container](engine::Router& router, const engine::RouterState& state) {
    // Reading the texts here gives each new page what the provider holds at that time. The managed
    // widget is deleted by the GTK parent it is added to.
    return Gtk::make_managed<Page>(container.read(i18n::screenLocalizationsProvider),
                                   RouteContext(router, state), container);
  });
}

}  // namespace

void registerSettingsScreens(ScreenRegistry& registry) {
  addPage<SettingsScreen>(registry, screens::settings);
  addPage<LanguageSettingsScreen>(registry, screens::languageSettings);
  addPage<NotificationSettingsScreen>(registry, screens::notificationSettings);
  addPage<DeviceNotificationSettingsScreen>(registry, screens::deviceNotificationSettings);
  addPage<DataExportScreen>(registry, screens::dataExport);
  addPage<ManageConsentsScreen>(registry, screens::manageConsents);
  addPage<AIVoiceSettingsScreen>(registry, screens::aiVoiceSettings);
  addPage<RecordingSettingsScreen>(registry, screens::recordingSettings);
  addPage<VoicemailSettingsScreen>(registry, screens::voicemailSettings);
  addPage<VoiceRecognitionSettingsScreen>(registry, screens::voiceRecognitionSettings);
  engine::ProviderContainer& container = registry.container();
  // AboutScreen's constructor has no container parameter, so addPage cannot make it. The container
  // is still captured, for the texts alone.
  registry.add(screens::about, [&container](engine::Router& router, const engine::RouterState& state) {
    return Gtk::make_managed<AboutScreen>(container.read(i18n::screenLocalizationsProvider),
                                          RouteContext(router, state));
  });
}

}  // namespace velmora::settings
