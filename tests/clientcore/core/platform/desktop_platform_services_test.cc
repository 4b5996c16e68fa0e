// The application's own platform services reach the services table under their interfaces.
#include "clientcore/core/platform/desktop_platform_services.h"

#include <gtest/gtest.h>

#include "engine/platform/audio_player.h"
#include "engine/platform/connectivity.h"
#include "engine/platform/desktop_notifications.h"

namespace velmora {
namespace {

// Looks each service up by its interface type, as a user of the table would.
TEST(DesktopPlatformServices, provideNotificationsConnectivityAndSound) {
  engine::PlatformServices services;
  provideDesktopPlatformServices(services);
  EXPECT_NE(services.get<engine::platform::DesktopNotifications>(), nullptr);
  EXPECT_NE(services.get<engine::platform::Connectivity>(), nullptr);
  auto audio = services.get<engine::platform::AudioPlayerFactory>();
  // Ends the test here on a null factory, since the next lines dereference it.
  ASSERT_NE(audio, nullptr);
  // Both players are held at the same time; had the first been released, the second could have
  // received the same address.
  auto first = audio->createPlayer();
  auto second = audio->createPlayer();
  EXPECT_NE(first.get(), second.get()) << "one player per use";
  EXPECT_EQ(first->state(), engine::platform::AudioPlayerState::stopped);
}

}  // namespace
}  // namespace velmora
