/*
 * Exercises the client core's small helpers: environment values, Base64, SHA-256, UUIDs, the
 * device's country and its time zone. Most tests walk a table of inputs and expected literals, and
 * name the failing input in the message. Two tests write process-wide environment variables,
 * VELMORA_API_BASE_URL and LC_ALL, so the order of their steps matters, and so does what they
 * leave behind for later tests. The time zone test drives an asynchronous call to its end through
 * runUntilDone.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <set>

#include "clientcore/core/config/env.h"
#include "clientcore/core/config/env_settings.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/uuid.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

TEST(Env, compiledInDefaults) {
  EXPECT_EQ(Env::desktopDeepLinkScheme(), "velmora");
  EXPECT_EQ(Env::linuxDesktopFileId(), Env::appId() + ".desktop");
  // "/api/v1" has 7 characters, so this compares the tail and leaves the host free. An address
  // shorter than that would make the subtraction wrap and substr throw.
  EXPECT_EQ(Env::apiBaseUrl().substr(Env::apiBaseUrl().size() - 7), "/api/v1");
  EXPECT_EQ(Env::updateRing(), "prod");
  EXPECT_GT(Env::appBuild(), 0);
}

// Test builds read the environment's service address (scripts/test configures them so); an empty value is
// ignored.
TEST(Env, aTestBuildTakesTheServiceAddressFromTheEnvironment) {
  // GTEST_SKIP returns from the test, so a build without the switch never touches the variable.
  if (!settings::kApiBaseUrlFromEnvironment) GTEST_SKIP() << "built without VELMORA_API_BASE_URL_FROM_ENV";
  const std::string compiledIn = settings::kApiBaseUrl;
  g_setenv("VELMORA_API_BASE_URL", "http://127.0.0.1:4010/api/v1", TRUE);
  // The address changes between calls within one process, so apiBaseUrl has to look at the
  // variable anew; keeping the first answer would fail the checks below.
  EXPECT_EQ(Env::apiBaseUrl(), "http://127.0.0.1:4010/api/v1");
  // Set but empty and not set at all are different states to getenv, so both are checked to give
  // the compiled-in address.
  g_setenv("VELMORA_API_BASE_URL", "", TRUE);
  EXPECT_EQ(Env::apiBaseUrl(), compiledIn);
  g_unsetenv("VELMORA_API_BASE_URL");
  EXPECT_EQ(Env::apiBaseUrl(), compiledIn);
}

TEST(CanonicalBase64, roundTripsAndRefusesOtherSpellings) {
  // Lengths 0 to 69 cover the three remainders of a division by 3, and so endings with no, two and
  // one "=".
  for (std::size_t n = 0; n < 70; ++n) {
    std::vector<std::uint8_t> bytes(n);
    // The cast keeps the low eight bits: i = 7 gives 270, stored as 14. As 37 is odd, no value
    // repeats within a buffer this short.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    EXPECT_EQ(utils::decodeCanonicalBase64(utils::encodeBase64(bytes)), bytes) << n;
  }
  // "QR==" is the subtle one: its first eight bits are 'A', as in "QQ==", but the four left over
  // are 0001 instead of zero. A lenient decoder would read both as the same byte. The others have
  // missing or misplaced padding, white space, the URL alphabet, or a lone character that holds
  // just six bits.
  for (const char* bad : {"QQ", "QQ=", "QR==", "Q Q==", "QQ==\n", "QQ==QQ==", "Q-_=", "====", "A"}) {
    EXPECT_FALSE(utils::decodeCanonicalBase64(bad)) << bad;
  }
  EXPECT_EQ(utils::decodeCanonicalBase64("QQ=="), std::vector<std::uint8_t>{'A'});
}

TEST(Base64UrlNoPadding, usesTheUrlAlphabetAndDropsPadding) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  // One byte gives two characters, two give three, and three give four. For 0xfb 0xff the six-bit
  // groups are 62, 63 and 60 (the last filled up with two zero bits), which reads "-_8".
  for (const auto& c : std::vector<Case>{{{}, ""},
                                         {{'f'}, "Zg"},
                                         {{'f', 'o'}, "Zm8"},
                                         {{'f', 'o', 'o'}, "Zm9v"},
                                         {{'f', 'o', 'o', 'b'}, "Zm9vYg"},
                                         {{0xfb, 0xff}, "-_8"},
                                         {{0xfb, 0xef, 0xbe}, "----"},
                                         {{0xff, 0xff, 0xff}, "____"},
                                         {{0x00}, "AA"}}) {
    EXPECT_EQ(utils::encodeBase64UrlNoPadding(c.bytes), c.text);
  }
}

TEST(Sha256, knownDigestsInOneGoAndInChunks) {
  const utils::Sha256Digest digest = utils::sha256Digest("abc");
  std::string hex;
  // High half first: 0xba gives 'b' (11), then 'a' (10). The second digit is wrapped in a string
  // because adding two chars would add their codes.
  for (std::uint8_t byte : digest)
    hex += "0123456789abcdef"[byte >> 4] + std::string(1, "0123456789abcdef"[byte & 15]);
  EXPECT_EQ(hex, utils::sha256Hex("abc"));

  // The check above shows just that the two functions agree; these literals tie them to the real
  // algorithm, the empty message included.
  EXPECT_EQ(utils::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(utils::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  utils::Sha256 hash;
  hash.update("a");
  // An empty piece in the middle must leave the running hash as it was.
  hash.update("");
  hash.update("bc");
  EXPECT_EQ(hash.finishHex(), utils::sha256Hex("abc"));
}

TEST(Uuid, version4InCanonicalForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = utils::uuidV4();
    EXPECT_TRUE(utils::isCanonicalUuidV4(id)) << id;
    seen.insert(id);
  }
  // A repeated id would make the set smaller than the number of rounds.
  EXPECT_EQ(seen.size(), 200u);
  // After the empty text come a version digit of 3, a variant digit of 7 (it must be 8, 9, a or
  // b), upper case, no hyphens, and one digit too few.
  for (const char* bad : {"", "6f1c2d3e-4b5a-3c6d-8e7f-0a1b2c3d4e5f", "6f1c2d3e-4b5a-4c6d-7e7f-0a1b2c3d4e5f",
                          "6F1C2D3E-4B5A-4C6D-8E7F-0A1B2C3D4E5F", "6f1c2d3e4b5a4c6d8e7f0a1b2c3d4e5f",
                          "6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5"}) {
    EXPECT_FALSE(utils::isCanonicalUuidV4(bad)) << bad;
  }
}

TEST(Uuid, version5IsTheNameBasedOneOfRfc4122) {
  // The namespace is passed as text, and one row has it in upper case, which is accepted there
  // although the canonical checks refuse it. The "cn=" literal is split because a hex escape
  // swallows the hex digits after it: "\xaf" would take in the "c" of "code".
  struct Case {
    std::string_view space;
    std::string name;
    const char* uuid;
  };
  // Computed once with Python's uuid.uuid5.
  for (const Case& c : std::vector<Case>{
           {utils::kUuidNamespaceUrl, "velmora:did-restore:0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b:1",
            "2673b0f7-f567-53bd-acb4-7d2d7ee60c3f"},
           {utils::kUuidNamespaceUrl, "velmora:did-restore:0190a3c4-5b6d-7e8f-9a0b-1c2d3e4f5a6b:2",
            "e1f33f82-58dd-5251-8827-73ba2328f958"},
           {utils::kUuidNamespaceDns, "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
           {utils::kUuidNamespaceUrl, "", "1b4db7eb-4057-5ddf-91e0-36dec72071f5"},
           {utils::kUuidNamespaceOid, "1.3.6.1", "1447fa61-5277-5fef-a9b3-fbc6e44f4af3"},
           {utils::kUuidNamespaceX500,
            "cn=\xc3\x9cn\xc3\xaf"
            "code,o=Velmora",
            "b7d1fd07-023f-56ad-8e68-4587431bea49"},
           {utils::kUuidNamespaceUrl, "http://www.example.com/", "fcde3c85-2270-590f-9e7c-ee003d65e0e2"},
           {"0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B", "\xf0\x9f\x98\x80 emoji",
            "200e178a-edbe-5a21-bb4d-ea91297b1495"},
           {utils::kUuidNamespaceUrl, std::string(200, 'a'), "7f4631a0-b493-5760-92a5-27e642bfb142"},
       }) {
    const std::string id = utils::uuidV5(c.space, c.name);
    EXPECT_EQ(id, c.uuid) << c.name;
    EXPECT_TRUE(utils::isCanonicalUuidV5(id)) << id;
    EXPECT_FALSE(utils::isCanonicalUuidV4(id)) << id;
  }
  // A namespace that is no well-formed UUID throws instead of giving an id: too short, without
  // hyphens, a "g" among the digits, braces, or an underscore for a hyphen.
  for (const char* bad : {"", "6ba7b811-9dad-11d1-80b4-00c04fd430c", "6ba7b8119dad11d180b400c04fd430c8",
                          "6ba7b811-9dad-11d1-80b4-00c04fd430cg", "{6ba7b811-9dad-11d1-80b4-00c04fd430c8}",
                          "6ba7b811-9dad-11d1-80b4_00c04fd430c8"}) {
    EXPECT_THROW(utils::uuidV5(bad, "name"), ArgumentError) << bad;
  }
  EXPECT_FALSE(utils::isCanonicalUuidV5("2673B0F7-F567-53BD-ACB4-7D2D7EE60C3F"));
  // The fourth group starts with 7, binary 0111, while the variant needs the top bits 10.
  EXPECT_FALSE(utils::isCanonicalUuidV5("2673b0f7-f567-53bd-7cb4-7d2d7ee60c3f"));
}

TEST(PlatformUtils, countryOfTheLocale) {
  struct Case {
    const char* locale;
    const char* country;
  };
  // Encoding and modifier are dropped, a script such as Hans is skipped, and withdrawn codes
  // become their successors (BU gives MM). Without a two-letter region, as in "de" or "es_419",
  // the answer is US.
  for (const auto& c : std::vector<Case>{{"en_US", "US"},
                                         {"en_US.UTF-8", "US"},
                                         {"de_DE.UTF-8@euro", "DE"},
                                         {"de", "US"},
                                         {"C", "US"},
                                         {"POSIX", "US"},
                                         {"", "US"},
                                         {"de_DD", "DE"},
                                         {"my_BU", "MM"},
                                         {"fr_FX", "FR"},
                                         {"pt_TP", "TL"},
                                         {"ar_YD", "YE"},
                                         {"fr_ZR", "CD"},
                                         {"pt-br", "BR"},
                                         {"zh-Hans-CN", "CN"},
                                         {"es_419", "US"},
                                         {"en_1X", "US"}}) {
    EXPECT_EQ(PlatformUtils::countryOfLocaleName(c.locale), c.country) << c.locale;
  }
}

TEST(PlatformUtils, deviceCountryReadsTheEnvironmentInTheLibraryOrder) {
  // Copied into a string because the pointer from g_getenv may not survive the g_setenv below.
  const std::string saved = g_getenv("LC_ALL") ? g_getenv("LC_ALL") : "";
  // LC_ALL outranks the other locale variables, so the result does not depend on the machine's
  // LANG.
  g_setenv("LC_ALL", "sv_SE.UTF-8", TRUE);
  EXPECT_EQ(PlatformUtils::deviceCountry(), "SE");
  g_setenv("LC_ALL", "C", TRUE);
  EXPECT_EQ(PlatformUtils::deviceCountry(), "US");
  g_setenv("LC_ALL", saved.c_str(), TRUE);
}

// A zone service that gives a fixed name, or throws when told to fail.
class FixedZone : public engine::platform::LocalTimeZone {
 public:
  explicit FixedZone(std::string name, bool fail = false) : name_(std::move(name)), fail_(fail) {}
  std::string ianaName() const override {
    if (fail_) throw std::runtime_error("zone service crashed");
    return name_;
  }

 private:
  std::string name_;
  bool fail_;
};

TEST(PlatformUtils, localTimezoneIsNoneWhenTheServiceIsMissingOrFails) {
  FixedZone berlin("Europe/Berlin");
  FixedZone failing("", true);
  EXPECT_EQ(testing::runUntilDone(getLocalIANATimezone(&berlin)), "Europe/Berlin");
  // A null service and a throwing one both end as nullopt; the exception must not reach the
  // caller.
  EXPECT_EQ(testing::runUntilDone(getLocalIANATimezone(nullptr)), std::nullopt);
  EXPECT_EQ(testing::runUntilDone(getLocalIANATimezone(&failing)), std::nullopt);
}

}  // namespace
}  // namespace velmora
