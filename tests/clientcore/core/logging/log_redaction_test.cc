// Secrets in every shape a log line receives them: keys at any depth, [name, value] pairs, texts holding
// URLs, headers and JSON, the message and error text of a line, and hostile nesting.
#include "clientcore/core/logging/log_redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr const char* kSecret = "S3CR3T";

bool leaks(std::string_view text) { return text.find(kSecret) != std::string_view::npos; }

// Captures what one devLog call hands to the local and the remote sink.
class LogRedactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLocalDevLogSink([this](const LocalDevLogEntry& e) {
      line = std::string(e.line);
      error = e.error.value_or("");
      stackTrace = e.stackTrace.value_or("");
    });
    setRemoteDevLogSink([this](const DevLogRecord& record) { remote = record; });
  }
  void TearDown() override {
    setLocalDevLogSink({});
    setRemoteDevLogSink({});
  }
  // Everything the remote side received, as one text.
  std::string remoteText() const {
    return remote.message + "\n" + remote.error.value_or("") + "\n" + remote.stackTrace.value_or("") + "\n" +
           (remote.payload ? remote.payload->dump() : "");
  }

  std::string line, error, stackTrace;
  DevLogRecord remote;
};

TEST_F(LogRedactionTest, secretKeysAreRedactedAtAnyDepthWhateverTheirSpelling) {
  const std::vector<std::string> keys = {
      "pwd", "auth", "bearer", "session", "sessionId", "session_token", "jwt", "oauth_code", "pin_code",
      "pin", "signature", "x-api-key", "X-Api-Key", "Authorization", "proxy-authorization", "api_key",
      "client_secret", "refresh_token", "access_token", "id_token", "otp", "totp", "secret", "password",
      "Pass-Word", "new_passwd", "passphrase", "passcode", "cookie", "set-cookie", "Set-Cookie",
      "private_key", "verifier", "code_verifier", "sdp", "localSdp", "ice-pwd", "iceUfrag",
      "usernameFragment", "credential", "turnCredential", "dsn", "sms_code", "verificationCode",
      "backup_codes", "REFRESH.TOKEN", "otp2",
      // Odd spellings whose word boundaries would hide the secret word: the letters read together count.
      "sdP", "O_T_P", "Pass_Code", "JwT",
      // Look-alike letters and invisible characters: a Greek omicron, a Cyrillic capital T, a zero-width
      // space, full-width letters, a control character.
      "t\u03bfken", "\u0422OKEN", "pass\u200bword", "\uff54\uff4f\uff4b\uff45\uff4e",
      std::string("to\x01ken")};
  for (const std::string& key : keys) {
    const std::vector<std::pair<const char*, LogPayload>> shapes = {
        {"top level", LogPayload{{key, kSecret}}},
        {"three maps deep", LogPayload{{"a", {{"b", {{"c", {{key, kSecret}}}}}}}}},
        {"map inside a list", LogPayload{{"list", LogPayload::array({LogPayload{{key, kSecret}}})}}},
        {"value is a map", LogPayload{{key, {{"inner", kSecret}}}}},
        {"value is a number", LogPayload{{key, 123456}}},
    };
    for (const auto& [shape, payload] : shapes) {
      devLog("m", "T", {.payload = payload});
      EXPECT_FALSE(leaks(line) || line.find("123456") != std::string::npos)
          << key << ", " << shape << ": " << line;
      EXPECT_FALSE(leaks(remoteText()) || remoteText().find("123456") != std::string::npos)
          << key << ", " << shape << ": " << remoteText();
    }
  }
}

TEST_F(LogRedactionTest, plainKeysStayReadable) {
  for (const char* key : {"statusCode", "countryCode", "errorCode", "http_status_code", "zipCode", "sdpMid",
                          "sdpMLineIndex", "author", "authenticated", "footprint", "spinner", "passenger",
                          "state", "path", "callId", "description", "keyCode", "barcode"}) {
    devLog("m", "T", {.payload = {{key, "visible"}}});
    EXPECT_NE(line.find("visible"), std::string::npos) << key << ": " << line;
  }
}

// Whether a secret is present says nothing of it: a flag under a secret name stays readable.
TEST_F(LogRedactionTest, flagsUnderSecretNamesStayReadable) {
  devLog("m", "T",
         {.payload = {{"hasIdToken", true}, {"hasAccessToken", false}, {"refresh_token", nullptr}}});
  EXPECT_NE(line.find("hasIdToken=true"), std::string::npos) << line;
  EXPECT_NE(line.find("hasAccessToken=false"), std::string::npos) << line;
  EXPECT_NE(line.find("refresh_token=null"), std::string::npos) << line;
}

