// What reaches the server and what comes back: query encoding and order, headers, bodies of every method,
// multipart uploads, redirects, decompression, response types and progress.
#include "engine/http/http_client.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/http/uri_encoding.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::http {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using velmora::testing::runUntilDone;

// GoogleTest builds a fresh fixture for each test, so routes and recorded requests never leak from
// one test into the next, and requests().at(0) is the first request of the test that reads it.
class HttpClientTest : public ::testing::Test {
 protected:
  // Must stay declared above client: members are initialised in declaration order, and the
  // client's initialiser reads service.baseUrl().
  FakeService service;
  // The base URL ends in a path, so a test asks for "/search" while the route it registers is
  // "/api/v1/search".
  HttpClient client{{.baseUrl = service.baseUrl() + "/api/v1", .userAgent = "velmora-test/1"}};
};

TEST_F(HttpClientTest, sendsQueryParametersInOrderAndPercentEncoded) {
  service.onGet("/api/v1/search", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"ok", true}});
  });
  // The values hold the characters that would change the URL's structure if sent bare: "a&b=c"
  // would split into a further parameter, and "#w" would start a fragment. The name q comes first
  // and last, so merging duplicates would show in the comparison below.
  const QueryParameters query = {
      {"q", "a&b=c"},          {"path", "/x/../y?z#w"}, {"space", "two words+plus"},
      {"utf8", "Zürich 東京"}, {"empty", ""},           {"q", "second"}};
  HttpResponse response = runUntilDone(client.get("/search", {.query = query}));
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.json(), nlohmann::json({{"ok", true}}));
  // Fatal on failure, because the next line indexes the first request.
  ASSERT_EQ(service.requests().size(), 1u);
  const RecordedRequest& seen = service.requests()[0];
  EXPECT_EQ(seen.path, "/api/v1/search");
  EXPECT_EQ(seen.query, query);
  // Checked on the undecoded query, since a decoded one can't show how a space was written. With
  // both space and plus banned, "two words+plus" has to travel as two%20words%2Bplus. The
  // separators & and = are left out of the set because they legitimately stand between parameters.
  EXPECT_EQ(seen.rawQuery.find_first_of(" /?#+"), std::string::npos) << seen.rawQuery;
}

TEST_F(HttpClientTest, headerNamesAreCaseInsensitiveBothWays) {
  service.onGet("/api/v1/h", [](const RecordedRequest&, FakeReply& reply) {
    reply.header("X-Token-Version", "7").json(nlohmann::json::object());
  });
  // A client of its own, because the fixture's client has no default headers to override.
  HttpClient withDefaults({.baseUrl = service.baseUrl() + "/api/v1", .headers = {{"x-app-locale", "de"}}});
  HttpOptions options;
  options.headers.set("X-App-Locale", "pt-BR");  // replaces the default of the same name in other case
  options.headers.set("authorization", "Bearer abc");
  runUntilDone(withDefaults.get("/h", options));
  const RecordedRequest& seen = service.requests().at(0);
  // getAll rather than get: if the option were added beside the default instead of replacing it,
  // the list would hold both "de" and "pt-BR", which a single lookup could hide.
  EXPECT_EQ(seen.headers.getAll("X-APP-LOCALE"), std::vector<std::string>{"pt-BR"});
  EXPECT_EQ(seen.headers.get("Authorization"), "Bearer abc");
  // The same lookup rule in the other direction: the server answers with X-Token-Version and the
  // client's response headers are asked in lower case.
  HttpResponse response = runUntilDone(withDefaults.get("/h"));
  EXPECT_EQ(response.headers.get("x-token-version"), "7");
}

TEST_F(HttpClientTest, sendsTheUserAgentOfTheClient) {
  service.onGet("/api/v1/ua", [](const RecordedRequest&, FakeReply& reply) { reply.status(204); });
  HttpResponse response = runUntilDone(client.get("/ua"));
  EXPECT_EQ(response.statusCode, 204);
  EXPECT_EQ(response.data.index(), 0u);  // no body
  EXPECT_EQ(service.requests().at(0).headers.get("User-Agent"), "velmora-test/1");
}

