#pragma once

// The failures of the Linux updater. Each carries one of the updater's fixed English messages ("Invalid Linux
// update signature", ...), which the update check logs; none carries feed or package content.

#include <stdexcept>
#include <string>

namespace velmora {

class LinuxUpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The feed, or the payload inside it, is not JSON that the updater can read: a syntax error, invalid UTF-8,
// a number out of range ("1e400"), nesting deeper than a feed ever has, or a member of an unexpected type.
// Its message is always "Malformed Linux update JSON": the parser's own texts quote the feed, and none of it
// may reach a log line.
class LinuxUpdateFeedError : public LinuxUpdateError {
 public:
  LinuxUpdateFeedError() : LinuxUpdateError("Malformed Linux update JSON") {}
};

// The download host answered with a status other than 200 (redirects are not followed).
class LinuxUpdateHttpError : public LinuxUpdateError {
 public:
  explicit LinuxUpdateHttpError(int status)
      : LinuxUpdateError("Linux update returned HTTP " + std::to_string(status)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace velmora
