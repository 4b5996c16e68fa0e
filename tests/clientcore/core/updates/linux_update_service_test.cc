/*
 * Drives LinuxUpdateService without a network: feeds are built and signed with keys made for each
 * test, and an in-memory stream stands in for the download. The tests follow an update from
 * enrolment and the feed's address through signature, JSON and field checks to the comparison with
 * the running build, then to the package's download, check and move to the chosen place. Refusals
 * are told apart by their message, so the texts are part of what is tested. The save tests also
 * count the files left in the temporary and target folders.
 */
#include "clientcore/core/updates/linux_update_service.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "clientcore/core/config/env.h"
#include "tests/clientcore/core/updates/update_feed_signer.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using nlohmann::ordered_json;
using testing::KeyPair;
using testing::runUntilDone;

// Turns an action into the text of its refusal, or "no error" when it returns normally. Only
// LinuxUpdateError is caught; an exception of an unrelated type leaves this function and fails the
// test, so it can't pass for a refusal.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const LinuxUpdateError& error) {
    return error.what();
  }
  return "no error";
}

// New keys for each test. They are declared before the service because its settings are made from
// them.
class LinuxUpdateTest : public ::testing::Test {
 protected:
  KeyPair first;
  KeyPair second;
  LinuxUpdateService service{testing::testSettings(first, second)};
};

// Canonical means padded base64 that decodes to exactly 32 bytes. The first case uses one key
// twice, so enrolment doesn't ask for two different keys.
TEST_F(LinuxUpdateTest, enrolledOnlyWhenBothKeysAreCanonical32Bytes) {
  const std::string good = first.publicBase64();
  // 32 bytes are ten groups of three and two bytes over, so the text ends in a single "=", which
  // is cut off here.
  const std::string unpadded = good.substr(0, good.size() - 1);
  // 31, 32 and 33 bytes all encode to 44 characters. Only the decoded length tells these two from
  // a good key; the length of the text doesn't.
  const std::string short31 = utils::encodeBase64(std::vector<std::uint8_t>(31, 7));
  const std::string long33 = utils::encodeBase64(std::vector<std::uint8_t>(33, 7));
  struct Case {
    std::string firstKey, secondKey;
    bool enrolled;
  };
  for (const auto& c : std::vector<Case>{{good, good, true},
                                         {"", good, false},
                                         {good, "", false},
                                         {"", "", false},
                                         {unpadded, good, false},
                                         {good, short31, false},
                                         {long33, good, false},
                                         {good, "not base64!", false}}) {
    auto settings = testing::testSettings(first, second);
    settings.firstPublicKey = c.firstKey;
    settings.secondPublicKey = c.secondKey;
    EXPECT_EQ(LinuxUpdateService(settings).enrolled(), c.enrolled) << c.firstKey << " / " << c.secondKey;
  }
}

// The digest is taken over the 32 raw bytes of the key, not over its base64 text. The test
// computes it directly with libsodium, so it doesn't lean on the service's own code.
TEST_F(LinuxUpdateTest, feedIsAddressedByTheDigestOfTheSecondKey) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, second.publicKey.data(), second.publicKey.size());
  // Two hex digits per byte and one place for the terminating zero that sodium_bin2hex writes: 2 *
  // 32 + 1 = 65.
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  EXPECT_EQ(
      service.feed(),
      std::string("https://downloads.example.test/downloads/prod-main-latest/linux/v1/") + hex + ".json");
}

// A key missing its padding, keys one byte too short and too long, and text outside the base64
// alphabet are refused with the same message.
TEST_F(LinuxUpdateTest, feedUriRefusesKeysThatAreNotCanonical32Bytes) {
  const std::string good = second.publicBase64();
  for (const std::string& key :
       {good.substr(0, good.size() - 1), utils::encodeBase64(std::vector<std::uint8_t>(31)),
        utils::encodeBase64(std::vector<std::uint8_t>(33)), std::string("@@@@")}) {
    EXPECT_EQ(errorOf([&] { (void)Env::linuxUpdateFeedUri(key); }), "Unenrolled Linux updater") << key;
  }
  // The address is derived from the second key alone, yet feed() also refuses when the first one
  // is missing, since the service as a whole isn't enrolled.
  auto settings = testing::testSettings(first, second);
  settings.firstPublicKey.clear();
  EXPECT_EQ(errorOf([&] { (void)LinuxUpdateService(settings).feed(); }), "Unenrolled Linux updater");
}

