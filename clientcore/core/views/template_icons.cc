/*
 * Maps a template's stored icon name to a glyph and a spoken label through one constant table.
 * Both lookups go through find(), a linear search by exact name, and each has its own fallback, so
 * an unknown name still gets a picture and a text.
 */
#include "clientcore/core/views/template_icons.h"

#include <array>

namespace velmora {
namespace {

using widgets::Glyph;
using L = AppLocalizations;

// The order is what the picker shows. The size must match the number of rows: too many fail to
// compile, while a missing one leaves an entry with an empty name, which find("") would match.
constexpr std::array<JobTemplateIcon, 33> kIcons{{
    {"utensils", Glyph::forkKnife, &L::jobsTemplateIconUtensils},
    {"passport", Glyph::identificationCard, nullptr},
    {"user-check", Glyph::userCheck, &L::jobsTemplateIconUserCheck},
    {"stethoscope", Glyph::stethoscope, &L::jobsTemplateIconStethoscope},
    {"x-circle", Glyph::xCircle, nullptr},
    {"package", Glyph::package, &L::jobsTemplateIconPackage},
    {"file-invoice", Glyph::fileText, nullptr},
    {"pills", Glyph::pill, &L::jobsTemplateIconPills},
    {"calendar-check", Glyph::calendarCheck, &L::jobsTemplateIconCalendarCheck},
    {"dollar-sign", Glyph::currencyDollar, &L::jobsTemplateIconDollarSign},
    {"shield-check", Glyph::shieldCheck, &L::jobsTemplateIconShieldCheck},
    {"school", Glyph::graduationCap, &L::jobsTemplateIconSchool},
    {"car", Glyph::car, &L::jobsTemplateIconCar},
    {"home", Glyph::house, &L::jobsTemplateIconHome},
    {"landmark", Glyph::bank, &L::jobsTemplateIconLandmark},
    {"calendar", Glyph::calendar, &L::jobsTemplateIconCalendar},
    {"phone", Glyph::phone, &L::jobsTemplateIconPhone},
    {"users", Glyph::users, &L::jobsTemplateIconUsers},
    {"briefcase", Glyph::briefcase, &L::jobsTemplateIconBriefcase},
    {"megaphone", Glyph::megaphone, &L::jobsTemplateIconMegaphone},
    {"envelope", Glyph::envelope, &L::jobsTemplateIconEnvelope},
    {"clipboard", Glyph::clipboard, &L::jobsTemplateIconClipboard},
    {"star", Glyph::star, &L::jobsTemplateIconStar},
    {"heart", Glyph::heart, &L::jobsTemplateIconHeart},
    {"handshake", Glyph::handshake, &L::jobsTemplateIconHandshake},
    {"note", Glyph::note, &L::jobsTemplateIconNote},
    {"check", Glyph::check, &L::jobsTemplateIconCheck},
    {"globe", Glyph::globe, &L::jobsTemplateIconGlobe},
    {"gift", Glyph::gift, &L::jobsTemplateIconGift},
    {"wrench", Glyph::wrench, &L::jobsTemplateIconWrench},
    {"lightbulb", Glyph::lightbulb, &L::jobsTemplateIconLightbulb},
    {"bell", Glyph::bell, &L::jobsTemplateIconBell},
    {"tag", Glyph::tag, &L::jobsTemplateIconTag},
}};

// The pointer leads into the constant table, so it stays valid for the whole run; null means
// unknown.
const JobTemplateIcon* find(std::string_view name) {
  for (const JobTemplateIcon& icon : kIcons) {
    if (icon.name == name) return &icon;
  }
  return nullptr;
}

}  // namespace

std::span<const JobTemplateIcon> kJobTemplateIcons() { return kIcons; }

// No name and an unknown name both give fileText, which is also the glyph of "file-invoice", so
// the glyph alone does not tell whether a name is known.
widgets::Glyph iconForTemplate(std::optional<std::string_view> name) {
  const JobTemplateIcon* icon = name ? find(*name) : nullptr;
  return icon ? icon->glyph : Glyph::fileText;
}

std::string jobTemplateIconLabel(const AppLocalizations& texts, std::string_view name) {
  const JobTemplateIcon* icon = find(name);
  // Both tests are needed: "passport" is found but has a null label, and calling through a null
  // member pointer is undefined. It gets the general text, just like an unknown name.
  return icon && icon->label ? (texts.*(icon->label))() : texts.jobsTemplateLabelIcon();
}

}  // namespace velmora
