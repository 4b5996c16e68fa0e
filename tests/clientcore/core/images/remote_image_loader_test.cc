// The picture loader against the fake service (a real local server): a PNG fetched, decoded off the loop and
// scaled, then served from the cache without a second request; the failures that fall back to the drawn
// avatar (missing, not a picture, too big in bytes or pixels, refused addresses, redirects that leave the
// rules); the cache's byte bound.

#include "clientcore/core/images/remote_image_loader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/images/remote_image_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/state/provider_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_pictures.h"

namespace velmora::images {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runUntilDone;
using Kind = RemoteImageError::Kind;

class RemoteImageLoaderTest : public ::testing::Test {
 protected:
  RemoteImageLoaderTest() {
    service.onGet("/pictures/wide.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(400, 200), "image/png");
    });
    service.onGet("/pictures/small.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(8, 8), "image/png");
    });
    // The server's word does not count: a PNG sent as text still decodes, a page sent as a PNG does not.
    service.onGet("/pictures/mislabelled.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(8, 8), "text/plain");
    });
    service.onGet("/pictures/page.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body("<html><body>Not found</body></html>", "image/png");
    });
    service.onGet("/pictures/svg", [](const RecordedRequest&, FakeReply& reply) {
      reply.body("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>", "image/svg+xml");
    });
    service.onGet("/pictures/cut.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(64, 64).substr(0, 20), "image/png");
    });
    service.onGet("/pictures/huge", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(std::string(300 * 1024, 'x'), "image/png");
    });
    service.onGet("/pictures/missing.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"error", "not found"}}, 404);
    });
    service.onGet("/pictures/moved", [](const RecordedRequest&, FakeReply& reply) {
      reply.redirect(302, "/pictures/small.png");
    });
    service.onGet("/pictures/away", [](const RecordedRequest&, FakeReply& reply) {
      reply.redirect(302, "http://pictures.example.com/small.png");
    });
    service.onGet("/pictures/loop",
                  [](const RecordedRequest&, FakeReply& reply) { reply.redirect(302, "/pictures/loop"); });
  }

  RemoteImageOptions options() const {
    RemoteImageOptions o;
    o.plainHttpOrigin = service.baseUrl();
    o.maxBodyBytes = 256 * 1024;
    o.maxSide = 100;
    return o;
  }

  std::string at(const std::string& path) const { return service.baseUrl() + path; }

  static Kind failure(RemoteImageLoader& loader, const std::string& url) {
    try {
      runUntilDone(loader.load(url));
    } catch (const RemoteImageError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "no failure for " << url;
    return Kind::failed;
  }

  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const RecordedRequest& request : service.requests()) count += request.path == path;
    return count;
  }

  FakeService service;
};

TEST_F(RemoteImageLoaderTest, FetchesDecodesAndScalesThenServesFromTheCache) {
  RemoteImageLoader loader(options());
  const std::string url = at("/pictures/wide.png");
  EXPECT_EQ(loader.cached(url), nullptr);

  ImagePixels picture = runUntilDone(loader.load(url));
  ASSERT_NE(picture, nullptr);
  // Scaled to the largest side asked for, keeping its shape.
  EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 100);
  EXPECT_EQ(gdk_pixbuf_get_height(picture.get()), 50);
  EXPECT_EQ(loader.cached(url), picture);
  EXPECT_EQ(loader.cachedBytes(), gdk_pixbuf_get_byte_length(picture.get()));

  ImagePixels again = runUntilDone(loader.load(url));
  EXPECT_EQ(again, picture);
  EXPECT_EQ(requestsTo("/pictures/wide.png"), 1u);
  // No account credentials go with a picture.
  EXPECT_FALSE(service.requests().at(0).headers.get("Authorization").has_value());
}

TEST_F(RemoteImageLoaderTest, LoadsOfOneAddressOnTheWayShareOneRequest) {
  RemoteImageLoader loader(options());
  const std::string url = at("/pictures/small.png");
  ImagePixels first, second;
  bool firstDone = false, secondDone = false;
  auto keep = [](engine::Task<ImagePixels> task, ImagePixels& into, bool& done) -> engine::Task<void> {
    into = co_await std::move(task);
    done = true;
  };
  // The first caller goes before the picture is there; the fetch goes on for the second.
  auto gone = std::make_unique<engine::AliveToken>();
  engine::spawn(keep(loader.load(url), first, firstDone), *gone, "first");
  engine::spawn(keep(loader.load(url), second, secondDone), "second");
  gone.reset();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return secondDone; }));
  EXPECT_FALSE(firstDone);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(requestsTo("/pictures/small.png"), 1u);
  EXPECT_EQ(loader.cached(url), second);
}

TEST_F(RemoteImageLoaderTest, ThePictureDecidesItsFormatNotTheServer) {
  RemoteImageLoader loader(options());
  ImagePixels picture = runUntilDone(loader.load(at("/pictures/mislabelled.png")));
  EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 8);
}

TEST_F(RemoteImageLoaderTest, FailuresAreTheirOwnKindAndAreNotFetchedAgain) {
  struct Case {
    const char* path;
    Kind kind;
  };
  const Case cases[] = {
      {"/pictures/missing.png", Kind::failed},    // 404
      {"/pictures/page.png", Kind::undecodable},  // not a picture
      {"/pictures/svg", Kind::undecodable},       // a format that is not decoded from outside
      {"/pictures/cut.png", Kind::undecodable},   // cut before its pixels
      {"/pictures/huge", Kind::tooLarge},         // past the byte cap
      {"/pictures/away", Kind::refused},          // redirected off the allowed origins
      {"/pictures/loop", Kind::failed},           // redirects without end
  };
  RemoteImageLoader loader(options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string url = at(c.path);
    EXPECT_EQ(failure(loader, url), c.kind);
    EXPECT_TRUE(loader.failedBefore(url));
    const std::size_t before = service.requests().size();
    EXPECT_EQ(failure(loader, url), Kind::failed);
    EXPECT_EQ(service.requests().size(), before);
  }
  EXPECT_EQ(loader.cachedCount(), 0u);
}