TEST_F(LinuxUpdateTest, authenticatesAGoodFeed) {
  const auto release = service.authenticate(testing::signedFeed(second, testing::validPayload().dump()));
  EXPECT_EQ(release.version, "1.0.6");
  EXPECT_EQ(release.build, 200);
  ASSERT_EQ(release.packages.size(), 3u);
  EXPECT_EQ(release.packages.at("deb").name, "Velmora-linux-amd64.deb");
  // 13 is the length of "package bytes", the content whose digest is compared below.
  EXPECT_EQ(release.packages.at("rpm").size, 13);
  EXPECT_EQ(release.packages.at("tar").sha256, utils::sha256Hex(std::string("package bytes")));
}

// Each case turns a good feed into a bad one; the message says what was refused.
struct FeedCase {
  const char* label;
  // A function and not a finished text, because the feed has to be signed with the keys of the
  // running test.
  std::function<std::string(const KeyPair& first, const KeyPair& second)> feed;
  const char* message;
};

// Changes the payload before signing it, so the signature is good and the refusal must come from
// the check of the changed field.
std::string withPayload(const KeyPair& key, const std::function<void(ordered_json&)>& change) {
  ordered_json payload = testing::validPayload();
  change(payload);
  return testing::signedFeed(key, payload.dump());
}