TEST_F(HttpClientTest, everyMethodCarriesItsJsonBody) {
  struct Case {
    std::string method;
    // The four senders share one signature, so a member pointer lets one loop cover them. A call
    // through a pointer can't use default arguments, which is why the options are passed as an
    // explicit {} below.
    Task<HttpResponse> (HttpClient::*send)(std::string, RequestBody, HttpOptions);
  };
  const Case cases[] = {{"POST", &HttpClient::post},
                        {"PUT", &HttpClient::put},
                        {"PATCH", &HttpClient::patch},
                        {"DELETE", &HttpClient::del}};
  for (const Case& c : cases) {
    // The handler echoes the parsed body and the captured path parameter, so the expectations
    // compare what the server understood and not merely what the client meant to send.
    service.on(c.method, "/api/v1/items/:id", [](const RecordedRequest& request, FakeReply& reply) {
      reply.json({{"id", request.params.at("id")}, {"echo", request.json()}});
    });
    const nlohmann::json body = {{"name", "ünïcode \"quoted\""}, {"ids", {1, 2, 3}}};
    // The space in "it 1" has to be encoded by the caller before it is joined to the path; the
    // route then hands it back decoded as id.
    HttpResponse response = runUntilDone((client.*c.send)("/items/" + encodePathSegment("it 1"), body, {}));
    EXPECT_EQ(response.json()["echo"], body) << c.method;
    EXPECT_EQ(response.json()["id"], "it 1") << c.method;
    // Requests pile up over the loop, so the one just sent is the last.
    const RecordedRequest& seen = service.requests().back();
    EXPECT_EQ(seen.method, c.method);
    // No header was passed in the options, so the content type must come from the client on seeing
    // a JSON body.
    EXPECT_EQ(seen.headers.get("Content-Type"), "application/json") << c.method;
  }
}

TEST_F(HttpClientTest, anEncodedPathSegmentArrivesDecodedExactlyOnce) {
  service.onGet("/api/v1/items/:id", [](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"id", request.params.at("id")}});
  });
  // Text that still looks encoded after one decoding tells one decoding from two.
  const std::string id = "100%25 of %41";
  // Each percent sign is itself encoded, so the segment travels as 100%2525%20of%20%2541. One
  // decoding gives the id back; a second would turn it into "100% of A".
  HttpResponse response = runUntilDone(client.get("/items/" + encodePathSegment(id)));
  EXPECT_EQ(response.json()["id"], id);
}

TEST_F(HttpClientTest, multipartUploadArrivesIntact) {
  service.onPost("/api/v1/upload", [](const RecordedRequest&, FakeReply& reply) { reply.status(201); });
  // The explicit length of 20 is needed because the literal holds zero bytes, at which the plain
  // constructor would stop after "RIFF". The CR LF and two dashes in the middle look like the
  // start of a multipart boundary line, which the parser must not take for one.
  std::string binary("RIFF\0\0\0\0WAVE\r\n--\xff\xfe\x00\x01", 20);
  // Adds each possible byte value once, making 276 bytes in all, so any text conversion or
  // trimming on the way would show.
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  MultipartBody form;
  form.fields = {{"title", "Grüße, \"hello\""}, {"empty", ""}};
  // The second file leaves its content type empty; the last expectation of this test pins the type
  // that is sent in its place.
  form.files = {{"file", "Ansage für Müller – 1.wav", "audio/wav", binary}, {"notes", "n.txt", "", "x"}};
  HttpResponse response = runUntilDone(client.post("/upload", form));
  EXPECT_EQ(response.statusCode, 201);
  const RecordedRequest& seen = service.requests().at(0);
  // Two fields followed by two files. The indexes below rely on that order: fields first, then
  // files, each in the order given.
  ASSERT_EQ(seen.parts.size(), 4u);
  EXPECT_EQ(seen.parts[0].name, "title");
  EXPECT_EQ(seen.parts[0].bytes, "Grüße, \"hello\"");
  // A missing filename is what tells a plain field from a file, so it has to be absent and not
  // merely empty.
  EXPECT_FALSE(seen.parts[0].filename);
  EXPECT_EQ(seen.parts[1].bytes, "");
  EXPECT_EQ(seen.parts[2].name, "file");
  EXPECT_EQ(seen.parts[2].filename, "Ansage für Müller – 1.wav");
  EXPECT_EQ(seen.parts[2].contentType, "audio/wav");
  EXPECT_EQ(seen.parts[2].bytes, binary);
  EXPECT_EQ(seen.parts[3].contentType, "application/octet-stream");
}

