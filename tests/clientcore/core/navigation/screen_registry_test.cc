// The registry the features add their screens to: each key has at most one builder, a wiring fault is
// refused at once, and a registered builder is what the key finds.
#include "clientcore/core/navigation/screen_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "clientcore/core/navigation/screens.h"

namespace velmora {
namespace {

// A router with one page, for the builders to be called with.
engine::RouterConfig onePage() {
  return engine::RouterConfig{
      .routes = {engine::GoRoute{.path = "/", .screen = std::make_shared<engine::ScreenFactory>()}}};
}

// A builder that counts its calls; the headless tests never build a widget.
ScreenBuilder counting(int& calls) {
  return [&calls](engine::Router&, const engine::RouterState&) -> Gtk::Widget* {
    ++calls;
    return nullptr;
  };
}

TEST(ScreenRegistry, AKeyFindsTheBuilderRegisteredUnderIt) {
  engine::ProviderContainer container;
  ScreenRegistry registry(container);
  int login = 0;
  int signup = 0;
  registry.add(screens::login, counting(login));
  registry.add(screens::signup, counting(signup));
  EXPECT_EQ(&registry.container(), &container);
  EXPECT_TRUE(registry.contains(screens::login));
  EXPECT_FALSE(registry.contains(screens::mfaSettings));
  EXPECT_EQ(registry.find(screens::mfaSettings), nullptr);
  engine::Router router(onePage());
  const ScreenBuilder* found = registry.find(screens::signup);
  ASSERT_NE(found, nullptr);
  (*found)(router, router.state());
  EXPECT_EQ(signup, 1);
  EXPECT_EQ(login, 0);
  EXPECT_EQ(registry.keys(), (std::vector<ScreenKey>{screens::login, screens::signup})) << "by name";
}

TEST(ScreenRegistry, AScreenRegisteredTwiceOrWithoutABuilderIsAWiringFault) {
  engine::ProviderContainer container;
  ScreenRegistry registry(container);
  int first = 0;
  int second = 0;
  registry.add(screens::passkeys, counting(first));
  EXPECT_THROW(registry.add(screens::passkeys, counting(second)), std::logic_error);
  EXPECT_THROW(registry.add(screens::devices, ScreenBuilder{}), std::logic_error);
  EXPECT_FALSE(registry.contains(screens::devices));
  engine::Router router(onePage());
  (*registry.find(screens::passkeys))(router, router.state());
  EXPECT_EQ(first, 1) << "the first registration stays";
  EXPECT_EQ(second, 0);
}

TEST(ScreenKeys, KeysCompareByTheirNames) {
  EXPECT_EQ(screens::mfaSettings.name(), "MFASettingsScreen");
  EXPECT_EQ(screens::newApiKey.name(), "NewAPIKeyScreen");
  EXPECT_NE(screens::mfaSettings, screens::mfaSetup);
  EXPECT_LT(screens::about, screens::accountDeletion);
}

}  // namespace
}  // namespace velmora