// The messages show how far a feed got: envelope, encoding and signature come first, then the
// payload's JSON and identity, then the packages. Each case is meant to break a single rule, so a
// new one should keep the rest of the feed valid. The list with seven elements has as many entries
// as a good payload has members and is still refused, because it isn't an object.
TEST_F(LinuxUpdateTest, refusesEveryBadFeed) {
  using testing::signedFeed;
  const std::string good = testing::validPayload().dump();
  const std::vector<FeedCase> cases = {
      {"signed with the first key only", [&](auto& f, auto&) { return signedFeed(f, good); },
       "Invalid Linux update signature"},
      {"signed with an unknown key", [&](auto&, auto&) { return signedFeed(KeyPair(), good); },
       "Invalid Linux update signature"},
      {"signed with another context", [&](auto&, auto& s) { return signedFeed(s, good, "other-context"); },
       "Invalid Linux update signature"},
      {"payload changed after signing",
       [&](auto&, auto& s) {
         // The added space would still be valid JSON with the same meaning. The signature covers
         // the exact bytes, so even that is refused.
         return testing::envelope(testing::base64Of(good + " "),
                                  testing::signPayload(s, good, testing::kTestContext));
       },
       "Invalid Linux update signature"},
      {"signature of 63 bytes",
       [&](auto&, auto&) {
         // One byte short of the 64 a signature has. It is reported as a bad signature and not as
         // bad encoding, since the base64 itself is fine.
         return testing::envelope(testing::base64Of(good),
                                  utils::encodeBase64(std::vector<std::uint8_t>(63)));
       },
       "Invalid Linux update signature"},
      {"payload without its padding",
       [&](auto&, auto& s) {
         // Spaces are added until the length leaves a remainder of 1 when divided by 3, which
         // makes the base64 end in "==". They are valid whitespace after the JSON, and the
         // signature covers them, so the missing padding is the only fault.
         std::string padded = good;
         while (padded.size() % 3 != 1) padded += ' ';
         std::string b64 = testing::base64Of(padded);
         EXPECT_EQ(b64.substr(b64.size() - 2), "==");
         b64.resize(b64.size() - 2);
         return testing::envelope(b64, testing::signPayload(s, padded, testing::kTestContext));
       },
       "Invalid update encoding"},
      {"envelope is a list", [](auto&, auto&) { return std::string("[]"); },
       "Invalid signed Linux update envelope"},
      {"payload is a number",
       [](auto&, auto&) { return std::string(R"({"payload": 1, "signature": "AA=="})"); },
       "Invalid signed Linux update envelope"},
      {"signature missing",
       [&](auto&, auto&) {
         // The payload is good base64, so it is the absent signature that makes the envelope
         // invalid.
         return nlohmann::json{{"payload", testing::base64Of(good)}}.dump();
       },
       "Invalid signed Linux update envelope"},
      {"envelope is not JSON", [](auto&, auto&) { return std::string("{nope"); },
       "Malformed Linux update JSON"},
      {"feed over 32768 bytes", [](auto&, auto&) { return std::string(32769, ' '); },
       "Linux updater unavailable"},
      {"payload is a list", [](auto&, auto& s) { return signedFeed(s, "[1,2,3,4,5,6,7]"); },
       "Invalid Linux update identity"},
      {"payload is not UTF-8", [](auto&, auto& s) { return signedFeed(s, "{\"product\":\"\xff\"}"); },
       "Malformed Linux update JSON"},
      {"an eighth member", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["extra"] = 1; }); },
       "Invalid Linux update identity"},
      {"another product",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["product"] = "velmora"; }); },
       "Invalid Linux update identity"},
      {"schema 2", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["schema"] = 2; }); },
       "Invalid Linux update identity"},
      {"schema 1.0", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["schema"] = 1.0; }); },
       "Invalid Linux update identity"},
      {"another ring", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["ring"] = "beta"; }); },
       "Invalid Linux update identity"},
      {"build 0", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["build"] = 0; }); },
       "Invalid Linux update identity"},
      {"build over 2147483647",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["build"] = 2147483648LL; }); },
       "Invalid Linux update identity"},
      {"build as text", [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["build"] = "200"; }); },
       "Invalid Linux update identity"},
      {"version with a leading zero",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["version"] = "1.01.0"; }); },
       "Invalid Linux update identity"},
      {"version of two numbers",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["version"] = "1.0"; }); },
       "Invalid Linux update identity"},
      {"version of four numbers",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["version"] = "1.0.0.1"; }); },
       "Invalid Linux update identity"},
      {"commit in upper case",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["commit"] = std::string(40, 'A'); }); },
       "Invalid Linux update identity"},
      {"commit of 39 digits",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["commit"] = std::string(39, 'a'); }); },
       "Invalid Linux update identity"},
      {"packages as a list",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["packages"] = ordered_json::array(); }); },
       "Invalid Linux update identity"},
      {"two packages",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["packages"].erase("tar"); }); },
       "Incomplete Linux update packages"},
      {"four packages",
       [](auto&, auto& s) {
         // The added entry is refused by the count of packages, before its unknown kind is looked
         // at.
         return withPayload(s, [](auto& p) { p["packages"]["zip"] = p["packages"]["tar"]; });
       },
       "Incomplete Linux update packages"},
      {"another kind in place of tar",
       [](auto&, auto& s) {
         return withPayload(s, [](auto& p) {
           // Copied before the original is erased. The count stays at three, so this case gets
           // past the count and reaches the check of the kinds.
           p["packages"]["zip"] = p["packages"]["tar"];
           p["packages"].erase("tar");
         });
       },
       "Invalid Linux package identity"},
      {"package of another name",
       [](auto&, auto& s) {
         // The name isn't free text: each kind has one fixed file name.
         return withPayload(s, [](auto& p) { p["packages"]["deb"]["name"] = "evil.deb"; });
       },
       "Invalid Linux package identity"},
      {"package of size 0",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["packages"]["rpm"]["size"] = 0; }); },
       "Invalid Linux package identity"},
      {"package over 536870912 bytes",
       [](auto&, auto& s) {
         // One byte more than the limit of 536870912, which is 512 MiB.
         return withPayload(s, [](auto& p) { p["packages"]["rpm"]["size"] = 536870913; });
       },
       "Invalid Linux package identity"},
      {"package size with a fraction",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["packages"]["rpm"]["size"] = 13.5; }); },
       "Invalid Linux package identity"},
      {"digest in upper case",
       [](auto&, auto& s) {
         // The length of 64 is right and the digits are hexadecimal; the upper case alone is
         // refused.
         return withPayload(s, [](auto& p) { p["packages"]["tar"]["sha256"] = std::string(64, 'A'); });
       },
       "Invalid Linux package identity"},
      {"package entry with a fourth member",
       [](auto&, auto& s) { return withPayload(s, [](auto& p) { p["packages"]["tar"]["url"] = "x"; }); },
       "Invalid Linux package identity"},
  };
  for (const auto& c : cases) {
    const std::string feed = c.feed(first, second);
    // Goes through errorOf, so a feed that was accepted would show up as "no error" beside the
    // expected message.
    EXPECT_EQ(errorOf([&] { (void)service.authenticate(feed); }), c.message) << c.label;
  }
}

