#pragma once

// The desktop services in the provider container, for the code that stands on them (the session store, the
// device id). The start-up overrides both with what the platform plugins provided:
//
//   ProviderContainer container({engine::overrideWithValue(secureStoreProvider, services.get<SecureStore>()),
//                                engine::overrideWithValue(preferencesProvider, preferences)});
//
// secureStoreProvider's default is none, a desktop without a keyring, which the session store handles by
// refusing to store a session there. preferencesProvider has no default: reading it without an override
// fails with std::logic_error, so a container that was not wired says so instead of writing somewhere.

#include <memory>
#include <stdexcept>

#include "engine/platform/preferences.h"
#include "engine/platform/secure_store.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<engine::platform::SecureStore>> secureStoreProvider{
    "secureStoreProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::SecureStore>(); }};

inline const engine::Provider<std::shared_ptr<engine::platform::Preferences>> preferencesProvider{
    "preferencesProvider", [](engine::Ref&) -> std::shared_ptr<engine::platform::Preferences> {
      throw std::logic_error("preferencesProvider is provided by the start-up");
    }};

}  // namespace velmora
