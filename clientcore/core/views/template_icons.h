#pragma once

// The icons of templates (calling jobs and receptionists): the names the service stores in a template's
// "icon", the glyph each one shows and its name for assistive technology. Names are compared exactly.
//
//   Gtk::Image* icon = widgets::makeGlyph(iconForTemplate(record.icon), 20);
//   widgets::setAccessibleName(*icon, jobTemplateIconLabel(texts, record.icon));

#include <optional>
#include <span>
#include <string_view>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

struct JobTemplateIcon {
  std::string_view name;
  widgets::Glyph glyph;
  // The label's text in the catalog; null for the names without a label of their own.
  const std::string& (AppLocalizations::*label)() const;
};

// Every known icon name, in the order the icon picker shows them.
std::span<const JobTemplateIcon> kJobTemplateIcons();

// The glyph of a known name; the default template glyph (a page with lines of text) for anything else.
widgets::Glyph iconForTemplate(std::optional<std::string_view> name);
// The label of a known name with one; "Icon" for every other name.
std::string jobTemplateIconLabel(const AppLocalizations& texts, std::string_view name);

}  // namespace velmora