TEST_F(LogRedactionTest, pairsWithASecretNameHaveTheirValueRedacted) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const std::vector<std::pair<const char*, LogPayload>> cases = {
      {"query as pairs", LogPayload{{"query", Pairs{{"code", kSecret}, {"state", "kept"}}}}},
      {"headers as pairs", LogPayload{{"headers", Pairs{{"Authorization", std::string("Bearer ") + kSecret},
                                                        {"Accept", "kept"}}}}},
      {"cookie header", LogPayload{{"headers", Pairs{{"Cookie", std::string("sid=") + kSecret}}}}},
      {"pair deep inside", LogPayload{{"a", {{"b", LogPayload::array({Pairs{{"x-api-key", kSecret}}})}}}}},
      {"pair with a number", LogPayload{{"query", LogPayload::array({LogPayload::array({"pin", 123456})})}}},
      {"name and value members",
       LogPayload{{"headers", LogPayload::array({LogPayload{{"name", "Authorization"}, {"value", kSecret}},
                                                 LogPayload{{"name", "Accept"}, {"value", "kept"}}})}}},
      {"pair name with a look-alike letter", LogPayload{{"query", Pairs{{"t\u03bfken", kSecret}}}}},
  };
  for (const auto& [label, payload] : cases) {
    devLog("m", "T", {.payload = payload});
    EXPECT_FALSE(leaks(line) || line.find("123456") != std::string::npos) << label << ": " << line;
    EXPECT_FALSE(leaks(remoteText()) || remoteText().find("123456") != std::string::npos)
        << label << ": " << remoteText();
    if (payload.dump().find("kept") != std::string::npos) {
      EXPECT_NE(line.find("kept"), std::string::npos) << label << ": " << line;
    }
  }
}

