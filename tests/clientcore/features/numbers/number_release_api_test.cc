// The release, retention and restore requests against the fake service: the paths with the number as one
// encoded segment, the confirmation that must keep the previewed time, and the restore under its stable key.

#include "clientcore/features/numbers/api/number_release_api.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/models/protocol_test_support.h"

namespace velmora::testing {
namespace {

using namespace numbers;
using nlohmann::json;

// The fake service sees the path decoded: "%2B" arrives as "+".
constexpr const char* kScheduleRoute = "/api/v1/me/numbers/+4930123456/release-schedule";
constexpr const char* kReleaseRoute = "/api/v1/me/numbers/+4930123456/releases";
// Unlike the two routes above, this one carries the purchase id rather than the number, so nothing
// in it needs decoding.
constexpr const char* kRestoreRoute = "/api/v1/me/numbers/pur_1/restore";

// The schedule before anyone has confirmed it: status "available" and no generation. Many cases
// below change one member of it, so it has to be accepted as it stands for +4930123456 and pur_1;
// otherwise those cases would fail for a reason other than the one they name.
json preview() {
  return {{"purchase_id", "pur_1"},
          {"phone_e164", "+4930123456"},
          {"status", "available"},
          {"can_keep", false},
          {"preview_version", "v3"},
          {"release_at", "2025-04-01T00:00:00Z"},
          {"slot_reusable_at", "2025-05-01T00:00:00Z"}};
}

// Differs from the preview only in its status and the added generation. Both times stay as they
// were, which is what lets schedule() accept it as the confirmation of that preview.
json confirmed() {
  json body = preview();
  body["status"] = "scheduled";
  body["generation"] = "g7";
  return body;
}

// An answer: a status and a body ("" sends none; other texts are sent as JSON).
struct Answer {
  int status = 200;
  std::string body;
};

// The handler captures the answer by value, because it runs after this function's argument is
// gone.
FakeService::Handler answering(Answer answer) {
  return [answer](const RecordedRequest&, FakeReply& reply) {
    reply.status(answer.status);
    // Only "" leaves the body out. The text "null" is not empty, so it is sent as JSON, and the
    // cases can tell a missing body from a null one.
    if (!answer.body.empty()) reply.body(answer.body, "application/json");
  };
}

class NumberReleaseApiTest : public ApiClientTest {
 protected:
  // Member initializers run before this body, so the release requests are built over the client's
  // HTTP client first and the sign-in follows.
  NumberReleaseApiTest() { signIn(); }

  // The release requests over the client's HTTP client, as the numbers feature's requests use them.
  NumberReleaseApi releases{api->httpClient()};

  // Holds both halves of what a request names: the number becomes the path segment, while the
  // purchase id travels in the query of a GET and in the body of a POST.
  const NumberReleaseTarget target = NumberReleaseTarget::create("+4930123456", "pur_1");
};

TEST_F(NumberReleaseApiTest, previewsTheReleaseOfTheNumber) {
  service.onGet(kScheduleRoute, answering({200, preview().dump()}));
  const NumberReleaseSchedule schedule = runUntilDone(releases.preview(target));
  EXPECT_EQ(schedule.previewVersion(), "v3");
  ASSERT_EQ(sent.size(), 1u);
  // The plus sign must leave as %2B so that the number stays one segment with its exact value; the
  // fake service then matches it against the decoded route.
  EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/%2B4930123456/release-schedule?purchase_id=pur_1"));

  struct Case {
    const char* name;
    Answer answer;
    // Empty when the call succeeds, otherwise the text that outcomeOf gives for the failure.
    std::string outcome;
  };
  // Only the 200 answers get as far as being read: the 202 carries a complete preview and still
  // counts as missing. A schedule that is already confirmed is a valid answer here, whereas one
  // for pur_2 is refused although the number matches.
  const std::vector<Case> cases{
      {"a confirmed schedule", {200, confirmed().dump()}, ""},
      {"no body", {200, ""}, "Missing release schedule"},
      {"a null body", {200, "null"}, "Missing release schedule"},
      {"no content", {204, ""}, "Missing release schedule"},
      {"accepted", {202, preview().dump()}, "Missing release schedule"},
      {"a list", {200, "[]"}, "type"},
      {"another purchase",
       {200, with(preview(), "purchase_id", R"("pur_2")").dump()},
       "Unverified number release schedule"},
      {"not found", {404, R"({"code": "not_found"})"}, "http 404"},
  };
  for (const Case& c : cases) {
    // Registering the route again has to replace the previous handler, since every case uses the
    // same path.
    service.onGet(kScheduleRoute, answering(c.answer));
    EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(releases.preview(target)); }), c.outcome) << c.name;
  }
}

