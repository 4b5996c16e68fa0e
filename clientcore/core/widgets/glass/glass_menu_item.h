#pragma once

// GlassMenuItem: one item of a glass menu (the activity header's tools, the tools tray's overflow, the
// sidebar's account menu). On this desktop such menus are shown with the toolkit's popup menu:
// materialMenuEntries turns the items into its entries (a divider between sections, a check entry for an
// item with a check state, titles only), and makeGlassPopupMenu builds the menu that reports the chosen id.
//
// nativeGlyph describes an icon of the app's icon font the way native glass views take it: its code point,
// the asset path of its style's font file and its font package; absent for an icon of another font.

#include <gtkmm/menu.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/theme/argb.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

struct GlassMenuItem {
  std::string id;
  std::string title;
  Glyph icon = Glyph::dotsThree;
  std::optional<theme::Argb> color;
  bool enabled = true;
  bool destructive = false;
  int section = 0;
  std::optional<bool> checked;
  friend bool operator==(const GlassMenuItem&, const GlassMenuItem&) = default;
};

struct GlassMenuEntry {
  enum class Kind { divider, plain, check };
  Kind kind = Kind::plain;
  std::string value;  // the item's id (empty for a divider)
  std::string title;
  bool checked = false;
  bool enabled = true;
  int height = 48;  // 16 for a divider
  friend bool operator==(const GlassMenuEntry&, const GlassMenuEntry&) = default;
};

std::vector<GlassMenuEntry> materialMenuEntries(const std::vector<GlassMenuItem>& items);

// A popup menu of `entries`; `onChosen` gets the value of the entry the user activates. Show it with
// popup_at_widget; the caller owns it.
std::unique_ptr<Gtk::Menu> makeGlassPopupMenu(const std::vector<GlassMenuEntry>& entries,
                                              std::function<void(const std::string&)> onChosen);

// The five styles of the app's icon font.
enum class IconFontStyle { regular, bold, fill, light, thin };

// An icon as a font glyph: a code point of a font family, from a font package.
struct FontIcon {
  std::uint32_t codePoint = 0;
  std::string fontFamily;
  std::optional<std::string> fontPackage;
  friend bool operator==(const FontIcon&, const FontIcon&) = default;
};

// The glyph in the app's icon font, in `style`.
FontIcon fontIconOf(Glyph glyph, IconFontStyle style = IconFontStyle::regular);

// {"codePoint", "font", "package"} for an icon of the app's icon font; absent for any other family.
std::optional<nlohmann::json> nativeGlyph(const FontIcon& icon);

}  // namespace velmora::widgets