TEST(LogTextRedaction, secretsInsideTexts) {
  struct Case {
    const char* label;
    std::string text;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {"URL with a code, state stays", "https://app/cb?code=S3CR3T&state=x",
       "https://app/cb?code=[REDACTED]&state=x"},
      {"every query secret",
       "https://h/p?token=a1&access_token=a2&refresh_token=a3&key=a4&secret=a5&password=a6&id=7",
       "https://h/p?token=[REDACTED]&access_token=[REDACTED]&refresh_token=[REDACTED]&key=[REDACTED]"
       "&secret=[REDACTED]&password=[REDACTED]&id=7"},
      {"service code in a query", "https://h/p?code=PHONE_NUMBER_INVALID", "https://h/p?code=[REDACTED]"},
      {"implicit grant fragment", "https://h/cb#access_token=S3CR3T&token_type=bearer",
       "https://h/cb#access_token=[REDACTED]&token_type=[REDACTED]"},
      {"percent-encoded URL inside a URL",
       "https://h/a?redirect=https%3A%2F%2Fapp%2Fcb%3Fcode%3DS3CR3T%26state%3Dx",
       "https://h/a?redirect=https%3A%2F%2Fapp%2Fcb%3Fcode%3D[REDACTED]%26state%3Dx"},
      {"percent-encoded name", "https://h/p?access%5Ftoken=S3CR3T", "https://h/p?access%5Ftoken=[REDACTED]"},
      {"password in the authority", "https://user:S3CR3T@host/path", "https://user:[REDACTED]@host/path"},
      {"message with a token", "token=S3CR3T", "token=[REDACTED]"},
      {"bearer credential", "sent Bearer S3CR3T.x-y_z to the service",
       "sent Bearer [REDACTED] to the service"},
      {"basic credential", "Basic dXNlcjpTM0NSM1Q=", "Basic [REDACTED]"},
      {"a plan called Basic", "Basic plan selected", "Basic plan selected"},
      {"header line", "Authorization: Bearer S3CR3T\nAccept: */*", "Authorization: [REDACTED]\nAccept: */*"},
      {"cookie header to its end", "Set-Cookie: sid=S3CR3T; Path=/; HttpOnly", "Set-Cookie: [REDACTED]"},
      {"SDP credentials", "v=0\r\na=ice-ufrag:S3CR3T\r\na=ice-pwd:S3CR3T\r\na=mid:0",
       "v=0\r\na=ice-ufrag:[REDACTED]\r\na=ice-pwd:[REDACTED]\r\na=mid:0"},
      {"JSON in an error text",
       R"(POST /auth/token failed: {"refresh_token":"S3CR3T","error":"invalid_grant"})",
       R"(POST /auth/token failed: {"refresh_token":"[REDACTED]","error":"invalid_grant"})"},
      {"truncated JSON",
       R"({"password" : "S3CR3T", "pin": 123456, "nested": {"secret": {"a": [1, "S3CR3T"]}}, "x)",
       R"({"password" : "[REDACTED]", "pin": "[REDACTED]", "nested": {"secret": "[REDACTED]"}, "x)"},
      {"JSON written into JSON", R"({\"access_token\":\"S3CR3T\"})", R"({\"access_token\":\"[REDACTED]\"})"},
      {"whole JSON document", R"({"access_token": "S3CR3T", "user": {"name": "Ann"}})",
       R"({"access_token":"[REDACTED]","user":{"name":"Ann"}})"},
      {"JSON list of pairs", R"([["code","S3CR3T"],["state","x"]])",
       R"([["code","[REDACTED]"],["state","x"]])"},
      {"JSON without secrets is left as written", R"({ "path" : "/me" })", R"({ "path" : "/me" })"},
      {"one-time code in free text", "code=123456", "code=[REDACTED]"},
      {"service code in free text", "code=PHONE_NUMBER_INVALID", "code=PHONE_NUMBER_INVALID"},
      {"look-alike name in free text", "t\u03bfken=S3CR3T", "t\u03bfken=[REDACTED]"},
      {"nothing secret", "GET /me/profile returned 200 after 3 ms",
       "GET /me/profile returned 200 after 3 ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactLogText(c.text), c.redacted) << c.label;
}

TEST_F(LogRedactionTest, messageErrorTextAndStackTraceAreRedacted) {
  devError("Request failed", {.name = "T",
                              .payload = {{"url", "https://app/cb?code=S3CR3T&state=x"},
                                          {"body", R"({"access_token":"S3CR3T"})"}},
                              .error = R"(POST /auth/token failed: {"refresh_token":"S3CR3T"})",
                              .stackTrace = "#0 exchange(token=S3CR3T)"});
  for (const std::string* text : {&line, &error, &stackTrace}) EXPECT_FALSE(leaks(*text)) << *text;
  EXPECT_FALSE(leaks(remoteText())) << remoteText();
  EXPECT_NE(line.find("state=x"), std::string::npos) << line;
  EXPECT_EQ(error, R"(POST /auth/token failed: {"refresh_token":"[REDACTED]"})");

  devLog("token=S3CR3T", "T");
  EXPECT_EQ(line, "token=[REDACTED]");
  EXPECT_EQ(remote.message, "token=[REDACTED]");
}

TEST_F(LogRedactionTest, serviceCodesStayReadableAndOneTimeCodesDoNot) {
  struct Case {
    LogPayload payload;
    bool readable;
  };
  const std::vector<Case> cases = {
      {{{"code", "PHONE_NUMBER_INVALID"}}, true},
      {{{"code", "invalid_grant"}}, true},
      {{{"code", "auth.token_expired"}}, true},
      {{{"code", 404}}, true},
      {{{"code", "429"}}, true},
      {{{"error", {{"code", "RATE_LIMITED"}, {"status", 429}}}}, true},
      {{{"resultCode", "E42"}}, true},
      {{{"code", "123456"}}, false},
      {{{"code", 123456}}, false},
      {{{"code", "1234"}}, false},
      {{{"code", "12345678"}}, false},
      {{{"code", "S3CR3T"}}, false},
      {{{"code", "AB12-CD34"}}, false},
      {{{"code", "A1B2C3D4"}}, false},
      {{{"code", "SplxlOBeZQQYbYS6WxSbIA"}}, false},
      {{{"code", {{"value", "x"}}}}, false},
      {{{"codes", LogPayload::array({"PHONE_NUMBER_INVALID"})}}, false},
      {{{"smsCode", "PHONE_NUMBER_INVALID"}}, false},
      {{{"verification_code", "INVALID"}}, false},
      {{{"body", R"({"code":"123456"})"}}, false},
  };
  for (const auto& c : cases) {
    devLog("m", "T", {.payload = c.payload});
    EXPECT_EQ(line.find(kRedactedValue) == std::string::npos, c.readable) << c.payload.dump() << ": " << line;
    EXPECT_EQ(*remote.payload == c.payload, c.readable) << c.payload.dump() << ": " << remote.payload->dump();
  }
}

// A payload of `levels` lists inside each other, parsed (the parser does not recurse) and never copied.
LogPayload nestedLists(int levels, const std::string& inner = "") {
  return LogPayload::parse("{\"a\":" + std::string(levels, '[') + inner + std::string(levels, ']') + "}");
}

TEST_F(LogRedactionTest, deepNestingIsCutOffInsteadOfExhaustingTheStack) {
  devLog("m", "T", {.payload = nestedLists(100000)});
  EXPECT_NE(line.find(kTooDeepValue), std::string::npos) << line.substr(0, 200);
  ASSERT_TRUE(remote.payload);
  EXPECT_NE(remote.payload->dump().find(kTooDeepValue), std::string::npos);

  // A secret below the cut-off goes with the rest of what is cut off.
  devLog("m", "T", {.payload = nestedLists(kMaxLogPayloadDepth + 5, R"({"token":"S3CR3T"})")});
  EXPECT_FALSE(leaks(line) || leaks(remoteText())) << line;

  // The same nesting held as text, short enough to be parsed or not, is searched for patterns instead.
  for (const int levels : {5000, 100000}) {
    const std::string deepText =
        std::string(levels, '[') + R"({"token":"S3CR3T"})" + std::string(levels, ']');
    devLog("m", "T", {.payload = {{"body", deepText}}});
    EXPECT_FALSE(leaks(line) || leaks(remoteText())) << levels;
    EXPECT_NE(line.find(R"({"token":"[REDACTED]"})"), std::string::npos) << levels;
  }

  const LogPayload deep = nestedLists(100000);
  EXPECT_EQ(stringifyLogValue(deep), kTooDeepValue);
  EXPECT_NE(redactLogPayload(deep).dump().find(kTooDeepValue), std::string::npos);
  // Nesting within the bound is kept whole.
  const LogPayload shallow = nestedLists(kMaxLogPayloadDepth - 1);
  EXPECT_EQ(redactLogPayload(shallow), shallow);
}

}  // namespace
}  // namespace velmora
