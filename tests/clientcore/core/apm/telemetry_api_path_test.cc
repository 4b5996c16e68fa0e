// The telemetry form of request paths: identifiers never reach logs or metrics, and no input makes it fail.
#include "clientcore/core/apm/telemetry_api_path.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(TelemetryApiPath, identifiersBecomePlaceholdersAndTheRestStays) {
  struct Case {
    std::string path;
    std::string form;
  };
  const std::vector<Case> cases = {
      {"/me/jobs/4f1c2a7e-9b2d-4c1e-8f3a-0d5e6b7c8d9e/attempts", "/me/jobs/:id/attempts"},
      {"/me/contacts/+4930123456", "/me/contacts/:id"},
      {"/me/contacts/%2B4930123456", "/me/contacts/:id"},
      {"/me/users/ann@example.com/settings", "/me/users/:id/settings"},
      {"/api/v1/me/profile", "/api/v1/me/profile"},
      {"/api/v2/me/profile", "/api/v2/me/profile"},
      {"/api/v3/me/profile", "/api/:id/me/profile"},
      {"", "/"},
      {"/", "/"},
      {"/me/jobs/", "/me/jobs/"},
      {"me/jobs", "/me/jobs"},
      {"/me//jobs", "/me//jobs"},
      {"/me/jobs?cursor=42&limit=20#top", "/me/jobs"},
      {"https://api.example.com/api/v1/me/calls/C9?x=1", "/api/v1/me/calls/:id"},
      {"HTTPS://api.example.com:8443/api/v1/me", "/api/v1/me"},
      {"//cdn.example.com/assets/logo", "/assets/logo"},
      {"/me/a;b/c*d/e#f", "/me/:id/:id/e"},
      {"/me/dtmf/%23", "/me/dtmf/:id"},
      {"/me/percent/%25", "/me/percent/:id"},
      {"/me/slash/a%2Fb", "/me/slash/a/b"},
      {"/me/space here/x", "/me/space here/x"},
      {"/me/caf\xC3\xA9", "/me/caf\xC3\xA9"},
      {"/me/caf%C3%A9", "/me/caf\xC3\xA9"},
      {"/me/%76%31", "/me/v1"},
      {"/me/\xD9\xA3", "/me/\xD9\xA3"},  // an Arabic-Indic digit is no ASCII digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(telemetryApiPath(c.path), c.form);
  }
}

TEST(TelemetryApiPath, whatIsNoUriReferenceOrDoesNotDecodeToUtf8IsUnknown) {
  const std::vector<std::string> inputs = {
      "http://host:port/me",       // a port that is no number
      "http://host:99999/me",      // a port out of range
      "http://[::1/me",            // an unfinished IPv6 literal
      "/me/a%zz",                  // a broken percent-escape
      "/me/a%",                    // an escape cut short
      "/me/%FF",                   // a byte that is no UTF-8
      "/me/%C3",                   // a character cut short
      "/me/%ED%A0%80",             // a UTF-16 surrogate
      "/me/%00",                   // a NUL once decoded
      std::string("/me/a\0b", 7),  // a NUL inside the text
      "/me/\xFF",                  // raw bytes that are no UTF-8
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(telemetryApiPath(input), "/:unknown");
  }
}

TEST(TelemetryApiPath, theFormIsAlwaysUtf8AndHoldsNoIdentifierWhateverComesIn) {
  const std::vector<std::string> inputs = {
      std::string(100000, '/'),
      std::string(100000, 'a'),
      "/" + std::string(5000, '%') + "41",
      "/\xE2\x80\xAE"
      "evil",
      "/me/\x7F\x01\x1B[0m",
      "?only=query",
      "#only-fragment",
      ":",
      "::",
      "a:b/c1",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    const std::string form = telemetryApiPath(input);
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form.front(), '/');
    EXPECT_TRUE(g_utf8_validate_len(form.data(), form.size(), nullptr));
    std::string withoutPlaceholders = form;
    for (std::size_t at; (at = withoutPlaceholders.find(":id")) != std::string::npos;) {
      withoutPlaceholders.erase(at, 3);
    }
    if (form != "/:unknown") {
      EXPECT_EQ(withoutPlaceholders.find_first_of("0123456789@+#*%;"), std::string::npos) << form;
    }
  }
}

}  // namespace
}  // namespace velmora
