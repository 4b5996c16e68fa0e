#pragma once

// RemotePicture: a picture that may have to come from the web (an avatar, a catalog logo) in a box of a fixed
// size, round or with rounded corners, over a fallback that the caller draws (initials, a glyph). The
// fallback shows until the picture is there, and for good when there is none or it cannot be had (the
// loader logs that once); a picture the loader already holds shows at once, without a flash of the fallback.
//
//   auto* fallback = Gtk::make_managed<Gtk::Label>("A");
//   auto* avatar = Gtk::make_managed<RemotePicture>(
//       container.read(remoteImageLoaderProvider), RemotePicture::Options{.source = url, .width = 56,
//       .height = 56}, *fallback);
//
// The source is an address (https, see RemoteImageLoader), an "asset://<name>" of the application's own
// pictures, or empty. The widget owns its load: it ends with the widget. Decorative: the caller names what
// it stands for and hides it from assistive technology.

#include <gtkmm/drawingarea.h>
#include <gtkmm/stack.h>

#include <memory>
#include <string>

#include "clientcore/core/images/remote_image_loader.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::widgets {

class RemotePicture : public Gtk::Stack {
 public:
  // cover fills the box (cropping the picture's overflow), contain fits the whole picture inside it.
  enum class Fit { cover, contain };

  struct Options {
    std::string source;
    int width = 40;
    int height = 40;
    Fit fit = Fit::cover;
    // Negative: the box's ellipse (a circle for a square box).
    double cornerRadius = -1;
  };

  RemotePicture(std::shared_ptr<images::RemoteImageLoader> loader, Options options, Gtk::Widget& fallback);

  bool showsPicture() const { return pixels_ != nullptr; }
  const Options& options() const { return options_; }
  // Emitted when the picture replaces the fallback.
  sigc::signal<void>& signalPictureShown() { return pictureShown_; }

 private:
  class Canvas : public Gtk::DrawingArea {
   public:
    explicit Canvas(RemotePicture& owner) : owner_(owner) {}

   protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

   private:
    RemotePicture& owner_;
  };

  engine::Task<void> fetch(std::shared_ptr<images::RemoteImageLoader> loader);
  void present(images::ImagePixels pixels);

  Options options_;
  Canvas canvas_;
  images::ImagePixels pixels_;
  sigc::signal<void> pictureShown_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
