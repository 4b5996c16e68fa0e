#pragma once

// BodySource (internal to engine/http): what a request body is sent from, built once per send from the
// request's body: a row of pieces, each bytes in memory (shared with the request, never copied) or a span of
// a file read as it is sent. libsoup gets a fresh stream over the pieces for every attempt of the message
// (it drops the body when a redirect or a lost connection restarts the message), and the stream reads each
// piece asynchronously, files off the main loop.
//
// A multipart body is framed by libsoup (boundary, part headers, quoting of names); only the file parts'
// bytes are left out of that framing and streamed in their places.

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_request.h"

namespace velmora::engine::http::detail {

struct BodyPiece {
  std::shared_ptr<const std::string> bytes;  // a piece in memory, or
  std::string path;                          // a file, when `bytes` is empty
  std::uint64_t size = 0;
};

class BodySource {
 public:
  BodySource(std::string contentType, std::vector<BodyPiece> pieces);

  const std::string& contentType() const { return contentType_; }
  std::uint64_t length() const { return length_; }
  const std::vector<BodyPiece>& pieces() const { return *pieces_; }
  // A new stream over every piece, from the start; the caller owns the reference.
  GInputStream* openStream() const;

 private:
  std::string contentType_;
  std::shared_ptr<const std::vector<BodyPiece>> pieces_;
  std::uint64_t length_ = 0;
};

// The source of `request`'s body, or nullptr when it has none. Sizes of files are read asynchronously.
// Throws std::invalid_argument for multipart names with control characters, and HttpError (unknown) for a
// file that cannot be read.
Task<std::shared_ptr<const BodySource>> prepareBody(const HttpRequest& request, CancelToken chain);

}  // namespace velmora::engine::http::detail
