// Request and response bodies on their way: uploads from shared buffers and from files (alone or as
// multipart parts), upload progress, bodies that survive a redirect, the request a response keeps, and
// downloads into files that appear only when complete.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/http/function_interceptor.h"
#include "engine/http/http_client.h"
#include "tests/engine/http/raw_http_server.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::http {
namespace {

using velmora::testing::FakeReply;
using velmora::testing::FakeService;
using velmora::testing::RecordedRequest;
using velmora::testing::runMainLoopUntil;
using velmora::testing::runUntilDone;

// Fills the string with a fixed pattern, so a test can rebuild what it expects. 7919 is 239 modulo
// 256, an odd step, so 256 bytes in a row hold each byte value once, NUL included. The added i /
// 256 shifts each further block by one: byte 0 is 0, byte 1 is 239, byte 256 is 1. Blocks that
// arrive swapped or doubled therefore differ, until the pattern repeats after 64 KiB.
std::string binaryOfSize(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 256) & 0xff);
  return bytes;
}

// Replaces whatever the path held. The stream closes when the function returns, so the bytes are
// out of its buffer before a request opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns nullopt for a file that is missing or unreadable, which tests can tell apart from a file
// that is there but empty.
std::optional<std::string> readFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr)) return std::nullopt;
  // The size is passed along because the contents may hold NUL bytes, at which a plain C string
  // would end.
  std::string bytes(contents, size);
  g_free(contents);
  return bytes;
}

// Lists the bare names in an existing folder, without "." and "..", which GLib leaves out. GLib
// gives no order for them, so they are sorted to compare equal to a fixed list.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  g_dir_close(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// std::monostate is the alternative of the body variant that stands for no body, as opposed to a
// body of zero bytes.
bool holdsNoBody(const HttpRequest& request) { return std::holds_alternative<std::monostate>(request.body); }

// Gives each test a service, a client and an empty folder of its own, so neither recorded requests
// nor files carry over from one test to the next.
class HttpBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The answers are the same for every upload. Tests look at what the service recorded, not at
    // what the handler did. A test may register its own handler for one of these paths, as the one
    // with the 401 does for PUT.
    service.onPost("/upload", [](const RecordedRequest&, FakeReply& reply) { reply.json({{"ok", true}}); });
    service.onPut("/upload", [](const RecordedRequest&, FakeReply& reply) { reply.json({{"ok", true}}); });
  }

  // Must be declared before the client, whose initialiser asks it for the base URL. The reverse
  // order of destruction also ends the client while the service still exists.
  FakeService service;
  HttpClient client{{.baseUrl = service.baseUrl()}};
  std::string folder = velmora::testing::makeTempDir("bodies");
};

