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

void registerSettingsScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::settings, [&container](engine::Router& router, const engine::RouterState& state) {
    return Gtk::make_managed<SettingsScreen>(container.read(i18n::screenLocalizationsProvider),
                                             RouteContext(router, state), container);
  });
  registry.add(
      screens::languageSettings, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<LanguageSettingsScreen>(container.read(i18n::screenLocalizationsProvider),
                                                         RouteContext(router, state), container);
      });
  registry.add(
      screens::notificationSettings, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<NotificationSettingsScreen>(
            container.read(i18n::screenLocalizationsProvider), RouteContext(router, state), container);
      });
  registry.add(screens::deviceNotificationSettings, [&container](engine::Router& router,
                                                                 const engine::RouterState& state) {
    return Gtk::make_managed<DeviceNotificationSettingsScreen>(
        container.read(i18n::screenLocalizationsProvider), RouteContext(router, state), container);
  });
  registry.add(screens::dataExport, [&container](engine::Router& router, const engine::RouterState& state) {
    return Gtk::make_managed<DataExportScreen>(container.read(i18n::screenLocalizationsProvider),
                                               RouteContext(router, state), container);
  });
  registry.add(
      screens::manageConsents, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<ManageConsentsScreen>(container.read(i18n::screenLocalizationsProvider),
                                                       RouteContext(router, state), container);
      });
  registry.add(
      screens::aiVoiceSettings, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<AIVoiceSettingsScreen>(container.read(i18n::screenLocalizationsProvider),
                                                        RouteContext(router, state), container);
      });
  registry.add(
      screens::recordingSettings, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<RecordingSettingsScreen>(container.read(i18n::screenLocalizationsProvider),
                                                          RouteContext(router, state), container);
      });
  registry.add(
      screens::voicemailSettings, [&container](engine::Router& router, const engine::RouterState& state) {
        return Gtk::make_managed<VoicemailSettingsScreen>(container.read(i18n::screenLocalizationsProvider),
                                                          RouteContext(router, state), container);
      });
  registry.add(screens::voiceRecognitionSettings, [&container](engine::Router& router,
                                                               const engine::RouterState& state) {
    return Gtk::make_managed<VoiceRecognitionSettingsScreen>(
        container.read(i18n::screenLocalizationsProvider), RouteContext(router, state), container);
  });
  registry.add(screens::about, [&container](engine::Router& router, const engine::RouterState& state) {
    return Gtk::make_managed<AboutScreen>(container.read(i18n::screenLocalizationsProvider),
                                          RouteContext(router, state));
  });
}

}  // namespace velmora::settings
