// The telemetry policy: which logs are captured, how URLs and texts are cut down, which anonymous events are
// crashes and what their anonymised copy keeps, how a signed-in event is redacted, and the capture identity
// stamped into an event and read back from its JSON.
#include "clientcore/core/apm/telemetry_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/apm/telemetry_capture_snapshot.h"

namespace velmora {
namespace {

using Json = SentryEventJson;

// The secrets of the hostile cases below; none of them may survive anywhere in what is sent.
const std::vector<std::string> kSecrets = {
    "s3cr3t-query-token", "AKIAaccess99", "cl13nt-s3cr3t",    "alice@example.com",
    "+15551234567",       "hunter2",      "bob@corp.example", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln",
    "otp-998877"};

// Feeds the policy functions ordinary and hostile input and checks both the exact result and that
// no known secret is left in it. URL reduction and text redaction are tested alone first, then
// through the two event paths: a crash without a user is rebuilt from a short list of kept fields,
// while a signed-in event keeps its shape and has its contents redacted. Events are plain JSON,
// and the hostile texts and both event paths end in the same substring search over the shared
// secrets. The capture identity is written into the event as tags and must still be readable after
// redaction.
void expectNoSecret(const std::string& sent) {
  for (const std::string& secret : kSecrets) {
    // EXPECT lets the loop go on, so one run reports every secret that got through. The whole text
    // is part of the message to show where it was found.
    EXPECT_EQ(sent.find(secret), std::string::npos) << secret << " in " << sent;
  }
}

// An empty user id counts as nobody, just like a missing one.
TEST(TelemetryPolicy, customLogsAreCapturedOnlyForASignedInUser) {
  EXPECT_FALSE(shouldCaptureCustomLog(std::nullopt));
  EXPECT_FALSE(shouldCaptureCustomLog(std::string()));
  EXPECT_TRUE(shouldCaptureCustomLog(std::string("u1")));
}

TEST(TelemetryPolicy, aUrlKeepsSchemeHostPortAndPathOnly) {
  struct Case {
    const char* value;
    // nullopt means the value cannot be read as a URL and nothing of it may be used, which differs
    // from a URL that needed no change.
    std::optional<std::string> reduced;
  };
  const std::vector<Case> cases = {
      {"https://user:pw@api.example.com:8443/v1/calls?token=abc#frag",
       "https://api.example.com:8443/v1/calls"},
      {"https://api.example.com/", "https://api.example.com/"},
      {"http://api.example.com", "http://api.example.com"},
      {"/calls/42?access_token=abc", "/calls/42"},
      {"calls/42#top", "calls/42"},
      {"call:pstn", "call://pstn"},
      {"//alice@cdn.example.com:81/x?y", "//alice@cdn.example.com:81/x"},
      {"https://[::1]:9/p?q", "https://[::1]:9/p"},
      {"", std::nullopt},
      {"https://exa mple.com/", std::nullopt},
      {"https://example.com/a\"b", std::nullopt},
      {"https://example.com/\x01", std::nullopt},
      {"https://example.com:99999999/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(redactTelemetryUrl(std::string_view(c.value)), c.reduced);
  }
  // The length is given because the view would otherwise end at the NUL and "a" would be accepted.
  EXPECT_EQ(redactTelemetryUrl(std::string_view("a\0b", 3)), std::nullopt);
  // For a JSON argument only a string can be a URL; a number or null gives nullopt without a
  // conversion to text.
  EXPECT_EQ(redactTelemetryUrl(Json(42)), std::nullopt);
  EXPECT_EQ(redactTelemetryUrl(Json(nullptr)), std::nullopt);
  EXPECT_EQ(redactTelemetryUrl(Json("/a?b")), "/a");
}

// Expected texts are compared whole, so words around a redacted part must survive as they were.
TEST(TelemetryPolicy, textsLoseUrlsQueriesAddressesTokensAndCredentials) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  // In the first case the dot after "abc" counts as part of the query and goes with it. A scheme
  // is lowered while the host keeps its case. The token pattern is case-sensitive, so
  // "EYJabc.def.ghi" stays. A bearer value ends at the comma and a password value at the
  // semicolon, and "bearer" comes out as "Bearer". Addresses such as mailto: and sms: have no host
  // to keep, so they are replaced whole up to the next blank.
  const std::vector<Case> cases = {
      {"GET https://api.example.com/v1/me?token=abc. done", "GET https://api.example.com/v1/me done"},
      {"see https://bob%40corp.example:pw@host.example/p", "see https://host.example/p"},
      {"HTTPS://Host.Example/A?b", "https://Host.Example/A"},
      {"write to alice@example.com now", "write to [REDACTED_EMAIL] now"},
      {"jwt eyJabc.def.ghi end", "jwt [REDACTED_TOKEN] end"},
      {"jwt EYJabc.def.ghi end", "jwt EYJabc.def.ghi end"},
      {"Authorization: Bearer abc.def", "[REDACTED_CREDENTIAL] [REDACTED]"},
      {"sent bearer xyz, then", "sent Bearer [REDACTED], then"},
      {"password=hunter2; next", "[REDACTED_CREDENTIAL]; next"},
      {"verification code: 123456", "[REDACTED_CREDENTIAL]"},
      {"verification_code=123456", "[REDACTED_CREDENTIAL]"},
      {"verification-code: 123456", "[REDACTED_CREDENTIAL]"},
      {"mailto:bob@corp.example?subject=hi", "[REDACTED_URL]"},
      {"text sms:+15551234567?body=otp-998877 please", "text [REDACTED_URL] please"},
      {"nothing to hide here", "nothing to hide here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(redactTelemetryText(c.text), c.redacted);
  }
}

// Only the absence of secrets is checked here, not the exact wording, so a change of markers does
// not break these cases.
TEST(TelemetryPolicy, hostileTextsKeepNoSecret) {
  // Besides the secret formats, the list holds bytes that are not valid UTF-8 and two texts with a
  // run of 200000 characters before the secret. Redaction must neither throw on the former nor
  // give up on the latter; a matcher that recursed for each character could exhaust the stack.
  const std::vector<std::string> hostile = {
      "GET /v1/me?token=s3cr3t-query-token&x=1",
      "retry with access_token=AKIAaccess99",
      "oauth client_secret=cl13nt-s3cr3t rejected",
      "{\"client_secret\":\"cl13nt-s3cr3t\",\"email\":\"alice@example.com\"}",
      "contact mailto:alice@example.com",
      "open sms:+15551234567",
      "tel:+15551234567",
      "Cookie: session=hunter2",
      "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln",
      "callback wss://relay.example/ws?token=s3cr3t-query-token",
      "ftp://alice@example.com/x",
      std::string("bin\xff\xfe password=hunter2 \xc3"),
      std::string(200000, 'a') + " token=s3cr3t-query-token",
      "https://" + std::string(200000, 'x') + "?token=s3cr3t-query-token",
  };
  for (const std::string& text : hostile) {
    // The trace shows only the first 80 characters, since a failure would otherwise print the
    // whole 200000.
    SCOPED_TRACE(text.substr(0, 80));
    expectNoSecret(redactTelemetryText(text));
  }
}

TEST(TelemetryPolicy, anEventIsACrashWhenItCarriesAnExceptionOrAThrownObject) {
  struct Case {
    const char* name;
    Json event;
    // Tells whether an exception object came along with the event; it makes a crash even when the
    // event JSON has no exception entry.
    bool thrown;
    bool crash;
  };
  // The exception list may be wrapped in "values" or stand as a bare array, and both forms count.
  // It must have at least one entry: the key alone, with an empty list, is no crash.
  const std::vector<Case> cases = {
      {"no exception", Json{{"message", "x"}}, false, false},
      {"an empty exception list", Json{{"exception", Json{{"values", Json::array()}}}}, false, false},
      {"an exception", Json{{"exception", Json{{"values", Json::array({Json{{"type", "E"}}})}}}}, false,
       true},
      {"an exception list in its bare form", Json{{"exception", Json::array({Json{{"type", "E"}}})}}, false,
       true},
      {"a thrown object only", Json{{"message", "x"}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isAnonymousCrashEvent(c.event, c.thrown), c.crash);
  }
}

// Builds a breadcrumb with every usual field filled. The message holds an address on purpose, so
// keeping messages in the anonymised copy would fail the secret search.
Json crumb(const char* category, Json data) {
  return Json{{"category", category},
              {"type", "default"},
              {"message", "m alice@example.com"},
              {"timestamp", "2026-01-01T00:00:00Z"},
              {"level", "info"},
              {"data", std::move(data)}};
}

// The copy works from what may stay, not from what must go. A field unknown to the policy, such as
// "culprit" or the "profile" context here, is therefore left out without a rule of its own.
TEST(TelemetryPolicy, theAnonymisedCrashKeepsOnlyWhatNamesNobody) {
  Json crumbs = Json::array();
  // The eight http breadcrumbs must vanish altogether, URL included; only navigation entries are
  // kept.
  for (int i = 0; i < 8; ++i) crumbs.push_back(crumb("http", Json{{"url", "https://x/?token=hunter2"}}));
  crumbs.push_back(crumb("navigation", Json{{"to", "/calls/7?token=hunter2"}}));
  // Covers the route fallbacks. The number 42 is no route and becomes "unnamed_route", while the
  // breadcrumb before this one has no "from" and gets "app_root".
  crumbs.push_back(crumb("navigation", Json{{"from", "/home"}, {"to", 42}}));
  // Holds one example of each kind of field. The null "os" context is there to show that an empty
  // context is dropped and not copied as null.
  const Json event = {
      {"event_id", "abc"},
      {"timestamp", 1.5},
      {"platform", "native"},
      {"release", "1.2.3"},
      {"environment", "dev"},
      {"level", "fatal"},
      {"transaction", "call:pstn"},
      {"user", Json{{"email", "alice@example.com"}}},
      {"tags", Json{{"velmora.telemetry_capture_user", "u1"}}},
      {"extra", Json{{"token", "hunter2"}}},
      {"request", Json{{"url", "https://x/?token=hunter2"}}},
      {"message", "alice@example.com"},
      {"logger", "L"},
      {"server_name", "host"},
      {"culprit", "c"},
      {"fingerprint", Json::array({"f"})},
      {"contexts", Json{{"app", Json{{"app_version", "1"}}},
                        {"os", nullptr},
                        {"trace", Json{{"trace_id", "t"}}},
                        {"profile", Json{{"email", "alice@example.com"}}}}},
      {"breadcrumbs", Json{{"values", crumbs}}},
      {"exception",
       Json{{"values",
             Json::array({Json{{"type", "E"}, {"value", "failed for alice@example.com"}, {"module", "m"}},
                          Json{{"type", "F"}}})}}},
  };
  const Json anonymous = sanitizeAnonymousSentryEvent(event);
  // Kept breadcrumbs lose their message and have the type "navigation" in place of "default".
  // "/calls/7?token=hunter2" is cut to "/calls/7", and the exception value goes through text
  // redaction, so the failure stays readable without the address.
  const Json expected = {
      {"event_id", "abc"},
      {"timestamp", 1.5},
      {"platform", "native"},
      {"release", "1.2.3"},
      {"environment", "dev"},
      {"level", "fatal"},
      {"transaction", "call://pstn"},
      {"contexts", Json{{"app", Json{{"app_version", "1"}}}, {"trace", Json{{"trace_id", "t"}}}}},
      {"breadcrumbs",
       Json{{"values", Json::array({Json{{"category", "navigation"},
                                         {"type", "navigation"},
                                         {"timestamp", "2026-01-01T00:00:00Z"},
                                         {"level", "info"},
                                         {"data", Json{{"from", "app_root"}, {"to", "/calls/7"}}}},
                                    Json{{"category", "navigation"},
                                         {"type", "navigation"},
                                         {"timestamp", "2026-01-01T00:00:00Z"},
                                         {"level", "info"},
                                         {"data", Json{{"from", "/home"}, {"to", "unnamed_route"}}}}})}}},
      {"exception",
       Json{{"values",
             Json::array({Json{{"type", "E"}, {"value", "failed for [REDACTED_EMAIL]"}, {"module", "m"}},
                          Json{{"type", "F"}}})}}},
  };
  EXPECT_EQ(anonymous, expected) << anonymous.dump(2);
  expectNoSecret(anonymous.dump());

  const Json bare = sanitizeAnonymousSentryEvent(Json{{"event_id", "e"}, {"transaction", "a b://"}});
  EXPECT_EQ(bare, (Json{{"event_id", "e"}})) << "no breadcrumbs, no unreadable transaction";
}

// Secrets are planted at different depths and under different keys, in objects, in nested arrays
// and in free text, so redaction has to walk the whole tree.
TEST(TelemetryPolicy, aSignedInEventKeepsItsShapeAndIdentityButNoSecret) {
  // The identity is bound before redaction, so the last check of this test proves that redaction
  // leaves the two capture tags intact.
  const Json event = bindSentryEventToAuthenticatedSession(
      Json{
          {"event_id", "abc"},
          {"message", Json{{"formatted", "GET /me?token=s3cr3t-query-token failed"}}},
          {"user", Json{{"id", "u1"}, {"email", "alice@example.com"}}},
          {"tags", Json{{"route", "/calls?access_token=AKIAaccess99"}}},
          {"extra", Json{{"password", "hunter2"}, {"note", "mailto:bob@corp.example"}}},
          {"request", Json{{"headers", Json::array({Json::array({"Authorization", "Basic AKIAaccess99"})})}}},
          {"contexts",
           Json{{"trace", Json{{"trace_id", "t1"}}}, {"auth", Json{{"secret", "cl13nt-s3cr3t"}}}}},
          {"breadcrumbs", Json::array({Json{{"message", "sms:+15551234567"},
                                            {"data", Json{{"client_secret", "cl13nt-s3cr3t"}}}}})},
          {"exception", Json{{"values", Json::array({Json{{"value", "token: otp-998877"}}})}}},
      },
      TelemetryAuthSnapshot{"u1", 7});
  const Json redacted = redactSentryEvent(event);
  expectNoSecret(redacted.dump());
  EXPECT_EQ(redacted["event_id"], "abc");
  EXPECT_EQ(redacted["user"]["id"], "u1");
  // The path in this text has no scheme and is not cut as a URL. The credential rule replaces
  // "token=s3cr3t-query-token" instead, which is why the question mark remains.
  EXPECT_EQ(redacted["message"]["formatted"], "GET /me?[REDACTED_CREDENTIAL] failed");
  // The trace id has to survive, or the event could no longer be joined to its trace.
  EXPECT_EQ(redacted["contexts"]["trace"]["trace_id"], "t1");
  EXPECT_EQ(sentryEventCaptureSnapshot(redacted), (TelemetryAuthSnapshot{"u1", 7}));
}

// Binding overwrites a capture user that is already in the tags, here "old", and leaves other tags
// alone. The epoch is stored as text, so 7 becomes "7".
TEST(TelemetryCaptureSnapshot, anEventCarriesItsIdentityAsTwoTags) {
  const Json bound = bindSentryEventToAuthenticatedSession(
      Json{{"event_id", "e"}, {"tags", Json{{"a", "1"}, {"velmora.telemetry_capture_user", "old"}}}},
      TelemetryAuthSnapshot{"u1", 7});
  EXPECT_EQ(bound, (Json{{"event_id", "e"},
                         {"tags", Json{{"a", "1"},
                                       {"velmora.telemetry_capture_user", "u1"},
                                       {"velmora.telemetry_auth_epoch", "7"}}}}));
  EXPECT_EQ(sentryEventCaptureSnapshot(bound), (TelemetryAuthSnapshot{"u1", 7}));
  // Tags that are not an object cannot take keys, so the text "x" is replaced by a new object
  // holding just the two capture tags.
  const Json untagged =
      bindSentryEventToAuthenticatedSession(Json{{"tags", "x"}}, TelemetryAuthSnapshot{"u", -2});
  EXPECT_EQ(untagged["tags"],
            (Json{{"velmora.telemetry_auth_epoch", "-2"}, {"velmora.telemetry_capture_user", "u"}}));
}

// An identity is given only when both tags are sound. Half of one is treated as none, so an event
// is never assigned to a user by a damaged epoch.
TEST(TelemetryCaptureSnapshot, theIdentityIsReadBackOnlyWhenBothTagsAreSound) {
  struct Case {
    const char* name;
    Json event;
    std::optional<TelemetryAuthSnapshot> snapshot;
  };
  // Puts the tags into an otherwise empty event, so the tags are the only thing that differs
  // between the cases using it.
  auto tagged = [](Json tags) { return Json{{"tags", std::move(tags)}}; };
  // The whole epoch text has to be a number: "x7" and "7 " both fail, the latter because of its
  // trailing blank. Twenty nines exceed the largest signed 64-bit value, 9223372036854775807, and
  // are refused rather than wrapped. A JSON integer such as 3 is accepted beside the text form,
  // but 1.5 is refused and not cut to 1.
  const std::vector<Case> cases = {
      {"no tags", Json{{"event_id", "e"}}, std::nullopt},
      {"tags not a map", tagged(Json::array()), std::nullopt},
      {"not an object", Json("x"), std::nullopt},
      {"an empty user",
       tagged({{"velmora.telemetry_capture_user", ""}, {"velmora.telemetry_auth_epoch", "1"}}), std::nullopt},
      {"a user that is no text",
       tagged({{"velmora.telemetry_capture_user", 5}, {"velmora.telemetry_auth_epoch", "1"}}), std::nullopt},
      {"no epoch", tagged({{"velmora.telemetry_capture_user", "u"}}), std::nullopt},
      {"a word for an epoch",
       tagged({{"velmora.telemetry_capture_user", "u"}, {"velmora.telemetry_auth_epoch", "x7"}}),
       std::nullopt},
      {"an epoch with a tail",
       tagged({{"velmora.telemetry_capture_user", "u"}, {"velmora.telemetry_auth_epoch", "7 "}}),
       std::nullopt},
      {"an epoch past 64 bits",
       tagged({{"velmora.telemetry_capture_user", "u"},
               {"velmora.telemetry_auth_epoch", "99999999999999999999"}}),
       std::nullopt},
      {"a text epoch",
       tagged({{"velmora.telemetry_capture_user", "u"}, {"velmora.telemetry_auth_epoch", "12"}}),
       TelemetryAuthSnapshot{"u", 12}},
      {"a number epoch",
       tagged({{"velmora.telemetry_capture_user", "u"}, {"velmora.telemetry_auth_epoch", 3}}),
       TelemetryAuthSnapshot{"u", 3}},
      {"a fraction epoch",
       tagged({{"velmora.telemetry_capture_user", "u"}, {"velmora.telemetry_auth_epoch", 1.5}}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sentryEventCaptureSnapshot(c.event), c.snapshot);
  }
}

}  // namespace
}  // namespace velmora
