#pragma once

// The marks of the providers the app connects to (Google, Microsoft, Notion, Apple): which provider an
// integration id names (`appProviderFromId`), and ProviderGlyph, the provider's mark drawn as a one-colour
// glyph in the text colour (or a link glyph for an id that names none). The same marks serve the sign-in
// buttons (ProviderMark). Decorative: hidden from assistive technology, the label beside it names the
// provider.

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <optional>
#include <string_view>

namespace velmora::widgets {

enum class AppProvider { google, microsoft, notion, apple };

// The provider of an integration id, any case, surrounding white space ignored: "google", "gmail",
// "google_calendar", "gcal"; "microsoft", "outlook", "office365", "microsoft_todo", "onenote"; "notion";
// "apple". Nothing for any other id.
std::optional<AppProvider> appProviderFromId(std::string_view id);

// The mark of one provider, drawn in the widget's CSS colour.
class ProviderMark : public Gtk::DrawingArea {
 public:
  ProviderMark(AppProvider provider, int size);
  AppProvider provider() const { return provider_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  AppProvider provider_;
  int size_;
};

// A new managed mark of the provider (what ProviderGlyph and the sign-in buttons show).
Gtk::Widget* appProviderIcon(AppProvider provider, int size = 24);

// The glyph of `appProviderIcon(appProviderFromId(id))`, or the link glyph; 24 px, `textPrimary`.
class ProviderGlyph : public Gtk::Box {
 public:
  explicit ProviderGlyph(std::string_view providerId, int size = 24);
  // The provider shown, or nothing for the link glyph.
  std::optional<AppProvider> provider() const { return provider_; }

 private:
  std::optional<AppProvider> provider_;
};

}  // namespace velmora::widgets
