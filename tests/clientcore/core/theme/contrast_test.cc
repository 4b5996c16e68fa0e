// Contrast of every text and icon with its real background, in both palettes, as one table: each colour pair
// the stylesheet and the kit's components paint (translucent fills laid over the surface they rest on) must
// reach WCAG 2's 4.5:1 for text, 3:1 for large text and icons. A failure names the pair, its colours and its
// ratio. Also the rules of the readable tone itself: the ratio, the compositing, and a tone that keeps its
// hue and moves no further than needed.
#include "clientcore/core/theme/contrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/status_badge_colors.h"
#include "clientcore/core/widgets/app_chip.h"

namespace velmora::theme {
namespace {

std::string hex(Argb color) {
  char text[12];
  std::snprintf(text, sizeof text, "#%08X", color.value);
  return text;
}

// One pair: the foreground over a stack of layers, the first one opaque, each later one laid over the ones
// below it.
struct Pair {
  std::string name;
  Argb foreground;
  std::vector<Argb> layers;
  double minimum = kTextContrast;
};

Argb composite(const std::vector<Argb>& layers) {
  Argb result = layers.front();
  for (std::size_t i = 1; i < layers.size(); ++i) result = over(layers[i], result);
  return result;
}

// GTK's mix(a, b, f): each channel, alpha too, f of the way from a to b.
Argb mix(Argb a, Argb b, double f) { return lerp(a, b, f); }

std::vector<Pair> pairsOf(const AppColors& c, Brightness brightness) {
  std::vector<Pair> pairs;
  struct Surface {
    const char* name;
    Argb color;
  };
  const std::vector<Surface> resting{
      {"background", c.background}, {"surface", c.surface}, {"surface_raised", c.surfaceRaised}};
  const Argb accent = c.accentText(brightness);
  auto onEach = [&](const std::string& name, Argb fg, std::optional<Argb> fill = std::nullopt,
                    double minimum = kTextContrast) {
    for (const Surface& s : resting) {
      std::vector<Argb> layers{s.color};
      if (fill) layers.push_back(*fill);
      pairs.push_back({name + " on " + s.name, fg, layers, minimum});
    }
  };
  auto on = [&](const std::string& name, Argb fg, std::vector<Argb> layers, double minimum = kTextContrast) {
    pairs.push_back({name, fg, std::move(layers), minimum});
  };

  // The text roles and the status and accent texts, on every surface; primary and secondary text in wells.
  onEach("text_primary", c.textPrimary);
  onEach("text_secondary (labels, dim labels, secondary and legal buttons)", c.textSecondary);
  onEach("text_tertiary (hints, metadata)", c.textTertiary);
  onEach("accent_text (links, text buttons, focused field labels)", accent);
  onEach("tint_text", c.tintText);
  onEach("danger_text (errors, destructive items)", c.dangerText);
  onEach("success_text", c.successText);
  onEach("warning_text", c.warningText);
  on("text_primary on surface_sunken", c.textPrimary, {c.surfaceSunken});
  on("text_secondary on surface_sunken", c.textSecondary, {c.surfaceSunken});
  onEach("label selection", c.textPrimary, c.tint.withOpacity(0.28));
  for (AppIconTone tone :
       {AppIconTone::blue, AppIconTone::violet, AppIconTone::green, AppIconTone::amber, AppIconTone::rose})
    onEach(std::string("icon tone ") + iconToneName(tone), iconToneColor(tone, brightness), std::nullopt,
           kIconContrast);
  onEach("icon in text_secondary (icon buttons, menu icons)", c.textSecondary, std::nullopt, kIconContrast);
  onEach("icon in text_tertiary (chevrons, island icons)", c.textTertiary, std::nullopt, kIconContrast);

  // Fields.
  on("entry text on surface", c.textPrimary, {c.surface});
  on("entry placeholder (placeholder_text_color) on surface", c.textTertiary, {c.surface});
  on("field hint on surface", c.textTertiary, {c.surface});
  on("field prefix on surface", c.textSecondary, {c.surface});
  onEach("field label", c.textSecondary);
  onEach("field label, error", c.dangerText);

  // Buttons at rest, under the pointer and pressed.
  on("filled button", c.onTint, {c.surface, c.tint});
  on("filled button, hover", c.onTint, {c.surface, mix(c.tint, argb(0xFF000000), 0.1)});
  on("filled button, pressed", c.onTint, {c.surface, mix(c.tint, argb(0xFF000000), 0.2)});
  on("destructive button", c.onStatusFill, {c.surface, c.dangerFill});
  on("destructive button, hover", c.onStatusFill, {c.surface, mix(c.dangerFill, argb(0xFF000000), 0.1)});
  on("destructive button, pressed", c.onStatusFill, {c.surface, mix(c.dangerFill, argb(0xFF000000), 0.2)});
  on("positive button (success fill)", c.onStatusFill, {c.surface, c.successFill});
  onEach("outlined button, hover", c.textPrimary, c.fillSubtle);
  const Argb accentOnWash = theme::accentOnWash(c, brightness);
  onEach("text button, hover", accentOnWash, accent.withOpacity(0.08));
  onEach("text button, pressed", accentOnWash, accent.withOpacity(0.14));
  onEach("secondary text button, hover", c.textSecondary, c.fillSubtle);
  onEach("icon button, hover", c.textPrimary, c.fillSubtle, kIconContrast);
  onEach("legal link, hover", c.textPrimary, c.fillSubtle);

  // Menus, tooltips, toasts, snack bars, the wheels.
  on("menu item", c.textPrimary, {c.surfaceRaised});
  on("menu item, hover", c.textPrimary, {c.surfaceRaised, c.fillSubtle});
  on("menu item, destructive", c.dangerText, {c.surfaceRaised});
  on("tooltip", c.textPrimary, {c.surfaceRaised});
  on("toast on background", c.textPrimary, {c.background, c.surfaceRaised.withOpacity(0.92)});
  on("snack bar", c.textPrimary, {c.surfaceRaised});
  on("snack bar action", accent, {c.surfaceRaised});
  on("wheel item on the band", c.textSecondary, {c.surfaceRaised, c.fillSubtle});
  on("wheel item, selected", c.textPrimary, {c.surfaceRaised, c.fillSubtle});
  onEach("markdown code and quote", c.textPrimary, c.tintWash);
  onEach("markdown link in a quote", accentOnWash, c.tintWash);
  // Texts and controls on the tint: an outgoing message bubble, its notes and its "Check status" button at
  // rest and under the pointer.
  on("outgoing bubble text and buttons", c.onTint, {c.background, c.tint});
  on("outgoing bubble button, hover", c.onTint, {c.background, c.tint, c.fillSubtle});
  on("outgoing bubble button, pressed", c.onTint, {c.background, c.tint, c.textPrimary.withOpacity(0.1)});
  on("outgoing bubble glyph", c.onTint, {c.background, c.tint}, kIconContrast);
  // Every other control that draws on the tint or on a tinted wash.
  on("check mark", c.onTint, {c.surface, c.tint}, kIconContrast);
  on("switch knob, on", c.onTint, {c.surface, c.tint}, kIconContrast);
  on("call control, active", c.background, {c.background, c.textPrimary}, kIconContrast);
  on("call control, active tint", c.onTint, {c.background, c.tint}, kIconContrast);
  on("call control, danger", c.onStatusFill, {c.background, c.dangerFill}, kIconContrast);
  on("call control, success", c.onStatusFill, {c.background, c.successFill}, kIconContrast);
  on("call return button", c.onTint, {c.background, c.tint});
  on("call row, selected", c.textPrimary, {c.surfaceRaised, c.tintWash});
  on("call row, selected, secondary text", c.textSecondary, {c.surfaceRaised, c.tintWash});
  for (const auto& [state, fill] : std::vector<std::pair<std::string, Argb>>{
           {"selected", c.tintWash}, {"selected, pressed", c.tint.withOpacity(0.2)}}) {
    on("list tile, " + state, c.textPrimary, {c.surface, fill});
    on("list tile, " + state + ", secondary text", c.textSecondary, {c.surface, fill});
    on("list tile, " + state + ", icon", c.textSecondary, {c.surface, fill}, kIconContrast);
  }

  // Chips and status badges of every colour the screens give them, selected and not.
  struct Colored {
    std::string name;
    std::optional<Argb> color;
  };
  std::vector<Colored> colours{
      {"no colour", std::nullopt}, {"tint", c.tint},     {"tint_fill", c.tintFill},    {"success", c.success},
      {"warning", c.warning},      {"danger", c.danger}, {"danger_fill", c.dangerFill}};
  for (AppIconTone tone :
       {AppIconTone::blue, AppIconTone::violet, AppIconTone::green, AppIconTone::amber, AppIconTone::rose})
    colours.push_back({std::string("tone ") + iconToneName(tone), iconToneColor(tone, brightness)});
  for (const Colored& colour : colours) {
    for (bool selected : {false, true}) {
      const widgets::ChipColors chip = widgets::chipColors(c, selected, colour.color);
      onEach("chip (" + colour.name + (selected ? ", selected)" : ")"), chip.foreground, chip.fill);
    }
    const theme::StatusBadgeColors badge =
        theme::statusBadgeColors(c, !colour.color, colour.color.value_or(c.tint));
    onEach("status badge (" + (colour.color ? colour.name : "neutral") + ")", badge.foreground, badge.fill);
  }

  // The navigation chrome.
  const Argb tintOnWash = theme::tintOnWash(c);
  on("rail row", c.textSecondary, {c.surfaceRaised});
  on("rail row, selected", tintOnWash, {c.surfaceRaised, c.tintWash});
  on("rail sub-row, selected", tintOnWash, {c.surfaceRaised, c.tintWash.withOpacity(c.tintWash.a() * 0.5)});
  on("rail brand", c.tint, {c.surfaceRaised});
  on("rail name", c.textPrimary, {c.surfaceRaised});
  on("rail sign-out", c.textSecondary, {c.surfaceRaised, c.fillSubtle});
  on("rail avatar glyph", c.tint, {c.surfaceRaised, c.tintWash}, kIconContrast);
  const Argb indicator = bottomBarIndicator(c, brightness);
  on("bottom bar tab", c.textPrimary, {c.background});
  on("bottom bar tab, selected", theme::readableOn(c, c.tint, indicator), {c.background, indicator});
  on("bottom bar filter chip", tintOnWash, {c.background, c.tintWash});
  on("bottom bar tool label", c.textPrimary, {c.background});
  on("bottom bar tool glyph", c.textPrimary, {c.background, c.textPrimary.withOpacity(0.07)}, kIconContrast);
  on("bottom bar tool glyph, active", c.onTint, {c.background, c.tint}, kIconContrast);
  on("bottom bar tool badge", theme::readableOn(c, c.onStatusFill, c.danger), {c.background, c.danger});
  on("bottom bar tool menu row", c.textPrimary, {c.background, c.textPrimary.withOpacity(0.05)});
  on("bottom bar tool menu row, destructive", c.dangerText, {c.background, c.textPrimary.withOpacity(0.05)});
  on("bottom bar tool menu check", c.tint, {c.background, c.textPrimary.withOpacity(0.05)}, kIconContrast);
  on("island tab label", c.textSecondary, {c.background});
  on("island tab, selected", tintOnWash, {c.background, c.tintWash});
  on("search filter count", tintOnWash, {c.surface, c.tintWash});
  onEach("search clear", theme::readableOn(c, c.danger, argb(0)));
  return pairs;
}

TEST(Contrast, EveryTextAndIconPairReachesItsRatioInBothPalettes) {
  int failures = 0;
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    const char* palette = brightness == Brightness::dark ? "dark" : "light";
    for (const Pair& pair : pairsOf(AppColors::of(brightness), brightness)) {
      const Argb background = composite(pair.layers);
      const double ratio = contrastRatio(pair.foreground, background);
      std::printf("%-6s %-70s %s on %s  %5.2f (>= %.1f)\n", palette, pair.name.c_str(),
                  hex(pair.foreground).c_str(), hex(background).c_str(), ratio, pair.minimum);
      if (ratio < pair.minimum) ++failures;
      EXPECT_GE(ratio, pair.minimum) << palette << " " << pair.name << ": " << hex(pair.foreground) << " on "
                                     << hex(background);
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(Contrast, RatioAndCompositingFollowWcag) {
  EXPECT_NEAR(contrastRatio(argb(0xFF000000), argb(0xFFFFFFFF)), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(argb(0xFFFFFFFF), argb(0xFFFFFFFF)), 1.0, 1e-9);
  // GTK's fallback grey for placeholders on white.
  EXPECT_NEAR(contrastRatio(argb(0xFF808080), argb(0xFFFFFFFF)), 3.95, 0.01);
  // Half-transparent black over white is the grey between them; the ratio is symmetric.
  EXPECT_EQ(over(argb(0x80000000), argb(0xFFFFFFFF)).value, 0xFF7F7F7Fu);
  EXPECT_NEAR(contrastRatio(argb(0xFF336699), argb(0xFFEEEEEE)),
              contrastRatio(argb(0xFFEEEEEE), argb(0xFF336699)), 1e-12);
}

TEST(Contrast, ReadableToneKeepsPassingColoursAndMovesOthersAsLittleAsNeeded) {
  struct Case {
    const char* name;
    Argb color;
    std::vector<Argb> backdrops;
    double minimum;
  };
  for (const Case& c : std::vector<Case>{
           {"teal on a teal wash", argb(0xFF087E98), {over(argb(0x1F087E98), argb(0xFFFFFFFF))}, 4.5},
           {"amber text on white", argb(0xFFD97706), {argb(0xFFFFFFFF)}, 4.5},
           {"white on light amber", argb(0xFFFFFFFF), {argb(0xFFFBBF24)}, 4.5},
           {"pale cyan on near black, large", argb(0xFF0E3A44), {argb(0xFF111315)}, 3.0},
           {"two backdrops", argb(0xFFD97706), {argb(0xFFFFFFFF), argb(0xFFF5F6F7)}, 4.5},
       }) {
    const Argb tone = readableTone(c.color, c.backdrops, c.minimum);
    for (Argb backdrop : c.backdrops) EXPECT_GE(contrastRatio(tone, backdrop), c.minimum) << c.name;
    EXPECT_NE(tone.value, c.color.value) << c.name;
    // The hue stays: the channel order of a coloured tone is the colour's.
    if (c.color.red() != c.color.green() || c.color.green() != c.color.blue()) {
      EXPECT_EQ(c.color.red() >= c.color.blue(), tone.red() >= tone.blue()) << c.name;
    }
  }
  // A colour that passes is kept exactly, alpha included.
  EXPECT_EQ(readableTone(argb(0xFF17191C), {argb(0xFFFFFFFF)}).value, 0xFF17191Cu);
  EXPECT_EQ(readableTone(argb(0xCC17191C), {argb(0xFFFFFFFF)}).value, 0xCC17191Cu);
  // Nearest: the tone for 4.5:1 is lighter than the one for 7:1 when both darken.
  const Argb near = readableTone(argb(0xFF0E7490), {argb(0xFFE0F0F4)}, 4.5);
  const Argb far = readableTone(argb(0xFF0E7490), {argb(0xFFE0F0F4)}, 7.0);
  EXPECT_GT(relativeLuminance(near), relativeLuminance(far));
  EXPECT_LT(contrastRatio(near, argb(0xFFE0F0F4)), 4.7);
}

}  // namespace
}  // namespace velmora::theme
