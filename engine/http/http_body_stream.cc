/*
 * Hands out an open response body as raw chunks or as text lines. Both public reads start a static
 * coroutine that holds a shared_ptr to the stream, so it outlives the read. The line reader pulls
 * its bytes through the chunk reader, which keeps the busy flag, byte count and progress calls in
 * one place.
 */
#include "engine/http/http_body_stream.h"

#include <stdexcept>
#include <utility>

#include "engine/http/http_error.h"
#include "engine/http/soup_exchange.h"

namespace velmora::engine::http {
namespace {

// Marks the stream busy for the length of one read, so that two readers cannot interleave.
class ReadingGuard {
 public:
  // When this throws, the destructor does not run, so a refused read leaves the flag of the
  // pending one set.
  explicit ReadingGuard(bool& flag) : flag_(flag) {
    if (flag_) throw std::logic_error("HttpBodyStream: another read is still pending");
    flag_ = true;
  }
  ~ReadingGuard() { flag_ = false; }
  ReadingGuard(const ReadingGuard&) = delete;
  ReadingGuard& operator=(const ReadingGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

HttpBodyStream::HttpBodyStream(std::shared_ptr<detail::SoupExchange> exchange, Timeout idleTimeout,
                               ProgressCallback progress)
    : exchange_(std::move(exchange)), idleTimeout_(idleTimeout), progress_(std::move(progress)) {
  total_ = exchange_->bodyLength();
}

HttpBodyStream::~HttpBodyStream() { close(); }

void HttpBodyStream::close() {
  if (closed_) return;
  // Set before abort(), so whatever runs from there finds the stream closed and a repeated close()
  // returns at once.
  closed_ = true;
  if (!exchange_->finished()) exchange_->abort(HttpErrorKind::cancelled, "The response stream was closed");
}

bool HttpBodyStream::finished() const { return closed_ || exchange_->finished(); }

Task<std::optional<std::string>> HttpBodyStream::nextChunk() {
  return withHttpErrorTypes(readChunk(shared_from_this()));
}

Task<std::optional<std::string>> HttpBodyStream::nextLine() {
  return withHttpErrorTypes(readLine(shared_from_this()));
}

Task<std::optional<std::string>> HttpBodyStream::readChunk(std::shared_ptr<HttpBodyStream> self) {
  ReadingGuard guard(self->reading_);
  if (self->closed_) co_return std::nullopt;
  CancelToken chain = co_await currentCancelToken();
  std::optional<std::string> chunk = co_await self->exchange_->read(chain, self->idleTimeout_);
  if (chunk) {
    // Counted before the callback: chunks of 100 and 50 bytes report 100, then 150.
    self->received_ += chunk->size();
    if (self->progress_) self->progress_(self->received_, self->total_);
  }
  co_return chunk;
}

Task<std::optional<std::string>> HttpBodyStream::readLine(std::shared_ptr<HttpBodyStream> self) {
  // After close() the body did not end: what is buffered may be half a line, and it is not given out.
  if (self->closed_ && !self->malformed_) co_return std::nullopt;
  // One chunk may complete several lines or none, so buffered lines go out before more is read.
  while (!self->lines_.hasLine() && !self->malformed_) {
    std::optional<std::string> chunk = co_await readChunk(self);
    try {
      if (chunk) {
        self->lines_.feed(*chunk);
      } else {
        self->lines_.finish();
        // finish() may leave no line; without the break the loop would read past the end.
        break;
      }
    } catch (const LineTooLongError& error) {
      // The lines before the bad one are still given out; the failure comes after them.
      self->malformed_ = true;
      self->failure_ = error.what();
      // This sets closed_ too; malformed_ is what lets later calls past the check at the top.
      self->close();
    } catch (const MalformedLineError&) {
      self->malformed_ = true;
      self->failure_ = "The response stream is not valid UTF-8 text lines";
      self->close();
    }
  }
  // Every later call fails the same way once the good lines are used up.
  if (!self->lines_.hasLine() && self->malformed_) {
    throw HttpError(HttpErrorKind::unknown, self->failure_, self->exchange_->request());
  }
  co_return self->lines_.next();
}

}  // namespace velmora::engine::http
