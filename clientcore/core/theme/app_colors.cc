/*
 * Fills in a light and a dark palette, each once when first asked for and then shared by
 * reference, and derives colours from them. The table in colorRoles pairs names with member
 * pointers to the single colours, and lerp walks it to blend two palettes; gradients and shadows
 * are not in it and are handled apart. foregroundFor finds the text counterpart of a colour within
 * the palette it is called on.
 */
#include "clientcore/core/theme/app_colors.h"

#include <cmath>

namespace velmora::theme {
namespace {

using Direction = Gradient::Direction;

// Used by both palettes and by lerp. The stops repeat brandCyan, brandViolet and brandPink as
// literals, so a change to one of those has to be made here too.
Gradient brand() {
  return {{argb(0xFF00D4FF), argb(0xFF8B5CF6), argb(0xFFE91E8C)}, Direction::topLeftToBottomRight};
}

AppColors makeLight() {
  AppColors c;
  c.background = argb(0xFFF5F6F7);
  c.surface = argb(0xFFFFFFFF);
  c.surfaceRaised = argb(0xFFFFFFFF);
  c.surfaceSunken = argb(0xFFEBEDF0);
  c.surfaceTinted = argb(0xFFE6EFF1);
  // The leading byte is the alpha: 0x14 is 20 of 255, about 8 percent black, so what lies beneath
  // shows through.
  c.divider = argb(0x14000000);
  c.borderStrong = argb(0x29000000);
  c.textPrimary = argb(0xFF17191C);
  c.textSecondary = argb(0xFF454A52);
  c.textTertiary = argb(0xFF646B75);
  c.textDisabled = argb(0xFF979CA4);
  c.tint = argb(0xFF087E98);
  c.tintText = argb(0xFF0E7490);
  c.tintWash = argb(0x1F087E98);
  c.onTint = argb(0xFFFFFFFF);
  c.success = argb(0xFF059669);
  c.warning = argb(0xFFD97706);
  c.warningText = argb(0xFFB45309);
  c.warningWash = argb(0x1AB45309);
  c.danger = argb(0xFFDC2626);
  c.successText = argb(0xFF047857);
  c.dangerText = argb(0xFFB91C1C);
  c.dangerFill = argb(0xFFDC2626);
  c.successFill = argb(0xFF047857);
  c.onStatusFill = argb(0xFFFFFFFF);
  c.tintFill = argb(0xFF087E98);
  c.shimmerBase = argb(0xFFFFFFFF);
  c.fillSubtle = argb(0x0A000000);
  c.hairline = argb(0x14000000);
  c.shadowTint = argb(0x12000000);
  c.barrier = argb(0x66000000);
  // Both stops repeat the background, which gives a flat fill; a new background colour has to be
  // entered here as well.
  c.backgroundGradient = {{argb(0xFFF5F6F7), argb(0xFFF5F6F7)}, Direction::topToBottom};
  c.brandGradient = brand();
  c.tintGradient = {{argb(0xFF087E98), argb(0xFF087E98)}, Direction::topLeftToBottomRight};
  c.tintSweep = {{argb(0xFF087E98), argb(0xFF06B6D4)}, Direction::centreLeftToCentreRight};
  c.brandCyan = argb(0xFF00D4FF);
  c.brandPink = argb(0xFFE91E8C);
  c.brandViolet = argb(0xFF8B5CF6);
  c.elevationShadows = {{argb(0xFF000000).withOpacity(0.12), 0, 4, 20, 0}};
  return c;
}

AppColors makeDark() {
  AppColors c;
  c.background = argb(0xFF111315);
  c.surface = argb(0xFF1B1D20);
  c.surfaceRaised = argb(0xFF26282C);
  c.surfaceSunken = argb(0xFF0C0E10);
  c.surfaceTinted = argb(0xFF17272B);
  c.divider = argb(0x14FFFFFF);
  c.borderStrong = argb(0x29FFFFFF);
  c.textPrimary = argb(0xFFFFFFFF);
  // Unlike the opaque greys of the light palette, these are white at falling alpha (0xCC is 80
  // percent, 0xA3 about 64, 0x4D about 30), so their look depends on the surface below.
  c.textSecondary = argb(0xCCFFFFFF);
  c.textTertiary = argb(0xA3FFFFFF);
  c.textDisabled = argb(0x4DFFFFFF);
  c.tint = argb(0xFF00D4FF);
  c.tintText = argb(0xFF6EE7FF);
  c.tintWash = argb(0x2900D4FF);
  // Near black, because the tint here is a bright cyan; the light palette's darker tint takes
  // white.
  c.onTint = argb(0xFF111315);
  c.success = argb(0xFF34D399);
  c.warning = argb(0xFFFBBF24);
  c.warningText = argb(0xFFFCD34D);
  c.warningWash = argb(0x26FBBF24);
  c.danger = argb(0xFFF87171);
  c.successText = argb(0xFF6EE7B7);
  c.dangerText = argb(0xFFFCA5A5);
  c.dangerFill = argb(0xFFDC2626);
  c.successFill = argb(0xFF047857);
  c.onStatusFill = argb(0xFFFFFFFF);
  c.tintFill = argb(0xFF06B6D4);
  c.shimmerBase = argb(0xFFFFFFFF);
  c.fillSubtle = argb(0x14FFFFFF);
  c.hairline = argb(0x14FFFFFF);
  c.shadowTint = argb(0x4D000000);
  c.barrier = argb(0xB3000000);
  c.backgroundGradient = {{argb(0xFF111315), argb(0xFF111315)}, Direction::topToBottom};
  c.brandGradient = brand();
  c.tintGradient = {{argb(0xFF00D4FF), argb(0xFF00D4FF)}, Direction::topLeftToBottomRight};
  c.tintSweep = {{argb(0xFF00D4FF), argb(0xFF6EE7FF)}, Direction::centreLeftToCentreRight};
  c.brandCyan = argb(0xFF00D4FF);
  c.brandPink = argb(0xFFE91E8C);
  c.brandViolet = argb(0xFF8B5CF6);
  c.elevationShadows = {{argb(0xFF000000).withOpacity(0.18), 0, 6, 28, 0}};
  return c;
}

}  // namespace

const AppColors& AppColors::light() {
  static const AppColors palette = makeLight();
  return palette;
}

const AppColors& AppColors::dark() {
  static const AppColors palette = makeDark();
  return palette;
}

AppColors AppColors::lerp(const AppColors& other, double t) const {
  AppColors out = *this;
  for (const ColorRole& role : colorRoles())
    out.*role.member = theme::lerp(this->*role.member, other.*role.member, t);
  // Gradients and shadows switch at the midpoint: t = 0.49 keeps this palette's, 0.5 takes the
  // other's. NaN needs its own test because it fails the comparison; it counts as the other
  // palette.
  const bool theirs = std::isnan(t) || t >= 0.5;
  out.backgroundGradient = theirs ? other.backgroundGradient : backgroundGradient;
  out.tintGradient = theirs ? other.tintGradient : tintGradient;
  out.tintSweep = theirs ? other.tintSweep : tintSweep;
  out.elevationShadows = theirs ? other.elevationShadows : elevationShadows;
  // Both palettes carry the same brand gradient, so there is no side to choose.
  out.brandGradient = brand();
  return out;
}

// Colours are matched by value, not by role, so equal fields share a result: in the light palette
// dangerFill equals danger and gives dangerText. A colour that matches nothing comes back
// unchanged.
Argb AppColors::foregroundFor(Argb color) const {
  if (color == success || color == successText) return successText;
  if (color == warning || color == warningText) return warningText;
  if (color == danger || color == dangerText) return dangerText;
  if (color == tint || color == tintFill || color == tintText) return tintText;
  return color;
}

// A new single colour needs a row here, or lerp will not blend it. The array size must grow with
// it: too many rows do not compile, while too few leave null member pointers at the end, which
// lerp would dereference.
const std::array<ColorRole, 34>& colorRoles() {
  static const std::array<ColorRole, 34> roles{{
      {"background", &AppColors::background},
      {"surface", &AppColors::surface},
      {"surface_raised", &AppColors::surfaceRaised},
      {"surface_sunken", &AppColors::surfaceSunken},
      {"surface_tinted", &AppColors::surfaceTinted},
      {"divider", &AppColors::divider},
      {"border_strong", &AppColors::borderStrong},
      {"text_primary", &AppColors::textPrimary},
      {"text_secondary", &AppColors::textSecondary},
      {"text_tertiary", &AppColors::textTertiary},
      {"text_disabled", &AppColors::textDisabled},
      {"tint", &AppColors::tint},
      {"tint_text", &AppColors::tintText},
      {"tint_wash", &AppColors::tintWash},
      {"on_tint", &AppColors::onTint},
      {"success", &AppColors::success},
      {"warning", &AppColors::warning},
      {"warning_text", &AppColors::warningText},
      {"warning_wash", &AppColors::warningWash},
      {"danger", &AppColors::danger},
      {"success_text", &AppColors::successText},
      {"danger_text", &AppColors::dangerText},
      {"danger_fill", &AppColors::dangerFill},
      {"success_fill", &AppColors::successFill},
      {"on_status_fill", &AppColors::onStatusFill},
      {"tint_fill", &AppColors::tintFill},
      {"shimmer_base", &AppColors::shimmerBase},
      {"fill_subtle", &AppColors::fillSubtle},
      {"hairline", &AppColors::hairline},
      {"shadow_tint", &AppColors::shadowTint},
      {"barrier", &AppColors::barrier},
      {"brand_cyan", &AppColors::brandCyan},
      {"brand_pink", &AppColors::brandPink},
      {"brand_violet", &AppColors::brandViolet},
  }};
  return roles;
}

}  // namespace velmora::theme
