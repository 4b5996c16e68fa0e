/*
 * Works in two independent halves. The menu half first flattens items into plain entry values,
 * then builds one GTK row per entry and ties each row's activation to a shared callback. The font
 * half reads one table from two sides: fontIconOf finds a row by style, and nativeGlyph finds it
 * again by the family that fontIconOf wrote.
 */
#include "clientcore/core/widgets/glass/glass_menu_item.h"

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <array>
#include <string_view>

namespace velmora::widgets {
namespace {

constexpr std::string_view kIconFontPackage = "phosphor_icons";

struct IconFontRow {
  IconFontStyle style;
  std::string_view family;
  std::string_view asset;
};

// Each family name must be unique and match what fontIconOf hands out, since nativeGlyph picks the
// asset of the first row with that family.
constexpr std::array<IconFontRow, 5> kIconFonts = {{
    {IconFontStyle::regular, "Phosphor", "assets/fonts/Phosphor.ttf"},
    {IconFontStyle::bold, "PhosphorBold", "assets/fonts/Phosphor-Bold.ttf"},
    {IconFontStyle::fill, "PhosphorFill", "assets/fonts/Phosphor-Fill.ttf"},
    {IconFontStyle::light, "PhosphorLight", "assets/fonts/Phosphor-Light.ttf"},
    {IconFontStyle::thin, "PhosphorThin", "assets/fonts/Phosphor-Thin.ttf"},
}};

}  // namespace

std::vector<GlassMenuEntry> materialMenuEntries(const std::vector<GlassMenuItem>& items) {
  std::vector<GlassMenuEntry> entries;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const GlassMenuItem& item = items[i];
    // Only neighbours are compared, so items must arrive grouped: sections 0, 0, 1 give one
    // divider, while 0, 1, 0 give two.
    if (i > 0 && item.section != items[i - 1].section) {
      entries.push_back(GlassMenuEntry{.kind = GlassMenuEntry::Kind::divider, .height = 16});
    }
    // The kind depends on whether a check state is present, not on its value: an item with checked
    // = false still becomes a check entry, shown unmarked.
    entries.push_back(GlassMenuEntry{
        .kind = item.checked ? GlassMenuEntry::Kind::check : GlassMenuEntry::Kind::plain,
        .value = item.id,
        .title = item.title,
        .checked = item.checked.value_or(false),
        .enabled = true,
        .height = 48,
    });
  }
  return entries;
}

std::unique_ptr<Gtk::Menu> makeGlassPopupMenu(const std::vector<GlassMenuEntry>& entries,
                                              std::function<void(const std::string&)> onChosen) {
  auto menu = std::make_unique<Gtk::Menu>();
  // All rows share one copy of the callback, which lives as long as a row's handler holds it.
  auto chosen = std::make_shared<std::function<void(const std::string&)>>(std::move(onChosen));
  for (const GlassMenuEntry& entry : entries) {
    Gtk::MenuItem* row = nullptr;
    switch (entry.kind) {
      case GlassMenuEntry::Kind::divider:
        row = Gtk::make_managed<Gtk::SeparatorMenuItem>();
        break;
      case GlassMenuEntry::Kind::check: {
        auto* check = Gtk::make_managed<Gtk::CheckMenuItem>(entry.title);
        // Set before the handler below is connected: GTK emits "activate" when set_active changes
        // the state, which would report a choice while the menu is still being built.
        check->set_active(entry.checked);
        row = check;
        break;
      }
      case GlassMenuEntry::Kind::plain:
        row = Gtk::make_managed<Gtk::MenuItem>(entry.title);
        break;
    }
    if (entry.kind != GlassMenuEntry::Kind::divider) {
      row->set_size_request(-1, entry.height);
      row->set_sensitive(entry.enabled);
      row->set_name(entry.value);
      // The value is captured by copy, so the menu does not depend on `entries` after this
      // function returns. An empty callback is allowed and ignored.
      row->signal_activate().connect([chosen, value = entry.value] {
        if (*chosen) (*chosen)(value);
      });
    }
    menu->append(*row);
  }
  menu->show_all();
  return menu;
}

FontIcon fontIconOf(Glyph glyph, IconFontStyle style) {
  for (const IconFontRow& row : kIconFonts) {
    if (row.style == style) {
      return FontIcon{.codePoint = static_cast<std::uint32_t>(glyph),
                      .fontFamily = std::string(row.family),
                      .fontPackage = std::string(kIconFontPackage)};
    }
  }
  // A style without a row keeps its code point but names no font or package.
  return FontIcon{.codePoint = static_cast<std::uint32_t>(glyph)};
}

std::optional<nlohmann::json> nativeGlyph(const FontIcon& icon) {
  for (const IconFontRow& row : kIconFonts) {
    if (icon.fontFamily != row.family) continue;
    nlohmann::json glyph = nlohmann::json::object();
    glyph["codePoint"] = icon.codePoint;
    glyph["font"] = std::string(row.asset);
    glyph["package"] = icon.fontPackage ? nlohmann::json(*icon.fontPackage) : nlohmann::json(nullptr);
    return glyph;
  }
  return std::nullopt;
}

}  // namespace velmora::widgets
