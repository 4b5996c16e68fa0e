/*
 * Hands the code of a return link to whoever waits for it. A waiting side registers its state with
 * begin and gets a value that starts empty; receive then reads a link and fills the value
 * registered under the link's state. Its result says only whether the link was a return link, not
 * whether a code was delivered. A link that arrives before begin finds no one waiting, and end
 * disposes the value.
 */
#include "clientcore/core/navigation/integration_return.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Sixteen characters, the length a code must have. The refused variants below each change one
// thing: lower-case letters, one character fewer, or an 8 as the last digit.
constexpr const char* kCode = "ABCDEFGHIJKLMN23";

// Scheme, host, port and path decide `consumed`; the fragment decides only `delivered`. A return
// link with an unknown state or a bad code is therefore still consumed.
TEST(IntegrationReturn, recognisesReturnLinksAndConsumesThem) {
  struct Case {
    std::string uri;
    bool consumed;
    std::optional<std::string> delivered;
  };
  const std::string web = "https://app.example.test/settings/integration-return.html";
  const std::string app = "velmora://app/settings/integration-return.html";
  // The padded case is one character too long: "state=s1&code=" (14), the code (16) and "&pad="
  // (5) make 35, and 129 - 35 more bring it to 129.
  const std::vector<Case> cases = {
      {web + "#state=s1&code=" + kCode, true, kCode},
      {app + "#state=s1&code=" + kCode, true, kCode},
      {"https://APP.example.test:443/settings/integration-return.html#state=s1&code=" + std::string(kCode),
       true, kCode},
      {web + "#code=" + std::string(kCode) + "&state=s%31", true, kCode},
      {web + "#state=unknown&code=" + std::string(kCode), true, std::nullopt},
      {web + "#state=s1&code=abcdefghijklmn23", true, std::nullopt},
      {web + "#state=s1&code=ABCDEFGHIJKLMN2", true, std::nullopt},
      {web + "#state=s1&code=ABCDEFGHIJKLMN28", true, std::nullopt},
      {web + "#state=s1&code=" + std::string(kCode) + "&pad=" + std::string(129 - 35, 'x'), true,
       std::nullopt},
      {web + "#state=s1&code=%ZZ", true, std::nullopt},
      {web, true, std::nullopt},
      {"https://app.example.test:8443/settings/integration-return.html#state=s1&code=" + std::string(kCode),
       false, std::nullopt},
      {"http://app.example.test/settings/integration-return.html#state=s1&code=" + std::string(kCode), false,
       std::nullopt},
      {"https://evil.test/settings/integration-return.html#state=s1&code=" + std::string(kCode), false,
       std::nullopt},
      {"https://app.example.test/settings/other.html#state=s1&code=" + std::string(kCode), false,
       std::nullopt},
      {"velmora://other/settings/integration-return.html#state=s1&code=" + std::string(kCode), false,
       std::nullopt},
      {"not a uri at all", false, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new object for each case, so a code delivered earlier cannot pass for this one's.
    IntegrationReturn returns("app.example.test");
    auto pending = returns.begin("s1");
    EXPECT_EQ(returns.receive(c.uri), c.consumed) << c.uri;
    EXPECT_EQ(pending->value(), c.delivered) << c.uri;
  }
}

TEST(IntegrationReturn, fragmentOfExactly128CharactersIsRead) {
  IntegrationReturn returns("app.example.test");
  auto pending = returns.begin("s1");
  std::string fragment = "state=s1&code=" + std::string(kCode) + "&pad=";
  // Adds 93 characters to the 35 already there, the longest fragment that is still read.
  fragment += std::string(128 - fragment.size(), 'x');
  ASSERT_EQ(fragment.size(), 128u);
  EXPECT_TRUE(returns.receive("velmora://app/settings/integration-return.html#" + fragment));
  EXPECT_EQ(pending->value(), kCode);
}

TEST(IntegrationReturn, beginReplacesAndEndDisposes) {
  IntegrationReturn returns("app.example.test");
  auto first = returns.begin("s1");
  // Registering the same state again disposes the earlier value, so only the latest waiter can
  // receive the code.
  auto second = returns.begin("s1");
  EXPECT_TRUE(first->disposed());
  int heard = 0;
  auto subscription = second->changes().listen([&](const std::string& code) {
    EXPECT_EQ(code, kCode);
    ++heard;
  });
  const std::string link =
      "velmora://app/settings/integration-return.html#state=s1&code=" + std::string(kCode);
  returns.receive(link);
  returns.receive(link);
  EXPECT_EQ(heard, 1) << "an equal code notified twice";
  EXPECT_FALSE(first->value());
  returns.end("s1");
  EXPECT_TRUE(second->disposed());
  // Ending a state that was never begun does nothing.
  returns.end("never-registered");
}

}  // namespace
}  // namespace velmora