TEST_F(HttpBodiesTest, everyKindOfBodyArrivesWholeAndTheResponseKeepsNoneOfIt) {
  // 3 MiB and 17 bytes, 3145745 in all: the odd tail means that reading in blocks of a round size
  // ends with a short block, which must not be lost or padded.
  const std::string recording = binaryOfSize(3 * 1024 * 1024 + 17);
  const std::string recordingPath = folder + "/rec.wav";
  writeFile(recordingPath, recording);
  const std::string inMemory = binaryOfSize(70 * 1024);

  // One kind of body and what the service should record for it. An empty partBytes marks a single
  // body, compared as a whole; otherwise the parts are compared one by one. The content type is a
  // prefix because a multipart type goes on with its boundary.
  struct Case {
    const char* name;
    RequestBody body;
    std::string contentType;             // as the server sees it (a prefix)
    std::string rawBody;                 // for single bodies
    std::vector<std::string> partBytes;  // for multipart bodies
  };
  MultipartBody mixed;
  // The length 12 is given because the literal has a NUL after "Ansage": 6 letters, the NUL, a
  // space and 4 letters. Without it the string would end after 6 bytes and the test would not show
  // that a field may hold a NUL.
  mixed.fields = {{"title", std::string("Ansage\0 zwei", 12)}};
  // Three sources of a part: a path with no bytes, bytes with no path and no type, and bytes that
  // are empty. The empty one must still arrive as a part of its own.
  mixed.files = {{"file", "rec.wav", "audio/wav", {}, recordingPath},
                 {"notes", "n.bin", "", inMemory},
                 {"empty", "e.txt", "text/plain", ""}};
  // In the form case a space has to arrive as %20 and not as a plus sign, and "/", "&" and "="
  // inside a value must be escaped, or the value would split into further fields. The envelope
  // case again gives its length, 11, to keep the NUL and the 0xff byte in the middle.
  const std::vector<Case> cases = {
      {"JSON", nlohmann::json{{"a", 1}}, "application/json", R"({"a":1})", {}},
      {"JSON whose members keep their order",
       nlohmann::ordered_json{{"z", 1}, {"a", {2}}, {"m", {{"y", 1}, {"b", 2}}}},
       "application/json",
       R"({"z":1,"a":[2],"m":{"y":1,"b":2}})",
       {}},
      {"a file", FileBody{recordingPath, "audio/wav"}, "audio/wav", recording, {}},
      {"a file of no type", FileBody{recordingPath}, "application/octet-stream", recording, {}},
      {"an empty file", FileBody{folder + "/empty"}, "application/octet-stream", "", {}},
      {"a form, in its order, every name and value encoded",
       FormBody{{{"grant_type", "authorization_code"},
                 {"code", "4/a b&c=d"},
                 {"redirect_uri", "http://127.0.0.1:5/"}}},
       "application/x-www-form-urlencoded",
       "grant_type=authorization_code&code=4%2Fa%20b%26c%3Dd&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2F",
       {}},
      {"bytes under their own type, exactly as given",
       BytesBody{std::string("{\"a\":1}\n\0\xff\n", 11), "application/x-sentry-envelope"},
       "application/x-sentry-envelope",
       std::string("{\"a\":1}\n\0\xff\n", 11),
       {}},
      {"bytes of no type", BytesBody{"raw"}, "application/octet-stream", "raw", {}},
      {"multipart of memory, file and field parts",
       mixed,
       "multipart/form-data",
       {},
       {std::string("Ansage\0 zwei", 12), recording, inMemory, ""}},
  };
  // The table above has already named this file, which works because a FileBody carries a path. It
  // has to exist by the time the loop sends it.
  writeFile(folder + "/empty", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes at(0) below the request of this case and not that of an earlier one.
    service.clearRequests();
    HttpResponse response = runUntilDone(client.post("/upload", c.body));
    EXPECT_EQ(response.json()["ok"], true);
    // Otherwise a caller that holds on to a response would also hold on to the upload, here up to
    // several megabytes.
    EXPECT_TRUE(holdsNoBody(response.request));
    const RecordedRequest& seen = service.requests().at(0);
    EXPECT_TRUE(seen.headers.get("Content-Type").value_or("").starts_with(c.contentType));
    // The boundary of a multipart body is not known in advance, so its raw bytes cannot be
    // compared with a fixed text.
    if (c.partBytes.empty()) {
      EXPECT_EQ(seen.body, c.rawBody);
    } else {
      // Stops the test on a wrong count, as the loop and the checks after it index into the parts.
      ASSERT_EQ(seen.parts.size(), c.partBytes.size());
      for (std::size_t i = 0; i < c.partBytes.size(); ++i)
        EXPECT_EQ(seen.parts[i].bytes, c.partBytes[i]) << i;
      // Fields are sent ahead of files: part 0 is the title, part 1 the recording, part 2 the
      // notes and part 3 the empty file.
      EXPECT_EQ(seen.parts[1].filename, "rec.wav");
      EXPECT_EQ(seen.parts[1].contentType, "audio/wav");
      // The notes were given an empty type, and this is the one that takes its place.
      EXPECT_EQ(seen.parts[2].contentType, "application/octet-stream");
    }
  }
}

