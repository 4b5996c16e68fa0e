#include "clientcore/core/widgets/widget_css.h"

#include <glib-object.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/theme_color.h"

namespace velmora::widgets {
namespace {

constexpr const char* kProviderKey = "velmora-widget-css";

double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

bool isEstimatedDark(theme::Argb color) {
  const double l = 0.2126 * linearChannel(color.r()) + 0.7152 * linearChannel(color.g()) +
                   0.0722 * linearChannel(color.b());
  return (l + 0.05) * (l + 0.05) <= 0.15;
}

void setWidgetCss(Gtk::Widget& widget, const std::string& declarations) {
  auto context = widget.get_style_context();
  // The provider is kept on the widget so that the next call replaces it rather than stacking another.
  auto* held = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget.gobj()), kProviderKey));
  // No rules on a widget that never had any: nothing to take back, and no stylesheet of its own to style.
  if (!held && declarations.empty()) return;
  Glib::RefPtr<Gtk::CssProvider> provider;
  if (held) {
    provider = Glib::wrap(held, true);
  } else {
    provider = Gtk::CssProvider::create();
    context->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
    g_object_set_data_full(G_OBJECT(widget.gobj()), kProviderKey, g_object_ref(provider->gobj()),
                           g_object_unref);
  }
  try {
    provider->load_from_data("* { " + declarations + " }");
  } catch (const Glib::Error&) {
    // A fault in generated rules leaves the widget in its stylesheet look; the parser has logged it.
  }
}

engine::Subscription followPalette(Gtk::Widget& widget,
                                   std::function<void(const theme::AppColors&, theme::Brightness)> apply) {
  apply(theme::AppTheme::colorsOf(widget), theme::AppTheme::brightnessOf(widget));
  theme::AppTheme* appTheme = theme::AppTheme::of(widget);
  if (!appTheme) return {};
  // The palette shown, which is on its way between the two while the theme eases from one to the other.
  return appTheme->changes().listen([appTheme, apply = std::move(apply)](theme::Brightness brightness) {
    apply(appTheme->colors(), brightness);
  });
}

}  // namespace velmora::widgets