TEST_F(HttpClientTest, refusesControlCharactersInMultipartNames) {
  MultipartBody form;
  // Sent as it stands, the line break would end the part's header line, and the rest of the name
  // would be read as a header of its own.
  form.files = {{"file", "evil\r\nContent-Type: text/html", "audio/wav", "x"}};
  // The refusal is a std::invalid_argument and not an HttpError: it concerns the caller's input,
  // and the empty request list below shows that it comes before anything is sent. The whole
  // expression sits inside the macro, so it makes no difference whether post() throws or the task
  // does.
  EXPECT_THROW(runUntilDone(client.post("/upload", form)), std::invalid_argument);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(HttpClientTest, withoutFollowingRedirectsTheRedirectIsTheAnswer) {
  service.onGet("/api/v1/old",
                [](const RecordedRequest&, FakeReply& reply) { reply.redirect(302, "/api/v1/new"); });
  service.onGet("/api/v1/new", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"moved", true}});
  });

  HttpResponse followed = runUntilDone(client.get("/old"));
  EXPECT_EQ(followed.statusCode, 200);
  EXPECT_EQ(followed.json()["moved"], true);
  // The response reports the address that finally answered, not the one that was asked for.
  EXPECT_EQ(followed.url, service.baseUrl() + "/api/v1/new");

  // Drops the two requests of the followed redirect, so that the count at the end covers the
  // second call alone.
  service.clearRequests();
  // With redirects off, the 302 itself has to pass the status rule to come back as a response,
  // hence a rule that accepts whatever is below 400.
  HttpOptions options{.validateStatus = [](int status) { return status < 400; }, .followRedirects = false};
  HttpResponse notFollowed = runUntilDone(client.get("/old", options));
  EXPECT_EQ(notFollowed.statusCode, 302);
  // Compares the end only, which holds for a relative and for an absolute Location. A missing
  // header becomes an empty string and fails the expectation.
  EXPECT_TRUE(notFollowed.headers.get("Location").value_or("").ends_with("/api/v1/new"));
  EXPECT_EQ(service.requests().size(), 1u);
}

// A redirect to plain http is followed only within the origin it came from: one to another host or port is
// refused before anything reaches it, and one within the origin keeps the credentials.
TEST_F(HttpClientTest, aRedirectToPlainHttpElsewhereIsRefusedAndOneNearbyKeepsTheCredentials) {
  FakeService otherPort;
  FakeService otherHost("127.0.0.2");
  for (FakeService* elsewhere : {&otherPort, &otherHost}) {
    // The landing pages answer normally, so a redirect that was followed would succeed and reach
    // ADD_FAILURE below, instead of failing for some unrelated reason.
    elsewhere->onGet("/landing", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"here", true}});
    });
  }
  service.onGet("/api/v1/port", [&](const RecordedRequest&, FakeReply& reply) {
    reply.redirect(302, otherPort.baseUrl() + "/landing");
  });
  service.onGet("/api/v1/host", [&](const RecordedRequest&, FakeReply& reply) {
    // A 307 here and a 302 above, so the refusal is shown for both status codes as well as for
    // both kinds of foreign origin.
    reply.redirect(307, otherHost.baseUrl() + "/landing");
  });
  service.onGet("/api/v1/near",
                [](const RecordedRequest&, FakeReply& reply) { reply.redirect(302, "/api/v1/landing"); });
  service.onGet("/api/v1/landing", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  HttpOptions options;
  options.headers.set("Authorization", "Bearer secret-token");
  options.headers.set("X-App-Locale", "de");

  for (const char* path : {"/port", "/host"}) {
    SCOPED_TRACE(path);
    try {
      runUntilDone(client.get(path, options));
      // Reached only when the call returned normally. ADD_FAILURE records the failure without
      // leaving the test, so the other path is still tried.
      ADD_FAILURE() << "the redirect was followed";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
      EXPECT_EQ(error.message(), "The response redirected to plain http outside its origin; not followed");
    }
  }
  EXPECT_TRUE(otherPort.requests().empty());
  EXPECT_TRUE(otherHost.requests().empty());

  // The relative Location stays within the origin, so this redirect is followed; the last recorded
  // request is therefore the landing one, and its headers are those sent after the redirect.
  runUntilDone(client.get("/near", options));
  EXPECT_EQ(service.requests().back().path, "/api/v1/landing");
  EXPECT_EQ(service.requests().back().headers.get("Authorization"), "Bearer secret-token");
  EXPECT_EQ(service.requests().back().headers.get("X-App-Locale"), "de");
}

// Compresses the text in a single convert call. G_CONVERTER_INPUT_AT_END tells the converter that
// no more input follows, so it also writes the gzip trailer.
std::string gzip(const std::string& text) {
  GConverter* compressor = G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  // Room beyond the input's size is needed because gzip adds a header and a trailer, and a short
  // text may not shrink at all. The string is cut to the bytes really written at the end.
  std::string out(text.size() + 128, '\0');
  gsize read = 0;
  gsize written = 0;
  g_converter_convert(compressor, text.data(), text.size(), out.data(), out.size(), G_CONVERTER_INPUT_AT_END,
                      &read, &written, nullptr);
  g_object_unref(compressor);
  out.resize(written);
  return out;
}