// The feed is good and signed with the second key, which is still present. The missing first key
// alone makes the service refuse it.
TEST_F(LinuxUpdateTest, unenrolledServiceAuthenticatesNothing) {
  auto settings = testing::testSettings(first, second);
  settings.firstPublicKey.clear();
  const LinuxUpdateService unenrolled(settings);
  const std::string feed = testing::signedFeed(second, testing::validPayload().dump());
  EXPECT_EQ(errorOf([&] { (void)unenrolled.authenticate(feed); }), "Linux updater unavailable");
}

// The running release is 1.0.5 with build 173. The build must be higher and the version must not
// be lower, so 2.0.0 with build 172 and 1.0.4 with build 999 both fail. 1.0.5 with build 174
// passes, and so does 1.0.10, which compared as text would come before 1.0.5.
TEST_F(LinuxUpdateTest, newerComparesVersionsAsNumbersAndNeedsAHigherBuild) {
  struct Case {
    std::string version;
    std::int64_t build;
    bool newer;
  };
  for (const auto& c : std::vector<Case>{{"1.0.5", 174, true},
                                         {"1.0.5", 173, false},
                                         {"1.0.4", 999, false},
                                         {"1.0.10", 174, true},
                                         {"1.1.0", 174, true},
                                         {"2.0.0", 172, false},
                                         {"0.9.99", 500, false},
                                         {"10.0.0", 174, true}}) {
    EXPECT_EQ(service.isNewer({c.version, c.build, {}}), c.newer) << c.version << " build " << c.build;
  }
  // If the running build is 0 or the running version hasn't three numbers, there is nothing to
  // compare with, and even 9.9.9 with build 9999 isn't offered.
  for (const auto& [version, build] :
       std::vector<std::pair<std::string, std::int64_t>>{{"1.0.5", 0}, {"1.0", 173}}) {
    auto settings = testing::testSettings(first, second);
    settings.runningVersion = version;
    settings.runningBuild = build;
    EXPECT_FALSE(LinuxUpdateService(settings).isNewer({"9.9.9", 9999, {}})) << version << " " << build;
  }
}

// An address has to match exactly. Even ":443", which names the same server as the plain address,
// is refused, and so are a query, a fragment, a user name and a path with dots.
TEST_F(LinuxUpdateTest, onlyTheFeedAndPackageAddressesAreAllowed) {
  const std::string feed = service.feed();
  // 64 lower-case hex digits in the place of the digest. The address is checked for its form, so
  // no package with this digest needs to exist.
  const std::string package =
      "https://downloads.example.test/downloads/linux/packages/sha256/" + std::string(64, 'b') + "/";
  struct Case {
    std::string uri;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{
           {feed, true},
           {package + "Velmora-linux-amd64.deb", true},
           {package + "Velmora-linux.tar.gz", true},
           {feed + "?x=1", false},
           {feed + "#top", false},
           {"https://downloads.example.test:443" + feed.substr(30), false},
           {"http://" + feed.substr(8), false},
           {"https://user@" + feed.substr(8), false},
           {"https://evil.test" + feed.substr(30), false},
           {package + "Velmora-linux-amd64.exe", false},
           {package + "sub/Velmora-linux-amd64.deb", false},
           {package + "Velmora-linux-amd64.deb?x", false},
           {"https://downloads.example.test/downloads/linux/packages/sha256/" + std::string(64, 'B') +
                "/Velmora-linux.tar.gz",
            false},
           {"https://downloads.example.test/downloads/linux/packages/sha256/../../x/Velmora-linux.tar.gz",
            false},
       }) {
    const std::string outcome = errorOf([&] { service.checkAddress(c.uri); });
    EXPECT_EQ(outcome, c.allowed ? "no error" : "Invalid Linux update origin or path") << c.uri;
  }
}

