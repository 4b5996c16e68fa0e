// The AI numbers cache on a real preferences file: the lookup of a dialled number, the stored form, and a
// load that takes every stored entry or none.
#include "clientcore/core/providers/ai_numbers_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/platform/json_preferences.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using engine::platform::JsonPreferences;
using testing::makeTempDir;
using testing::runUntilDone;

class AINumbersCacheTest : public ::testing::Test {
 protected:
  AINumbersCacheTest() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      lines.emplace_back(entry.line);
      if (entry.error) lines.push_back(*entry.error);
    });
  }
  ~AINumbersCacheTest() override { setLocalDevLogSink({}); }

  // The store as a later run of the app reads it from the file.
  std::shared_ptr<JsonPreferences> reopened() {
    EXPECT_TRUE(runUntilDone(preferences->flush()));
    return std::make_shared<JsonPreferences>(folder);
  }

  bool logged(const std::string& text) const {
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string folder = makeTempDir("ai-numbers");
  std::shared_ptr<JsonPreferences> preferences = std::make_shared<JsonPreferences>(folder);
  std::vector<std::string> lines;
};

AINumbersData numbers(std::vector<AINumberEntry> entries) { return AINumbersData{std::move(entries)}; }

TEST_F(AINumbersCacheTest, aDialledNumberMatchesOnlyTheSameWholeNumber) {
  AINumbersCache cache(preferences);
  cache.update(numbers({{.country = "US", .number = "+1 (415) 555-0100", .type = "SPEAK_WITH_AI"},
                        {.country = "US", .number = "+14155550199", .type = "meeting_RECORDING"},
                        {.country = "", .number = "ext.", .type = "RECORDING"},
                        {.country = "GB", .number = "07700 900123", .type = "RECORDING"},
                        {.country = "DE", .number = "+49 30 1234567", .type = ""}}));
  struct Case {
    const char* dialled;
    const char* region;
    std::optional<std::string> kind;
  };
  const std::vector<Case> cases{
      {"+14155550100", "US", "ai"},
      {"(415) 555-0100", "US", "ai"},
      {"1 415 555 0100", "US", "ai"},
      {"4155550100", "CA", "ai"},  // the same national number plan
      {"+1 415 555 0199", "DE", "recording"},
      {"+1 415 555 0100,,123#", "US", "ai"},  // the touch tones are not part of the number
      {"\u2066+1 415 555 0100\u2069", "US", "ai"},
      {"+447700900123", "US", "recording"},  // an entry's national form is read in its own country
      {"07700 900123", "GB", "recording"},
      {"030 1234567", "DE", "ai"},
      {"004930 1234567", "DE", "ai"},
      // Digits inside another number, or a number inside the dialled digits, are another number.
      {"555", "US", std::nullopt},
      {"0100", "US", std::nullopt},
      {"5550100", "US", std::nullopt},
      {"+141555501001", "US", std::nullopt},
      {"4155550100", "GB", std::nullopt},  // read in Britain it is not the Californian number
      {"+4930123456", "DE", std::nullopt},
      {"ext.", "US", std::nullopt},
      {"call me", "US", std::nullopt},
      {"", "US", std::nullopt},
      {"\u0661\u0662\u0663", "US", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cache.getTypeForNumber(c.dialled, c.region), c.kind) << c.dialled << " in " << c.region;
  EXPECT_EQ(cache.getTypeForNumber(std::string(5000, '5'), "US"), std::nullopt);
  EXPECT_TRUE(cache.hasNumbers());
}

TEST_F(AINumbersCacheTest, anUpdateIsStoredAndLoadedByTheNextRun) {
  AINumbersCache cache(preferences);
  cache.update(
      numbers({{.country = "US", .number = "+14155550100", .type = "SPEAK_WITH_AI", .isDefault = true},
               {.country = "GB", .number = "+447700900000", .type = "RECORDING"}}));
  EXPECT_EQ(preferences->getString(AINumbersCache::kPreferenceKey),
            R"([{"country":"US","number":"+14155550100","type":"SPEAK_WITH_AI","isDefault":true},)"
            R"({"country":"GB","number":"+447700900000","type":"RECORDING","isDefault":false}])");
  EXPECT_TRUE(logged("Saved AI numbers to preferences | count=2"));

  AINumbersCache nextRun(reopened());
  EXPECT_FALSE(nextRun.hasNumbers());
  nextRun.loadFromPrefs();
  EXPECT_EQ(nextRun.numbers(), cache.numbers());
  EXPECT_EQ(nextRun.getTypeForNumber("07700 900000", "GB"), "recording");
  EXPECT_TRUE(logged("Loaded AI numbers from preferences | count=2"));

  cache.update(numbers({}));
  EXPECT_FALSE(cache.hasNumbers());
  EXPECT_EQ(preferences->getString(AINumbersCache::kPreferenceKey), "[]");
}

TEST_F(AINumbersCacheTest, aStoredListLoadsWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::size_t loaded;
    bool failureLogged;
  };
  const std::vector<Case> cases{
      {"nothing stored", std::nullopt, 0, false},
      {"an empty text", "", 0, false},
      {"null members take their defaults", R"([{"country":null,"number":"+1","type":"x","isDefault":null}])",
       1, false},
      {"an entry without a number", R"([{"country":"US","number":"+1","type":"x"},{"type":"RECORDING"}])", 0,
       true},
      {"a number that is no text", R"([{"number":14155550100,"type":"x"}])", 0, true},
      {"a default flag that is no bool", R"([{"number":"+1","type":"x","isDefault":"yes"}])", 0, true},
      {"an element that is no object", R"([{"number":"+1","type":"x"},"+2"])", 0, true},
      {"an object instead of a list", R"({"number":"+1","type":"x"})", 0, true},
      {"text that is no JSON", "[{", 0, true},
      {"a list nested without end", std::string(5000, '[') + std::string(5000, ']'), 0, true},
  };
  for (const Case& c : cases) {
    lines.clear();
    if (c.stored) {
      preferences->setString(AINumbersCache::kPreferenceKey, *c.stored);
    } else {
      preferences->remove(AINumbersCache::kPreferenceKey);
    }
    AINumbersCache cache(preferences);
    cache.loadFromPrefs();
    EXPECT_EQ(cache.numbers().size(), c.loaded) << c.name;
    EXPECT_EQ(logged("Failed to load AI numbers from preferences"), c.failureLogged) << c.name;
  }
}

