#include "clientcore/core/api/api_client.h"

#include <gtest/gtest.h>

#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

class ApiClientCoreTest : public ApiClientTest {};

TEST_F(ApiClientCoreTest, ASignedInRequestCarriesTheCommonHeaders) {
  signIn("access-1");
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"name", "Ada"}});
  });
  const engine::http::HttpResponse response = runUntilDone(api->get("/me/profile"));
  EXPECT_EQ(response.json().at("name"), "Ada");
  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest& request = service.requests().front();
  EXPECT_EQ(request.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(request.headers.get("X-Client-Platform"), "linux");
  EXPECT_TRUE(request.headers.get("Accept-Language").has_value());
  EXPECT_EQ(request.headers.get("Accept-Language"), request.headers.get("X-App-Locale"));
}

}  // namespace
}  // namespace velmora::testing
