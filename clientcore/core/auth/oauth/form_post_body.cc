/*
 * Builds a form-encoded request body in an anonymous memory file and hands it out as a path under
 * /proc/self/fd. The constructor encodes, writes, wipes its own text and seals the file, in that
 * order; body() then only names the descriptor, which the destructor closes.
 */
#include "clientcore/core/auth/oauth/form_post_body.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "clientcore/core/auth/oauth/oauth_error.h"
#include "engine/http/uri_encoding.h"

namespace velmora::oauth {
namespace {

bool writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A signal that arrives before any byte was taken is no failure, so the same range is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string FormPostBody::encode(const engine::http::QueryParameters& fields) {
  return engine::http::encodeQuery(fields);
}

FormPostBody::FormPostBody(const engine::http::QueryParameters& fields) {
  fd_ = ::memfd_create("velmora-form", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) throw OAuthError("Could not prepare the sign-in request");
  std::string text = encode(fields);
  const bool written = writeAll(fd_, text);
  // Wiped before the result is checked, so the failure path clears this buffer too.
  sodium_memzero(text.data(), text.size());
  // Sealed, so that the length the client reads first is the length it sends.
  if (!written || ::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    ::close(fd_);
    // A constructor that throws gets no destructor call, so the descriptor is closed here by hand.
    fd_ = -1;
    throw OAuthError("Could not prepare the sign-in request");
  }
}

FormPostBody::~FormPostBody() {
  if (fd_ >= 0) ::close(fd_);
}

engine::http::RequestBody FormPostBody::body() const {
  // Opening this path gives a new file description at offset 0, so it does not matter that
  // writeAll left fd_ at the end.
  return engine::http::FileBody{"/proc/self/fd/" + std::to_string(fd_), kContentType};
}

}  // namespace velmora::oauth
