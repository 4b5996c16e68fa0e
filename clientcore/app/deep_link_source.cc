#include "clientcore/app/deep_link_source.h"

#include <glib.h>

#include <utility>

namespace velmora {

DeepLinkSource::DeepLinkSource(engine::platform::CommandLineEvents* events) {
  if (!events) return;
  // The primary instance's own command line came before anyone listened: it is the initial link.
  const std::vector<engine::platform::CommandLine> received = events->receivedCommandLines();
  for (const engine::platform::CommandLine& line : received) {
    if (std::optional<std::string> link = linkOf(line)) {
      initial_ = std::move(link);
      break;
    }
  }
  commandLines_ = events->commandLines().listen(
      [this](const engine::platform::CommandLine& line) { receive(linkOf(line)); });
  openedUris_ = events->openedUris().listen([this](const std::vector<std::string>& uris) {
    for (const std::string& uri : uris) {
      if (readsAsUri(uri)) receive(uri);
    }
  });
}

bool DeepLinkSource::readsAsUri(std::string_view text) {
  if (text.empty() || text.size() > 8192 || text.find('\0') != std::string_view::npos) return false;
  const std::string copy(text);
  // A scheme of letters, digits, "+", "-" and "." starting with a letter, then ":"; GLib parses the rest.
  if (!g_uri_is_valid(copy.c_str(), G_URI_FLAGS_NONE, nullptr)) return false;
  return true;
}

std::optional<std::string> DeepLinkSource::linkOf(const engine::platform::CommandLine& commandLine) {
  if (commandLine.empty()) return std::nullopt;
  if (!readsAsUri(commandLine.front())) return std::nullopt;
  return commandLine.front();
}

void DeepLinkSource::receive(std::optional<std::string> link) {
  if (link) links_.emit(*link);
}

}  // namespace velmora
