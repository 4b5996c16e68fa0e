#pragma once

// FormPostBody: an application/x-www-form-urlencoded request body for the HTTP client, whose bodies are JSON,
// multipart or files. The encoded form is kept in an anonymous, sealed memory file (memfd) that the client
// reads as a file body through /proc/self/fd, so the fields (an authorization code, a PKCE verifier, a client
// secret) never touch the disk and never sit in a request or an error that someone may log: those carry
// only the file's path. The body lives as long as this object; keep it until the request has ended.
//
//   FormPostBody form({{"grant_type", "authorization_code"}, {"code", code}});
//   co_await client.post(tokenUrl, form.body());

#include <string>

#include "engine/http/http_options.h"
#include "engine/http/http_request.h"

namespace velmora::oauth {

class FormPostBody {
 public:
  static constexpr const char* kContentType = "application/x-www-form-urlencoded";

  // Throws OAuthError when the memory file cannot be made.
  explicit FormPostBody(const engine::http::QueryParameters& fields);
  ~FormPostBody();
  FormPostBody(const FormPostBody&) = delete;
  FormPostBody& operator=(const FormPostBody&) = delete;

  engine::http::RequestBody body() const;

  // name=value pairs joined with "&", every name and value percent-encoded as a query component.
  static std::string encode(const engine::http::QueryParameters& fields);

 private:
  int fd_ = -1;
};

}  // namespace velmora::oauth