// Makes an opener that serves the given chunks whatever address is asked for. It notes each
// address in opened, if given, and reports reads and cancellation through log. With failAtEnd the
// stream fails after its last chunk instead of ending.
UpdateOpener openerOf(std::vector<std::string> chunks, std::vector<std::string>* opened = nullptr,
                      std::shared_ptr<testing::StreamLog> log = nullptr, bool failAtEnd = false) {
  if (!log) log = std::make_shared<testing::StreamLog>();
  // The chunks are captured by value, so each opening starts from the first chunk. The pointer in
  // opened isn't owned and must outlive the opener. The address is taken by value because a
  // coroutine keeps its own copy of such a parameter.
  return
      [chunks, opened, log, failAtEnd](std::string uri) -> engine::Task<std::unique_ptr<UpdateByteStream>> {
        if (opened) opened->push_back(uri);
        co_return std::make_unique<testing::MemoryByteStream>(chunks, log, failAtEnd);
      };
}

// What a feed raised: the dynamic type and text of whatever escaped authenticate().
struct Raised {
  // True only for a LinuxUpdateFeedError, the type that marks a feed as malformed.
  bool malformed = false;
  std::string type, text;
};

// Unlike errorOf, this also catches other standard exceptions, so that an error of the JSON
// library getting out is reported by type and text instead of ending the test. Handlers are tried
// in order, so the specific one stands first.
Raised raisedBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const LinuxUpdateFeedError& error) {
    return {true, "LinuxUpdateFeedError", error.what()};
  } catch (const std::exception& error) {
    return {false, typeid(error).name(), error.what()};
  }
  return {false, "nothing", ""};
}

