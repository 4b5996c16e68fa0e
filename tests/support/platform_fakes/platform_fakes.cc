/*
 * Builds the set of platform fakes and registers them as services for the code under test. Each
 * fake is held by a shared pointer that provideTo() hands on, so a test that sets a failure on a
 * member changes the very object registered in the table.
 */
#include "tests/support/platform_fakes/platform_fakes.h"

#include "tests/support/test_environment.h"

namespace velmora::testing {

std::shared_ptr<engine::platform::JsonPreferences> makeTempPreferences() {
  return std::make_shared<engine::platform::JsonPreferences>(makeTempDir("preferences"));
}

PlatformFakes::PlatformFakes()
    : secureStore(std::make_shared<MemorySecureStore>()),
      preferences(makeTempPreferences()),
      urlLauncher(std::make_shared<RecordingUrlLauncher>()),
      tray(std::make_shared<FakeTray>()),
      windowManager(std::make_shared<FakeWindowManager>()),
      notifications(std::make_shared<FakeDesktopNotifications>()),
      connectivity(std::make_shared<FakeConnectivity>()),
      audio(std::make_shared<FakeAudioPlayerFactory>()),
      fileSelector(std::make_shared<RecordingFileSelector>()) {}

void PlatformFakes::provideTo(engine::PlatformServices& services) const {
  // The type argument is the interface, not the fake's own class. A fake added to the struct needs
  // an initializer above and a line here, or the table goes without it.
  services.provide<engine::platform::SecureStore>(secureStore, "fake");
  services.provide<engine::platform::Preferences>(preferences, "fake");
  services.provide<engine::platform::UrlLauncher>(urlLauncher, "fake");
  services.provide<engine::platform::Tray>(tray, "fake");
  services.provide<engine::platform::WindowManager>(windowManager, "fake");
  services.provide<engine::platform::DesktopNotifications>(notifications, "fake");
  services.provide<engine::platform::Connectivity>(connectivity, "fake");
  services.provide<engine::platform::AudioPlayerFactory>(audio, "fake");
  services.provide<engine::platform::FileSelector>(fileSelector, "fake");
}

}  // namespace velmora::testing
