// Locale parsing, canonical codes, matching onto the language list, device list resolution, the desktop's
// language variables and the forced screenshot locale.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/screenshot_locale.h"
#include "clientcore/core/i18n/supported_locales.h"

namespace velmora::i18n {
namespace {

// Runs tables of inputs through the locale functions, from a raw tag to the locale finally chosen.
// Tags are parsed first, then matched one at a time or as a device list against either the
// supported locales or the wider toolkit list. The environment and argument tests feed the same
// parsing from a fake variable lookup, so they do not depend on the machine's own settings. Most
// tables compare written tags, which makes the canonical form part of what is checked.
std::vector<Locale> parseAll(std::initializer_list<const char*> tags) {
  std::vector<Locale> out;
  for (const char* t : tags) out.push_back(parseLocaleTag(t));
  return out;
}

// The returned function owns the map, so it may outlive the argument. A name that is absent gives
// nullopt, while a name set to an empty text gives that empty text, and the tables use both.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(LocaleTag, splitsIntoLanguageScriptAndRegion) {
  struct Case {
    const char* text;
    const char* language;
    std::optional<std::string> script;
    // An absent part is nullopt, which differs from an empty one: "en-" ends in a separator and so
    // yields an empty region, while "en" alone would have none. Case is kept as written, and parts
    // after the region are dropped.
    std::optional<std::string> region;
  } table[] = {
      {"de", "de", std::nullopt, std::nullopt}, {"pt_BR", "pt", std::nullopt, "BR"},
      {"pt-BR", "pt", std::nullopt, "BR"},      {"zh-Hans", "zh", "Hans", std::nullopt},
      {"zh_Hans_CN", "zh", "Hans", "CN"},       {"en-US-x-extra", "en", std::nullopt, "US"},
      {"", "", std::nullopt, std::nullopt},     {"DE_at", "DE", std::nullopt, "at"},
      {"sr-Latn-RS-x", "sr", "Latn", "RS"},     {"en-", "en", std::nullopt, ""},
  };
  for (const Case& c : table) {
    const Locale l = parseLocaleTag(c.text);
    EXPECT_EQ(l.language, c.language) << c.text;
    EXPECT_EQ(l.script, c.script) << c.text;
    EXPECT_EQ(l.region, c.region) << c.text;
  }
}

TEST(LocaleTag, comparesAndWritesCanonicalCodes) {
  // Equality works on canonical codes, so an old code equals its replacement in the language as
  // well as in the region.
  EXPECT_EQ(parseLocaleTag("iw"), parseLocaleTag("he"));
  EXPECT_EQ(parseLocaleTag("fr-FX"), parseLocaleTag("fr-FR"));
  EXPECT_EQ(parseLocaleTag("ln_ZR").tag(), "ln-CD");
  EXPECT_EQ(parseLocaleTag("mo").tag(), "ro");
  EXPECT_EQ(parseLocaleTag("yuu").tag(), "yug");
  // tag() joins with hyphens whichever separator was parsed; underscoreName() gives the underscore
  // form.
  EXPECT_EQ(parseLocaleTag("zh_Hans").tag(), "zh-Hans");
  EXPECT_EQ(parseLocaleTag("pt-BR").underscoreName(), "pt_BR");
  EXPECT_FALSE(parseLocaleTag("pt") == parseLocaleTag("pt-BR"));
  EXPECT_FALSE(parseLocaleTag("de") == parseLocaleTag("DE"));  // codes are compared as written
}

TEST(SupportedLocales, matchesALocaleOntoTheLanguageList) {
  struct Case {
    const char* locale;
    const char* expected;  // nullptr: no match
  } table[] = {
      {"pt-PT", "pt"},           {"pt-BR", "pt-BR"},     {"pt", "pt"},
      {"zh-TW", "zh-Hans"},      {"zh-Hant", "zh-Hans"}, {"zh", "zh-Hans"},
      {"zh-Hans-CN", "zh-Hans"}, {"en-XA", "en"},        {"en-GB", "en"},
      {"de-AT", "de"},           {"he-IL", nullptr},     {"iw", nullptr},
      {"in", nullptr},           {"xx", nullptr},        {"", nullptr},
      {"ar-EG", "ar"},           {"es-419", "es"},
  };
  for (const Case& c : table) {
    const std::optional<Locale> match = matchSupportedLocale(parseLocaleTag(c.locale));
    if (c.expected) {
      // The assertion ends the test before an empty optional could be dereferenced, so the rows
      // after a failing one are not checked.
      ASSERT_TRUE(match) << c.locale;
      EXPECT_EQ(match->tag(), c.expected) << c.locale;
    } else {
      // The streamed text is evaluated only when the expectation fails, and then match holds a
      // value, so the dereference is valid.
      EXPECT_FALSE(match) << c.locale << " matched " << match->tag();
    }
  }
  // The same he-IL has no match in the table above; this function turns that missing match into
  // English.
  EXPECT_EQ(nearestSupportedLocale(parseLocaleTag("he-IL")).tag(), "en");
}

TEST(SupportedLocales, listsTheFourteenLanguagesAndTheSixteenScreenLocalesInOrder) {
  std::string chosen, shown;
  // Joining the tags into one text checks order, count and duplicates together. Each tag is
  // followed by a space, so the expected texts end in one.
  for (const Locale& l : supportedLocales()) chosen += l.tag() + " ";
  for (const Locale& l : toolkitLocales()) shown += l.tag() + " ";
  EXPECT_EQ(chosen, "en de es fr it nl pl pt pt-BR tr ja ko zh-Hans ar ");
  EXPECT_EQ(shown, "en ar de en-XA es fr it ja ko nl pl pt pt-BR tr zh zh-Hans ");
}

TEST(SupportedLocales, resolvesADeviceList) {
  struct Case {
    // The device list is in order of preference. An entry without a match is passed over, so he-IL
    // then es-MX gives es, and a list that is empty or matches nowhere ends as en.
    std::vector<Locale> device;
    const char* expected;
  } table[] = {
      {parseAll({"de-AT", "en-US"}), "de"},
      {parseAll({"fr-CA"}), "fr"},
      {parseAll({"gn-BR"}), "pt-BR"},  // no language match: the region decides
      {{}, "en"},
      {parseAll({"zh-TW", "en"}), "zh-Hans"},
      {parseAll({"he-IL", "es-MX"}), "es"},
      {parseAll({"xx"}), "en"},
      {parseAll({"pt-PT", "pt-BR"}), "pt-BR"},  // a run of one language looks for the closer entry
      {parseAll({"pt", "fr"}), "pt"},
      {parseAll({"en-XA"}), "en"},
  };
  for (const Case& c : table) {
    // The tags are collected only to name the failing row; an empty list shows as empty brackets.
    std::string input;
    for (const Locale& l : c.device) input += l.tag() + " ";
    EXPECT_EQ(resolveSupportedLocale(c.device).tag(), c.expected) << "[" << input << "]";
  }
}

TEST(SupportedLocales, screensFollowingTheDeviceCanShowThePseudoLocaleAndPlainChinese) {
  EXPECT_EQ(resolveLocaleList(parseAll({"en-XA"}), toolkitLocales()).tag(), "en-XA");
  // The same device list gives zh-Hans against the supported locales, but this list also has a
  // plain zh, which zh-TW takes. With the script given, as in zh-Hans-CN, the entry with that
  // script wins over plain zh.
  EXPECT_EQ(resolveLocaleList(parseAll({"zh-TW", "en"}), toolkitLocales()).tag(), "zh");
  EXPECT_EQ(resolveLocaleList(parseAll({"zh-Hans-CN"}), toolkitLocales()).tag(), "zh-Hans");
}

TEST(DeviceLocales, readsTheLanguageListAndTheMessagesLocale) {
  struct Case {
    std::map<std::string, std::string> env;
    // The LANGUAGE entries come first and the messages locale last: fr_CA:en with LANG de_AT.UTF-8
    // gives fr-CA, en, de-AT. The encoding and the @ modifier are cut off, empty LANGUAGE entries
    // are skipped, and an empty LC_ALL counts as unset, so LANG is used.
    std::vector<std::string> expected;
  } table[] = {
      {{{"LANG", "de_AT.UTF-8"}}, {"de-AT"}},
      {{{"LANG", "de_AT.UTF-8"}, {"LANGUAGE", "fr_CA:en"}}, {"fr-CA", "en", "de-AT"}},
      {{{"LC_ALL", "es_ES.UTF-8@euro"}, {"LANG", "de_DE.UTF-8"}}, {"es-ES"}},
      {{{"LC_MESSAGES", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, {"pt-BR"}},
      // The C locale turns the LANGUAGE list off, as gettext does.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, {}},
      {{{"LC_ALL", "POSIX"}}, {}},
      {{}, {}},
      {{{"LC_ALL", ""}, {"LANG", "it_IT"}, {"LANGUAGE", "::nl::"}}, {"nl", "it-IT"}},
  };
  for (const Case& c : table) {
    std::vector<std::string> tags;
    for (const Locale& l : deviceLocales(fakeEnvironment(c.env))) tags.push_back(l.tag());
    EXPECT_EQ(tags, c.expected);
  }
}

TEST(ScreenshotLocale, comesFromTheVariableThenTheArgument) {
  const std::vector<std::string> noArgs = {"velmora"};
  struct Case {
    // A value that is blank after trimming counts as not given, so a blank variable lets the
    // argument through. Of two arguments the first wins, and the result is matched onto the
    // supported list, which turns zh_TW into zh-Hans.
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    const char* expected;  // nullptr: nothing forced
  } table[] = {
      {{{"SCREENSHOT_LOCALE", " de "}}, noArgs, "de"},
      {{{"SCREENSHOT_LOCALE", "pt_BR"}}, {"velmora", "--velmora-screenshot-locale=fr"}, "pt-BR"},
      {{}, {"velmora", "--velmora-screenshot-locale=pt_BR"}, "pt-BR"},
      {{}, {"velmora", "--velmora-screenshot-locale="}, nullptr},
      {{}, {"velmora", "--velmora-screenshot-locale=  "}, nullptr},
      {{{"SCREENSHOT_LOCALE", "   "}}, {"velmora", "--velmora-screenshot-locale=ja"}, "ja"},
      {{}, {"velmora", "--velmora-screenshot-locale=zh_TW", "--velmora-screenshot-locale=de"}, "zh-Hans"},
      {{}, {"velmora", "--velmora-screenshot-locale=xx"}, "en"},  // an unsupported tag ends as English
      {{}, {"velmora", "--velmora-screenshot-locale"}, nullptr},
      {{}, {"velmora", "x--velmora-screenshot-locale=de"}, nullptr},
      {{}, noArgs, nullptr},
  };
  for (const Case& c : table) {
    const std::optional<Locale> forced = screenshotLocaleOverride(fakeEnvironment(c.env), c.args);
    if (c.expected) {
      ASSERT_TRUE(forced);
      EXPECT_EQ(forced->tag(), c.expected);
    } else {
      EXPECT_FALSE(forced) << forced->tag();
    }
  }
}

TEST(ScreenshotLocale, readsThisProcesssArguments) {
  const std::vector<std::string> args = processArguments();
  // front() needs a non-empty list, so this must stop the test.
  ASSERT_FALSE(args.empty());
  // The first argument is the program's path, so this check depends on the test binary keeping
  // test_l10n in its name.
  EXPECT_NE(args.front().find("test_l10n"), std::string::npos) << args.front();
}

}  // namespace
}  // namespace velmora::i18n
