/*
 * Shows a caller's fallback widget and swaps it for a picture once the pixels are at hand. The
 * constructor puts both in a stack, then either presents a cached picture at once, gives up on an
 * empty source or earlier failure, or spawns fetch(). Both routes to a picture end in present(),
 * which stores the pixels that Canvas reads from its owner when drawing.
 */
#include "clientcore/core/widgets/remote_picture.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/async/spawn.h"

namespace velmora::widgets {
namespace {

constexpr const char* kFallback = "fallback";
constexpr const char* kPicture = "picture";

void boxPath(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double radius) {
  if (radius < 0) {
    cr->save();
    cr->translate(width / 2, height / 2);
    cr->scale(width / 2, height / 2);
    cr->arc(0, 0, 1, 0, 2 * M_PI);
    cr->restore();
    return;
  }
  // Limits the radius to half the shorter side so that the corner arcs cannot overlap: 30 in a 40
  // by 40 box becomes 20.
  const double r = std::min({radius, width / 2, height / 2});
  cr->begin_new_sub_path();
  cr->arc(width - r, r, r, -M_PI / 2, 0);
  cr->arc(width - r, height - r, r, 0, M_PI / 2);
  cr->arc(r, height - r, r, M_PI / 2, M_PI);
  cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace

RemotePicture::RemotePicture(std::shared_ptr<images::RemoteImageLoader> loader, Options options,
                             Gtk::Widget& fallback)
    : options_(std::move(options)), canvas_(*this) {
  set_size_request(options_.width, options_.height);
  // A picture keeps its size in a taller or wider row.
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  set_homogeneous(true);
  canvas_.set_size_request(options_.width, options_.height);
  add(fallback, kFallback);
  add(canvas_, kPicture);
  fallback.show();
  canvas_.show();
  // GtkStack switches only to a child that is itself visible, hence the show() calls first.
  set_visible_child(kFallback);
  if (options_.source.empty() || !loader) return;
  if (images::ImagePixels hit = loader->cached(options_.source)) {
    // The signal fires here before a caller can connect to it; showsPicture() tells whether the
    // picture is already up.
    present(std::move(hit));
    return;
  }
  if (loader->failedBefore(options_.source)) return;
  // `alive_` is declared last and so destroyed first, before the members that fetch() uses.
  engine::spawn(fetch(std::move(loader)), alive_, "remote picture");
}

// Taking the loader by value keeps it alive in the coroutine's frame while the load is suspended.
engine::Task<void> RemotePicture::fetch(std::shared_ptr<images::RemoteImageLoader> loader) {
  try {
    engine::Task<images::ImagePixels> loading = loader->load(options_.source);
    images::ImagePixels pixels = co_await std::move(loading);
    present(std::move(pixels));
  } catch (const images::RemoteImageError&) {
    // The loader has logged why; the fallback stays.
  }
}

void RemotePicture::present(images::ImagePixels pixels) {
  pixels_ = std::move(pixels);
  set_visible_child(kPicture);
  canvas_.queue_draw();
  pictureShown_.emit();
}

bool RemotePicture::Canvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  GdkPixbuf* pixbuf = owner_.pixels_.get();
  if (!pixbuf) return true;
  const Options& o = owner_.options_;
  // The picture's box is the size asked for, centred in whatever the fallback made the stack take.
  const double spaceX = get_allocated_width(), spaceY = get_allocated_height();
  const double width = std::min<double>(spaceX, o.width), height = std::min<double>(spaceY, o.height);
  const double pw = gdk_pixbuf_get_width(pixbuf), ph = gdk_pixbuf_get_height(pixbuf);
  if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0) return true;
  cr->translate((spaceX - width) / 2, (spaceY - height) / 2);
  // For a 200 by 100 picture in a 40 by 40 box, cover takes 0.4 and crops 20 pixels left and
  // right; contain takes 0.2 and leaves 10 free above and below.
  const double scale =
      o.fit == Fit::cover ? std::max(width / pw, height / ph) : std::min(width / pw, height / ph);
  cr->save();
  if (o.fit == Fit::cover) {
    // The clip is set before the picture's own shift and scale, as its path is in box coordinates.
    // With contain, the corner radius has no effect.
    boxPath(cr, width, height, o.cornerRadius);
    cr->clip();
  }
  cr->translate((width - pw * scale) / 2, (height - ph * scale) / 2);
  cr->scale(scale, scale);
  gdk_cairo_set_source_pixbuf(cr->cobj(), pixbuf, 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the pixbuf becomes the
  // source.
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_GOOD);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace velmora::widgets