TEST_F(NumberReleaseApiTest, confirmsExactlyThePreviewedRelease) {
  // Stands for what the user was shown. schedule() takes the request's time and version from it
  // and later holds the answer against it.
  const NumberReleaseSchedule shown = NumberReleaseSchedule::fromJson(preview(), target);
  service.onPost(kScheduleRoute, answering({200, confirmed().dump()}));
  const NumberReleaseSchedule done = runUntilDone(releases.schedule(target, shown, "release-key-1"));
  EXPECT_EQ(done.generation(), "g7");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/%2B4930123456/release-schedule"));
  EXPECT_EQ(sent[0].headers.get("Idempotency-Key"), "release-key-1");
  // The request repeats the previewed time and version but not slot_reusable_at. That time is
  // checked on the answer instead, as the "another slot time" case shows.
  EXPECT_EQ(
      service.requests()[0].json(),
      json({{"purchase_id", "pur_1"}, {"release_at", "2025-04-01T00:00:00Z"}, {"preview_version", "v3"}}));

  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;
  };
  constexpr const char* kChanged = "Release schedule confirmation changed";
  // 02:00 at +02:00 is the same instant as midnight UTC, yet it is refused: a confirmation must
  // repeat the time as it was previewed, not merely mean the same moment. The preview version is
  // not compared, so "v4" passes. A 201 is turned away even with a complete confirmation in its
  // body.
  const std::vector<Case> cases{
      {"the same instant written otherwise",
       {200, with(confirmed(), "release_at", R"("2025-04-01T02:00:00+02:00")").dump()},
       kChanged},
      {"another slot time",
       {200, with(confirmed(), "slot_reusable_at", R"("2025-05-02T00:00:00Z")").dump()},
       kChanged},
      {"still a preview", {200, preview().dump()}, kChanged},
      {"another preview version", {200, with(confirmed(), "preview_version", R"("v4")").dump()}, ""},
      {"created", {201, confirmed().dump()}, "Missing release schedule confirmation"},
      {"no body", {200, ""}, "Missing release schedule confirmation"},
      {"a text body", {200, R"("scheduled")"}, "type"},
      {"an invalid confirmation",
       {200, without(confirmed(), "can_keep").dump()},
       "Unverified number release schedule"},
      {"a refusal", {409, R"({"code": "release_locked"})"}, "http 409"},
  };
  for (const Case& c : cases) {
    service.onPost(kScheduleRoute, answering(c.answer));
    EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(releases.schedule(target, shown, "release-key-1")); }),
              c.outcome)
        << c.name;
  }
}

TEST_F(NumberReleaseApiTest, sendsNothingForAPreviewOfAnotherTargetOrAConfirmedOne) {
  // Shares pur_1 with the fixture's target and differs only in the last digit of the number, so
  // the refusal can come from nothing but the number.
  const NumberReleaseTarget other = NumberReleaseTarget::create("+4930123457", "pur_1");
  const json otherPreview = with(preview(), "phone_e164", R"("+4930123457")");
  struct Case {
    const char* name;
    NumberReleaseSchedule shown;
    std::string requestId;
    std::string outcome;
  };
  // Each case has a single fault. The first two are schedules that parse correctly for their own
  // target, and the third pairs a good preview with a key that contains a space.
  const std::vector<Case> cases{
      {"another number", NumberReleaseSchedule::fromJson(otherPreview, other), "k-1",
       "Release preview changed"},
      {"a confirmed schedule", NumberReleaseSchedule::fromJson(confirmed(), target), "k-1",
       "Release preview changed"},
      {"a request id that is no key", NumberReleaseSchedule::fromJson(preview(), target), "k 1",
       "other: Invalid request ID"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(releases.schedule(target, c.shown, c.requestId)); }),
              c.outcome)
        << c.name;
  }
  // No route is registered in this test; the empty list shows that the refusals come before
  // anything is sent.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(NumberReleaseApiTest, followsTheReleaseOrFindsNone) {
  const json release{{"purchase_id", "pur_1"},
                     {"release_id", "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b"},
                     {"status", "confirmed"}};
  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;  // the phase, "none", or how it failed
  };
  // A 404 means "none" only with the code NUMBER_RELEASE_NOT_FOUND in exactly this case; the same
  // code in lower case stays an HTTP failure. Status 202 is refused even though its body is a
  // valid release.
  const std::vector<Case> cases{
      {"a release", {200, release.dump()}, "NumberReleasePhase.confirmed"},
      {"no release", {404, R"({"code": "NUMBER_RELEASE_NOT_FOUND"})"}, "none"},
      {"the not-found code in lower case", {404, R"({"code": "number_release_not_found"})"}, "http 404"},
      {"no body", {200, ""}, "Missing number release status"},
      {"accepted", {202, release.dump()}, "Unverified number release status"},
      {"another purchase",
       {200, with(release, "purchase_id", R"("pur_2")").dump()},
       "Unverified number release response"},
      {"a list", {200, "[]"}, "type"},
  };
  for (const Case& c : cases) {
    // The list grows with every request, so it is emptied to let each case look at its own request
    // as the first and only one.
    sent.clear();
    service.onGet(kReleaseRoute, answering(c.answer));
    // Stays "none" when the read returns no release, but also when it throws. That is why the
    // comparison below looks at the failure text first and uses the phase only when that text is
    // empty.
    std::string phase = "none";
    const std::string failed = outcomeOf([&] {
      const std::optional<NumberRelease> read = runUntilDone(releases.status(target));
      if (read) phase = toString(read->status());
    });
    EXPECT_EQ(failed.empty() ? phase : failed, c.outcome) << c.name;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/%2B4930123456/releases?purchase_id=pur_1"));
  }
}

