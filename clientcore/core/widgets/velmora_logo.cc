#include "clientcore/core/widgets/velmora_logo.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <map>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {
namespace {

constexpr const char* kResourcePrefix = "/app/velmora/";

// The parsed asset, or null when it cannot be read (logged once).
RsvgHandle* handleOf(std::string_view asset) {
  static std::map<std::string, RsvgHandle*, std::less<>> handles;
  if (auto found = handles.find(asset); found != handles.end()) return found->second;
  const std::string path = kResourcePrefix + std::string(asset);
  GError* error = nullptr;
  RsvgHandle* handle = nullptr;
  if (GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error)) {
    gsize size = 0;
    const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
    handle = rsvg_handle_new_from_data(data, size, &error);
    g_bytes_unref(bytes);
  }
  if (!handle) {
    devError("The logo asset cannot be read", {.name = "VelmoraLogo",
                                               .payload = {{"asset", std::string(asset)}},
                                               .error = std::string(error ? error->message : "unknown")});
  }
  if (error) g_error_free(error);
  handles.emplace(std::string(asset), handle);
  return handle;
}

}  // namespace

// Where the mark stands in the asset's 174 x 167: a 112 px square from x 31 at the top.
constexpr double kMarkLeft = 31;
constexpr double kMarkSize = 112;
constexpr double kAssetWidth = 174;
constexpr double kAssetHeight = 167;

VelmoraLogo::VelmoraLogo(int width, Form form) : width_(std::max(1, width)), form_(form) {
  set_size_request(width_, static_cast<int>(std::lround(logoHeight())));
  // The logo is a picture to assistive technology; its user gives it the app's name.
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj())))
    atk_object_set_role(accessible, ATK_ROLE_IMAGE);
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_START);
}

std::string_view VelmoraLogo::assetFor(theme::Brightness brightness) {
  return brightness == theme::Brightness::dark ? kDarkThemeAsset : kLightThemeAsset;
}

void VelmoraLogo::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  // A change of palette reaches every widget as a style change; the logo follows it at the next frame.
  queue_draw();
}

bool VelmoraLogo::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const std::string_view asset = assetFor(theme::AppTheme::brightnessOf(*this));
  drawn_ = std::string(asset);
  RsvgHandle* handle = handleOf(asset);
  if (!handle) return true;
  RsvgRectangle viewport{0, 0, logoWidth(), logoHeight()};
  if (form_ == Form::mark) {
    // The whole document scaled so that its mark fills the square, and only the square drawn.
    const double scale = width_ / kMarkSize;
    viewport = {-kMarkLeft * scale, 0, kAssetWidth * scale, kAssetHeight * scale};
    cr->rectangle(0, 0, width_, width_);
    cr->clip();
  }
  GError* error = nullptr;
  if (!rsvg_handle_render_document(handle, cr->cobj(), &viewport, &error)) {
    devWarn("The logo could not be drawn", "VelmoraLogo", nullptr,
            std::string(error ? error->message : "unknown"));
    if (error) g_error_free(error);
  }
  return true;
}

}  // namespace velmora::widgets