// A body that cannot be read must fail before anything reaches the service, since a request under
// way could no longer be taken back.
TEST_F(HttpBodiesTest, aFileThatCannotBeReadSendsNothing) {
  MultipartBody form;
  form.files = {{"file", "gone.wav", "audio/wav", {}, folder + "/gone.wav"}};
  // A missing file, a form with a missing file in it, and a path that exists but is a folder. The
  // last one shows that finding the path is not enough.
  const std::vector<RequestBody> bodies = {FileBody{folder + "/gone.wav"}, form, FileBody{folder}};
  for (const RequestBody& body : bodies) {
    try {
      runUntilDone(client.post("/upload", body));
      // Reached only when no exception was thrown.
      ADD_FAILURE() << "sent a body that does not exist";
    } catch (const HttpError& error) {
      // The failure is local, so it must not pass for a connection error, and its message stays
      // the same for all three bodies and names no path.
      EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
      EXPECT_EQ(error.message(), "The request body file cannot be read");
    }
  }
  // Checked after the loop, so it covers all three attempts together.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(HttpBodiesTest, uploadProgressCountsTheBodyUpToItsLength) {
  const std::string path = folder + "/big.bin";
  writeFile(path, binaryOfSize(2 * 1024 * 1024));
  MultipartBody form;
  form.fields = {{"kind", "recording"}};
  form.files = {{"file", "big.bin", "", {}, path}};
  const std::vector<std::pair<const char*, RequestBody>> bodies = {
      {"file", FileBody{path}},
      {"multipart", form},
      {"json", nlohmann::json{{"text", std::string(100000, 'j')}}}};
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    // Keeps each report as a pair of bytes sent and total, in the order they came.
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> seen;
    HttpOptions options;
    options.onSendProgress = [&](std::uint64_t sent, std::optional<std::uint64_t> total) {
      seen.emplace_back(sent, total);
    };
    service.clearRequests();
    runUntilDone(client.post("/upload", body, std::move(options)));
    ASSERT_FALSE(seen.empty());
    // The length is that of the body as the service received it. For the multipart case it
    // includes boundaries and part headers, so progress that counted only the 2 MiB of the file
    // would fall short.
    const std::uint64_t length = service.requests().at(0).body.size();
    EXPECT_EQ(seen.back().first, length);
    EXPECT_EQ(seen.back().second, length);
    // Pairs compare by bytes sent first, then by total. Equal neighbours are allowed, but the
    // count may never go back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  }
}