TEST_F(RemoteImageLoaderTest, ARedirectOnTheAllowedOriginIsFollowed) {
  RemoteImageLoader loader(options());
  ImagePixels picture = runUntilDone(loader.load(at("/pictures/moved")));
  EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 8);
  EXPECT_EQ(loader.cached(at("/pictures/moved")), picture);
}

TEST_F(RemoteImageLoaderTest, TooManyPixelsAreRefusedAsTheyDecode) {
  RemoteImageOptions o = options();
  o.maxSourcePixels = 8 * 8 - 1;
  RemoteImageLoader loader(o);
  EXPECT_EQ(failure(loader, at("/pictures/small.png")), Kind::tooLarge);
}

TEST_F(RemoteImageLoaderTest, AddressesOutsideTheRulesAreRefusedBeforeAnyRequest) {
  RemoteImageLoader loader(options());
  const std::string port = service.baseUrl().substr(service.baseUrl().rfind(':'));
  const std::string refused[] = {
      "",
      "http://pictures.example.com/a.png",                // plain http elsewhere
      "http://127.0.0.2" + port + "/pictures/small.png",  // another loopback host
      "http://127.0.0.1:1/pictures/small.png",            // another port of this machine
      "https://user:secret@pictures.example.com/a.png",   // credentials in the address
      "file:///etc/passwd",
      "asset://images/logo.png",  // no such picture of the application
      "asset://../../etc/passwd",
      "ftp://pictures.example.com/a.png",
      "/pictures/small.png",  // no host
      "https://" + std::string(5000, 'a') + ".example.com/a.png",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(loader.refusal(url).has_value());
    EXPECT_EQ(failure(loader, url), Kind::refused);
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_FALSE(loader.refusal("https://pictures.example.com/a.png").has_value());
  EXPECT_FALSE(loader.refusal("HTTPS://pictures.example.com/a.png").has_value());

  // Without a plain-http origin the fake service's own address is refused too, and one that is not on this
  // machine is never taken as such.
  RemoteImageLoader strict{RemoteImageOptions{}};
  EXPECT_TRUE(strict.refusal(at("/pictures/small.png")).has_value());
  RemoteImageOptions remote;
  remote.plainHttpOrigin = "http://pictures.example.com";
  RemoteImageLoader ignored(remote);
  EXPECT_TRUE(ignored.refusal("http://pictures.example.com/a.png").has_value());
}

TEST_F(RemoteImageLoaderTest, TheCacheKeepsTheMostRecentlyUsedWithinItsBytes) {
  RemoteImageOptions o = options();
  // An 8 by 8 RGB picture is 8 rows of 24 bytes: room for two of them.
  o.cacheBytes = 2 * 8 * 24 + 10;
  service.onGet("/pictures/:name", [](const RecordedRequest&, FakeReply& reply) {
    reply.body(testing::pngPicture(8, 8), "image/png");
  });
  RemoteImageLoader loader(o);
  const std::string a = at("/pictures/a"), b = at("/pictures/b"), c = at("/pictures/c");
  runUntilDone(loader.load(a));
  runUntilDone(loader.load(b));
  ASSERT_NE(loader.cached(a), nullptr);  // a is now the most recent
  runUntilDone(loader.load(c));
  EXPECT_NE(loader.cached(a), nullptr);
  EXPECT_EQ(loader.cached(b), nullptr);
  EXPECT_NE(loader.cached(c), nullptr);
  EXPECT_EQ(loader.cachedCount(), 2u);
  EXPECT_LE(loader.cachedBytes(), o.cacheBytes);
}

TEST_F(RemoteImageLoaderTest, ALoadEndsWellAfterItsLoaderWent) {
  auto loader = std::make_unique<RemoteImageLoader>(options());
  engine::Task<ImagePixels> loading = loader->load(at("/pictures/small.png"));
  loader.reset();
  ImagePixels picture = runUntilDone(std::move(loading));
  EXPECT_EQ(gdk_pixbuf_get_width(picture.get()), 8);
}

}  // namespace
}  // namespace velmora::images

namespace velmora {
namespace {

TEST(RemoteImageLoaderProvider, ANewSignedInStretchStartsWithAnEmptyLoader) {
  testing::FakeService service;
  engine::ProviderContainer container({engine::overrideWithValue(
      apiClientSettingsProvider,
      std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"}))});
  const std::shared_ptr<images::RemoteImageLoader> first = container.read(remoteImageLoaderProvider);
  // The REST client's own loopback origin is the one plain-http origin.
  EXPECT_FALSE(first->refusal(service.baseUrl() + "/pictures/a.png").has_value());
  EXPECT_TRUE(first->refusal("http://127.0.0.1:1/pictures/a.png").has_value());
  EXPECT_EQ(container.read(remoteImageLoaderProvider), first);
  UserScopedResets resets;
  registerRemoteImageResets(resets);
  resetUserScopedProviders(container, resets);
  EXPECT_NE(container.read(remoteImageLoaderProvider), first);
}

}  // namespace
}  // namespace velmora
