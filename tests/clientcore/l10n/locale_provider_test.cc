// The locale state in the provider container: the notifier loads at first read, and the effective locale,
// the screen locale and the catalogs follow every change.
#include "clientcore/core/i18n/locale_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "engine/state/providers.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"

namespace velmora::i18n {
namespace {

// Builds a provider container over temporary preferences, a settable device list and an optional
// forced locale, then checks what the locale providers give. Stored preferences must be written
// before the first read. Later changes go through the notifier of localeProvider, and reads of the
// effective locale, the screen locale and the two catalogs show the result. The device list is
// reached through a callback into the fixture, so a test can change it while the container lives.
class LocaleProviders : public ::testing::Test {
 protected:
  engine::ProviderContainer& container(std::optional<std::string> forced = std::nullopt) {
    auto dependencies = std::make_shared<LocaleDependencies>();
    dependencies->preferences = preferences;
    if (forced) dependencies->sources.forcedLocale = parseLocaleTag(*forced);
    // The lambda captures the fixture and copies device at each call, so it must not be called
    // after the fixture is gone.
    dependencies->sources.deviceLocales = [this] { return device; };
    container_ =
        std::make_unique<engine::ProviderContainer>(std::vector<engine::Override>{engine::overrideWithValue(
            localeDependenciesProvider, std::shared_ptr<const LocaleDependencies>(std::move(dependencies)))});
    return *container_;
  }

  std::shared_ptr<engine::platform::JsonPreferences> preferences = velmora::testing::makeTempPreferences();
  std::vector<Locale> device = {parseLocaleTag("en-XA")};
  // Declared last so that it is destroyed first, while device and preferences still exist.
  std::unique_ptr<engine::ProviderContainer> container_;
};

TEST_F(LocaleProviders, loadTheStoredChoiceAtFirstRead) {
  preferences->setString(kAppLocaleKey, "pt_BR");
  engine::ProviderContainer& c = container();
  EXPECT_EQ(c.read(effectiveLocaleProvider).tag(), "pt-BR");
  EXPECT_EQ(c.read(screenLocaleProvider).tag(), "pt-BR");
}

TEST_F(LocaleProviders, screensShowThePseudoLocaleWhileCodeWithoutAScreenSpeaksEnglish) {
  engine::ProviderContainer& c = container();
  EXPECT_EQ(c.read(screenLocalizationsProvider)->localeName(), "en_XA");
  EXPECT_EQ(c.read(appLocalizationsProvider)->localeName(), "en");
}

TEST_F(LocaleProviders, followTheUsersChoiceAndTheDevice) {
  engine::ProviderContainer& c = container();
  std::vector<std::string> seen;
  engine::Subscription s =
      c.listen(effectiveLocaleProvider,
               [&](const std::optional<Locale>&, const Locale& next) { seen.push_back(next.tag()); });
  c.read(localeProvider.notifier()).setUserLocale(parseLocaleTag("fr"));
  velmora::testing::drainMainLoop();
  EXPECT_EQ(c.read(effectiveLocaleProvider).tag(), "fr");
  EXPECT_EQ(c.read(screenLocalizationsProvider)->localeName(),
            c.read(appLocalizationsProvider)->localeName());
  // Clearing the choice falls back to the device list, still en-XA here, which gives en as the
  // effective locale.
  c.read(localeProvider.notifier()).setUserLocale(std::nullopt);
  velmora::testing::drainMainLoop();
  // The field changes before the notifier is told, so the callback and the passed locale both say
  // Korean.
  device = {parseLocaleTag("ko-KR")};
  c.read(localeProvider.notifier()).mirrorDeviceLocale(parseLocaleTag("ko-KR"));
  velmora::testing::drainMainLoop();
  EXPECT_EQ(c.read(effectiveLocaleProvider).tag(), "ko");
  // The value held at the time of subscribing is not reported; the list starts with the first
  // change.
  EXPECT_EQ(seen, (std::vector<std::string>{"fr", "en", "ko"}));
}

TEST_F(LocaleProviders, aForcedLocaleHoldsForTheWholeRun) {
  engine::ProviderContainer& c = container("es");
  c.read(localeProvider.notifier()).setUserLocale(parseLocaleTag("de"));
  EXPECT_EQ(c.read(effectiveLocaleProvider).tag(), "es");
  EXPECT_EQ(c.read(screenLocaleProvider).tag(), "es");
}

}  // namespace
}  // namespace velmora::i18n
