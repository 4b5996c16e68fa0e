#pragma once

// HttpBodyStream: the open body of a response requested with ResponseType::stream, read chunk by chunk or
// line by line (for server-sent events and other long answers). It belongs to whoever holds the response;
// dropping it (or close()) aborts the response and closes its connection. One read at a time.
//
//   HttpResponse response = co_await client.get("/events", {.responseType = ResponseType::stream});
//   while (std::optional<std::string> line = co_await response.stream->nextLine()) handle(*line);
//
// A read fails with HttpError: receiveTimeout when the request's idle timeout passed without a byte,
// cancelled when the request's token or the reading chain's token is cancelled, unknown when a line is not
// valid UTF-8 ("... not valid UTF-8 text lines") or longer than the line limit ("The streamed line is longer
// than N bytes"; LineSplitter::kDefaultMaxLineLength). After a failure the stream is finished.

#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.h"
#include "engine/http/http_options.h"
#include "engine/http/line_splitter.h"

namespace velmora::engine::http {

namespace detail {
class SoupExchange;
}

class HttpBodyStream : public std::enable_shared_from_this<HttpBodyStream> {
 public:
  HttpBodyStream(std::shared_ptr<detail::SoupExchange> exchange, Timeout idleTimeout,
                 ProgressCallback progress);
  ~HttpBodyStream();
  HttpBodyStream(const HttpBodyStream&) = delete;
  HttpBodyStream& operator=(const HttpBodyStream&) = delete;

  // The next bytes as they arrived; nullopt at the end of the body.
  Task<std::optional<std::string>> nextChunk();
  // The next line without its terminator (LF, CR LF or CR); nullopt at the end of the body. A last line
  // without a terminator is still given out.
  Task<std::optional<std::string>> nextLine();

  // Aborts the response; later reads return nullopt.
  void close();
  bool finished() const;

 private:
  static Task<std::optional<std::string>> readChunk(std::shared_ptr<HttpBodyStream> self);
  static Task<std::optional<std::string>> readLine(std::shared_ptr<HttpBodyStream> self);

  std::shared_ptr<detail::SoupExchange> exchange_;
  Timeout idleTimeout_;
  ProgressCallback progress_;
  std::optional<std::uint64_t> total_;
  std::uint64_t received_ = 0;
  LineSplitter lines_;
  bool reading_ = false;
  bool closed_ = false;
  bool malformed_ = false;
  std::string failure_;  // why the lines stopped: our own text, never the peer's bytes
};

}  // namespace velmora::engine::http