TEST_F(HttpBodiesTest, aRestartedMessageSendsItsBodyAgain) {
  // libsoup sends an idempotent request again on a new connection when a kept-alive one turns out closed, and
  // drops the request's body stream when it does; the second attempt must still carry the whole body.
  const std::string path = folder + "/rec.bin";
  const std::string bytes = binaryOfSize(100 * 1024);
  writeFile(path, bytes);
  MultipartBody form;
  form.fields = {{"kind", "recording"}};
  form.files = {{"file", "a.bin", "", bytes}};
  struct Case {
    const char* name;
    RequestBody body;
  };
  const std::vector<Case> cases = {
      {"file", FileBody{path}}, {"multipart", form}, {"json", nlohmann::json{{"k", "v"}}}};
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, so the connection indexes below start from 0 each time.
    testing::RawHttpServer raw;
    // The answers are used up in order, one per request: the first PUT is answered and its
    // connection kept, the second meets a close without an answer, and its repetition gets the
    // last one. PUT matters here, as libsoup does not repeat a POST by itself.
    raw.answerNext("/put", ok, false);
    raw.answerNext("/put", "", false, true);  // the kept-alive connection closes on the next request
    raw.answerNext("/put", ok, false);
    HttpClient reusing({.baseUrl = raw.baseUrl()});
    // Only opens the connection that the next PUT will reuse. Without it there would be no
    // kept-alive connection to find closed.
    runUntilDone(reusing.put("/put", c.body));
    std::uint64_t lastSent = 0;
    HttpOptions options;
    options.onSendProgress = [&](std::uint64_t sent, auto) { lastSent = sent; };
    runUntilDone(reusing.put("/put", c.body, std::move(options)));
    const auto connections = raw.connectionsFor("/put");
    // The first connection saw the opening PUT and the one that went unanswered, the second saw
    // only the repetition. Any other split would mean the restart did not happen and the checks
    // below prove nothing.
    ASSERT_EQ(connections.size(), 2u);
    ASSERT_EQ(connections[0]->requests().size(), 2u);
    ASSERT_EQ(connections[1]->requests().size(), 1u);
    const std::string& first = connections[0]->requests()[0];
    const std::string& again = connections[1]->requests()[0];
    // The first empty line ends the head, and adding 4 steps over its "\r\n\r\n". A later one
    // inside the body does no harm, as find stops at the first.
    const std::string firstBody = first.substr(first.find("\r\n\r\n") + 4);
    const std::string againBody = again.substr(again.find("\r\n\r\n") + 4);
    EXPECT_FALSE(firstBody.empty());
    if (std::holds_alternative<FileBody>(c.body)) {
      // Compared with the bytes written to disk, so a file stream that went on from where the
      // first attempt stopped would show.
      EXPECT_EQ(againBody, bytes);
    } else if (std::holds_alternative<nlohmann::json>(c.body)) {
      EXPECT_EQ(againBody, firstBody);
    } else {
      EXPECT_EQ(againBody.size(), firstBody.size());  // the same parts, under a boundary of its own
    }
    EXPECT_EQ(lastSent, againBody.size());  // counted from the start for the attempt that was answered
  }
}

TEST_F(HttpBodiesTest, aRedirectToAGetDropsTheBody) {
  const std::string path = folder + "/rec.bin";
  writeFile(path, binaryOfSize(10 * 1024));
  // A 303 tells the client to fetch the new address with GET, whatever the method was, so there is
  // no place left for the file.
  service.onPost("/moved", [](const RecordedRequest&, FakeReply& reply) { reply.redirect(303, "/landing"); });
  service.onGet("/landing", [](const RecordedRequest&, FakeReply& reply) { reply.json({{"landed", true}}); });
  HttpResponse landed = runUntilDone(client.post("/moved", RequestBody(FileBody{path})));
  EXPECT_EQ(landed.json()["landed"], true);
  // The last record is the landing request; the POST that was redirected comes before it.
  EXPECT_EQ(service.requests().back().method, "GET");
  EXPECT_EQ(service.requests().back().body, "");
}

TEST_F(HttpBodiesTest, anErrorKeepsTheBodyForARetryThatSendsItAgain) {
  int calls = 0;
  // Takes the place of the fixture's PUT handler and refuses the first call only, so success needs
  // exactly one retry.
  service.onPut("/upload", [&](const RecordedRequest&, FakeReply& reply) {
    if (++calls == 1) {
      reply.json({{"code", "expired"}}, 401);
    } else {
      reply.json({{"ok", true}});
    }
  });
  const std::string bytes = binaryOfSize(512 * 1024);
  client.addInterceptor(
      std::make_shared<FunctionInterceptor>(nullptr, nullptr, [](HttpError error) -> Task<ErrorStep> {
        // Passes on anything but a 401, and also a 401 for a request that was already retried.
        // Without the mark, a service that keeps answering 401 would be asked again without end.
        if (error.statusCode() != 401 || error.request().hasExtra("retried"))
          co_return ErrorStep::next(std::move(error));
        // Takes the request out of the error, body included. This works only because an error,
        // unlike a response, still holds the body.
        HttpRequest again = std::move(error.request());
        again.extras["retried"] = true;
        co_return ErrorStep::retry(std::move(again));
      }));
  MultipartBody form;
  form.files = {{"file", "a.bin", "", bytes}};
  HttpResponse response = runUntilDone(client.put("/upload", form));
  EXPECT_EQ(response.json()["ok"], true);
  // The response belongs to the retried request, and it too must have let go of the body.
  EXPECT_TRUE(holdsNoBody(response.request));
  ASSERT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(service.requests()[0].parts.at(0).bytes, bytes);
  EXPECT_EQ(service.requests()[1].parts.at(0).bytes, bytes);
}

