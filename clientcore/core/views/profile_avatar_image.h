#pragma once

// Where the picture of a profile avatar comes from, read from the stored avatar value: "asset://<name>" is
// one of the application's own images, an https address is a picture on the web (at scale 1), and an empty
// value is no picture. Anything that could reach outside the app's images (a name with ".." or an absolute
// path) or that is not https is no picture either, with a log line.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::widgets {

struct AssetImage {
  std::string name;  // relative to the application's image folder
  friend bool operator==(const AssetImage&, const AssetImage&) = default;
};

struct NetworkImage {
  std::string url;
  double scale = 1;
  friend bool operator==(const NetworkImage&, const NetworkImage&) = default;
};

using ImageSource = std::variant<AssetImage, NetworkImage>;

std::optional<ImageSource> profileAvatarImageProvider(std::string_view value);

}  // namespace velmora::widgets
