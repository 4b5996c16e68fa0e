// The locale state: start-up load, the user's choice, device changes, the forced screenshot locale, and
// what each step stores and reports. Preferences are the real JSON store in a temporary folder.
#include "clientcore/core/i18n/locale_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "tests/support/platform_fakes/platform_fakes.h"

namespace velmora::i18n {
namespace {

// Drives a LocaleController through start-up, user choices and device changes, and checks its
// state, the stored preferences, the channel calls and the default formatting locale. The fixture
// stands in for the device: make() builds a controller whose callbacks read the fixture's device
// list and append to its calls and states. Tests therefore store preferences before make() and
// load(), and may change device at any time afterwards. The callbacks hold the fixture's address,
// so a controller must not outlive its test.
class LocaleControllerTest : public ::testing::Test {
 protected:
  // The default formatting locale is shared by the whole process, so a language set by one test
  // would otherwise still be there in the next.
  void SetUp() override { setDefaultFormattingLocale(""); }

  std::unique_ptr<LocaleController> make(std::optional<std::string> forced = std::nullopt) {
    LocaleSources sources;
    if (forced) sources.forcedLocale = parseLocaleTag(*forced);
    // Reads device at each call rather than copying it once, which lets a test change the device's
    // languages after the controller is built.
    sources.deviceLocales = [this] { return device; };
    sources.channel = [this](const AppLocaleChannelCall& call) { calls.push_back(call); };
    auto notifier = std::make_unique<LocaleController>(preferences.get(), std::move(sources));
    // Listening starts after construction, so states holds only what is announced from then on.
    subscription = notifier->listen([this](const AppLocaleState& s) { states.push_back(s); });
    return notifier;
  }