// Copying a request must copy a reference to the part's bytes and not the bytes, or each copy made
// on the way would cost the size of the upload.
TEST_F(HttpBodiesTest, aSharedPartIsHeldOnceHoweverOftenItsRequestIsCopied) {
  MultipartBody form;
  form.files = {{"file", "a.bin", "", binaryOfSize(1024)}};
  const SharedBytes& original = form.files[0].bytes;
  // The address serves as the identity of the buffer. It stays valid because the form holds the
  // buffer to the end of the test.
  const std::string* buffer = original.buffer().get();
  HttpRequest request = client.buildRequest("POST", "/upload", {}, form);
  HttpRequest copy = request;
  // Equal contents would also be true of a real copy; only the same address shows that the buffer
  // is shared.
  EXPECT_EQ(std::get<MultipartBody>(copy.body).files[0].bytes.buffer().get(), buffer);
  EXPECT_EQ(std::get<MultipartBody>(copy.body).files[0].bytes, original.view());
}

// Adds a download target inside the fixture's folder. As that folder starts empty, a test can list
// it to find any temporary file left behind.
class HttpDownloadTest : public HttpBodiesTest {
 protected:
  std::string target() const { return folder + "/download.bin"; }
  HttpOptions toFile() const {
    HttpOptions options;
    options.downloadPath = target();
    return options;
  }
};

TEST_F(HttpDownloadTest, aCompleteBodyReplacesTheTargetAndLeavesNothingElse) {
  const std::string body = binaryOfSize(5 * 1024 * 1024 + 3);
  service.onGet("/file", [&](const RecordedRequest&, FakeReply& reply) { reply.body(body, "audio/wav"); });
  // An older file in place shows that the target is replaced as a whole and not appended to or
  // refused.
  writeFile(target(), "an older download");
  std::uint64_t received = 0;
  HttpOptions options = toFile();
  options.onReceiveProgress = [&](std::uint64_t bytes, auto) { received = bytes; };
  HttpResponse response = runUntilDone(client.get("/file", std::move(options)));
  EXPECT_EQ(response.statusCode, 200);
  // The body went to the file, so the response must not hold a second copy in memory.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(response.data));
  EXPECT_EQ(readFile(target()), body);
  EXPECT_EQ(received, body.size());
  // The only name left is the target's, so the temporary file is gone as well.
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"download.bin"});
}

