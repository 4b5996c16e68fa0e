#pragma once

// SharedBytes: an immutable byte buffer shared by reference, for request bodies that may be large (a
// recording in a multipart upload). Copies of a request (into its response, its error, a retry) share the one
// buffer, and the buffer goes to libsoup as it is, so a body is held once however often its request is
// copied. Built from a std::string, which it takes over when the string is moved in.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::engine::http {

class SharedBytes {
 public:
  SharedBytes() = default;
  // Implicit, so that a body part is written as its bytes.
  SharedBytes(std::string bytes)  // NOLINT(google-explicit-constructor)
      : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  SharedBytes(const char* text) : SharedBytes(std::string(text)) {}  // NOLINT(google-explicit-constructor)

  std::string_view view() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  bool empty() const { return size() == 0; }
  // The buffer itself, for handing it on without a copy.
  const std::shared_ptr<const std::string>& buffer() const { return bytes_; }

  friend bool operator==(const SharedBytes& a, std::string_view b) { return a.view() == b; }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace velmora::engine::http