// Each feed must end in the one fixed text, whether the fault lies in the envelope or in a
// correctly signed payload. The message then contains neither the feed's content nor the parser's
// own wording.
TEST_F(LinuxUpdateTest, everyJsonErrorIsAMalformedFeedThatQuotesNothingOfIt) {
  using testing::signedFeed;
  const std::string goodPayload = testing::base64Of(testing::validPayload().dump());
  // Gives 2 * levels bytes, so even 16000 levels take 32000 bytes and stay under the limit of
  // 32768. The depth is refused here, not the size.
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // Signed payloads in which one member comes twice: whichever of the two a reader kept, the feed would
  // pass for two different releases.
  std::string duplicated = testing::validPayload("1.0.6", 200).dump();
  // The text ends in the closing brace, so inserting one place before the end adds a second build
  // to the outermost object: 200 first, then 300.
  duplicated.insert(duplicated.size() - 1, R"(,"build":300)");
  std::string duplicatedDeep = testing::validPayload().dump();
  const std::string debEntry = R"("deb":{)";
  // Inserted right behind the opening brace of the deb entry, so a size of 1 comes before the real
  // one. Repeated members must be noticed at deeper levels too.
  duplicatedDeep.insert(duplicatedDeep.find(debEntry) + debEntry.size(), R"("size":1,)");
  struct Case {
    const char* label;
    std::string feed;
  };
  const std::vector<Case> cases = {
      {"number overflow in the envelope", R"({"payload":1e400})"},
      {"negative overflow beside a signature", R"({"payload":-1e400,"signature":"AA=="})"},
      {"overflow beside a good payload and a bad signature",
       R"({"payload":")" + goodPayload + R"(","signature":"AA==","padding":1e999})"},
      {"envelope cut short", R"({"payload":")"},
      {"envelope nested 10000 deep", R"({"payload":)" + nested(10000) + "}"},
      {"list nested 16000 deep", nested(16000)},
      {"envelope nested just past the depth bound", R"({"payload":)" + nested(256) + "}"},
      {"an envelope member given twice",
       R"({"payload":")" + goodPayload + R"(","payload":")" + goodPayload + R"(","signature":"AA=="})"},
      {"an envelope that starts with a byte-order mark",
       "\xEF\xBB\xBF" + signedFeed(second, testing::validPayload().dump())},
      {"a payload member given twice", signedFeed(second, duplicated)},
      {"a payload member given twice deeper down", signedFeed(second, duplicatedDeep)},
      {"a payload that starts with a byte-order mark",
       signedFeed(second, "\xEF\xBB\xBF" + testing::validPayload().dump())},
      {"overflow inside the signed payload", signedFeed(second, R"({"product":"Velmora","schema":1e400})")},
      {"signed payload nested 5000 deep", signedFeed(second, nested(5000))},
      {"signed payload cut short", signedFeed(second, R"({"product":"Vel)")},
  };
  for (const auto& c : cases) {
    // A feed over the limit would be refused for its size before it is parsed, and the case would
    // prove nothing about JSON.
    ASSERT_LE(c.feed.size(), LinuxUpdateService::kMaxFeedBytes) << c.label;
    const Raised raised = raisedBy([&] { (void)service.authenticate(c.feed); });
    EXPECT_TRUE(raised.malformed) << c.label << ": " << raised.type << " " << raised.text;
    EXPECT_EQ(raised.text, "Malformed Linux update JSON") << c.label;

    // The same through check(), the way the app meets a feed.
    const Raised checked = raisedBy([&] { (void)runUntilDone(service.check(openerOf({c.feed}))); });
    EXPECT_TRUE(checked.malformed) << c.label << ": " << checked.type << " " << checked.text;
  }
  // Depth within the bound still parses and reaches the checks after it.
  EXPECT_EQ(errorOf([&] { (void)service.authenticate(R"({"payload":)" + nested(200) + "}"); }),
            "Invalid signed Linux update envelope");
  // Envelope members of its own are ignored, however they nest within the bound.
  nlohmann::json feed = nlohmann::json::parse(signedFeed(second, testing::validPayload().dump()));
  // These members are outside the signed payload. They don't affect the result, while an unknown
  // member inside the payload is refused.
  feed["padding"] = nlohmann::json::parse(nested(200));
  feed["meta"] = {{"mirror", {{"region", {{"eu", {1, 2, {{"x", nullptr}}}}}}}}};
  // The check inside the lambda proves the signed content was read; the type "nothing" proves that
  // no exception got out.
  const Raised extra = raisedBy([&] { EXPECT_EQ(service.authenticate(feed.dump()).build, 200); });
  EXPECT_EQ(extra.type, "nothing") << extra.text;
}

TEST_F(LinuxUpdateTest, checkReturnsOnlyANewerRelease) {
  const std::string newer = testing::signedFeed(second, testing::validPayload("1.0.6", 200).dump());
  std::vector<std::string> opened;
  // Split after ten bytes, in the middle of the JSON, so the check has to put the chunks together
  // before it parses them.
  auto release = runUntilDone(service.check(openerOf({newer.substr(0, 10), newer.substr(10)}, &opened)));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->build, 200);
  EXPECT_EQ(opened, std::vector<std::string>{service.feed()});

  // The running version and build themselves: a valid feed, but no release is returned.
  const std::string same = testing::signedFeed(second, testing::validPayload("1.0.5", 173).dump());
  EXPECT_FALSE(runUntilDone(service.check(openerOf({same}))));
}