TEST_F(HttpDownloadTest, aFailedDownloadLeavesTheTargetAsItWas) {
  testing::RawHttpServer raw;
  // Announces 100000 bytes but sends 5000 and closes.
  raw.answer("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(5000, 'c'));
  // A chunk size that is no number passes for the last chunk with libsoup, on a connection kept open.
  raw.answer("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n\r\n",
             false);
  // With neither a length nor chunks, the end of the connection is the only end of the body, and a
  // broken connection looks the same. In memory such a body is accepted; a download refuses it.
  raw.answer("/unannounced", "HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'u'));
  // Both chunks are whole, but the zero-size chunk that ends the body never comes.
  raw.answer("/between", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n5\r\nworld\r\n");
  raw.answer("/past64", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\nabc");
  raw.answer("/unfinished", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n");
  const std::string big(300 * 1024, 'b');
  service.onGet("/big", [&](const RecordedRequest&, FakeReply& reply) { reply.body(big); });
  service.onGet("/missing", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "none"}}, 404);
  });
  HttpClient rawClient({.baseUrl = raw.baseUrl()});
  struct Case {
    const char* name;
    // The client to use, since the broken framings come from the raw server and the last two cases
    // from the ordinary service.
    HttpClient* via;
    const char* path;
    std::optional<std::uint64_t> cap;
    HttpErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"body cut short", &rawClient, "/cut", {}, HttpErrorKind::connectionError},
      {"a chunked body, broken where libsoup cannot tell",
       &rawClient,
       "/chunked",
       {},
       HttpErrorKind::connectionError},
      {"a body without a length", &rawClient, "/unannounced", {}, HttpErrorKind::connectionError},
      {"a chunked body closed between chunks", &rawClient, "/between", {}, HttpErrorKind::connectionError},
      {"a chunk size past 64 bits", &rawClient, "/past64", {}, HttpErrorKind::connectionError},
      {"a chunked body closed before its final empty line",
       &rawClient,
       "/unfinished",
       {},
       HttpErrorKind::connectionError},
      {"past the size cap", &client, "/big", 100 * 1024, HttpErrorKind::responseTooLarge},
      {"a refused status", &client, "/missing", {}, HttpErrorKind::badResponse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so a case that damaged the target cannot affect the next.
    writeFile(target(), "kept");
    HttpOptions options = toFile();
    options.maxResponseBytes = c.cap;
    try {
      runUntilDone(c.via->get(c.path, std::move(options)));
      ADD_FAILURE() << "the download succeeded";
    } catch (const HttpError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.message();
      // The body of a refused status is read into the error's response and not into the file, so
      // the caller can still learn the reason.
      if (c.kind == HttpErrorKind::badResponse) {
        EXPECT_EQ(error.response()->json()["code"], "none");
      }
    }
    // Waits because the temporary file may be removed only after the error has reached the caller.
    // One file left means the target alone.
    EXPECT_TRUE(runMainLoopUntil([&] { return filesIn(folder).size() == 1; }));
    EXPECT_EQ(readFile(target()), "kept");
  }
}

TEST_F(HttpDownloadTest, anOwnerGoneMidDownloadRemovesTheTemporaryFile) {
  std::shared_ptr<velmora::testing::FakeStream> stream;
  service.onGet("/slow",
                [&](const RecordedRequest&, FakeReply& reply) { stream = reply.stream("audio/wav"); });
  std::uint64_t received = 0;
  HttpOptions options = toFile();
  options.onReceiveProgress = [&](std::uint64_t bytes, auto) { received = bytes; };
  // Held by pointer so that the test can end the owner in the middle of the download.
  auto owner = std::make_unique<AliveToken>();
  bool resumed = false;
  // The lambda captures nothing and takes what it needs as parameters, which live in the
  // coroutine. Captures would be gone with the lambda itself, right after this statement.
  spawn(
      [](Task<HttpResponse> download, bool& resumed) -> Task<void> {
        (void)co_await std::move(download);
        resumed = true;
      }(client.get("/slow", std::move(options)), resumed),
      *owner, "download");
  ASSERT_TRUE(runMainLoopUntil([&] { return stream != nullptr; }));
  stream->push(std::string(64 * 1024, 'a'));
  // Makes sure that some of the body was taken in before the owner goes; otherwise there might be
  // no temporary file to clean up.
  ASSERT_TRUE(runMainLoopUntil([&] { return received > 0; }));
  EXPECT_EQ(filesIn(folder).size(), 1u);  // the temporary file, under another name
  EXPECT_FALSE(readFile(target()));
  owner.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return filesIn(folder).empty(); }));
  // The service sees its stream closed, so the transfer itself has ended and not only the waiting
  // for it.
  EXPECT_TRUE(runMainLoopUntil([&] { return !stream->open(); }));
  // The coroutine must never run on past its co_await, as it might use things that belonged to the
  // owner.
  EXPECT_FALSE(resumed);
}

}  // namespace
}  // namespace velmora::engine::http
