#pragma once

// DeepLinkSource: the links that the desktop hands to the running application. A link is the first argument
// of a command line that reaches the primary instance (its own at start, and every later launch's), or a URI
// of an open request. The first link ever received is the initial link; later ones are announced as they
// arrive. Text that does not read as an absolute URI (a scheme, then ":") is dropped.

#include <optional>
#include <string>
#include <string_view>

#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/platform/command_line_events.h"

namespace velmora {

class DeepLinkSource {
 public:
  // `events` may be null (no single-instance plugin): then there are no links.
  explicit DeepLinkSource(engine::platform::CommandLineEvents* events);
  DeepLinkSource(const DeepLinkSource&) = delete;
  DeepLinkSource& operator=(const DeepLinkSource&) = delete;

  const std::optional<std::string>& initialLink() const { return initial_; }
  // Every later link.
  engine::Broadcast<std::string>& links() { return links_; }

  // The link of a command line: its first argument when that reads as a URI.
  static std::optional<std::string> linkOf(const engine::platform::CommandLine& commandLine);
  static bool readsAsUri(std::string_view text);

 private:
  void receive(std::optional<std::string> link);

  std::optional<std::string> initial_;
  engine::Broadcast<std::string> links_;
  engine::Subscription commandLines_;
  engine::Subscription openedUris_;
};

}  // namespace velmora