// The size is checked while reading. Three chunks make 30000 bytes, the fourth makes 40000 and
// passes the limit of 32768, so the fifth is never read and the stream is cancelled.
TEST_F(LinuxUpdateTest, checkStopsReadingAnOversizedFeed) {
  auto log = std::make_shared<testing::StreamLog>();
  const std::vector<std::string> chunks(5, std::string(10000, ' '));
  EXPECT_EQ(errorOf([&] { (void)runUntilDone(service.check(openerOf(chunks, nullptr, log))); }),
            "Oversized Linux update feed");
  EXPECT_EQ(log->reads, 4);
  EXPECT_TRUE(log->cancelled);
}

// An unenrolled service answers a check with no release, without an error and before anything is
// opened. authenticate, in contrast, throws.
TEST_F(LinuxUpdateTest, unenrolledCheckFetchesNothing) {
  auto settings = testing::testSettings(first, second);
  settings.secondPublicKey = "short";
  std::vector<std::string> opened;
  EXPECT_FALSE(runUntilDone(LinuxUpdateService(settings).check(openerOf({}, &opened))));
  EXPECT_TRUE(opened.empty());
}

// The download side: a package streamed into a private folder and moved to the chosen place only when it
// matches its signed size and digest.
class LinuxUpdateSaveTest : public LinuxUpdateTest {
 protected:
  // Replaces the service of the base fixture with one that has the same keys but stages its
  // downloads in temp, where the tests can count what is left.
  void SetUp() override {
    auto settings = testing::testSettings(first, second);
    settings.temporaryDirectory = temp;
    service = LinuxUpdateService(settings);
  }
  // Counts files and folders alike, so a staging folder left empty is noticed too. A folder that
  // can't be opened counts as 0.
  static int entriesIn(const std::string& folder) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    int count = 0;
    while (dir && g_dir_read_name(dir)) ++count;
    if (dir) g_dir_close(dir);
    return count;
  }
  // Stands in for the save dialog and answers with path, or with nothing for a cancelled one. The
  // counter and the suggested name are written through pointers, so the variables behind them must
  // live until the save has finished.
  ChooseSaveLocation choose(std::optional<std::string> path, int* asked = nullptr,
                            std::string* suggested = nullptr) {
    return [path, asked, suggested](std::string name) -> engine::Task<std::optional<std::string>> {
      if (asked) ++*asked;
      if (suggested) *suggested = name;
      co_return path;
    };
  }
  std::string content = "the package's bytes, in three parts";
  // Size and digest are computed from content, which is why content is declared first.
  LinuxUpdatePackage package{"Velmora-linux-amd64.deb", static_cast<std::int64_t>(content.size()),
                             utils::sha256Hex(content)};
  std::string temp = testing::makeTempDir("tmp");
  std::string target = testing::makeTempDir("target");
};

TEST_F(LinuxUpdateSaveTest, matchingPackageReachesTheChosenPlaceAndNoTemporaryFileStays) {
  std::string suggested;
  std::vector<std::string> opened;
  const std::string chosen = target + "/Velmora.deb";
  // The pieces are bytes 0 to 4, 5 to 14 and the rest. The digest has to be right over their sum,
  // however the stream cuts them.
  EXPECT_TRUE(runUntilDone(
      service.save(package, choose(chosen, nullptr, &suggested),
                   openerOf({content.substr(0, 5), content.substr(5, 10), content.substr(15)}, &opened))));
  // The dialog is offered the package's own name, while the file is stored under the name the user
  // chose.
  EXPECT_EQ(suggested, "Velmora-linux-amd64.deb");
  EXPECT_EQ(opened, std::vector<std::string>{service.packageUrl(package)});
  gchar* saved = nullptr;
  ASSERT_TRUE(g_file_get_contents(chosen.c_str(), &saved, nullptr, nullptr));
  // GLib ends the buffer with a zero byte and the content has none inside, so it can be read as a
  // C string.
  EXPECT_EQ(std::string(saved), content);
  g_free(saved);
  EXPECT_EQ(entriesIn(temp), 0);
  EXPECT_EQ(entriesIn(target), 1) << "the staging folder was left behind";
}

