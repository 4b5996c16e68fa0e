// The updater over HTTP against the local FakeService: the feed and a package fetched through the one request
// function, redirects not followed, statuses other than 200 refused.
#include "clientcore/core/updates/linux_update_request.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include "engine/http/http_body_stream.h"
#include "tests/clientcore/core/updates/update_feed_signer.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

std::string pathOf(const std::string& uri) { return uri.substr(uri.find('/', 8)); }

// The service takes its keys and the client its address from members above them, so the order of
// declaration matters.
class LinuxUpdateOverHttp : public ::testing::Test {
 protected:
  testing::KeyPair first, second;
  LinuxUpdateService service{testing::testSettings(first, second)};
  testing::FakeService fake;
  // The client talks to the fake; the addresses the updater checks stay those of the download host.
  engine::http::HttpClient client{{.baseUrl = fake.baseUrl(), .followRedirects = false, .decompress = false}};
};

TEST_F(LinuxUpdateOverHttp, checkFetchesAndVerifiesTheFeed) {
  const std::string feed = testing::signedFeed(second, testing::validPayload("1.0.6", 180).dump());
  fake.onGet(pathOf(service.feed()),
             [&](const auto&, testing::FakeReply& reply) { reply.body(feed, "application/json"); });
  const auto release = runUntilDone(service.check(linuxUpdateOpener(service, client)));
  ASSERT_TRUE(release);
  EXPECT_EQ(release->build, 180);
  ASSERT_EQ(fake.requests().size(), 1u);
  // The request asks for unencoded bytes, and the client doesn't decompress, so what is checked is
  // what the server sent.
  EXPECT_EQ(fake.requests()[0].headers.get("accept-encoding"), "identity");
}

// Each status must end in LinuxUpdateHttpError with the number in its text, such as "Linux update
// returned HTTP 302". An exception of another type isn't caught here and fails the test.
TEST_F(LinuxUpdateOverHttp, redirectsAreNotFollowedAndOtherStatusesFail) {
  for (const int status : {302, 404, 500}) {
    fake.clearRequests();
    fake.onGet(pathOf(service.feed()), [&](const auto&, testing::FakeReply& reply) {
      if (status == 302) {
        reply.redirect(302, "/elsewhere");
      } else {
        reply.status(status);
      }
    });
    // The redirect's target would answer with a body, so a client that followed it would get
    // further and show up as a second request.
    fake.onGet("/elsewhere", [](const auto&, testing::FakeReply& reply) { reply.body("{}"); });
    try {
      (void)runUntilDone(service.check(linuxUpdateOpener(service, client)));
      ADD_FAILURE() << status << " was accepted";
    } catch (const LinuxUpdateHttpError& error) {
      EXPECT_EQ(std::string(error.what()), "Linux update returned HTTP " + std::to_string(status));
    }
    EXPECT_EQ(fake.requests().size(), 1u) << "the redirect was followed";
  }
}

// The address is checked before the client is used. A query added to the good feed address is
// refused just like a foreign path on the same host.
TEST_F(LinuxUpdateOverHttp, refusedAddressesMakeNoConnection) {
  EXPECT_THROW((void)runUntilDone(requestLinuxUpdate(service, client, service.feed() + "?v=2")),
               LinuxUpdateError);
  EXPECT_THROW(
      (void)runUntilDone(requestLinuxUpdate(service, client, "https://downloads.example.test/etc/passwd")),
      LinuxUpdateError);
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(LinuxUpdateOverHttp, packageIsSavedOnlyWhenItMatches) {
  const std::string content(200000, 'p');
  const LinuxUpdatePackage package{"Velmora-linux.tar.gz", static_cast<std::int64_t>(content.size()),
                                   utils::sha256Hex(content)};
  // The handler holds a reference to this string, so the change of one byte further down alters
  // what the second download gets.
  std::string served = content;
  fake.onGet(pathOf(service.packageUrl(package)),
             [&](const auto&, testing::FakeReply& reply) { reply.body(served, "application/octet-stream"); });
  const std::string target = testing::makeTempDir("save") + "/Velmora.tar.gz";
  // A coroutine that refers to target by reference; both live until runUntilDone has returned.
  auto choose = [&](std::string) -> engine::Task<std::optional<std::string>> { co_return target; };

  EXPECT_TRUE(runUntilDone(service.save(package, choose, linuxUpdateOpener(service, client))));
  EXPECT_TRUE(g_file_test(target.c_str(), G_FILE_TEST_IS_REGULAR));
  // Removed so that the last check speaks about the second download and not about the file left by
  // the first.
  g_unlink(target.c_str());

  // The size stays right, so the digest has to catch the difference.
  served[100] = 'X';
  try {
    (void)runUntilDone(service.save(package, choose, linuxUpdateOpener(service, client)));
    ADD_FAILURE() << "a tampered package was saved";
  } catch (const LinuxUpdateError& error) {
    EXPECT_EQ(std::string(error.what()), "Linux package failed integrity verification");
  }
  EXPECT_FALSE(g_file_test(target.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
}  // namespace velmora