TEST_F(NumberReleaseApiTest, restoresAGenerationUnderItsStableKey) {
  service.onPost(kRestoreRoute, answering({200, R"({"purchase_id": "pur_1", "status": "restored"})"}));
  EXPECT_EQ(runUntilDone(api->restoreRentedNumber("pur_1", "g7")), NumberRestoreStatus::restored);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url(), apiUrl("/me/numbers/pur_1/restore"));
  // The key is derived from the purchase and the generation alone, so repeating the restore of g7
  // sends the same key again.
  EXPECT_EQ(sent[0].headers.get("Idempotency-Key"), numberRestoreKey("pur_1", "g7"));
  EXPECT_EQ(service.requests()[0].json(), json({{"generation", "g7"}}));

  struct Case {
    const char* name;
    Answer answer;
    std::string outcome;
  };
  constexpr const char* kUnverified = "Unverified number restoration";
  // A 202 is a valid answer here when it says that a slot is needed, while a 201 is refused even
  // with a "restored" body. The purchase id must match the one asked for. A status that is unknown
  // and one that is not text end with the same message.
  const std::vector<Case> cases{
      {"a slot is needed", {202, R"({"purchase_id": "pur_1", "status": "slot_required"})"}, "slotRequired"},
      {"waiting for activation",
       {200, R"({"purchase_id": "pur_1", "status": "awaiting_activation"})"},
       "awaitingActivation"},
      {"being released", {200, R"({"purchase_id": "pur_1", "status": "releasing"})"}, "releasing"},
      {"created", {201, R"({"purchase_id": "pur_1", "status": "restored"})"}, kUnverified},
      {"another purchase", {200, R"({"purchase_id": "pur_2", "status": "restored"})"}, kUnverified},
      {"no body", {200, ""}, kUnverified},
      {"an unknown status",
       {200, R"({"purchase_id": "pur_1", "status": "done"})"},
       "Unknown number restoration status"},
      {"a status that is no text",
       {200, R"({"purchase_id": "pur_1", "status": 1})"},
       "Unknown number restoration status"},
      {"a list", {200, "[]"}, "type"},
      {"a refusal", {409, R"({"code": "restore_window_closed"})"}, "http 409"},
  };
  for (const Case& c : cases) {
    service.onPost(kRestoreRoute, answering(c.answer));
    // Filled only if the call returns; after a failure it stays empty and the failure text is
    // compared instead.
    std::string status;
    const std::string failed =
        outcomeOf([&] { status = std::string(name(runUntilDone(api->restoreRentedNumber("pur_1", "g7")))); });
    EXPECT_EQ(failed.empty() ? status : failed, c.outcome) << c.name;
  }
}

TEST_F(NumberReleaseApiTest, sendsNoRestoreWithoutARentalAssignment) {
  struct Case {
    const char* name;
    std::string purchaseId;
    std::string generation;
  };
  // The purchase id becomes a path segment of the restore route, where a slash would add segments
  // and a question mark would start the query. Such ids are refused with the same message as empty
  // ones rather than being encoded.
  const std::vector<Case> cases{
      {"an empty generation", "pur_1", ""},
      {"an empty purchase id", "", "g7"},
      {"a purchase id with a slash", "pur/../1", "g7"},
      {"a purchase id with a question mark", "pur?1", "g7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcomeOf([&] { (void)runUntilDone(api->restoreRentedNumber(c.purchaseId, c.generation)); }),
              "Missing rental assignment")
        << c.name;
  }
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace velmora::testing
