#pragma once

// A stream of byte chunks as the updater reads a feed or a package: next() gives the following chunk, or
// nullopt at the end; cancel() aborts the transfer (later reads give nullopt). The updater cancels a stream
// it stops reading early (oversized or failed), and drops it when done.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.h"

namespace velmora {

class UpdateByteStream {
 public:
  virtual ~UpdateByteStream() = default;
  virtual engine::Task<std::optional<std::string>> next() = 0;
  virtual void cancel() = 0;
};

// Opens one address of the updater (in the app: LinuxUpdateService::request over an HTTP client).
using UpdateOpener = std::function<engine::Task<std::unique_ptr<UpdateByteStream>>(std::string uri)>;

}  // namespace velmora
