#pragma once

// ProfileAvatar: the account's round avatar, as the profile page and the profile editor show it. In a circle
// of the avatar fill it shows the account's picture over its letter (or the person glyph when there is no
// letter): the letter stays until the picture arrives, or for good when there is none or it fails. While a
// new picture is being sent, a progress ring stands in its place.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/images/remote_image_loader.h"
#include "clientcore/core/theme/text_styles.h"

namespace velmora::widgets {

struct ProfileAvatarOptions {
  std::string initial;    // empty: the person glyph
  std::string avatarUrl;  // empty: no picture
  int size = 56;          // the circle's diameter in pixels
  theme::TextRole letterRole = theme::TextRole::titleLarge;
  int glyphSize = 28;
  bool busy = false;  // a picture is on its way to the service
  std::string pictureAutomationId;
};

class ProfileAvatar : public Gtk::Box {
 public:
  ProfileAvatar(std::shared_ptr<images::RemoteImageLoader> loader, const ProfileAvatarOptions& options);
};

}  // namespace velmora::widgets