TEST_F(AINumbersCacheTest, onlyTheFirstLoadOfARunReads) {
  preferences->setString(AINumbersCache::kPreferenceKey, "not json");
  AINumbersCache cache(preferences);
  cache.loadFromPrefs();
  EXPECT_FALSE(cache.hasNumbers());
  preferences->setString(AINumbersCache::kPreferenceKey, R"([{"number":"+1","type":"x"}])");
  cache.loadFromPrefs();
  EXPECT_FALSE(cache.hasNumbers()) << "a failed first load is not repeated";

  AINumbersCache loaded(preferences);
  loaded.loadFromPrefs();
  ASSERT_TRUE(loaded.hasNumbers());
  preferences->setString(AINumbersCache::kPreferenceKey, "[]");
  loaded.loadFromPrefs();
  EXPECT_TRUE(loaded.hasNumbers()) << "nor is a successful one";
}

TEST_F(AINumbersCacheTest, withoutAStoreTheCacheStillAnswers) {
  AINumbersCache cache(nullptr);
  cache.loadFromPrefs();
  cache.update(numbers({{.number = "+14155550100", .type = "SPEAK_WITH_AI"}}));
  EXPECT_EQ(cache.getTypeForNumber("4155550100", "US"), "ai");
  EXPECT_TRUE(logged("Failed to save AI numbers to preferences"));
}

}  // namespace
}  // namespace velmora
