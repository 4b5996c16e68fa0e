// The notice that a call is not recorded: which events make one, when it shows a banner or blocks a manual
// start, and its texts (the quote preview shows the same ones).
#include "clientcore/core/models/calls/recording_unavailable_notice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora {
namespace {

using nlohmann::json;

// The catalog is built on the first call and kept in a static pointer, so the returned reference
// stays valid for later tests.
const AppLocalizations& english() {
  static const std::unique_ptr<AppLocalizations> catalog =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *catalog;
}

// A notice needs a string call id of at most 256 characters and a non-empty string reason. A
// control character costs the whole notice, be it a newline or tab in the reason or 0x7f in the
// id. The direction is optional: the number 7 there is dropped and the notice is still made.
TEST(RecordingUnavailableNotice, onlyCleanTextsMakeANotice) {
  struct Case {
    json event;
    std::optional<RecordingUnavailableNotice> notice;
  };
  const std::string longest(256, 'c');
  // The limit counts characters and not UTF-8 bytes: 255 letters plus é are 256 characters in 257
  // bytes and pass, while 256 letters plus é are 257 characters and fail.
  const std::vector<Case> cases{
      {{{"call_id", "C-1"}, {"reason", "subscription_required"}, {"direction", "outbound"}},
       RecordingUnavailableNotice{"C-1", "subscription_required", "outbound"}},
      {{{"call_id", "C-1"}, {"reason", "x"}, {"direction", 7}},
       RecordingUnavailableNotice{"C-1", "x", std::nullopt}},
      {{{"call_id", longest}, {"reason", "x"}}, RecordingUnavailableNotice{longest, "x", std::nullopt}},
      {{{"call_id", std::string(256, 'e') + "\u00e9"}, {"reason", "x"}}, std::nullopt},
      {{{"call_id", std::string(255, 'c') + "\u00e9"}, {"reason", "x"}},
       RecordingUnavailableNotice{std::string(255, 'c') + "\u00e9", "x", std::nullopt}},
      {{{"call_id", std::string(257, 'c')}, {"reason", "x"}}, std::nullopt},
      {{{"call_id", "C-1"}, {"reason", ""}}, std::nullopt},
      {{{"call_id", "C-1"}, {"reason", "no\nrecording"}}, std::nullopt},
      {{{"call_id", "C-1"}, {"reason", "tab\there"}}, std::nullopt},
      {{{"call_id", "C-1\x7f"}, {"reason", "x"}}, std::nullopt},
      {{{"call_id", 12}, {"reason", "x"}}, std::nullopt},
      {{{"reason", "x"}}, std::nullopt},
      {json::array({"C-1", "x"}), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordingUnavailableNotice::fromEvent(c.event), c.notice) << c.event.dump();
  // reasonFrom reads a lone JSON value: usable text comes back unchanged, an empty or non-string
  // value gives nothing.
  EXPECT_EQ(RecordingUnavailableNotice::reasonFrom("insufficient_credits"), "insufficient_credits");
  EXPECT_EQ(RecordingUnavailableNotice::reasonFrom(""), std::nullopt);
  EXPECT_EQ(RecordingUnavailableNotice::reasonFrom(false), std::nullopt);
}

// Of these reasons, insufficient_credits alone leaves the manual start open and shows no banner.
// The texts go by the exact case of the reason: SUBSCRIPTION_REQUIRED gets the generic ones, yet
// it still blocks and still shows the banner.
TEST(RecordingUnavailableNotice, theReasonDecidesTheBannerTheManualStartAndTheTexts) {
  const AppLocalizations& t = english();
  struct Case {
    std::string reason;
    bool blocks;
    bool bannerForCurrent;
    std::string banner;
    std::string message;
  };
  const std::vector<Case> cases{
      {"subscription_required", true, true, "Call recording is on, but your plan doesn\u2019t include it.",
       "Call recording is on, but your plan doesn\u2019t include it. This call won\u2019t be recorded."},
      {"insufficient_credits", false, false, t.prepaidRecordingOffBannerUnavailable(),
       "Call recording is on, but you don\u2019t have enough credits to record. This call won\u2019t be "
       "recorded."},
      {"storage_down", true, true, "Call recording is on, but recording is unavailable right now.",
       "Call recording is on, but recording is unavailable right now. This call won\u2019t be recorded."},
      {"SUBSCRIPTION_REQUIRED", true, true, t.prepaidRecordingOffBannerUnavailable(),
       t.prepaidRecordingOffUnavailable()},
  };
  for (const Case& c : cases) {
    const RecordingUnavailableNotice notice{"C-1", c.reason, std::nullopt};
    EXPECT_EQ(notice.blocksManualStart(), c.blocks) << c.reason;
    // The call id matches through the second member here. The next two checks pass a different id
    // in the first member, then no id at all.
    EXPECT_EQ(notice.showsBannerFor({std::nullopt, "C-1"}), c.bannerForCurrent) << c.reason;
    EXPECT_FALSE(notice.showsBannerFor({"C-2", std::nullopt})) << "another call shows nothing";
    EXPECT_FALSE(notice.showsBannerFor({})) << c.reason;
    // insufficient_credits has a banner text although showsBannerFor is false for it, so having a
    // text does not mean that a banner is due.
    EXPECT_EQ(notice.bannerMessage(t), c.banner) << c.reason;
    EXPECT_EQ(recordingUnavailableMessage(t, c.reason), c.message) << c.reason;
  }
  EXPECT_EQ(recordingUnavailableMessage(t, ""), t.prepaidRecordingOffUnavailable());
}

}  // namespace
}  // namespace velmora
