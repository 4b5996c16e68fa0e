/*
 * Chooses the avatar's content once, at construction: a spinner when busy, otherwise a
 * RemotePicture with a fallback widget. No method changes it afterwards, so a new picture or busy
 * state needs a new ProfileAvatar.
 */
#include "clientcore/core/views/profile_avatar.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/remote_picture.h"

namespace velmora::widgets {

ProfileAvatar::ProfileAvatar(std::shared_ptr<images::RemoteImageLoader> loader,
                             const ProfileAvatarOptions& options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_size_request(options.size, options.size);
  get_style_context()->add_class(std::string(theme::css::kAvatar));
  if (options.busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(24, 24);
    spinner->start();
    pack_start(*spinner, Gtk::PACK_EXPAND_PADDING);
    // Leaves before the picture is built: a busy avatar uses neither the loader nor the address,
    // and pictureAutomationId is not set on anything.
    return;
  }
  // One of the two branches below always sets this, which is what makes the dereference in the
  // RemotePicture call valid.
  Gtk::Widget* fallback = nullptr;
  if (!options.initial.empty()) {
    auto* letter = Gtk::make_managed<Gtk::Label>(options.initial);
    theme::applyTextRole(*letter, options.letterRole);
    fallback = letter;
  } else {
    Gtk::Image* person = makeGlyph(Glyph::user, options.glyphSize);
    person->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    fallback = person;
  }
  auto* picture = Gtk::make_managed<RemotePicture>(
      std::move(loader),
      RemotePicture::Options{.source = options.avatarUrl, .width = options.size, .height = options.size},
      *fallback);
  if (!options.pictureAutomationId.empty()) setAutomationId(*picture, options.pictureAutomationId);
  pack_start(*picture, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace velmora::widgets
