#pragma once

// VelmoraLogo: the brand mark and wordmark, drawn from the vector asset of the current palette: the light
// wordmark ("assets/brand/velmora_logo.svg") in the dark theme, the dark one
// ("assets/brand/velmora_logo_light.svg") in the light theme. It takes exactly the width it is given and the
// height of the mark's 174 : 167 proportions, and follows a change of the theme at its next frame. Where the
// logo is small (the navigation rail) the wordmark would be a few pixels high and unreadable: the mark alone
// (`Form::mark`, square) shows there, named for assistive technology by its user.
//
// The assets are compiled into the kit; each is read once, on first use, and shared by every logo.

#include <gtkmm/drawingarea.h>

#include <string>
#include <string_view>

#include "clientcore/core/theme/app_colors.h"

namespace velmora::widgets {

class VelmoraLogo : public Gtk::DrawingArea {
 public:
  static constexpr double kAspectRatio = 174.0 / 167.0;
  enum class Form { full, mark };
  static constexpr std::string_view kDarkThemeAsset = "assets/brand/velmora_logo.svg";
  static constexpr std::string_view kLightThemeAsset = "assets/brand/velmora_logo_light.svg";

  // The widths in use: 132 on the splash screen, 92 in the sign-in hero panel, 64 on the sign-in forms and
  // About, 32 in the navigation rail (the mark alone).
  explicit VelmoraLogo(int width, Form form = Form::full);

  Form form() const { return form_; }
  double logoWidth() const { return width_; }
  double logoHeight() const { return form_ == Form::mark ? width_ : width_ / kAspectRatio; }
  // The asset for a theme of this brightness.
  static std::string_view assetFor(theme::Brightness brightness);
  // The asset of the last frame drawn (empty before the first).
  const std::string& drawnAsset() const { return drawn_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;

 private:
  int width_;
  Form form_;
  std::string drawn_;
};

}  // namespace velmora::widgets
