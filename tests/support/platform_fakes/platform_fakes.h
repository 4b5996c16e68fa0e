#pragma once

// PlatformFakes: one of each platform fake, and the services table that a test hands to the code under test.
// The fakes stay reachable through the members for setting failures and for assertions.

#include <memory>

#include "engine/platform/json_preferences.h"
#include "engine/platform/platform_services.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_connectivity.h"
#include "tests/support/platform_fakes/fake_desktop_notifications.h"
#include "tests/support/platform_fakes/fake_tray.h"
#include "tests/support/platform_fakes/fake_window_manager.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/platform_fakes/recording_file_selector.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"

namespace velmora::testing {

// Real preferences in a new empty temporary folder of the test run.
std::shared_ptr<engine::platform::JsonPreferences> makeTempPreferences();

struct PlatformFakes {
  PlatformFakes();

  std::shared_ptr<MemorySecureStore> secureStore;
  std::shared_ptr<engine::platform::JsonPreferences> preferences;
  std::shared_ptr<RecordingUrlLauncher> urlLauncher;
  std::shared_ptr<FakeTray> tray;
  std::shared_ptr<FakeWindowManager> windowManager;
  std::shared_ptr<FakeDesktopNotifications> notifications;
  std::shared_ptr<FakeConnectivity> connectivity;
  std::shared_ptr<FakeAudioPlayerFactory> audio;
  std::shared_ptr<RecordingFileSelector> fileSelector;

  // Puts every fake into `services` under its interface.
  void provideTo(engine::PlatformServices& services) const;
};

}  // namespace velmora::testing