TEST_F(HttpClientTest, decompressionCanBeTurnedOffPerRequest) {
  const std::string text = "a body that the server sent compressed";
  const std::string compressed = gzip(text);
  // The handler sends gzip whether or not the request offered to accept it, so the difference
  // between the two answers below comes from the client alone.
  service.onGet("/api/v1/z", [compressed](const RecordedRequest&, FakeReply& reply) {
    reply.body(compressed, "text/plain").header("Content-Encoding", "gzip");
  });
  HttpResponse decoded = runUntilDone(client.get("/z", {.responseType = ResponseType::text}));
  EXPECT_EQ(decoded.text(), text);
  EXPECT_TRUE(service.requests().at(0).headers.contains("Accept-Encoding"));

  HttpResponse raw =
      runUntilDone(client.get("/z", {.responseType = ResponseType::bytes, .decompress = false}));
  // The bytes arrive still compressed, and text() returns them unchanged even though the data is
  // held as bytes.
  EXPECT_EQ(raw.text(), compressed);
  EXPECT_FALSE(service.requests().at(1).headers.contains("Accept-Encoding"));
}

TEST_F(HttpClientTest, responseTypesDecodeTheBody) {
  // Valid JSON under a text/plain label: with the default response type the body decides, not the
  // declared type, so /doc still parses and /plain falls back to text.
  service.onGet("/api/v1/doc",
                [](const RecordedRequest&, FakeReply& reply) { reply.body("[1,2]", "text/plain"); });
  service.onGet("/api/v1/plain",
                [](const RecordedRequest&, FakeReply& reply) { reply.body("not json {", "text/plain"); });
  EXPECT_EQ(runUntilDone(client.get("/doc")).json(), nlohmann::json::array({1, 2}));
  HttpResponse plain = runUntilDone(client.get("/plain"));
  EXPECT_FALSE(plain.isJson());
  EXPECT_EQ(plain.text(), "not json {");
  HttpResponse text = runUntilDone(client.get("/doc", {.responseType = ResponseType::text}));
  EXPECT_EQ(std::get<std::string>(text.data), "[1,2]");
  HttpResponse bytes = runUntilDone(client.get("/doc", {.responseType = ResponseType::bytes}));
  // The raw form of "[1,2]" is five bytes, so no parsing took place.
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes.data).size(), 5u);
}

TEST_F(HttpClientTest, reportsDownloadProgressUpToTheTotal) {
  const std::string big(200 * 1024, 'x');
  service.onGet("/api/v1/big",
                [big](const RecordedRequest&, FakeReply& reply) { reply.body(big, "text/plain"); });
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> seen;
  HttpOptions options{.responseType = ResponseType::text,
                      .onReceiveProgress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                        seen.emplace_back(received, total);
                      }};
  HttpResponse response = runUntilDone(client.get("/big", options));
  EXPECT_EQ(response.text().size(), big.size());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().first, big.size());
  EXPECT_EQ(seen.back().second, big.size());
  // Pairs compare by their first member first, so this says that the received count never goes
  // down. Equal neighbours are allowed.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace velmora::engine::http