  std::shared_ptr<engine::platform::JsonPreferences> preferences = velmora::testing::makeTempPreferences();
  std::vector<Locale> device = {parseLocaleTag("en-US")};
  std::vector<AppLocaleChannelCall> calls;
  std::vector<AppLocaleState> states;
  engine::Subscription subscription;
};

// The forced locale already counts before load(). The stored fr and the later es and ja each
// differ from de, so a step that let one of them through would show.
TEST_F(LocaleControllerTest, aForcedLocaleWinsOverTheStoredChoiceAndIgnoresTheUser) {
  preferences->setString(kAppLocaleKey, "fr");
  auto notifier = make("de");
  EXPECT_EQ(notifier->effectiveLocale().tag(), "de");
  notifier->load();
  EXPECT_EQ(notifier->state().locale->tag(), "de");
  EXPECT_TRUE(notifier->state().explicitlySet);
  EXPECT_EQ(defaultFormattingLocale(), "de");
  notifier->setUserLocale(parseLocaleTag("es"));
  notifier->mirrorDeviceLocale(parseLocaleTag("ja"));
  EXPECT_EQ(notifier->effectiveLocale().tag(), "de");
  EXPECT_EQ(notifier->screenLocale().tag(), "de");
  EXPECT_EQ(preferences->getString(kAppLocaleKey), "fr");  // untouched
}

// A stored tag that is not on the list gives a fixed en, whereas an empty or absent one follows
// the device. With an en-US device both end in en, so only the state tells them apart.
TEST_F(LocaleControllerTest, loadsTheStoredLocaleOntoTheList) {
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> expected;  // nothing: follows the device
  } table[] = {
      {"zh_TW", "zh-Hans"},         {"xx", "en"},       {"", std::nullopt},
      {std::nullopt, std::nullopt}, {"pt_BR", "pt-BR"}, {" de", "en"},  // a stored value is not trimmed
  };
  for (const Case& c : table) {
    preferences->clear();
    if (c.stored) preferences->setString(kAppLocaleKey, *c.stored);
    auto notifier = make();
    notifier->load();
    if (c.expected) {
      ASSERT_TRUE(notifier->state().locale) << *c.stored;
      EXPECT_EQ(notifier->state().locale->tag(), *c.expected);
    } else {
      EXPECT_TRUE(notifier->state().followsDevice());
      EXPECT_EQ(notifier->effectiveLocale().tag(), "en");
    }
  }
}

// Unlike the stored locale, this value is trimmed: two spaces, ja and another space still give ja.
TEST_F(LocaleControllerTest, theOverridePreferenceFixesTheStartingLanguage) {
  preferences->setString(kScreenshotLocaleOverrideKey, "  ja ");
  preferences->setString(kAppLocaleKey, "fr");
  auto notifier = make();
  notifier->load();
  EXPECT_EQ(notifier->state().locale->tag(), "ja");
  EXPECT_EQ(preferences->getString(kAppLocaleKey), "fr");  // not written over
  // A later choice replaces it like any fixed locale.
  notifier->setUserLocale(parseLocaleTag("it"));
  EXPECT_EQ(notifier->effectiveLocale().tag(), "it");
}

// The region is dropped before anything is stored or reported: fr-CA becomes fr in the state, the
// preferences, the formatting locale and the channel call alike.
TEST_F(LocaleControllerTest, theUsersChoiceIsStoredAndApplied) {
  auto notifier = make();
  notifier->load();
  notifier->setUserLocale(parseLocaleTag("fr-CA"));
  EXPECT_EQ(notifier->state().locale->tag(), "fr");
  EXPECT_TRUE(notifier->state().explicitlySet);
  EXPECT_EQ(preferences->getString(kAppLocaleKey), "fr");
  EXPECT_EQ(preferences->getBool(kAppLocaleExplicitKey), true);
  EXPECT_EQ(defaultFormattingLocale(), "fr");
  EXPECT_EQ(calls.back(), (AppLocaleChannelCall{"fr", false, false}));
}

// The locale key is removed, not left with the old fr, so the next load() follows the device too.
// The channel gets the resolved de rather than de-AT.
TEST_F(LocaleControllerTest, choosingNothingFollowsTheDeviceAgain) {
  device = {parseLocaleTag("de-AT"), parseLocaleTag("en-US")};
  auto notifier = make();
  notifier->setUserLocale(parseLocaleTag("fr"));
  notifier->setUserLocale(std::nullopt);
  EXPECT_TRUE(notifier->state().followsDevice());
  EXPECT_FALSE(notifier->state().explicitlySet);
  EXPECT_FALSE(preferences->containsKey(kAppLocaleKey));
  EXPECT_EQ(preferences->getBool(kAppLocaleExplicitKey), false);
  EXPECT_EQ(calls.back(), (AppLocaleChannelCall{"de", true, true}));
  EXPECT_EQ(notifier->effectiveLocale().tag(), "de");
}

TEST_F(LocaleControllerTest, aFixedLocaleFollowsTheDevicesFirstLanguage) {
  auto notifier = make();
  notifier->setUserLocale(parseLocaleTag("fr"));
  // The device list still holds en-US here, so de can only have come from the argument.
  notifier->mirrorDeviceLocale(parseLocaleTag("de-DE"));
  EXPECT_EQ(notifier->state().locale->tag(), "de");
  EXPECT_TRUE(notifier->state().explicitlySet);  // the flag is carried along
  EXPECT_EQ(preferences->getString(kAppLocaleKey), "de");
  // A device language outside the list falls back to the resolved device locale.
  device = {parseLocaleTag("he-IL"), parseLocaleTag("es")};
  notifier->mirrorDeviceLocale(parseLocaleTag("he-IL"));
  EXPECT_EQ(notifier->state().locale->tag(), "es");
}

// While following the device the state names no locale, so it stays equal when the language
// changes from en to ko. Listeners must be told all the same, or they would go on showing the old
// language.
TEST_F(LocaleControllerTest, followingTheDeviceAChangeStoresNothingButNotifies) {
  auto notifier = make();
  notifier->load();
  // Taken after load(), so that announcements made during start-up are not counted.
  const std::size_t before = states.size();
  device = {parseLocaleTag("ko-KR")};
  notifier->mirrorDeviceLocale(parseLocaleTag("ko-KR"));
  EXPECT_EQ(states.size(), before + 1);  // an equal state is assigned and announced
  EXPECT_FALSE(preferences->containsKey(kAppLocaleKey));
  EXPECT_EQ(calls.back(), (AppLocaleChannelCall{"ko", true, false}));
  EXPECT_EQ(notifier->effectiveLocale().tag(), "ko");
  EXPECT_EQ(defaultFormattingLocale(), "ko");
}

// en-XA is a pseudo-locale for testing layouts. Screens keep it, while the effective locale stays
// on the list as en.
TEST_F(LocaleControllerTest, screensFollowingAPseudoLocaleDeviceShowIt) {
  device = {parseLocaleTag("en-XA")};
  auto notifier = make();
  notifier->load();
  EXPECT_EQ(notifier->screenLocale().tag(), "en-XA");
  EXPECT_EQ(notifier->effectiveLocale().tag(), "en");
}

// There is no store and no channel is set, so both load() and a choice have to work in memory
// alone; pl differs from the device's nl, which shows that the choice took effect.
TEST_F(LocaleControllerTest, withoutPreferencesTheStateStillChanges) {
  LocaleSources sources;
  sources.deviceLocales = [] { return std::vector<Locale>{parseLocaleTag("nl")}; };
  LocaleController notifier(nullptr, std::move(sources));
  notifier.load();
  notifier.setUserLocale(parseLocaleTag("pl"));
  EXPECT_EQ(notifier.effectiveLocale().tag(), "pl");
}

}  // namespace
}  // namespace velmora::i18n