TEST_F(LinuxUpdateSaveTest, mismatchSavesNothingAndSaysWhy) {
  // The first letter changes from "t" to "T". The length stays the same, so this case is left to
  // the digest.
  std::string otherDigest = content;
  otherDigest[0] = 'T';
  struct Case {
    const char* label;
    std::vector<std::string> chunks;
    const char* message;
    bool asksForAPlace;
  };
  // Too few bytes are noticed when the stream has ended and count as a failed verification. Too
  // many are noticed during the download and have a message of their own.
  for (const auto& c : std::vector<Case>{
           {"another digest", {otherDigest}, "Linux package failed integrity verification", false},
           {"shorter",
            {content.substr(0, content.size() - 1)},
            "Linux package failed integrity verification",
            false},
           {"longer", {content, "x", "more", "more"}, "Oversized Linux package", false},
       }) {
    int asked = 0;
    EXPECT_EQ(
        errorOf([&] {
          (void)runUntilDone(service.save(package, choose(target + "/p.deb", &asked), openerOf(c.chunks)));
        }),
        c.message)
        << c.label;
    // The package is verified before the dialog opens, so the user isn't asked where to put a file
    // that is going to be refused.
    EXPECT_EQ(asked, 0) << c.label << ": the user was asked for a place";
    EXPECT_EQ(entriesIn(target), 0) << c.label;
    EXPECT_EQ(entriesIn(temp), 0) << c.label;
  }
}

// The first chunk fills the signed size exactly and is still fine. The one byte of the second goes
// over it, so reading stops after 2 of the 102 chunks and the stream is cancelled.
TEST_F(LinuxUpdateSaveTest, excessStopsTheDownloadAtOnce) {
  auto log = std::make_shared<testing::StreamLog>();
  std::vector<std::string> chunks = {content, "x"};
  for (int i = 0; i < 100; ++i) chunks.push_back(std::string(1000, 'y'));
  EXPECT_EQ(
      errorOf([&] {
        (void)runUntilDone(service.save(package, choose(target + "/p"), openerOf(chunks, nullptr, log)));
      }),
      "Oversized Linux package");
  EXPECT_EQ(log->reads, 2);
  EXPECT_TRUE(log->cancelled);
  EXPECT_EQ(entriesIn(temp), 0);
}

// Cancelling isn't an error: the package was downloaded and matched, the dialog was shown once,
// and save returns false after removing its temporary files.
TEST_F(LinuxUpdateSaveTest, cancelledDialogReturnsFalseAndLeavesNothing) {
  int asked = 0;
  EXPECT_FALSE(runUntilDone(service.save(package, choose(std::nullopt, &asked), openerOf({content}))));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(entriesIn(temp), 0);
  EXPECT_EQ(entriesIn(target), 0);
}

// The stream breaks after four bytes. Its error reaches the caller, and the part already written
// is removed on the way out.
TEST_F(LinuxUpdateSaveTest, failedDownloadLeavesNothing) {
  EXPECT_THROW(runUntilDone(service.save(package, choose(target + "/p"),
                                         openerOf({content.substr(0, 4)}, nullptr, nullptr, true))),
               std::runtime_error);
  EXPECT_EQ(entriesIn(temp), 0);
  EXPECT_EQ(entriesIn(target), 0);
}

// A name that leads out of the folder, a size of 0 and a digest that is too short are each refused
// before the opener is called. The check is made on the package passed to save, even if it didn't
// come from an authenticated feed.
TEST_F(LinuxUpdateSaveTest, refusesAPackageThatIsNotOneOfTheThree) {
  std::vector<std::string> opened;
  for (const auto& bad : std::vector<LinuxUpdatePackage>{{"../../.bashrc", package.size, package.sha256},
                                                         {"Velmora-linux-amd64.deb", 0, package.sha256},
                                                         {"Velmora-linux-amd64.deb", package.size, "abc"}}) {
    EXPECT_EQ(errorOf([&] {
                (void)runUntilDone(service.save(bad, choose(target + "/p"), openerOf({content}, &opened)));
              }),
              "Invalid Linux package for this ring")
        << bad.name;
  }
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace velmora
