#pragma once

// DownloadFile (internal to engine/http): a response body on its way to a file. The bytes go to a temporary
// file beside the target, written asynchronously, and only a complete body replaces the target (a rename on
// the same file system), so a failed or cancelled download never leaves a truncated file under the target's
// name. The owner (the coroutine that reads the body) holds it for the length of the download; destroyed
// before commit() finished, it removes the temporary file.
//
// Failures are HttpError (unknown) with the request they belong to; the message names no path.

#include <gio/gio.h>

#include <memory>
#include <string>

#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_request.h"

namespace velmora::engine::http::detail {

class DownloadFile {
 public:
  DownloadFile(const HttpRequest& request, const std::string& target);
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  Task<void> open(CancelToken chain);
  Task<void> write(std::string bytes, CancelToken chain);
  // Closes the temporary file and moves it over the target.
  Task<void> commit(CancelToken chain);

 private:
  [[noreturn]] void fail(GError* error) const;

  const HttpRequest& request_;
  GFile* target_;
  GFile* temporary_;
  GFileOutputStream* out_ = nullptr;
  bool committed_ = false;
};

}  // namespace velmora::engine::http::detail
