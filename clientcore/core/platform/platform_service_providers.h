#pragma once

// The desktop services in the provider container, for the code that stands on them (the session store, the
// device id, the links that open in the browser). The start-up overrides them with what the platform plugins
// provided:
//
//   ProviderContainer container({engine::overrideWithValue(secureStoreProvider, services.get<SecureStore>()),
//                                engine::overrideWithValue(urlLauncherProvider, services.get<UrlLauncher>()),
//                                engine::overrideWithValue(preferencesProvider, preferences)});
//
// secureStoreProvider's default is none, a desktop without a keyring, which the session store handles by
// refusing to store a session there. urlLauncherProvider's default is none too: links cannot be opened, and
// the code that opens them says so. preferencesProvider has no default: reading it without an override
// fails with std::logic_error, so a container that was not wired says so instead of writing somewhere.

#include <memory>
#include <stdexcept>
#include <string_view>

#include "engine/platform/audio_player.h"
#include "engine/platform/audio_recorder.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/file_selector.h"
#include "engine/platform/preferences.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/url_launcher.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<engine::platform::SecureStore>> secureStoreProvider{
    "secureStoreProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::SecureStore>(); }};

inline const engine::Provider<std::shared_ptr<engine::platform::UrlLauncher>> urlLauncherProvider{
    "urlLauncherProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::UrlLauncher>(); }};

// The desktop's file dialogs (the regulatory documents' upload); none in a container without them.
inline const engine::Provider<std::shared_ptr<engine::platform::FileSelector>> fileSelectorProvider{
    "fileSelectorProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::FileSelector>(); }};

// The desktop's sound players (a conversation's recording); none in a container without sound.
inline const engine::Provider<std::shared_ptr<engine::platform::AudioPlayerFactory>>
    audioPlayerFactoryProvider{"audioPlayerFactoryProvider", [](engine::Ref&) {
                                 return std::shared_ptr<engine::platform::AudioPlayerFactory>();
                               }};

// The desktop's microphone recorders (a voice sample, a greeting); none in a container without the plugin.
inline const engine::Provider<std::shared_ptr<engine::platform::AudioRecorderFactory>>
    audioRecorderFactoryProvider{"audioRecorderFactoryProvider", [](engine::Ref&) {
                                   return std::shared_ptr<engine::platform::AudioRecorderFactory>();
                                 }};

// The desktop clipboard (copying a conversation); none in a container without one.
inline const engine::Provider<std::shared_ptr<engine::platform::Clipboard>> clipboardProvider{
    "clipboardProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::Clipboard>(); }};

inline const engine::Provider<std::shared_ptr<engine::platform::Preferences>> preferencesProvider{
    "preferencesProvider", [](engine::Ref&) -> std::shared_ptr<engine::platform::Preferences> {
      throw std::logic_error("preferencesProvider is provided by the start-up");
    }};

// The preferences store, or none when the container has none; then `what` (for example "Theme mode") is
// logged as kept in memory only, under `logName`.
std::shared_ptr<engine::platform::Preferences> preferencesOrNone(engine::Ref& ref, std::string_view what,
                                                                 std::string_view logName);

}  // namespace velmora