namespace velmora::engine::http {
namespace {

// Wraps inner in depth pairs of brackets: nested(3, "1") is "[[[1]]]". With inner left empty, the
// innermost pair is an empty array, which still counts as a level.
std::string nested(int depth, std::string_view inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(DecodeJsonOrText, jsonNestedPastTheLimitStaysText) {
  struct Case {
    const char* name;
    std::string body;
    bool json;
  };
  // The first two rows sit on either side of the boundary: exactly kMaxJsonDepth levels still
  // parse, one more does not. The row with brackets inside a string is only one array deep, so
  // counting bracket characters without regard to quotes would wrongly refuse it.
  const std::vector<Case> cases = {
      {"at the limit", nested(kMaxJsonDepth, "1"), true},
      {"one past the limit", nested(kMaxJsonDepth + 1), false},
      {"objects past the limit",
       [] {
         std::string text;
         // The <= makes this one object more than the limit.
         for (int i = 0; i <= kMaxJsonDepth; ++i) text += "{\"a\":";
         text += "1";
         for (int i = 0; i <= kMaxJsonDepth; ++i) text += "}";
         return text;
       }(),
       false},
      {"a peer's 200000 levels", nested(200000), false},
      {"deep brackets inside a string are text", "[\"" + nested(1000) + "\"]", true},
      {"deep and broken", std::string(200000, '['), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse response;
    response.data = decodeJsonOrText(c.body);
    EXPECT_EQ(response.isJson(), c.json);
    // Walking the decoded body (here: serialising it) stays bounded either way.
    if (c.json) {
      // text() of a decoded body is a fresh serialisation, so values are compared and not bytes. A
      // body left as text has to match byte for byte, as the other branch demands.
      EXPECT_EQ(nlohmann::json::parse(response.text()), nlohmann::json::parse(c.body));
    } else {
      EXPECT_EQ(response.text(), c.body);
    }
  }
}

// An answer of megabytes is parsed away from the main loop and arrives as whole as a small one, in the order
// the requests were answered.
TEST_F(HttpClientTest, aLargeJsonAnswerArrivesParsed) {
  nlohmann::json rows = nlohmann::json::array();
  // A row takes at least 61 bytes plus a comma, so 20000 of them come to roughly 1.24 million
  // bytes, above the 1048576 asserted below.
  for (int i = 0; i < 20000; ++i) rows.push_back({{"id", i}, {"summary", std::string(40, 'x')}});
  const std::string large = nlohmann::json{{"items", rows}}.dump();
  // Guards the premise: with smaller rows the test would pass without having dealt with a large
  // answer.
  ASSERT_GT(large.size(), 1u << 20);
  service.onGet("/api/v1/large",
                [large](const RecordedRequest&, FakeReply& reply) { reply.body(large, "application/json"); });
  // The same body on a refused status, since an error's response has to be decoded just as fully
  // as a successful one.
  service.onGet("/api/v1/largefail", [large](const RecordedRequest&, FakeReply& reply) {
    reply.status(500).body(large, "application/json");
  });
  HttpResponse response = runUntilDone(client.get("/large"));
  ASSERT_TRUE(response.isJson());
  EXPECT_EQ(response.json().at("items").size(), 20000u);
  // The last row is checked as well as the count, to show that the end of the body came through
  // intact.
  EXPECT_EQ(response.json().at("items").back().at("id"), 19999);
  try {
    runUntilDone(client.get("/largefail"));
    ADD_FAILURE() << "a 500 must fail";
  } catch (const HttpError& error) {
    ASSERT_TRUE(error.response()->isJson());
    EXPECT_EQ(error.response()->json().at("items").size(), 20000u);
  }
}

TEST_F(HttpClientTest, aDeeplyNestedAnswerArrivesAsTextAndErrorsToo) {
  // 200000 opening and as many closing brackets: well-formed JSON, sent with a JSON content type,
  // and still kept as text because of its depth.
  const std::string deep = nested(200000);
  service.onGet("/api/v1/deep",
                [deep](const RecordedRequest&, FakeReply& reply) { reply.body(deep, "application/json"); });
  service.onGet("/api/v1/deepfail", [deep](const RecordedRequest&, FakeReply& reply) {
    reply.status(500).body(deep, "application/json");
  });
  HttpResponse response = runUntilDone(client.get("/deep"));
  EXPECT_FALSE(response.isJson());
  EXPECT_EQ(response.text().size(), deep.size());
  try {
    runUntilDone(client.get("/deepfail"));
    ADD_FAILURE() << "a 500 must fail";
  } catch (const HttpError& error) {
    // The depth of the body doesn't change the kind of failure: it is still the status that is
    // reported, with the text attached.
    EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
    EXPECT_FALSE(error.response()->isJson());
    EXPECT_EQ(error.response()->text().size(), deep.size());
  }
}

}  // namespace
}  // namespace velmora::engine::http

namespace velmora::engine::http {
namespace {

TEST_F(HttpClientTest, anAbsoluteUrlOfAnyCaseReplacesTheBaseUrl) {
  FakeService cdn;
  cdn.onGet("/x.png", [](const RecordedRequest&, FakeReply& reply) { reply.body("png", "image/png"); });
  std::string upper = cdn.baseUrl();
  // Overwrites the four letters of "http" and leaves the rest of the address alone; the loop below
  // adds a mixed-case form built the same way.
  upper.replace(0, 4, "HTTP");
  for (const std::string& url : {upper + "/x.png", "Http" + cdn.baseUrl().substr(4) + "/x.png"}) {
    HttpResponse response = runUntilDone(client.get(url, {.responseType = ResponseType::text}));
    EXPECT_EQ(response.text(), "png") << url;
  }
  EXPECT_EQ(cdn.requests().size(), 2u);
  // If the scheme were matched by exact case, the URL would be taken for a path and joined to the
  // base URL, so the fixture's service is checked for stray requests.
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace velmora::engine::http
